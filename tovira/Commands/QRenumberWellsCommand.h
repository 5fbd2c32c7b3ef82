#pragma once

#include "QPlateCommand.h"

// Closes the gaps in the replicate numbers of a plate.
class QRenumberWellsCommand : public QPlateCommand
{
public:
    QRenumberWellsCommand(int plateId, CTestDataManager* plates, QUndoCommand* parent = nullptr);

    void redo() override;
    void undo() override;
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }
};
