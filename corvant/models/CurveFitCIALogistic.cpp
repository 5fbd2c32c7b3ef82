/*
 * Scores trial parameters for a competitive curve by weighted squares. The constructor hands the
 * base class this objective and the static data it reads, including the type.
 */
#include "CurveFitCIALogistic.h"

using namespace LogisticFitting;

double CurveFitCIALogistic::LowestB = 0.0;
QList<double> CurveFitCIALogistic::groupMeans;
std::vector<double> CurveFitCIALogistic::weights;
int CurveFitCIALogistic::lastType = SCCIALogistic4PL;

CurveFitCIALogistic::CurveFitCIALogistic()
    : CompetitiveLogisticCurve(
        { false, SCCIALogistic5PL, objective, { LowestB, groupMeans, weights }, lastType })
{
}

CurveFitCIALogistic::~CurveFitCIALogistic() = default;

double CurveFitCIALogistic::objective(const double* p)
{
    const double A = bottomOf(p[0], LowestB);
    // For type 16 the value in p[4] has no effect on the score, because the exponent stays 1.
    const double G = lastType == SCCIALogistic5PL ? p[4] : 1.0;
    if (p[2] > 0.0 && ConcentrationLogs::valid)
        return logisticSum<false>(
            weights, ConcentrationLogs::of, p[3], A - p[3], std::log(p[2]), p[1], -1.0, G);
    return weightedSquares(
        weights, [&](double x) { return CompetitiveLogistic::curve(x, A, p[3], p[2], p[1], G); });
}
