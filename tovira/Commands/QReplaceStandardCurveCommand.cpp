/*
 * Swaps the standard, fit map and colour of a curve at an unchanged index. The constructor reads
 * the old three from the experiment, and undo passes them to the same replaceCurve call that redo
 * uses for the new three.
 */
#include "QReplaceStandardCurveCommand.h"

#include "CExperiments.h"

QReplaceStandardCurveCommand::QReplaceStandardCurveCommand(int experimentId, CTestDataManager* experiments,
    int curveIndex, const QString& standardName, const CCurveFitMap& fit, const QColor& color,
    bool standardAsSampleGroup, QUndoCommand* parent)
    : QExperimentCommand(experimentId, experiments, parent)
    , m_curveIndex(curveIndex)
    , m_newStandardName(standardName)
    , m_newFit(fit)
    , m_newColour(color)
    , m_standardAsSampleGroup(standardAsSampleGroup)
{
    setText(QStringLiteral("Change Curve Parameters"));
    const CExperimentData* experiment
        = this->experiments() ? this->experiments()->byId(experimentId) : nullptr;
    // at() needs an index inside the list: with 3 curves, 0 to 2 are read, while -1 or 3 leaves
    // the old name, fit map and colour at their defaults.
    if (experiment && curveIndex >= 0 && curveIndex < experiment->curveCount()) {
        const ExperimentCurve curve = experiment->curves().at(curveIndex);
        m_oldStandardName = curve.standardName();
        m_oldFit = curve.fitMap();
        m_oldColour = experiment->curveColor(curveIndex);
    }
}

void QReplaceStandardCurveCommand::redo()
{
    QExperimentCommand::redo();
    experiments()->replaceCurve(
        m_experimentId, m_curveIndex, m_newStandardName, m_newFit, m_newColour, m_standardAsSampleGroup);
}

void QReplaceStandardCurveCommand::undo()
{
    QExperimentCommand::undo();
    experiments()->replaceCurve(
        m_experimentId, m_curveIndex, m_oldStandardName, m_oldFit, m_oldColour, m_standardAsSampleGroup);
}
