/*
 * Asks the engine for a fit option and outliers per analyte, then adds one child for the new fit
 * map and one for the wells to flag.
 */
#include "QAutoFitCurveCommand.h"

#include "CurveFittingApi.h"
#include "StandardCurve.h"

QAutoFitCurveCommand::QAutoFitCurveCommand(int experimentId, QSharedPointer<CTest> test,
    const QString& standardName, const CCurveFitMap& fit, int analyte, QUndoCommand* parent)
    : OptimizeCurveCommand(experimentId, test, standardName, fit, analyte, parent)
    , m_newFit(fit)
{
    setText(QStringLiteral("Optimize Curve Fit and Outliers"));
}

void QAutoFitCurveCommand::buildChildren()
{
    const auto byPlate
        = findOutliers([this](CurveFittingApi& api, int analyteId, const StandardCurve& curve) {
              // Goes in as the current option and is stored after the call with whatever the
              // engine set.
              CCurveFit::FitOption option = currentOption(analyteId);
              QList<int> outliers;
              api.autoFitStandardCurve(
                  curve.responses(), curve.concentrations(), curve.replicateCounts(), option, outliers);
              m_newFit.insert(analyteId, option);
              return outliers;
          });
    // Analytes that were not optimised keep their options, as m_newFit starts as a copy of the
    // given map. The fit child is added first, so redo changes the fit before it flags wells.
    addReplaceChild(m_newFit);
    addSelectChild(byPlate);
}
