#include "LogisticFitting.h"

#include "QuantitationTypes.h"

#include <algorithm>

namespace LogisticFitting {

Start estimateStart(
    const QList<double>& responses, const QList<double>& concentrations, double Cm, double& lowestB)
{
    Start s;
    estimateLogisticStart(responses, s.top, s.indexOfTop, s.yBot, s.p0, lowestB);
    // A third of the concentration of the largest response, kept within [c, 2c] of five times Cm.
    const double c = s.indexOfTop < concentrations.size() ? concentrations[s.indexOfTop] / 3.0 : 0.0;
    s.EC50 = std::min(std::max(5.0 * Cm, c), 2.0 * c);
    return s;
}

void publishPoints(const QList<double>& responses, const QList<double>& concentrations, double Cm,
    const QList<unsigned char>& reps, Weighting weighting, const ClassStatics& statics)
{
    FitData::crossoverConc = Cm;
    // Shared copies; the objectives walk both lists by one index.
    FitData::responses = responses;
    FitData::concentrations = concentrations;
    const qsizetype n = std::min(responses.size(), concentrations.size());
    if (FitData::responses.size() != n)
        FitData::responses.resize(n);
    if (FitData::concentrations.size() != n)
        FitData::concentrations.resize(n);

    weightingBases(FitData::responses, reps, weighting, statics.bases, statics.weights);
    for (double& w : statics.weights)
        w = responseWeight(w);
}

Weighting weightingOf(int scType)
{
    switch (scType) {
    case SCTwoComp4PL:
    case SCTwoComp5PL:
        return Weighting::GroupMean;
    case SCRobust4PL:
    case SCRobust5PL:
        return Weighting::GroupMedian;
    case SCCIARobustLogistic4PL:
    case SCCIARobustLogistic5PL:
        return Weighting::ResponseOrGroupMedian;
    default:
        return Weighting::ResponseOrGroupMean;
    }
}

void weightingBases(const QList<double>& responses, const QList<unsigned char>& reps, Weighting weighting,
    QList<double>& groupBases, std::vector<double>& bases)
{
    const bool medians = weighting == Weighting::GroupMedian || weighting == Weighting::ResponseOrGroupMedian;
    if (medians)
        computeGroupMedians(responses, reps, groupBases);
    else
        computeGroupMeans(responses, reps, groupBases);
    const bool ownResponse
        = weighting == Weighting::ResponseOrGroupMean || weighting == Weighting::ResponseOrGroupMedian;
    const qsizetype n = responses.size();
    bases.resize(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const double r = responses[i];
        bases[size_t(i)] = ownResponse && r >= 0.3 ? r : groupBases.value(i, 0.0);
    }
}

bool hasZeroWeightingBase(
    const QList<double>& responses, const QList<unsigned char>& reps, Weighting weighting)
{
    QList<double> groupBases;
    std::vector<double> bases;
    weightingBases(responses, reps, weighting, groupBases, bases);
    return std::find(bases.cbegin(), bases.cend(), 0.0) != bases.cend();
}

Outcome minimise(const std::vector<double>& start, ObjectiveFunction objective, double tol, int maxIters)
{
    SimplexMinimizer simplex(int(start.size()), start.data(), objective);
    simplex.minimize(tol, std::max(1, maxIters));
    Outcome out;
    double* best = nullptr;
    out.value = simplex.result(best, out.spread, out.iterations);
    out.best.assign(best, best + start.size());
    return out;
}

Outcome fitSingleComponent(const char* className, bool fiveParameters, Weighting weighting,
    ObjectiveFunction objective, const ClassStatics& statics, const QList<double>& responses,
    const QList<double>& concentrations, const QList<unsigned char>& reps, double Cm, double mRatio,
    double mDEP, int maxIters, double tol, bool asymmetryFixed)
{
    const Start s = estimateStart(responses, concentrations, Cm, statics.lowestB);
    std::vector<double> start { s.p0, s.top, s.EC50, 1.0 };
    if (fiveParameters)
        start.push_back(1.0);

    AlgLogger::write(AlgLogger::Info, [&] {
        QString text = QString::asprintf(
            "%s::FitLogisticCurves initial values: yBot=%g Bot=%g Top=%g EC50DE=%g sDE=%g", className, s.yBot,
            s.p0, s.top, s.EC50, 1.0);
        if (fiveParameters)
            text += QString::asprintf(" aDE=%g", 1.0);
        return text
            + QString::asprintf(
                " Cm=%g mRatio=%g mDEP=%g maxIters=%d maxTol=%g", Cm, mRatio, mDEP, maxIters, tol);
    });

    publishPoints(responses, concentrations, Cm, reps, weighting, statics);
    Outcome out = minimise(start, objective, tol, maxIters);
    const double calBottom = std::pow(10.0, out.best[0]);
    out.best[0] = calBottom + statics.lowestB;
    if (fiveParameters && asymmetryFixed)
        out.best[4] = 1.0;

    AlgLogger::write(AlgLogger::Info, [&] {
        const std::vector<double>& b = out.best;
        QString text = QString::asprintf(
            "%s::FitLogisticCurves fitted min value %g tol %g iters %d LowestB=%g CalBot=%g Bot=%g Top=%g "
            "EC50DEP=%g sDEP=%g",
            className, out.value, out.spread, out.iterations, statics.lowestB, calBottom, b[0], b[1], b[2],
            b[3]);
        if (fiveParameters)
            text += QString::asprintf(" aDEP=%g", b[4]);
        return text;
    });
    return out;
}

Outcome fitTwoComponent(bool fiveParameters, ObjectiveFunction objective, const ClassStatics& statics,
    const QList<double>& responses, const QList<double>& concentrations, const QList<unsigned char>& reps,
    double Cm, double mRatio, double mDEP, int maxIters, double tol)
{
    const Start s = estimateStart(responses, concentrations, Cm, statics.lowestB);
    // Both halves start from the same EC50 and slope.
    std::vector<double> start = fiveParameters
        ? std::vector<double> { s.p0, s.top, s.EC50, 1.0, 1.0, s.EC50, 1.0, 1.0 }
        : std::vector<double> { s.p0, s.top, s.EC50, 1.0, s.EC50, 1.0 };

    AlgLogger::write(AlgLogger::Info, [&] {
        if (fiveParameters)
            return QString::asprintf(
                "CurveFit5PL::FitLogisticCurves fitted initials: yBot=%g Bot=%g Top=%g "
                "EC50DE=%g sDE=%g aDE=%g sEP=%g aEP=%g Cm=%g mRatio=%g mDEP=%g maxIters=%d "
                "maxTol=%g",
                s.yBot, s.p0, s.top, s.EC50, 1.0, 1.0, 1.0, 1.0, Cm, mRatio, mDEP, maxIters, tol);
        return QString::asprintf(
            "CurveFit4PL::FitLogisticCurves initial values: yBot=%g Bot=%g Top=%g EC50DE=%g "
            "sDE=%g sEP=%g Cm=%g mRatio=%g mDEP=%g maxIters=%d maxTol=%g",
            s.yBot, s.p0, s.top, s.EC50, 1.0, 1.0, Cm, mRatio, mDEP, maxIters, tol);
    });

    publishPoints(responses, concentrations, Cm, reps, Weighting::GroupMean, statics);
    Outcome out = minimise(start, objective, tol, maxIters);
    const double calBottom = std::pow(10.0, out.best[0]);
    out.best[0] = calBottom + statics.lowestB;

    AlgLogger::write(AlgLogger::Info, [&] {
        const std::vector<double>& b = out.best;
        if (fiveParameters)
            return QString::asprintf(
                "CurveFit5PL::FitLogisticCurves fitted min %g tol %g iters %d LowestB=%g "
                "CalBot=%g Bot=%g Top=%g EC50DE=%g sDE=%g aDE=%g EC50EP=%g sEP=%g aEP=%g",
                out.value, out.spread, out.iterations, statics.lowestB, calBottom, b[0], b[1], b[2], b[3],
                b[4], b[5], b[6], b[7]);
        return QString::asprintf(
            "CurveFit4PL::FitLogisticCurves fitted min value %g tol %g iters %d LowestB=%g "
            "CalBot=%g Bot=%g Top=%g EC50DE=%g sDE=%g EC50EP=%g sEP=%g",
            out.value, out.spread, out.iterations, statics.lowestB, calBottom, b[0], b[1], b[2], b[3], b[4],
            b[5]);
    });
    return out;
}

} // namespace LogisticFitting
