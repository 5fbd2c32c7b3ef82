/*
 * Renumbers the replicates of a plate, with undo built on a saved copy of the plate's state.
 */
#include "QRenumberWellsCommand.h"

QRenumberWellsCommand::QRenumberWellsCommand(int plateId, CTestDataManager* plates, QUndoCommand* parent)
    : QPlateCommand(plateId, plates, parent)
{
    setText(QStringLiteral("Renumber Replicates"));
}

void QRenumberWellsCommand::redo()
{
    QPlateCommand::redo();
    // Must come before the renumbering, or undo would bring back the new numbers.
    saveState();
    plates()->renumberReplicates(m_plateId);
}

void QRenumberWellsCommand::undo()
{
    QPlateCommand::undo();
    restoreState();
    emit plates()->dataChanged(m_plateId);
}
