/*
 * Looks up an experiment's index and name once at construction and gives derived commands a typed
 * view of the manager.
 */
#include "QExperimentCommand.h"

#include "CExperiments.h"

QExperimentCommand::QExperimentCommand(int experimentId, CTestDataManager* experiments, QUndoCommand* parent)
    : QManagerCommand(experiments, parent)
    , m_experimentIndex(experiments ? experiments->indexOfId(experimentId) : -1)
    , m_experimentId(experimentId)
{
    if (m_experimentIndex >= 0)
        m_experimentName = experiments->at(m_experimentIndex)->name();
}

CExperiments* QExperimentCommand::experiments() const
{
    // Null when the manager is missing or is not a CExperiments.
    return qobject_cast<CExperiments*>(manager());
}
