/*
 * Asks the fitting engine for the best option of each listed analyte and hands the resulting fit
 * map on as a replace child.
 */
#include "QOptimizeCurveFitCommand.h"

#include "CurveFittingApi.h"
#include "StandardCurve.h"

QOptimizeCurveFitCommand::QOptimizeCurveFitCommand(int experimentId, QSharedPointer<CTest> test,
    const QString& standardName, const CCurveFitMap& fit, int analyte, QUndoCommand* parent)
    : OptimizeCurveCommand(experimentId, test, standardName, fit, analyte, parent)
    , m_newFit(fit)
{
    setText(QStringLiteral("Optimize Curve Fit"));
}

void QOptimizeCurveFitCommand::buildChildren()
{
    // Without plates or an engine, m_newFit stays the map given at construction and the replace
    // child is still added with it.
    const QSharedPointer<CurveFittingApi> api = m_plates ? m_plates->curveFittingApi() : nullptr;
    if (api) {
        const QList<int> analyteIds = analyteList();
        for (int analyteId : analyteIds) {
            const StandardCurve curve = currentCurve(analyteId);
            m_newFit.insert(analyteId,
                api->bestCurveFit(curve.responses(), curve.concentrations(), curve.replicateCounts()));
        }
    }
    addReplaceChild(m_newFit);
}
