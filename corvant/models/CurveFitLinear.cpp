/*
 * Fits a weighted straight line and answers queries from it. FitLogisticCurves publishes the
 * points, runs a simplex whose result is only recorded and logged, then sets slope and intercept
 * from closed-form sums. The evaluation and reporting methods read those two members, so a fit has
 * to come first.
 */
#include "CurveFitLinear.h"

#include "LogisticFitting.h"

#include <cmath>
#include <limits>

using namespace LogisticFitting;

// Static because objective is a static function without an instance to read from; all instances
// share these, so a later fit replaces the earlier data.
QList<double> CurveFitLinear::groupMeans;
std::vector<double> CurveFitLinear::weights;

CurveFitLinear::~CurveFitLinear() = default;

double CurveFitLinear::objective(const double* p)
{
    return weightedSquares(weights, [&](double x) { return p[1] * x + p[0]; });
}

int CurveFitLinear::FitLogisticCurves(const QList<double>& responses, const QList<double>& concentrations,
    double Cm, double mRatio, double mDEP)
{
    slope = 1.0;
    intercept = 0.0;
    this->Cm = Cm;
    this->mRatio = mRatio;
    this->mDEP = mDEP;
    double lowestB = 0.0; // no bottom asymptote here
    // Must precede minimise and the sums below, which read the weights and FitData.
    publishPoints(responses, concentrations, Cm, m_reps, Weighting::ResponseOrGroupMean,
        { lowestB, groupMeans, weights });

    const Outcome nm = minimise({ intercept, slope }, objective, tol, maxIters);
    m_fitMinValue = nm.value;

    const double* x = FitData::concentrations.constData();
    const double* y = FitData::responses.constData();
    const qsizetype n = FitData::concentrations.size();
    double sw = 0.0, swx = 0.0, swy = 0.0, swxx = 0.0, swxy = 0.0;
    bool oneConcentration = true;
    // Weights of 1 and points (1,3), (2,5), (3,7) give sw=3, swx=6, swy=15, swxx=14, swxy=34,
    // hence slope (102-90)/(42-36)=2 and intercept (15-12)/3=1. With no points the loop is skipped
    // and oneConcentration stays true, which leads to the -1 return.
    for (qsizetype i = 0; i < n; ++i) {
        const double w = weights[size_t(i)];
        sw += w;
        swx += w * x[i];
        swy += w * y[i];
        swxx += w * x[i] * x[i];
        swxy += w * x[i] * y[i];
        oneConcentration = oneConcentration && x[i] == x[0];
    }
    const double cfSlope = (swxy * sw - swy * swx) / (swxx * sw - swx * swx);
    const double cfIntercept = (swy - cfSlope * swx) / sw;

    AlgLogger::write(AlgLogger::Info, [&] {
        return QString::asprintf(
            "CurveFitLinear::FitLogisticCurves fitted min value %g tol %g iters %d "
            "nm_intercept=%g nm_slope=%g\n closed form cf_slope=%g cf_intercept=%g\n Absolute "
            "difference: slope diff=%g intercept diff=%g",
            nm.value, nm.spread, nm.iterations, nm.best[0], nm.best[1], cfSlope, cfIntercept,
            std::fabs(cfSlope - nm.best[1]), std::fabs(cfIntercept - nm.best[0]));
    });

    // Without two distinct concentrations there is no line; rounding could still make the
    // denominator a tiny number and the line a finite but meaningless one.
    if (oneConcentration || !std::isfinite(cfSlope) || !std::isfinite(cfIntercept)) {
        slope = std::numeric_limits<double>::quiet_NaN();
        intercept = std::numeric_limits<double>::quiet_NaN();
        return -1;
    }
    slope = cfSlope;
    intercept = cfIntercept;
    return 0;
}

int CurveFitLinear::ConcentrationByFittedCurve(double response, double& conc)
{
    // The small offset keeps a zero slope from dividing by zero: response 5 with intercept 3 then
    // gives 2e10.
    conc = (response - intercept) / (slope + 1e-10);
    return 0;
}

double CurveFitLinear::EvaluateFittedModel(double conc)
{
    return conc * slope + intercept;
}

void CurveFitLinear::GetFitStatistics(double* top, double* bottom, double* Cm, double* mDEP, double* mRatio)
{
    report(top, bottom, Cm, mDEP, mRatio, slope, intercept, this->Cm, this->mDEP, this->mRatio);
}

void CurveFitLinear::GetModelParameters(
    double* top, double* bottom, double* EC50, double* slope, double* asymmetry)
{
    // The parameter slope hides the member, hence this->slope; the line has no value for the last
    // three outputs, so zeros are passed.
    report(top, bottom, EC50, slope, asymmetry, this->slope, intercept, 0.0, 0.0, 0.0);
}
