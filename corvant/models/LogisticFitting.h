#pragma once
// Steps and curve formulas shared by the logistic curve models. Every model keeps its own
// statics (bottom offset, weighting bases, weights) and its own objective function; the
// objectives read the points of the running fit from FitData.

#include "AlgLogger.h"
#include "FitData.h"
#include "LogisticResiduals.h"
#include "SimplexMinimizer.h"

#include <QList>
#include <QString>

#include <cmath>
#include <vector>

namespace LogisticFitting {

// The statics of one model class, handed to the shared steps.
struct ClassStatics
{
    double& lowestB;
    QList<double>& bases; // group means or group medians, one per point
    std::vector<double>& weights; // responseWeight of each point's weighting base
};

enum class Weighting {
    ResponseOrGroupMean, // the response itself from 0.3 up, below it the group mean
    GroupMean,
    GroupMedian,
    ResponseOrGroupMedian // the response itself from 0.3 up, below it the group median
};

// The weighting rule of a curve type's fit.
Weighting weightingOf(int scType);
// The robust models, which weight by group medians, sum absolute deviations; the others squares.
inline LevenbergMarquardt::Norm normOf(Weighting weighting)
{
    return weighting == Weighting::GroupMedian || weighting == Weighting::ResponseOrGroupMedian
        ? LevenbergMarquardt::Norm::Absolute
        : LevenbergMarquardt::Norm::Squares;
}

// The weighting base of every point under the rule; the replicate groups are consecutive runs of
// reps[k] points. groupBases receives the group mean or median of every point.
void weightingBases(const QList<double>& responses, const QList<unsigned char>& reps, Weighting weighting,
    QList<double>& groupBases, std::vector<double>& bases);

// Whether a point's weighting base is 0: its weight would be 1e10 or 1e20 and decide the fit alone.
bool hasZeroWeightingBase(
    const QList<double>& responses, const QList<unsigned char>& reps, Weighting weighting);

// Starting values from the responses: top, bottom (as p0) and the EC50 clamp around the crossover.
struct Start
{
    double top = 0.0;
    int indexOfTop = 0;
    double yBot = 0.0;
    double p0 = 0.0;
    double EC50 = 0.0;
};
Start estimateStart(
    const QList<double>& responses, const QList<double>& concentrations, double Cm, double& lowestB);

// Publishes the points of the fit in FitData and computes the weighting bases and the weights
// once, so that the objective does no more than evaluate the curve.
void publishPoints(const QList<double>& responses, const QList<double>& concentrations, double Cm,
    const QList<unsigned char>& reps, Weighting weighting, const ClassStatics& statics);

struct Outcome
{
    std::vector<double> best;
    double value = 0.0;
    double spread = 0.0;
    int iterations = 0;
};
// Restarts of the simplex from its best vertex at most, within the iteration limit.
constexpr int MaxRestarts = 30;
// Steps of the descent that finishes a simplex run at most.
constexpr int MaxRefinementSteps = 2000;
// The spread of its values at which a simplex run hands over to the descent that finishes it.
constexpr double HandoverSpread = 1e-1;

// A vertex of a logistic fit is a curve the model can read concentrations from when its top lies
// above its bottom and its asymmetries are positive. The first coordinate is p0, with bottom = 10^p0
// + lowestB; topIndex is the coordinate of the top, asymmetries those of the fitted asymmetries (-1
// for none).
struct ReadableCurve
{
    double lowestB;
    int topIndex;
    int asymmetries[2];
    bool operator()(const double* vertex) const;
};

// The descent that finishes each simplex run of a logistic fit: the model's deviations with their
// derivatives, the weights of its objective and the norm (squares or absolute values) it sums.
struct Refinement
{
    const LogisticResiduals& residuals;
    const std::vector<double>& weights;
    LevenbergMarquardt::Norm norm;
    // The simplex runs to its own tolerance, with its restarts, before the descent: the valleys of
    // the two-component models lie close together.
    bool thorough = false;
};

// A simplex run from start within maxIters iterations, finished by the refinement's descent (down
// to a stationary point of the objective), or, without one, restarted from its best vertex while that
// lowers the value by more than tol. With a refinement the start is descended directly too; the
// lowest value wins, but a readable curve is kept over one that is not.
Outcome minimise(const std::vector<double>& start, ObjectiveFunction objective, double tol, int maxIters,
    const ReadableCurve* curve = nullptr, const Refinement* refinement = nullptr);

// The whole fit of a single-component logistic model (four or five parameters, EC50 or
// standard form): start {p0, top, EC50, slope[, asymmetry]}, both log lines under className.
// The result's best vertex has its first coordinate already turned into the bottom, and
// its asymmetry set to 1 when asymmetryFixed (the fifth coordinate then plays no part).
Outcome fitSingleComponent(const char* className, bool fiveParameters, Weighting weighting,
    const LogisticResiduals::Layout& layout, ObjectiveFunction objective, const ClassStatics& statics,
    const QList<double>& responses, const QList<double>& concentrations, const QList<unsigned char>& reps,
    double Cm, double mRatio, double mDEP, int maxIters, double tol, bool asymmetryFixed);

// The same for the two-component models: start {p0, top, EC50DE, sDE, [aDE,] EC50EP, sEP[, aEP]}.
Outcome fitTwoComponent(bool fiveParameters, ObjectiveFunction objective, const ClassStatics& statics,
    const QList<double>& responses, const QList<double>& concentrations, const QList<unsigned char>& reps,
    double Cm, double mRatio, double mDEP, int maxIters, double tol);

// Writes the five values of the curve's report slots.
inline void report(double* o1, double* o2, double* o3, double* o4, double* o5, double v1, double v2,
    double v3, double v4, double v5)
{
    *o1 = v1;
    *o2 = v2;
    *o3 = v3;
    *o4 = v4;
    *o5 = v5;
}

// Bottom asymptote of a vertex: its first coordinate is the log10 of the distance to lowestB.
inline double bottomOf(double p0, double lowestB)
{
    return std::pow(10.0, p0) + lowestB;
}

// EC50 form, rising with concentration.
inline double ec50Curve(double x, double bottom, double top, double EC50, double slope)
{
    return bottom + (top - bottom) / (std::pow(EC50 / (x + 1e-10), slope) + 1.0);
}
inline double ec50Curve(double x, double bottom, double top, double EC50, double slope, double asymmetry)
{
    return bottom + (top - bottom) / std::pow(std::pow(EC50 / (x + 1e-10), slope) + 1.0, asymmetry);
}

// Concentrations for responses outside (bottom, top).
constexpr double LowestConcentration = 1e-5;
constexpr double HighestConcentration = 1e7;

inline double ec50Inverse(double r, double bottom, double top, double EC50, double slope)
{
    if (r <= bottom)
        return LowestConcentration;
    if (r >= top)
        return HighestConcentration;
    return EC50 * std::pow((top - bottom) / (r - bottom + 1e-10) - 1.0, -1.0 / slope) - 1e-10;
}
inline double ec50Inverse(double r, double bottom, double top, double EC50, double slope, double asymmetry)
{
    if (r <= bottom)
        return LowestConcentration;
    if (r >= top)
        return HighestConcentration;
    return EC50
        * std::pow(std::pow((top - bottom) / (r - bottom + 1e-10), 1.0 / asymmetry) - 1.0, -1.0 / slope)
        - 1e-10;
}

// Logarithms of the concentrations of the running fit, taken once when its points are published,
// so that the objectives raise a ratio to a power with one exponential: (E / x)^s = exp(s (ln E -
// ln x)). ofShifted holds ln(x + 1e-10) for the EC50 form; valid is false when some concentration
// has no logarithm, and the objectives then take the powers as written.
struct ConcentrationLogs
{
    static std::vector<double> of;
    static std::vector<double> ofShifted;
    static bool valid;
};

// Sum over the points of weight * (curve - response)^2, or weight * |curve - response|, where the
// curve is bottom + span * f(u) with u = exp(slope * (sign * (lnE - ln x))) and f(u) = 1 / (u + 1)^a:
// the EC50 form (sign +1, ln(x + 1e-10)) and the standard and competitive forms (sign -1, ln x). One
// exponential per point, and for an asymmetry other than 1 one logarithm and one exponential more.
template <bool Absolute>
double logisticSum(const std::vector<double>& weights, const std::vector<double>& logs, double bottom,
    double span, double lnE, double slope, double sign, double asymmetry)
{
    const double* y = FitData::responses.constData();
    const double* w = weights.data();
    const double* lx = logs.data();
    const qsizetype n = FitData::responses.size();
    const double k = sign * slope;
    const double kLnE = k * lnE;
    double sum = 0.0;
    if (asymmetry == 1.0) {
        for (qsizetype i = 0; i < n; ++i) {
            const double d = bottom + span / (std::exp(kLnE - k * lx[i]) + 1.0) - y[i];
            sum += w[i] * (Absolute ? std::fabs(d) : d * d);
        }
    } else if (asymmetry == 0.0) {
        // (u + 1)^0 is 1 even where u overflows.
        for (qsizetype i = 0; i < n; ++i) {
            const double d = bottom + span - y[i];
            sum += w[i] * (Absolute ? std::fabs(d) : d * d);
        }
    } else {
        // ln(1 + u) rounded as the curve's own evaluation, pow(u + 1, a), rounds it: a search must
        // not reach curves whose value only the more exact form could tell.
        for (qsizetype i = 0; i < n; ++i) {
            const double d
                = bottom + span * std::exp(-asymmetry * std::log(std::exp(kLnE - k * lx[i]) + 1.0)) - y[i];
            sum += w[i] * (Absolute ? std::fabs(d) : d * d);
        }
    }
    return sum;
}

// The two-component form: the DE half (its ln E, slope and asymmetry) below the crossover
// concentration, the EP half from it on; weighted squared residuals.
inline double twoComponentSum(const std::vector<double>& weights, double crossover, double bottom,
    double span, double lnDE, double sDE, double aDE, double lnEP, double sEP, double aEP)
{
    const double* x = FitData::concentrations.constData();
    const double* y = FitData::responses.constData();
    const double* lx = ConcentrationLogs::ofShifted.data();
    const qsizetype n = FitData::responses.size();
    double sum = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        const bool de = crossover > x[i];
        const double s = de ? sDE : sEP;
        const double a = de ? aDE : aEP;
        const double u = std::exp(s * ((de ? lnDE : lnEP) - lx[i]));
        const double f = a == 1.0 ? 1.0 / (u + 1.0) : a == 0.0 ? 1.0 : std::exp(-a * std::log(u + 1.0));
        const double d = bottom + span * f - y[i];
        sum += weights[size_t(i)] * (d * d);
    }
    return sum;
}

// Weighted sum of squared (or absolute) residuals of the points in FitData under curve(x).
template <typename Curve> double weightedSquares(const std::vector<double>& weights, Curve curve)
{
    const double* x = FitData::concentrations.constData();
    const double* y = FitData::responses.constData();
    const qsizetype n = FitData::concentrations.size();
    double sum = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        const double d = curve(x[i]) - y[i];
        sum += weights[size_t(i)] * (d * d);
    }
    return sum;
}
template <typename Curve> double weightedAbsolute(const std::vector<double>& weights, Curve curve)
{
    const double* x = FitData::concentrations.constData();
    const double* y = FitData::responses.constData();
    const qsizetype n = FitData::concentrations.size();
    double sum = 0.0;
    for (qsizetype i = 0; i < n; ++i)
        sum += weights[size_t(i)] * std::fabs(curve(x[i]) - y[i]);
    return sum;
}

} // namespace LogisticFitting
