// Concentrations of responses beyond the ends of a fitted curve.
// Minimal bodies so the library links; the full rules replace them.

#include "CurveFit.h"

int CurveFit::ConcentrationByOverflowMeasurement(double response, double& conc)
{
    Q_UNUSED(response);
    conc = 1e7;
    return -1;
}

int CurveFit::ConcentrationByUnderflowMeasurement(double response, double& conc)
{
    Q_UNUSED(response);
    conc = 1e-5;
    return -1;
}
