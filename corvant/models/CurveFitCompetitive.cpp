// Concentrations read from a fitted competitive-assay curve.
// Minimal bodies so the library links; the full rules replace them.

#include "CurveFit.h"

int CurveFit::ConcentrationByFittedCurveCIA(const QList<double>& responses, const QList<double>& expectedConcs,
                                            double significance, QList<double>& xCEs,
                                            QList<std::pair<double, double>>& concIntervals,
                                            QList<FittedConcFlag>& FCFlags, QList<BackCalcFlag>& BCFlags)
{
    Q_UNUSED(expectedConcs);
    Q_UNUSED(significance);
    const qsizetype n = responses.size();
    xCEs.resize(n);
    concIntervals.resize(n);
    FCFlags.resize(n);
    BCFlags.resize(n);
    for (qsizetype i = 0; i < n; ++i) {
        ConcentrationByFittedCurve(responses[i], xCEs[i]);
        concIntervals[i] = {0.0, 0.0};
        FCFlags[i] = FitConcNone;
        BCFlags[i] = BackCalcNone;
    }
    return 0;
}

int CurveFit::ConcentrationByFittedCurveCIA(const QList<double>& responses, QList<double>& xCEs)
{
    xCEs.resize(responses.size());
    for (qsizetype i = 0; i < responses.size(); ++i)
        ConcentrationByFittedCurve(responses[i], xCEs[i]);
    return 0;
}

int CurveFit::ConcentrationByOverflowMeasurementCIA(double response, double& conc)
{
    Q_UNUSED(response);
    conc = 1e-5;
    return -1;
}

int CurveFit::ConcentrationByUnderflowMeasurementCIA(double response, double& conc)
{
    Q_UNUSED(response);
    conc = 1e7;
    return -1;
}
