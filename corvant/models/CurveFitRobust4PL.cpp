/*
 * Hands LogisticEC50Curve the settings and static objective of a four-parameter absolute-residual
 * fit, with the data that objective reads held in class statics.
 */
#include "CurveFitRobust4PL.h"

using namespace LogisticFitting;

double CurveFitRobust4PL::LowestB = 0.0;
QList<double> CurveFitRobust4PL::groupMedians;
std::vector<double> CurveFitRobust4PL::weights;

CurveFitRobust4PL::CurveFitRobust4PL()
    : LogisticEC50Curve(
        { "CurveFitRobust4PL", false, Weighting::GroupMedian, objective, { LowestB, groupMedians, weights } })
{
}

CurveFitRobust4PL::~CurveFitRobust4PL() = default;

double CurveFitRobust4PL::objective(const double* p)
{
    const double B = bottomOf(p[0], LowestB);
    // The logarithm needs a positive p[2]; otherwise the curve is evaluated directly at each
    // concentration.
    if (p[2] > 0.0 && ConcentrationLogs::valid)
        return logisticSum<true>(
            weights, ConcentrationLogs::ofShifted, B, p[1] - B, std::log(p[2]), p[3], 1.0, 1.0);
    return weightedAbsolute(weights, [&](double x) { return ec50Curve(x, B, p[1], p[2], p[3]); });
}
