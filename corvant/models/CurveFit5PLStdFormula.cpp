/*
 * Fits a rising logistic to the standards, then evaluates or inverts it. init records the curve
 * type, FitLogisticCurves minimises the static objective and stores the best parameters, and the
 * remaining methods work from those stored values. The order is therefore init, fit, then queries.
 */
#include "CurveFit5PLStdFormula.h"

#include "LogisticFitting.h"

using namespace LogisticFitting;

double CurveFit5PLStdFormula::LowestB = 0.0;
QList<double> CurveFit5PLStdFormula::groupMeans;
std::vector<double> CurveFit5PLStdFormula::weights;
// Shared by all objects of the class, so the latest init decides which type the objective
// computes.
int CurveFit5PLStdFormula::curveType = SCStdFormula5PL;

namespace {

double standardForm(double x, double bottom, double top, double EC50, double slope, double asymmetry)
{
    // At x = EC50 the inner sum is 2. With bottom 0 and top 100, asymmetry 1 gives 50 and
    // asymmetry 2 gives 100 - 100 / 4 = 75, so EC50 is the midpoint only when the asymmetry is 1.
    return top + (bottom - top) / std::pow(std::pow(x / EC50, slope) + 1.0, asymmetry);
}

} // namespace

CurveFit5PLStdFormula::~CurveFit5PLStdFormula() = default;

int CurveFit5PLStdFormula::init(int weightingPower, int scType, int maxIters, double tol)
{
    curveType = scType;
    return CurveFit::init(weightingPower, scType, maxIters, tol);
}

double CurveFit5PLStdFormula::objective(const double* p)
{
    const double B = bottomOf(p[0], LowestB);
    const double e = curveType == SCStdFormula4PL ? 1.0 : p[4];
    // T + (B - T) / ((x / E)^s + 1)^e: the bottom at x = 0 takes the place of the top.
    if (p[2] > 0.0 && ConcentrationLogs::valid)
        return logisticSum<false>(
            weights, ConcentrationLogs::of, p[1], B - p[1], std::log(p[2]), p[3], -1.0, e);
    return weightedSquares(weights, [&](double x) { return standardForm(x, B, p[1], p[2], p[3], e); });
}

int CurveFit5PLStdFormula::FitLogisticCurves(const QList<double>& responses,
    const QList<double>& concentrations, double Cm, double mRatio, double mDEP)
{
    this->Cm = Cm;
    this->mRatio = mRatio;
    this->mDEP = mDEP;
    // Type 14 runs the same five-coordinate simplex; its asymmetry is dropped afterwards.
    const bool asymmetryFixed = m_scType == SCStdFormula4PL;
    const Outcome fit = fitSingleComponent("CurveFit5PLStdFormula", true, Weighting::ResponseOrGroupMean,
        LogisticResiduals::standard(!asymmetryFixed), objective, { LowestB, groupMeans, weights }, responses,
        concentrations, m_reps, Cm, mRatio, mDEP, maxIters, tol, asymmetryFixed);
    m_fitMinValue = fit.value;
    bottom = fit.best[0];
    top = fit.best[1];
    EC50 = fit.best[2];
    slope = fit.best[3];
    asymmetry = fit.best[4];
    return 0;
}

int CurveFit5PLStdFormula::ConcentrationByFittedCurve(double response, double& conc)
{
    // The range tests come first because the formula needs a ratio above 1. With bottom 0, top
    // 100, EC50 10, slope and asymmetry 1, a response of 50 gives a ratio of about 2 and a
    // concentration of about 10.
    if (response <= bottom)
        conc = LowestConcentration;
    else if (response >= top)
        conc = HighestConcentration;
    else
        conc = EC50
            * std::pow(
                std::pow((bottom - top) / (response - top + 1e-10), 1.0 / asymmetry) - 1.0, 1.0 / slope);
    return 0;
}

double CurveFit5PLStdFormula::EvaluateFittedModel(double conc)
{
    return standardForm(conc, bottom, top, EC50, slope, asymmetry);
}

void CurveFit5PLStdFormula::GetFitStatistics(
    double* top, double* bottom, double* Cm, double* mDEP, double* mRatio)
{
    report(top, bottom, Cm, mDEP, mRatio, this->top, this->bottom, this->Cm, this->mDEP, this->mRatio);
}

void CurveFit5PLStdFormula::GetModelParameters(
    double* top, double* bottom, double* EC50, double* slope, double* asymmetry)
{
    report(top, bottom, EC50, slope, asymmetry, this->top, this->bottom, this->EC50, this->slope,
        this->asymmetry);
}
