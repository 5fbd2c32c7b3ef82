/*
 * Fits a falling dose-response curve to standards and reads concentrations back off it.
 * FitLogisticCurves derives starting values from the responses, publishes the weighted points
 * through the shared statics, runs the minimiser and unpacks its best vector into the members. The
 * inverse, the evaluation and the reports read those members, so they mean something only after a
 * fit. init has to come first, since it sets the type that decides between four and five
 * parameters, and so do the replicate counts in m_reps.
 */
#include "CompetitiveLogisticCurve.h"

#include "Utils.h"

#include <cmath>
#include <limits>

using namespace LogisticFitting;

// For a smallest response of 0.5, lowestB is 0.3 and p0 is log10(0.2), which gives back 0.5. At
// 0.3 or less p0 stays at log10(0.3), because 0.4 * bottom could be zero or negative and have no
// logarithm; a bottom of 0.2 then starts at 0.12 + 0.3 = 0.42.
int estimateCompetitiveStart(
    const QList<double>& responses, double& top, double& bottom, double& lowestB, double& p0)
{
    // From the single-precision extremes, so that responses below 0 still give a top.
    const double largest = double(std::numeric_limits<float>::max());
    top = -largest;
    bottom = largest;
    for (double r : responses) {
        if (r > top)
            top = r;
        if (r < bottom)
            bottom = r;
    }
    lowestB = 0.6 * bottom;
    p0 = bottom > 0.3 ? std::log10(bottom - lowestB) : std::log10(0.3);
    return 0;
}

