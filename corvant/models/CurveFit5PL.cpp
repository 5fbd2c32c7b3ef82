#include "CurveFit5PL.h"

using namespace LogisticFitting;

double CurveFit5PL::LowestB = 0.0;
QList<double> CurveFit5PL::groupMeans;
std::vector<double> CurveFit5PL::weights;

CurveFit5PL::CurveFit5PL()
    : TwoComponentLogisticCurve(true, objective, { LowestB, groupMeans, weights })
{
}

CurveFit5PL::~CurveFit5PL() = default;

// Parameters {p0, top, EC50DE, sDE, aDE, EC50EP, sEP, aEP}; the half is chosen by the crossover of this fit.
double CurveFit5PL::objective(const double* p)
{
    const double B = bottomOf(p[0], LowestB);
    const double crossover = FitData::crossoverConc;
    if (p[2] > 0.0 && p[5] > 0.0 && ConcentrationLogs::valid)
        return twoComponentSum(
            weights, crossover, B, p[1] - B, std::log(p[2]), p[3], p[4], std::log(p[5]), p[6], p[7]);
    return weightedSquares(weights, [&](double x) {
        return crossover > x ? ec50Curve(x, B, p[1], p[2], p[3], p[4])
                             : ec50Curve(x, B, p[1], p[5], p[6], p[7]);
    });
}
