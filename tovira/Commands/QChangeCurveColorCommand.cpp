/*
 * Swaps one curve's colour through the experiments manager, remembering the colour it replaces
 * during redo so that undo can write it back.
 */
#include "QChangeCurveColorCommand.h"

#include "CExperiments.h"

QChangeCurveColorCommand::QChangeCurveColorCommand(int experimentId, CTestDataManager* experiments,
    int curveIndex, const QColor& color, QUndoCommand* parent)
    : QExperimentCommand(experimentId, experiments, parent)
    , m_curveIndex(curveIndex)
    , m_newColour(color)
{
    setText(QStringLiteral("Change Curve Color"));
}

void QChangeCurveColorCommand::redo()
{
    QExperimentCommand::redo();
    // The old colour is read on each redo, before the overwrite; reading it afterwards would make
    // undo restore the new colour.
    if (const CExperimentData* experiment = experiments()->byId(m_experimentId))
        m_oldColour = experiment->curveColor(m_curveIndex);
    experiments()->setCurveColor(m_experimentId, m_curveIndex, m_newColour);
}

void QChangeCurveColorCommand::undo()
{
    QExperimentCommand::undo();
    experiments()->setCurveColor(m_experimentId, m_curveIndex, m_oldColour);
}
