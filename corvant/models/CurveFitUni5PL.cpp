/*
 * Configures LogisticEC50Curve for a five-parameter least-squares fit, with an objective that
 * works on class statics.
 */
#include "CurveFitUni5PL.h"

using namespace LogisticFitting;

double CurveFitUni5PL::LowestB = 0.0;
QList<double> CurveFitUni5PL::groupMeans;
std::vector<double> CurveFitUni5PL::weights;

CurveFitUni5PL::CurveFitUni5PL()
    : LogisticEC50Curve({ "CurveFitUni5PL", true, Weighting::ResponseOrGroupMean, objective,
        { LowestB, groupMeans, weights } })
{
}

CurveFitUni5PL::~CurveFitUni5PL() = default;

int CurveFitUni5PL::init(int weightingPower, int scType, int maxIters, double tol)
{
    // The qualified call goes straight to CurveFit, so an init defined in LogisticEC50Curve would
    // not run for this model.
    return CurveFit::init(weightingPower, scType, maxIters, tol);
}

double CurveFitUni5PL::objective(const double* p)
{
    const double B = bottomOf(p[0], LowestB);
    // Falls back to ec50Curve when p[2] has no logarithm or the concentration logs are not valid.
    if (p[2] > 0.0 && ConcentrationLogs::valid)
        return logisticSum<false>(
            weights, ConcentrationLogs::ofShifted, B, p[1] - B, std::log(p[2]), p[3], 1.0, p[4]);
    return weightedSquares(weights, [&](double x) { return ec50Curve(x, B, p[1], p[2], p[3], p[4]); });
}
