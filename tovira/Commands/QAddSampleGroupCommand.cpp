/*
 * Pairs a group with a curve on redo and takes the pairing away on undo, unless the list of groups
 * saved at the start of redo shows that it was there before.
 */
#include "QAddSampleGroupCommand.h"

#include "CExperiments.h"

QAddSampleGroupCommand::QAddSampleGroupCommand(int experimentId, CTestDataManager* experiments,
    int curveIndex, const QString& groupName, const QColor& color, QUndoCommand* parent)
    : QExperimentCommand(experimentId, experiments, parent)
    , m_curveIndex(curveIndex)
    , m_groupName(groupName)
    , m_colour(color)
{
    setText(QStringLiteral("Add Sample Group"));
    // The constructor parameter hides the method of the same name, hence the explicit this.
    const CExperimentData* experiment
        = this->experiments() ? this->experiments()->byId(experimentId) : nullptr;
    // An index outside the curves leaves the standard name empty.
    if (experiment && curveIndex >= 0 && curveIndex < experiment->curveCount())
        m_standardName = experiment->curves().at(curveIndex).standardName();
}

void QAddSampleGroupCommand::redo()
{
    // Has to be read before the group is added, or undo would take the new group for an old one.
    if (const CExperimentData* experiment = experiments()->byId(m_experimentId))
        m_groupsBefore = experiment->sampleGroups(m_curveIndex);
    QExperimentCommand::redo();
    experiments()->addSampleGroup(m_experimentId, m_curveIndex, m_groupName, m_colour);
}

void QAddSampleGroupCommand::undo()
{
    QExperimentCommand::undo();
    // A group the curve paired already stays paired.
    if (!m_groupsBefore.contains(m_groupName))
        experiments()->removeSampleGroup(m_experimentId, m_curveIndex, m_groupName);
}

QVariant QAddSampleGroupCommand::auditNewValue() const
{
    // Built from the saved list, not from the experiment: S1 and S2 before, with S3 added, give
    // "S1, S2, S3".
    return (m_groupsBefore + QStringList { m_groupName }).join(QStringLiteral(", "));
}
