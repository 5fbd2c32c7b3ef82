/*
 * Fits logistic curves by a simplex search combined with a derivative-based descent, and prepares
 * the weights both use. A fit estimates its start, publishes points, weights and logarithms in
 * static storage, lets minimise search from that start, and turns the first coordinate of the
 * winner into the bottom. The objective functions take only a vertex and read the rest from the
 * statics, so publishing has to precede the search and one fit has to end before the next begins.
 */
#include "LogisticFitting.h"

#include "QuantitationTypes.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace LogisticFitting {

// Static like FitData, so these hold the points of one fit at a time; publishPoints refills them
// for the next.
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
    // With the top response at concentration 90, c is 30: Cm 2 gives max(10, 30) = 30, Cm 8 gives
    // 40, and Cm 20 gives 100, cut to 60.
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
    // Lists of unequal length are cut to the shorter one, 10 responses and 8 concentrations to 8
    // points. Resizing detaches the shared copy, so the caller's lists keep their length.
    const qsizetype n = std::min(responses.size(), concentrations.size());
    if (FitData::responses.size() != n)
        FitData::responses.resize(n);
    if (FitData::concentrations.size() != n)
        FitData::concentrations.resize(n);

    // statics.weights first receives the bases themselves; the loop below then turns each into its
    // weight in place. The lists have to be trimmed before this, so that there is one weight per
    // published point.
    weightingBases(FitData::responses, reps, weighting, statics.bases, statics.weights);
    for (double& w : statics.weights)
        w = responseWeight(w);

    ConcentrationLogs::of.resize(size_t(n));
    ConcentrationLogs::ofShifted.resize(size_t(n));
    // Starts true and is cleared for good by the first concentration that is zero, negative,
    // infinite or not a number. A single blank at 0 is enough: its plain logarithm is minus
    // infinity, although the shifted one, ln(1e-10), is finite, about -23.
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
    // Any curve type not named above falls here, so a new robust type needs its own case or it is
    // weighted by means and, through normOf, summed as squares.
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
        // Under the two own-response rules a response of 0.5 is its own base, while 0.1 in a group
        // with mean 0.2 gets 0.2. The other two rules take the group value throughout. A point
        // beyond the end of the group list gets 0.
        bases[size_t(i)] = ownResponse && r >= 0.3 ? r : groupBases.value(i, 0.0);
    }
}

bool hasZeroWeightingBase(
    const QList<double>& responses, const QList<unsigned char>& reps, Weighting weighting)
{
    // Local storage keeps the statics of the model classes untouched, so this check can be made
    // without disturbing a published fit.
    QList<double> groupBases;
    std::vector<double> bases;
    weightingBases(responses, reps, weighting, groupBases, bases);
    return std::find(bases.cbegin(), bases.cend(), 0.0) != bases.cend();
}

namespace {

    // Descends from a point the simplex found to the floor of its valley; the point moves only when
    // that lowers the model's own objective and keeps a readable curve readable. An absolute sum has
    // kinks that part its valleys: it is descended by both smoothings. Made once for a fit, with the
    // work storage of all its descents.
    class Refiner
    {
    public:
        // Keeps a reference to the refinement, which must outlive this object, and hands the
        // descent a bare pointer to the weights. The weights must therefore be filled beforehand
        // and not be resized while the refiner is in use.
        explicit Refiner(const Refinement& refinement)
            : m_refinement(refinement)
            , m_descent(refinement.residuals, refinement.residuals.coordinates(),
                  refinement.residuals.points(), refinement.weights.data(), refinement.norm)
        {
        }

        // found, value and isReadable describe one point and go in and out together: they are
        // replaced as a set or left alone. On entry value has to be the objective at found, or the
        // comparison below means nothing.
        template <typename Readable>
        void refine(ObjectiveFunction objective, std::vector<double>& found, double& value, bool& isReadable,
            const Readable& readable, bool symmetricFirst = false)
        {
            const LogisticResiduals& residuals = m_refinement.residuals;
            // A point that cannot be expressed in the descent's coordinates stays as the simplex
            // left it.
            if (!residuals.toRefined(found, m_from))
                return;
            // The valley of the symmetric curves first, the asymmetries held.
            if (symmetricFirst) {
                // Starts from the usual mask of free coordinates and clears only the asymmetries,
                // so a coordinate already held stays held.
                m_symmetric = residuals.free();
                for (const LogisticResiduals::Half& h : { residuals.layout().below, residuals.layout().from })
                    if (h.asymmetry >= 0)
                        m_symmetric[size_t(h.asymmetry)] = false;
                // Moves m_from itself, so the descents below, with the asymmetries free again,
                // begin on the floor of the symmetric valley.
                m_descent.descend(m_from, m_symmetric, MaxRefinementSteps);
            }
            const bool absolute = m_refinement.norm == LevenbergMarquardt::Norm::Absolute;
            for (const auto smoothing :
                { LevenbergMarquardt::Smoothing::Wide, LevenbergMarquardt::Smoothing::Tight }) {
                // A sum of squares has no kinks to smooth, so one pass is enough for it.
                if (smoothing == LevenbergMarquardt::Smoothing::Tight && !absolute)
                    break;
                // Each smoothing begins from m_from and not from the other's end point, so the two
                // can reach different valleys. The second result has to beat the first, since
                // value may already have been lowered.
                m_q = m_from;
                m_descent.descend(m_q, residuals.free(), MaxRefinementSteps, smoothing);
                residuals.fromRefined(m_q, m_p);
                // The result is judged by the model's own objective, because the smoothed sum the
                // descent lowers is not the one being compared.
                const double refined = objective(m_p.data());
                const bool refinedReadable = readable(m_p.data());
                // A lower value is refused if it would turn a readable curve unreadable. A value
                // that is not a number fails the comparison and is refused too.
                if (refined < value && (refinedReadable || !isReadable)) {
                    found = m_p;
                    value = refined;
                    isReadable = refinedReadable;
                }
            }
        }

