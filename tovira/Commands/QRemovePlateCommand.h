#pragma once

#include "QPlateCommand.h"

#include <memory>

class QExperimentGroupRemovalListener;

// Removes a plate; undo puts it back at its index under its id, with the experiment curves and
// sample groups that lost their groups through the removal.
class QRemovePlateCommand : public QPlateCommand
{
public:
    QRemovePlateCommand(int plateId, CTestDataManager* plates, QUndoCommand* parent = nullptr);
    ~QRemovePlateCommand() override;

    void redo() override;
    void undo() override;
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }

private:
    std::unique_ptr<QExperimentGroupRemovalListener> m_listener;
};
