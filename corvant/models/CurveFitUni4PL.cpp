/*
 * Configures LogisticEC50Curve for a four-parameter least-squares fit and supplies the objective,
 * which reads class statics because it has no instance.
 */
#include "CurveFitUni4PL.h"

using namespace LogisticFitting;

double CurveFitUni4PL::LowestB = 0.0;
QList<double> CurveFitUni4PL::groupMeans;
std::vector<double> CurveFitUni4PL::weights;

CurveFitUni4PL::CurveFitUni4PL()
    : LogisticEC50Curve({ "CurveFitUni4PL", false, Weighting::ResponseOrGroupMean, objective,
        { LowestB, groupMeans, weights } })
{
}

CurveFitUni4PL::~CurveFitUni4PL() = default;

double CurveFitUni4PL::objective(const double* p)
{
    const double B = bottomOf(p[0], LowestB);
    // Taking log(p[2]) is only possible above zero; other trial values go through ec50Curve
    // instead.
    if (p[2] > 0.0 && ConcentrationLogs::valid)
        return logisticSum<false>(
            weights, ConcentrationLogs::ofShifted, B, p[1] - B, std::log(p[2]), p[3], 1.0, 1.0);
    return weightedSquares(weights, [&](double x) { return ec50Curve(x, B, p[1], p[2], p[3]); });
}
