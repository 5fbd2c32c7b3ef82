// Concentrations read from a fitted curve.
// Minimal bodies so the library links; the full rules replace them.

#include "CurveFit.h"

int CurveFit::ConcentrationByFittedCurve(const QList<double>& DEs, const QList<double>& EPs,
                                         const QList<double>& expectedConcs, double significance,
                                         QList<double>& blendedDEPs, QList<double>& xCEs,
                                         QList<std::pair<double, double>>& concIntervals,
                                         QList<FittedConcFlag>& FCFlags, QList<BackCalcFlag>& BCFlags)
{
    Q_UNUSED(EPs);
    Q_UNUSED(expectedConcs);
    Q_UNUSED(significance);
    const qsizetype n = DEs.size();
    xCEs.resize(n);
    concIntervals.resize(n);
    FCFlags.resize(n);
    BCFlags.resize(n);
    for (qsizetype i = 0; i < n; ++i) {
        blendedDEPs.append(DEs[i]);
        ConcentrationByFittedCurve(DEs[i], xCEs[i]);
        concIntervals[i] = {0.0, 0.0};
        FCFlags[i] = FitConcNone;
        BCFlags[i] = BackCalcNone;
    }
    return 0;
}

int CurveFit::ConcentrationByFittedCurve(const QList<double>& DEPs, QList<double>& xCEs)
{
    xCEs.resize(DEPs.size());
    for (qsizetype i = 0; i < DEPs.size(); ++i)
        ConcentrationByFittedCurve(DEPs[i], xCEs[i]);
    return 0;
}
