/*
 * Keeps a copy of all experiments while an edit runs and, when the manager signals a dropped curve
 * or sample group, takes the lost details from that copy. Calls come in a fixed order:
 * startListening, the edit, stopListening, and restoreRemovedItems at undo. The removal list
 * outlives stopListening, while the copy does not.
 */
#include "QExperimentGroupRemovalListener.h"

#include "CExperiments.h"

QExperimentGroupRemovalListener::QExperimentGroupRemovalListener(CExperiments* experiments, QObject* parent)
    : QObject(parent)
    , m_experiments(experiments)
{
}

void QExperimentGroupRemovalListener::snapshotExperiments()
{
    m_snapshot.clear();
    if (!m_experiments)
        return;
    for (int i = 0; i < m_experiments->count(); ++i)
        m_snapshot.insert(m_experiments->idAt(i), *m_experiments->at(i));
}

void QExperimentGroupRemovalListener::startListening()
{
    if (!m_experiments)
        return;
    // Each run starts with an empty list, so undo restores only what the latest redo removed.
    m_removals.clear();
    snapshotExperiments();
    connect(m_experiments, &CExperiments::curveRemoved, this, &QExperimentGroupRemovalListener::curveRemoved);
    connect(m_experiments, &CExperiments::sampleGroupRemoved, this,
        &QExperimentGroupRemovalListener::sampleGroupRemoved);
}

void QExperimentGroupRemovalListener::stopListening()
{
    if (m_experiments)
        disconnect(m_experiments, nullptr, this, nullptr);
    m_snapshot.clear();
}

void QExperimentGroupRemovalListener::curveRemoved(int experimentId, int curveIndex)
{
    // An experiment or curve the snapshot does not know cannot be put back; nothing is recorded.
    const auto found = m_snapshot.constFind(experimentId);
    if (found != m_snapshot.cend() && curveIndex >= 0 && curveIndex < found->curveCount()) {
        const ExperimentCurve curve = found->curves().at(curveIndex);
        m_removals.append({ experimentId, true, curveIndex, curve.standardName(), curve.fitMap(),
            found->curveColor(curveIndex) });
    }
    // Indexes in the next signal refer to the state after this removal: with curves A, B, C, once
    // B (1) is gone C arrives as 1, which the old copy would read as B.
    snapshotExperiments();
}

void QExperimentGroupRemovalListener::sampleGroupRemoved(int experimentId, int curveIndex, QString groupName)
{
    const auto found = m_snapshot.constFind(experimentId);
    if (found != m_snapshot.cend() && curveIndex >= 0 && curveIndex < found->curveCount()) {
        const int position = int(found->sampleGroups(curveIndex).indexOf(groupName));
        if (position >= 0) {
            m_removals.append({ experimentId, false, curveIndex, groupName, CCurveFitMap(),
                found->sampleGroupColors(curveIndex).value(position) });
        }
    }
    snapshotExperiments();
}

void QExperimentGroupRemovalListener::restoreRemovedItems()
{
    while (!m_removals.isEmpty()) {
        // If B and then C both left from index 1, C returns at 1 first and B then pushes it to 2.
        const ExperimentRemoval removal = m_removals.takeLast();
        // With the manager gone the list is still emptied.
        if (!m_experiments)
            continue;
        if (removal.isCurve) {
            m_experiments->insertCurve(
                removal.experimentId, removal.curveIndex, removal.name, removal.fit, removal.colour, false);
        } else {
            m_experiments->addSampleGroup(
                removal.experimentId, removal.curveIndex, removal.name, removal.colour);
        }
    }
}
