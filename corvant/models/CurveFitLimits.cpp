// Plate LOD, MDC and curve slope.
// Minimal bodies so the library links; the full rules replace them.

#include "CurveFit.h"

#include <limits>

int CurveFit::CalculatePlateLoDSlope(const QList<double>& responses, const QList<double>& concentrations,
                                     const QList<unsigned char>& replicateCounts, double& lod, double& lodSlope,
                                     double& curveSlope)
{
    Q_UNUSED(responses);
    Q_UNUSED(concentrations);
    Q_UNUSED(replicateCounts);
    lod = -1.0;
    lodSlope = -1.0;
    return CalculateCurveSlope(curveSlope);
}

int CurveFit::CalculatePlateLoDSlope(const QList<double>& responses, const QList<double>& concentrations,
                                     const QList<unsigned char>& replicateCounts, double firstNonblankConc,
                                     int deThreshold, double& lod, double& slopeDEs)
{
    Q_UNUSED(responses);
    Q_UNUSED(concentrations);
    Q_UNUSED(replicateCounts);
    Q_UNUSED(firstNonblankConc);
    Q_UNUSED(deThreshold);
    lod = m_xLOD = -1.0;
    m_xMDC = -1.0;
    slopeDEs = -1.0;
    return 0;
}

int CurveFit::CalculatePlateLoDSlopeCIA(const QList<double>& responses, const QList<double>& concentrations,
                                        const QList<unsigned char>& replicateCounts, double firstNonblankConc,
                                        double& lod, double& slopeDEs)
{
    Q_UNUSED(responses);
    Q_UNUSED(concentrations);
    Q_UNUSED(replicateCounts);
    Q_UNUSED(firstNonblankConc);
    lod = m_xLOD = -1.0;
    m_xMDC = -1.0;
    slopeDEs = std::numeric_limits<double>::infinity();
    return 0;
}

int CurveFit::CalculateCurveSlope(double& slope)
{
    double top = 0.0, bottom = 0.0, ec50 = 0.0, hill = 0.0, asymmetry = 0.0;
    GetModelParameters(&top, &bottom, &ec50, &hill, &asymmetry);
    slope = (top - bottom) * hill / (4.0 * ec50);
    return 0;
}
