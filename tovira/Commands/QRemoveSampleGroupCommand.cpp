/*
 * Takes one sample group off a curve, keeping the curve's full list of groups and colours so that
 * undo can rebuild it in the old order. The same list yields the new audit value.
 */
#include "QRemoveSampleGroupCommand.h"

#include "CExperiments.h"

QRemoveSampleGroupCommand::QRemoveSampleGroupCommand(int experimentId, CTestDataManager* experiments,
    int curveIndex, const QString& groupName, QUndoCommand* parent)
    : QExperimentCommand(experimentId, experiments, parent)
    , m_curveIndex(curveIndex)
    , m_groupName(groupName)
{
    setText(QStringLiteral("Remove Sample Group"));
    const CExperimentData* experiment
        = this->experiments() ? this->experiments()->byId(experimentId) : nullptr;
    // An index outside the curves leaves the standard name empty.
    if (experiment && curveIndex >= 0 && curveIndex < experiment->curveCount())
        m_standardName = experiment->curves().at(curveIndex).standardName();
}

void QRemoveSampleGroupCommand::redo()
{
    // Runs before the base redo, which hands this command to the audit trail, because
    // auditNewValue reads m_groups.
    if (const CExperimentData* experiment = experiments()->byId(m_experimentId)) {
        m_groups = experiment->sampleGroups(m_curveIndex);
        m_colours = experiment->sampleGroupColors(m_curveIndex);
    }
    QExperimentCommand::redo();
    experiments()->removeSampleGroup(m_experimentId, m_curveIndex, m_groupName);
}

void QRemoveSampleGroupCommand::undo()
{
    QExperimentCommand::undo();
    CExperiments* manager = experiments();
    // The manager ignores a group the curve still pairs, so every group goes before the kept ones return.
    if (const CExperimentData* experiment = manager->byId(m_experimentId)) {
        // Looping over a copy keeps the iteration valid while groups are removed.
        const QStringList current = experiment->sampleGroups(m_curveIndex);
        for (const QString& group : current)
            manager->removeSampleGroup(m_experimentId, m_curveIndex, group);
    }
    for (int i = 0; i < m_groups.size(); ++i)
        manager->addSampleGroup(m_experimentId, m_curveIndex, m_groups.at(i), m_colours.value(i));
}

QVariant QRemoveSampleGroupCommand::auditNewValue() const
{
    QStringList remaining = m_groups;
    // With groups A, B, C and B removed, the audit value is "A, C".
    remaining.removeOne(m_groupName);
    return remaining.join(QStringLiteral(", "));
}
