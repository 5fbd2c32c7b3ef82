/*
 * Scores trial parameters for a competitive curve by weighted absolute residuals, so one outlying
 * well pulls less than under squares. The constructor hands the base class this objective and its
 * static data.
 */
#include "CurveFitCIARobustLogistic.h"

using namespace LogisticFitting;

double CurveFitCIARobustLogistic::LowestB = 0.0;
QList<double> CurveFitCIARobustLogistic::groupMedians;
std::vector<double> CurveFitCIARobustLogistic::weights;
int CurveFitCIARobustLogistic::lastType = SCCIARobustLogistic4PL;

CurveFitCIARobustLogistic::CurveFitCIARobustLogistic()
    : CompetitiveLogisticCurve(
        { true, SCCIARobustLogistic5PL, objective, { LowestB, groupMedians, weights }, lastType })
{
}

CurveFitCIARobustLogistic::~CurveFitCIARobustLogistic() = default;

double CurveFitCIARobustLogistic::objective(const double* p)
{
    const double A = bottomOf(p[0], LowestB);
    // For type 18 the value in p[4] has no effect on the score, because the exponent stays 1.
    const double G = lastType == SCCIARobustLogistic5PL ? p[4] : 1.0;
    if (p[2] > 0.0 && ConcentrationLogs::valid)
        return logisticSum<true>(
            weights, ConcentrationLogs::of, p[3], A - p[3], std::log(p[2]), p[1], -1.0, G);
    return weightedAbsolute(
        weights, [&](double x) { return CompetitiveLogistic::curve(x, A, p[3], p[2], p[1], G); });
}
