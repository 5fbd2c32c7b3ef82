/*
 * Sets the colour of one sample group and restores the earlier one, running the base class step
 * first in both directions.
 */
#include "ChangeSampleGroupColorCommand.h"

#include "CExperiments.h"

ChangeSampleGroupColorCommand::ChangeSampleGroupColorCommand(int experimentId, CTestDataManager* experiments,
    int curveIndex, QString groupName, const QColor& color, QUndoCommand* parent)
    : QExperimentCommand(experimentId, experiments, parent)
    , m_curveIndex(curveIndex)
    , m_groupName(std::move(groupName))
    , m_newColour(color)
{
    setText(QStringLiteral("Change Sample Group Color"));
}

void ChangeSampleGroupColorCommand::redo()
{
    QExperimentCommand::redo();
    // The old colour must be read before the write below replaces it. If the experiment is not
    // found on the first redo, m_oldColour stays an invalid QColor.
    if (const CExperimentData* experiment = experiments()->byId(m_experimentId))
        m_oldColour = experiment->sampleGroupColor(m_curveIndex, m_groupName);
    experiments()->setSampleGroupColor(m_experimentId, m_curveIndex, m_groupName, m_newColour);
}

void ChangeSampleGroupColorCommand::undo()
{
    QExperimentCommand::undo();
    experiments()->setSampleGroupColor(m_experimentId, m_curveIndex, m_groupName, m_oldColour);
}
