/*
 * Sets up LogisticEC50Curve for a five-parameter absolute-residual fit, whose static objective
 * takes its weights and LowestB from class statics.
 */
#include "CurveFitRobust5PL.h"

using namespace LogisticFitting;

double CurveFitRobust5PL::LowestB = 0.0;
QList<double> CurveFitRobust5PL::groupMedians;
std::vector<double> CurveFitRobust5PL::weights;

CurveFitRobust5PL::CurveFitRobust5PL()
    : LogisticEC50Curve(
        { "CurveFitRobust5PL", true, Weighting::GroupMedian, objective, { LowestB, groupMedians, weights } })
{
}

CurveFitRobust5PL::~CurveFitRobust5PL() = default;

double CurveFitRobust5PL::objective(const double* p)
{
    const double B = bottomOf(p[0], LowestB);
    // This route needs both usable concentration logs and a positive p[2]; both routes pass p[4]
    // as the fifth parameter.
    if (p[2] > 0.0 && ConcentrationLogs::valid)
        return logisticSum<true>(
            weights, ConcentrationLogs::ofShifted, B, p[1] - B, std::log(p[2]), p[3], 1.0, p[4]);
    return weightedAbsolute(weights, [&](double x) { return ec50Curve(x, B, p[1], p[2], p[3], p[4]); });
}