    private:
        const Refinement& m_refinement;
        LevenbergMarquardt m_descent;
        std::vector<double> m_from, m_q, m_p;
        std::vector<bool> m_symmetric;
    };

} // namespace

bool ReadableCurve::operator()(const double* v) const
{
    // Both tests are written as negations so that a coordinate that is not a number counts as
    // unreadable. With lowestB 0.05 and p0 -1 the bottom is 0.15, and the top has to exceed that.
    if (!(bottomOf(v[0], lowestB) < v[topIndex]))
        return false;
    for (int a : asymmetries)
        if (a >= 0 && !(v[a] > 0.0))
            return false;
    return true;
}

Outcome minimise(const std::vector<double>& start, ObjectiveFunction objective, double tol, int maxIters,
    const ReadableCurve* curve, const Refinement* refinement)
{
    // Without a curve test every vertex counts as readable, and keep then goes by the value alone.
    const auto readable = [&](const double* v) { return !curve || (*curve)(v); };
    const int n = int(start.size());
    maxIters = std::max(1, maxIters);
    // With a descent to finish each run, the simplex hands over once its values agree this far.
    const double simplexTol = refinement && !refinement->thorough ? std::max(tol, HandoverSpread) : tol;
    SimplexMinimizer simplex(n, start.data(), objective);
    std::optional<Refiner> refiner;
    if (refinement)
        refiner.emplace(*refinement);
    double* vertex = nullptr;
    double spread = 0.0;
    int iterations = 0;
    Outcome best;
    // Infinity and an unreadable best let the first finite value in, readable or not.
    best.value = std::numeric_limits<double>::infinity();
    bool bestReadable = false;
    std::vector<double> found(static_cast<size_t>(n));
    // The lowest value wins, but a readable curve is kept over one that is not.
    const auto keep = [&](double value, bool isReadable) {
        // Readability ranks before value: a readable curve at 5 replaces an unreadable one at 3,
        // and an unreadable one at 1 cannot take the place back.
        if ((isReadable && !bestReadable) || (isReadable == bestReadable && value < best.value)) {
            bestReadable = isReadable;
            best.value = value;
            best.spread = spread;
            best.best = found;
        }
        // Updated even when the point is not kept, so the count is that of the latest simplex
        // result, whichever point wins.
        best.iterations = iterations;
    };

    // A run of the simplex as it stands, finished by the descent; without one, restarted from fresh
    // simplices around its best vertex while they lower the value by more than the tolerance: a
    // single run often contracts before it reaches the valley floor.
    const auto descend = [&] {
        simplex.minimize(simplexTol, maxIters);
        double value = simplex.result(vertex, spread, iterations);
        // The vertex is copied out because found is what the descent changes and what keep stores;
        // it has to be set before either is called.
        found.assign(vertex, vertex + n);
        bool isReadable = readable(vertex);
        if (refinement && !refinement->thorough) {
            // A simplex that stops before its first iteration has not left the start, which is
            // descended directly below.
            if (iterations > 0)
                refiner->refine(objective, found, value, isReadable, readable);
            keep(value, isReadable);
            return;
        }
        for (int restarts = 0; restarts < MaxRestarts && iterations < maxIters; ++restarts) {
            const double before = value;
            simplex.restart(found.data());
            simplex.minimize(tol, maxIters);
            const double after = simplex.result(vertex, spread, iterations);
            // A restart that turns a readable curve over is not taken.
            if (isReadable && !readable(vertex))
                break;
            // The new point is taken before the gain is tested, so a last small gain is not lost.
            // With tol 1e-4, a fall from 10 to 9.99 gives 0.02 against about 0.002 and goes on; a
            // fall to 9.9995 gives 0.001 and stops.
            value = after;
            found.assign(vertex, vertex + n);
            isReadable = readable(vertex);
            if (!(2.0 * (before - value) > tol * (std::fabs(before) + std::fabs(value))))
                break;
        }
        if (refinement)
            refiner->refine(objective, found, value, isReadable, readable);
        keep(value, isReadable);
    };
    descend();

    // A simplex that wanders off into a flat region may miss the valley the start lies in.
    if (refinement) {
        found = start;
        double value = objective(start.data());
        bool isReadable = readable(start.data());
        refiner->refine(objective, found, value, isReadable, readable);
        keep(value, isReadable);
    }
    // In an absolute sum, an asymmetry run off towards 0 with a steep slope (the limit of a step)
    // may hide a valley of the symmetric curves: from the best point with its asymmetries and slopes
    // at 1 (the slopes keep their signs), descend with the asymmetries held and then with them free.
    if (refinement && curve && refinement->norm == LevenbergMarquardt::Norm::Absolute) {
        // Works on a copy, so the best point stays in place unless the new descent beats it in
        // keep.
        found = best.best;
        bool asymmetric = false;
        for (const LogisticResiduals::Half& h :
            { refinement->residuals.layout().below, refinement->residuals.layout().from }) {
            // A half without a fitted asymmetry, or with one already at 1, has nothing to reset;
            // if that holds for both, the extra descent is skipped.
            if (h.asymmetry < 0 || found[size_t(h.asymmetry)] == 1.0)
                continue;
            found[size_t(h.asymmetry)] = 1.0;
            // A slope of -7.5 becomes -1 and one of 40 becomes 1, so a falling curve stays
            // falling.
            found[size_t(h.slope)] = std::copysign(1.0, found[size_t(h.slope)]);
            asymmetric = true;
        }
        if (asymmetric) {
            // The reset has moved the point, so best.value no longer belongs to it and the
            // objective is evaluated afresh.
            double value = objective(found.data());
            bool isReadable = readable(found.data());
            refiner->refine(objective, found, value, isReadable, readable, true);
            keep(value, isReadable);
        }
    }
    return best;
}

