/*
 * Appends one curve to the end of the experiment and removes it by index on undo. With a known fit
 * map redo goes through appendCurve; otherwise addCurve chooses the map, which is kept so that the
 * next redo takes the appendCurve path. When no curve results, the command marks itself obsolete
 * and leaves out the experiment-level redo and undo.
 */
#include "QAddStandardCurveCommand.h"

#include "CExperiments.h"

QAddStandardCurveCommand::QAddStandardCurveCommand(int experimentId, CTestDataManager* experiments,
    const QString& standardName, const CCurveFitMap& fit, bool standardAsSampleGroup, QUndoCommand* parent)
    : QExperimentCommand(experimentId, experiments, parent)
    , m_standardName(standardName)
    , m_fit(fit)
    , m_standardAsSampleGroup(standardAsSampleGroup)
    , m_fitKnown(true)
{
    setText(QStringLiteral("Add Standard Curve"));
}

QAddStandardCurveCommand::QAddStandardCurveCommand(int experimentId, CTestDataManager* experiments,
    const QString& standardName, bool standardAsSampleGroup, QUndoCommand* parent)
    : QExperimentCommand(experimentId, experiments, parent)
    , m_standardName(standardName)
    , m_standardAsSampleGroup(standardAsSampleGroup)
    , m_fitKnown(false)
{
    setText(QStringLiteral("Add Standard Curve"));
}

void QAddStandardCurveCommand::redo()
{
    CExperiments* manager = experiments();
    const CExperimentData* experiment = manager->byId(m_experimentId);
    m_added = false;
    // A curve needs a standard: an empty name adds none on either path.
    if (experiment && !m_standardName.isEmpty()) {
        // The count before the append is the new curve's index: with two curves present it is 2.
        m_curveIndex = experiment->curveCount();
        if (m_fitKnown) {
            m_added = manager->appendCurve(
                m_experimentId, m_standardName, m_fit, m_colour, m_standardAsSampleGroup);
        } else if (manager->addCurve(m_experimentId, m_standardName, m_standardAsSampleGroup)) {
            m_added = true;
            m_fit = experiment->curves().constLast().fitMap();
            m_fitKnown = true;
        }
        // The first redo starts with an unset colour; the one the curve ends up with is kept for
        // later redos.
        if (m_added && !m_colour.isValid())
            m_colour = experiment->curveColor(m_curveIndex);
    }
    if (!m_added) {
        // No curve for this standard (an empty name): nothing to undo or to audit.
        QUndoCommand::redo();
        // QUndoStack drops a pushed command that is obsolete after its redo, so no empty step
        // stays in the history.
        setObsolete(true);
        return;
    }
    QExperimentCommand::redo();
}

void QAddStandardCurveCommand::undo()
{
    if (!m_added) {
        QUndoCommand::undo();
        return;
    }
    QExperimentCommand::undo();
    experiments()->removeCurve(m_experimentId, m_curveIndex);
}
