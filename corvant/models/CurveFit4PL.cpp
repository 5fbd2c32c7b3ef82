/*
 * Scores a trial parameter set for a two-part curve whose halves share bottom and top and have
 * asymmetry 1. The objective receives only the parameters, so it reads the bottom limit and
 * weights from statics.
 */
#include "CurveFit4PL.h"

using namespace LogisticFitting;

double CurveFit4PL::LowestB = 0.0;
QList<double> CurveFit4PL::groupMeans;
std::vector<double> CurveFit4PL::weights;

CurveFit4PL::CurveFit4PL()
    : TwoComponentLogisticCurve(false, objective, { LowestB, groupMeans, weights })
{
}

CurveFit4PL::~CurveFit4PL() = default;

int CurveFit4PL::init(int weightingPower, int scType, int maxIters, double tol)
{
    return CurveFit::init(weightingPower, scType, maxIters, tol);
}

// Parameters {p0, top, EC50DE, sDE, EC50EP, sEP}; the half is chosen by the crossover of this fit.
double CurveFit4PL::objective(const double* p)
{
    const double B = bottomOf(p[0], LowestB);
    const double crossover = FitData::crossoverConc;
    // Both EC50 values must be positive before their logarithms are taken; otherwise each
    // concentration is evaluated directly.
    if (p[2] > 0.0 && p[4] > 0.0 && ConcentrationLogs::valid)
        return twoComponentSum(
            weights, crossover, B, p[1] - B, std::log(p[2]), p[3], 1.0, std::log(p[4]), p[5], 1.0);
    return weightedSquares(weights, [&](double x) {
        return crossover > x ? ec50Curve(x, B, p[1], p[2], p[3]) : ec50Curve(x, B, p[1], p[4], p[5]);
    });
}
