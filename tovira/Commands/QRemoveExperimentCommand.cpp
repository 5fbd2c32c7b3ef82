/*
 * Keeps a copy of just the removed experiment instead of a manager snapshot, and reinserts it on
 * undo with the signals that reinsertRecord leaves out.
 */
#include "QRemoveExperimentCommand.h"

#include "CExperiments.h"

QRemoveExperimentCommand::QRemoveExperimentCommand(
    int experimentId, CTestDataManager* experiments, QUndoCommand* parent)
    : QExperimentCommand(experimentId, experiments, parent)
{
    setText(QStringLiteral("Remove Experiment"));
}

QRemoveExperimentCommand::~QRemoveExperimentCommand() = default;

void QRemoveExperimentCommand::redo()
{
    QExperimentCommand::redo();
    const CExperimentData* experiment = experiments()->byId(m_experimentId);
    if (!experiment)
        return;
    m_removed = std::make_unique<CExperimentData>(*experiment);
    experiments()->removeById(m_experimentId);
}

void QRemoveExperimentCommand::undo()
{
    QExperimentCommand::undo();
    // Empty when redo found no experiment or an earlier undo has already moved the copy back.
    if (!m_removed)
        return;
    CExperiments* manager = experiments();
    reinsertRecord(manager, m_experimentIndex, m_experimentId, std::move(m_removed));
    // dataAdded carries an index, dataChanged an id.
    emit manager->dataAdded(manager->indexOfId(m_experimentId));
    emit manager->dataChanged(m_experimentId);
}
