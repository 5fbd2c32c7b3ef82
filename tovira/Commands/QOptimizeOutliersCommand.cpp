/*
 * Builds one select child from the wells that findOutliers gathers, with the engine's outlier test
 * supplied as a callback.
 */
#include "QOptimizeOutliersCommand.h"

#include "CurveFittingApi.h"
#include "StandardCurve.h"

QOptimizeOutliersCommand::QOptimizeOutliersCommand(int experimentId, QSharedPointer<CTest> test,
    const QString& standardName, const CCurveFitMap& fit, int analyte, QUndoCommand* parent)
    : OptimizeCurveCommand(experimentId, test, standardName, fit, analyte, parent)
{
    setText(QStringLiteral("Optimize Outliers"));
}

void QOptimizeOutliersCommand::buildChildren()
{
    addSelectChild(findOutliers([this](CurveFittingApi& api, int analyteId, const StandardCurve& curve) {
        // The test takes the option currentOption gives for that analyte, so another fit can flag
        // other wells.
        return api.identifyCurveOutliers(curve.responses(), curve.concentrations(), curve.replicateCounts(),
            currentOption(analyteId), curve.isCompetitive());
    }));
}
