#pragma once

#include "QAddDataCommand.h"

// Adds an experiment of the given type (below 2 quantitative, otherwise relative potency).
class AddExperimentCommand : public QAddDataCommand
{
public:
    AddExperimentCommand(CTestDataManager* experiments, int type, QUndoCommand* parent = nullptr);

    QVariant auditNewValue() const override { return QManagerCommand::auditNewValue(); }

protected:
    int addItem() override;

private:
    int m_type;
};