double estimateCompetitiveEC50(
    const QList<double>& responses, const QList<double>& concentrations, double target)
{
    const qsizetype n = std::min(responses.size(), concentrations.size());
    if (n == 0)
        return 0.0;
    QList<double> X(n), Y(n);
    for (qsizetype i = 0; i < n; ++i) {
        // Zero has no logarithm, so a blank is placed at 1e-5, and responses of 0 or less at 0.3.
        X[i] = concentrations[i] > 0.0 ? std::log10(concentrations[i]) : -5.0;
        Y[i] = responses[i] > 0.0 ? std::log10(responses[i]) : std::log10(0.3);
    }
    double b = 0.0, m = 0.0;
    Utils().linearFit(X, Y, b, m);
    // The slope is a divisor below, and a value near 0 would throw the estimate out by many
    // decades.
    if (std::fabs(m) >= 0.001)
        return std::pow(10.0, (std::log10(target) - b) / m);

    // A flat line says nothing: take the standard whose response lies nearest the target.
    qsizetype best = n / 5;
    // If no response comes within 1e8 of the target, the standard at index n / 5 stands; on a tie
    // the earlier one is kept.
    double bestDistance = 1e8;
    for (qsizetype i = 0; i < n; ++i) {
        const double d = std::fabs(responses[i] - target);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return concentrations[best];
}

CompetitiveLogisticCurve::CompetitiveLogisticCurve(const Kind& kind)
    : m_kind(kind)
{
}

CompetitiveLogisticCurve::~CompetitiveLogisticCurve() = default;

int CompetitiveLogisticCurve::init(int weightingPower, int scType, int maxIters, double tol)
{
    // lastType is a reference shared by the class, so another object's init before this one's fit
    // changes the parameter count used here.
    m_kind.lastType = scType;
    return CurveFit::init(weightingPower, scType, maxIters, tol);
}

int CompetitiveLogisticCurve::FitLogisticCurves(const QList<double>& responses,
    const QList<double>& concentrations, double Cm, double mRatio, double mDEP)
{
    const char* className = m_kind.robust ? "CurveFitCIARobustLogistic" : "CurveFitCIALogistic";
    const ClassStatics& statics = m_kind.statics;
    const bool fiveParameters = m_kind.lastType == m_kind.fiveParameterType;

    double p0 = 0.0;
    estimateCompetitiveStart(responses, top, bottom, statics.lowestB, p0);
    // Needs top and bottom from the call above: the target is the response halfway between them.
    EC50 = estimateCompetitiveEC50(responses, concentrations, (top + bottom) / 2.0);
    slope = -1.0; // the curve starts out falling
    asymmetry = 1.0;

    // In these lines a is bottom, d top, c EC50, b slope and g asymmetry; yBot is p0, a logarithm
    // and not a response.
    AlgLogger::write(AlgLogger::Info, [&] {
        const QString head = m_kind.robust
            ? QString::asprintf("%s::FitLogisticCurves initial values: yBot=%g g_lowestBottom=%g ap=%g",
                className, p0, statics.lowestB, bottom)
            : QString::asprintf(
                "%s::FitLogisticCurves initial values: yBot=%g a=%g d=%g", className, p0, bottom, top);
        return head
            + QString::asprintf(" c=%g b=%g g=%g Cm=%g mRatio=%g mDEP=%g maxIters=%d maxTol=%g", EC50, slope,
                asymmetry, Cm, mRatio, mDEP, maxIters, tol);
    });

    this->Cm = Cm;
    this->mRatio = mRatio;
    this->mDEP = mDEP;
    // The response itself weights a point from 0.3 up; below it the group mean, or the group
    // median for the robust fit.
    publishPoints(responses, concentrations, Cm, m_reps,
        m_kind.robust ? Weighting::ResponseOrGroupMedian : Weighting::ResponseOrGroupMean, statics);

    std::vector<double> start { p0, slope, EC50, top };
    if (fiveParameters)
        start.push_back(asymmetry);
    // The top is the fourth coordinate: {p0, slope, EC50, top[, asymmetry]}.
    const ReadableCurve bounded { statics.lowestB, 3, { fiveParameters ? 4 : -1, -1 } };
    const LogisticResiduals residuals(LogisticResiduals::competitive(fiveParameters), statics.lowestB);
    const Refinement refinement { residuals, statics.weights,
        m_kind.robust ? LevenbergMarquardt::Norm::Absolute : LevenbergMarquardt::Norm::Squares };
    const Outcome out = minimise(start, m_kind.objective, tol, maxIters, &bounded, &refinement);

    m_fitMinValue = out.value;
    // The first coordinate is logarithmic, so it is turned back with the same lowestB the fit
    // used.
    bottom = bottomOf(out.best[0], statics.lowestB);
    slope = out.best[1];
    EC50 = out.best[2];
    top = out.best[3];
    asymmetry = fiveParameters ? out.best[4] : 1.0;

    AlgLogger::write(AlgLogger::Info, [&] {
        return QString::asprintf(
            "%s::FitLogisticCurves fitted min value %g tol %g iters %d a=%g d=%g c=%g b=%g g=%g", className,
            out.value, out.spread, out.iterations, bottom, top, EC50, slope, asymmetry);
    });
    return 0;
}

// Solves the curve for x. With bottom 0.2, top 2.2, EC50 10, slope -1 and asymmetry 1, a response
// of 0.7 gives -2 / -1.5 = 1.333, less 1 is 0.333, to the power -1 is 3, so conc is 30. Responses
// on or outside the asymptotes have no solution and take the fixed end values.
int CompetitiveLogisticCurve::ConcentrationByFittedCurve(double response, double& conc)
{
    if (response <= bottom)
        conc = HighestConcentration; // at or below the high-concentration asymptote
    else if (response >= top)
        conc = LowestConcentration;
    else
        conc = EC50
            * std::pow(
                std::pow((bottom - top) / (response - top + 1e-10), 1.0 / asymmetry) - 1.0, 1.0 / slope);
    return 0;
}

// Bottom goes in as A and top as D. With a negative slope and positive EC50, a concentration of 0
// makes the power infinite and the result top.
double CompetitiveLogisticCurve::EvaluateFittedModel(double conc)
{
    return CompetitiveLogistic::curve(conc, bottom, top, EC50, slope, asymmetry);
}

// mDEP comes before mRatio here, the reverse of FitLogisticCurves; all are pointers to double, so
// a swap would compile.
void CompetitiveLogisticCurve::GetFitStatistics(
    double* top, double* bottom, double* Cm, double* mDEP, double* mRatio)
{
    report(top, bottom, Cm, mDEP, mRatio, this->top, this->bottom, this->Cm, this->mDEP, this->mRatio);
}

void CompetitiveLogisticCurve::GetModelParameters(
    double* top, double* bottom, double* EC50, double* slope, double* asymmetry)
{
    report(top, bottom, EC50, slope, asymmetry, this->top, this->bottom, this->EC50, this->slope,
        this->asymmetry);
}