Outcome fitSingleComponent(const char* className, bool fiveParameters, Weighting weighting,
    const LogisticResiduals::Layout& layout, ObjectiveFunction objective, const ClassStatics& statics,
    const QList<double>& responses, const QList<double>& concentrations, const QList<unsigned char>& reps,
    double Cm, double mRatio, double mDEP, int maxIters, double tol, bool asymmetryFixed)
{
    // Comes first because it takes lowestB by reference, while the readability test and the
    // residuals below are built from its value.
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
    // The top is coordinate 1. The asymmetry, coordinate 4, is tested only when it is fitted; a
    // fixed one may drift in the search without making the curve unreadable.
    const ReadableCurve bounded { statics.lowestB, 1, { fiveParameters && !asymmetryFixed ? 4 : -1, -1 } };
    const LogisticResiduals residuals(layout, statics.lowestB);
    // Holds references to the residuals and the weights, so both have to stay alive until minimise
    // returns. The norm follows from the weighting and has to match what the objective sums.
    const Refinement refinement { residuals, statics.weights, normOf(weighting) };
    Outcome out = minimise(start, objective, tol, maxIters, &bounded, &refinement);
    // With p0 -1 and lowestB 0.05 the bottom becomes 0.1 + 0.05 = 0.15. From here on the first
    // coordinate is a response level and no longer a logarithm, so the vertex cannot be passed
    // back to the objective as it is.
    const double calBottom = std::pow(10.0, out.best[0]);
    out.best[0] = calBottom + statics.lowestB;
    // The search still carries a fifth coordinate, whose final value means nothing when the
    // asymmetry is fixed.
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
    // Coordinates 4 and 7 are the two asymmetries of the longer vertex. In the shorter one 4 is
    // the second EC50, so -1 switches both tests off.
    const ReadableCurve bounded { statics.lowestB, 1, { fiveParameters ? 4 : -1, fiveParameters ? 7 : -1 } };
    // The crossover is given to the residuals here and to the objective through FitData; both have
    // to be the same Cm, or the descent would assign points to other halves than the objective
    // does.
    const LogisticResiduals residuals(LogisticResiduals::twoComponent(fiveParameters, Cm), statics.lowestB);
    // The final true lets the simplex run to tol with its restarts before the descent. As the norm
    // is squares, the symmetric retry at the end of minimise does not apply.
    const Refinement refinement { residuals, statics.weights, LevenbergMarquardt::Norm::Squares, true };
    Outcome out = minimise(start, objective, tol, maxIters, &bounded, &refinement);
    const double calBottom = std::pow(10.0, out.best[0]);
    out.best[0] = calBottom + statics.lowestB;

    // Written after the conversion, so Bot is the finished bottom and CalBot its distance above
    // LowestB.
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
