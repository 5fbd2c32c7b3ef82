/*
 * Removes a plate between a snapshot and the listener's stop; undo restores the snapshot and then
 * the recorded curves and sample groups.
 */
#include "QRemovePlateCommand.h"

#include "QExperimentGroupRemovalListener.h"

QRemovePlateCommand::QRemovePlateCommand(int plateId, CTestDataManager* plates, QUndoCommand* parent)
    : QPlateCommand(plateId, plates, parent)
    , m_listener(std::make_unique<QExperimentGroupRemovalListener>(experimentsOfTest()))
{
    setText(QStringLiteral("Remove Plate"));
}

QRemovePlateCommand::~QRemovePlateCommand() = default;

void QRemovePlateCommand::redo()
{
    QPlateCommand::redo();
    saveState();
    m_listener->startListening();
    plates()->removeById(m_plateId);
    m_listener->stopListening();
}

void QRemovePlateCommand::undo()
{
    QPlateCommand::undo();
    restoreState();
    // replaceRecords sends no signal, so the plate's return is announced here, by its index after
    // the restore.
    emit plates()->dataAdded(plates()->indexOfId(m_plateId));
    m_listener->restoreRemovedItems();
}
