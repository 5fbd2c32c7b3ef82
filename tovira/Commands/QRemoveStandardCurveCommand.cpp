/*
 * Takes one curve out of an experiment and keeps what is needed to put it back. The standard name
 * and fit map are read at construction, the colour and sample groups on redo just before the
 * removal. Undo inserts the curve first, then adds its groups one by one.
 */
#include "QRemoveStandardCurveCommand.h"

#include "CExperiments.h"

QRemoveStandardCurveCommand::QRemoveStandardCurveCommand(
    int experimentId, CTestDataManager* experiments, int curveIndex, QUndoCommand* parent)
    : QExperimentCommand(experimentId, experiments, parent)
    , m_curveIndex(curveIndex)
{
    setText(QStringLiteral("Remove Standard Curve"));
    const CExperimentData* experiment
        = this->experiments() ? this->experiments()->byId(experimentId) : nullptr;
    if (experiment && curveIndex >= 0 && curveIndex < experiment->curveCount()) {
        const ExperimentCurve curve = experiment->curves().at(curveIndex);
        m_standardName = curve.standardName();
        m_fit = curve.fitMap();
    }
}

void QRemoveStandardCurveCommand::redo()
{
    QExperimentCommand::redo();
    // Must run before removeCurve: undo has no other source for the colour and the groups.
    if (const CExperimentData* experiment = experiments()->byId(m_experimentId)) {
        m_colour = experiment->curveColor(m_curveIndex);
        m_sampleGroups = experiment->sampleGroups(m_curveIndex);
        m_sampleGroupColours = experiment->sampleGroupColors(m_curveIndex);
    }
    experiments()->removeCurve(m_experimentId, m_curveIndex);
}

void QRemoveStandardCurveCommand::undo()
{
    QExperimentCommand::undo();
    CExperiments* manager = experiments();
    manager->insertCurve(m_experimentId, m_curveIndex, m_standardName, m_fit, m_colour, false);
    // value(i) gives an invalid QColor if there are fewer colours than groups, where at(i) would
    // need the index to exist.
    for (int i = 0; i < m_sampleGroups.size(); ++i)
        manager->addSampleGroup(
            m_experimentId, m_curveIndex, m_sampleGroups.at(i), m_sampleGroupColours.value(i));
}
