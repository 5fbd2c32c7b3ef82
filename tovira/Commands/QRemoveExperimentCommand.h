#pragma once

#include "QExperimentCommand.h"

#include <memory>

class CExperimentData;

// Removes an experiment; undo puts the same experiment back at its index under its id.
class QRemoveExperimentCommand : public QExperimentCommand
{
public:
    QRemoveExperimentCommand(int experimentId, CTestDataManager* experiments, QUndoCommand* parent = nullptr);
    ~QRemoveExperimentCommand() override;

    void redo() override;
    void undo() override;
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }

private:
    std::unique_ptr<CExperimentData> m_removed;
};
