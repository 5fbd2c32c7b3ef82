#include "LogisticFitting.h"

#include "QuantitationTypes.h"

#include <algorithm>
#include <limits>

namespace LogisticFitting {

std::vector<double> ConcentrationLogs::of;
std::vector<double> ConcentrationLogs::ofShifted;
bool ConcentrationLogs::valid = false;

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

    ConcentrationLogs::of.resize(size_t(n));
    ConcentrationLogs::ofShifted.resize(size_t(n));
    ConcentrationLogs::valid = true;
    for (qsizetype i = 0; i < n; ++i) {
        const double x = FitData::concentrations[i];
        ConcentrationLogs::of[size_t(i)] = std::log(x);
        ConcentrationLogs::ofShifted[size_t(i)] = std::log(x + 1e-10);
        ConcentrationLogs::valid = ConcentrationLogs::valid && x > 0.0 && std::isfinite(x);
    }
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

Outcome minimise(const std::vector<double>& start, ObjectiveFunction objective, double tol, int maxIters,
    const BoundedBottom* bottom)
{
    const bool boundedBottom = bottom != nullptr;
    // A curve can be read only while its top lies above its bottom.
    const auto readable
        = [&](const double* v) { return !bottom || bottomOf(v[0], bottom->lowestB) < v[bottom->topIndex]; };
    bool bestReadable = false;
    const int n = int(start.size());
    maxIters = std::max(1, maxIters);
    SimplexMinimizer simplex(n, start.data(), objective);
    double* vertex = nullptr;
    double spread = 0.0;
    int iterations = 0;
    Outcome best;
    best.value = std::numeric_limits<double>::infinity();

    // Runs from the simplex as it stands, then from fresh simplices around the best vertex while
    // they lower the value by more than the tolerance: a single run often contracts before it
    // reaches the valley floor.
    std::vector<double> found(static_cast<size_t>(n));
    const auto descend = [&] {
        simplex.minimize(tol, maxIters);
        double value = simplex.result(vertex, spread, iterations);
        found.assign(vertex, vertex + n);
        bool isReadable = readable(vertex);
        for (int restarts = 0; restarts < MaxRestarts && iterations < maxIters; ++restarts) {
            const double before = value;
            simplex.restart(found.data());
            simplex.minimize(tol, maxIters);
            const double after = simplex.result(vertex, spread, iterations);
            // A restart that turns a readable curve over is not taken.
            if (isReadable && !readable(vertex))
                break;
            value = after;
            found.assign(vertex, vertex + n);
            isReadable = readable(vertex);
            if (!(2.0 * (before - value) > tol * (std::fabs(before) + std::fabs(value))))
                break;
        }
        if ((isReadable && !bestReadable) || (isReadable == bestReadable && value < best.value)) {
            bestReadable = isReadable;
            best.value = value;
            best.spread = spread;
            best.best = found;
        }
        best.iterations = iterations;
    };
    descend();

    // A bottom run down onto its bound (10^p0 towards 0, where the value no longer changes with p0)
    // stays there: try once more from the starting p0 with the rest as found.
    if (boundedBottom && n > 0 && best.best[0] < start[0] - BottomOnBound && iterations < maxIters) {
        std::vector<double> again = best.best;
        again[0] = start[0];
        simplex.restart(again.data());
        descend();
    }
    // A start whose bottom lies far from the one found can send the run into a poor valley: try
    // once more from the start with the bottom as found.
    if (boundedBottom && n > 0 && std::fabs(best.best[0] - start[0]) > 0.5 && iterations < maxIters) {
        std::vector<double> again = start;
        again[0] = best.best[0];
        simplex.restart(again.data());
        descend();
    }
    return best;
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
    const BoundedBottom bounded { statics.lowestB, 1 };
    Outcome out = minimise(start, objective, tol, maxIters, &bounded);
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
    const BoundedBottom bounded { statics.lowestB, 1 };
    Outcome out = minimise(start, objective, tol, maxIters, &bounded);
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
