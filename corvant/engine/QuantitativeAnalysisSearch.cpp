// The curve searches: best model, optimising fit, automatic fit with outlier removal and outlier
// identification for a fixed type. Each is written once; the rising and the falling (competitive)
// standards differ only in what SearchVariant holds.

#include "QuantitativeAnalysis.h"

#include "CompetitiveCurveTables.h"
#include "CurveFit.h"
#include "SearchVariant.h"
#include "Utils.h"

#include <cmath>
#include <vector>

using SearchLog::num;
using SearchLog::num10;

namespace {

// Entries are matched to SearchVariant's fields by position. Two neighbours of the same type, such
// as the name strings, can be swapped without a compile error, so any new field must go into the
// same slot here and in kFalling.
const SearchVariant kRising = {
    false,
    QuantitativeAnalysis::AutoFitCurves,
    QuantitativeAnalysis::AutoFitCurvesNum,
    QuantitativeAnalysis::BestFitCurves,
    QuantitativeAnalysis::BestFitCurvesNum,
    "autoFitStandardCurve",
    "autoInternalTemp$@!",
    "optFitWLS",
    "autoFitStandardCurve: before remove global outliers: LLOQ=",
    false,
    "identifyCurveOutliers",
    "identifyCurveOutliers$autoInternalTemp$@!",
    "identifyCurveOutliers",
    "identifyCurveOutliers after first OptFit: LLOQ=",
    false,
    false,
    "bestCurveFit",
    "",
};

// Differs from kRising in the first flag, which sends fitOnce to the competitive fit, and in the
// type tables, id markers and log wording. identifyName and identifyOldName are not the same here,
// so one identification run logs under two names.
const SearchVariant kFalling = {
    true,
    AutoFitCurvesCIA,
    AutoFitCurvesCIANum,
    BestFitCurvesCIA,
    BestFitCurvesCIANum,
    "autoFitStandardCurveCIA",
    "autoCIAInternalTemp$@!",
    "optFitWLSCIA",
    "autoFitStandardCurveCIA after first OptFit: LLOQ=",
    true,
    "identifyCurveOutliersCIA",
    "identifyCurveOutliersCIA$autoInternalTemp$@!",
    "autoFitStandardCurve",
    "identifyCurveOutliersCIA after first fitStandardCurveCIA: LLOQ=",
    true,
    true,
    "bestCurveFitCIA",
    " optFitWLSCIA",
};

const QString kStars21 = QString(21, QLatin1Char('*'));
const QString kStars57 = QString(57, QLatin1Char('*'));

} // namespace

// Runs the searches on one QuantitativeAnalysis for one variant.
class CurveSearch
{
public:
    CurveSearch(QuantitativeAnalysis& qa, const SearchVariant& variant)
        : qa(qa)
        , v(variant)
    {
    }

    // Fits the variant's autoTypes and leaves just the winner's curve stored, under the candidate
    // id returned in fittedID. Its return value is the code of the last type in the table,
    // whichever type won. With no winner the four values become -1, so a caller must look at LLOQ
    // as well as the code.
    int optimise(const QString& scID, const QList<double>& y, const QList<double>& x,
        const QList<unsigned char>& reps, int nPoints, QString& fittedID, SCTypes& type,
        QList<QPointF>& points, double& rSquared, double& LLOQ, double& slope, double& LOD);
    // Fits the variant's bestTypes and moves the winner's curve to scID. Unlike optimise, it does
    // not pass on the fits' codes, which are just logged: it returns 0 once a curve is stored
    // under scID and -1 otherwise.
    int bestModel(const QString& scID, const QList<double>& y, const QList<double>& x,
        const QList<unsigned char>& reps, int nPoints, SCTypes& type, QList<QPointF>& points,
        double& rSquared, double& LLOQ, double& slope, double& LOD);

    // What the automatic fit and the outlier identification share: the caller's inputs and where
    // the trial curves live.
    struct Request
    {
        bool automatic; // optimising fits, the chosen curve kept under scID
        QString scID; // automatic fit only
        QString prefix; // every trial curve id begins with it
        // The lists are held by reference, so the caller's objects must live until the search
        // returns. y and x run in parallel, and reps counts their consecutive points group by
        // group, from the highest concentration down to the blank in last place.
        const QList<double>& y;
        const QList<double>& x;
        const QList<unsigned char>& reps;
        int nPoints;
        SCTypes scType; // the fixed type of the identification
    };
    // Fits all points, and if the LLOQ is not acceptable refits without the largest residuals and
    // then without single replicates near the LLOQ. The indices put into outliers refer to the
    // request's y and x, not to the shortened working lists.
    int removeOutliers(const Request& rq, SCTypes& fittedType, QList<QPointF>& curvePoints,
        QList<int>& outliers, double& rSquared, double& LLOQ, double& slope, double& LOD);

private:
    // One fit's id, type, points and values.
    struct Fit
    {
        // A value of -1 means not determined. choose skips candidates with a negative LLOQ, and
        // removeOutliers tests for -1 to tell "no LLOQ yet" from a real one, so the defaults must
        // stay negative.
        QString id;
        SCTypes type = SCUni4PL;
        QList<QPointF> points;
        double rSquared = -1.0;
        double LLOQ = -1.0;
        double slope = -1.0;
        double LOD = -1.0;
        QList<double> cv;
        QList<double> recovery;

        void copyTo(SCTypes& outType, QList<QPointF>& outPoints, double& outRSquared, double& outLLOQ,
            double& outSlope, double& outLOD) const
        {
            outType = type;
            outPoints = points;
            outRSquared = rSquared;
            outLLOQ = LLOQ;
            outSlope = slope;
            outLOD = LOD;
        }
        // Leaves id, type and points as they are. The local stage needs this when it goes on from
        // a fit's values without making that fit's curve the current one.
        void takeValues(const Fit& o)
        {
            rSquared = o.rSquared;
            LLOQ = o.LLOQ;
            slope = o.slope;
            LOD = o.LOD;
        }
    };

    // Fits one type and stores its curve under id, returning the fit's code. A code of 0 does not
    // promise an LLOQ: out.LLOQ is -1 when no curve ended up in the map. sortedConcs receives the
    // concentrations in ascending order, for choose.
    int fitOnce(const QString& id, const QList<double>& y, const QList<double>& x,
        const QList<unsigned char>& reps, SCTypes type, int nPoints, Fit& out, QList<double>& sortedConcs);
    // Fits every type of the table and answers the index of the chosen candidate, or -1.
    int fitCandidates(const QString& scID, const QList<double>& y, const QList<double>& x,
        const QList<unsigned char>& reps, int nPoints, const SCTypes* types, int count,
        const QString& failTag, QList<Fit>& candidates, int& lastResult);
    // The lowest non-negative LLOQ wins. A tie is settled by recovery and CV above the LLOQ, then
    // by R squared, then by table order. Answers -1 when no candidate has a usable LLOQ.
    int choose(const QList<Fit>& candidates, const QList<double>& sortedConcs,
        const QList<unsigned char>& reps) const;
    // One refit inside removeOutliers: a fixed-type fit for the identification, an optimising fit
    // over all autoTypes for the automatic search. In the second case the curve's id is longer
    // than the id passed in, so callers must go on with fit.id.
    int trial(const Request& rq, const QString& id, const QList<double>& y, const QList<double>& x,
        const QList<unsigned char>& reps, Fit& fit);

    // Erasing an id that is not in the map does nothing, so cleanup loops may call this for curves
    // that were moved away or never stored.
    void destroy(const QString& id) { qa.m_curves.erase(id); }
    // Moves the curve under from to the id to, destroying the curve that id held.
    void adopt(const QString& from, const QString& to)
    {
        // Nothing has to move when both ids are equal, and the curve stays where it is.
        if (from == to)
            return;
        std::unique_ptr<CurveFit> curve;
        if (const auto it = qa.m_curves.find(from); it != qa.m_curves.end()) {
            // Ownership is taken out before the erase, which would otherwise delete the curve with
            // its map entry. If from is absent, the pointer stays null, so callers check
            // holdsCurve(from) before they adopt.
            curve = std::move(it->second);
            qa.m_curves.erase(it);
        }
        qa.storeCurve(to, std::move(curve));
    }
    void dropTemporaries(const QString& prefix)
    {
        // Relies on the map being ordered: ids that share a prefix lie side by side, starting at
        // lower_bound, so the loop can stop at the first id without it. scID itself is shorter
        // than its own prefix and is not matched, which lets an adopted curve survive.
        auto it = qa.m_curves.lower_bound(prefix);
        // erase returns the following entry. Incrementing the erased iterator instead would be
        // undefined behaviour.
        while (it != qa.m_curves.end() && it->first.startsWith(prefix))
            it = qa.m_curves.erase(it);
    }
    bool holdsCurve(const QString& id) const { return qa.storedCurve(id) != nullptr; }
    QString mapListing() const
    {
        QString text;
        for (const auto& entry : qa.m_curves)
            text += entry.first + QLatin1Char(' ');
        return text;
    }
    QString mapLen() const { return num(qsizetype(qa.m_curves.size())); }

    QuantitativeAnalysis& qa;
    // A reference, so the variant must outlive the search. kRising and kFalling exist for the
    // whole run of the program.
    const SearchVariant& v;
    // Outputs of the fits that the searches do not use, kept to spare their allocation.
    QList<double> scratchA, scratchB, scratchC, scratchD;
};

int CurveSearch::fitOnce(const QString& id, const QList<double>& y, const QList<double>& x,
    const QList<unsigned char>& reps, SCTypes type, int nPoints, Fit& out, QList<double>& sortedConcs)
{
    // A failed competitive fit keeps what the id held; no stale curve may stand in for it.
    destroy(id);
    out.id = id;
    out.type = type;
    out.points.clear();
    out.cv.clear();
    out.recovery.clear();
    // Set before the call so that a fit which returns early without writing its outputs reports -1
    // instead of the values of an earlier use of out.
    out.rSquared = out.LLOQ = out.slope = out.LOD = -1.0;
    int code;
    if (v.competitive) {
        code = qa.fitStandardCurveCIA(id, y, x, reps, type, nPoints, scratchA, out.points, out.rSquared,
            out.LLOQ, out.slope, out.LOD, out.cv, out.recovery);
        // The competitive fit does not hand back sorted concentrations, so they are worked out
        // here. The candidates of one table share the same data, so the first non-empty result
        // serves the rest. scratchA just takes the sorted responses, which nobody reads.
        if (sortedConcs.isEmpty()) {
            scratchA.clear();
            qa.sortConsResps(x, y, sortedConcs, scratchA);
        }
    } else {
        // Received in a local list first, so that a fit returning no concentrations cannot wipe
        // the list an earlier candidate supplied.
        QList<double> sortCs;
        code = qa.fitStandardCurve(id, y, y, x, reps, type, nPoints, scratchA, scratchB, sortCs, scratchC,
            scratchD, out.points, out.rSquared, out.LLOQ, out.slope, out.LOD, out.cv, out.recovery);
        if (!sortCs.isEmpty())
            sortedConcs = std::move(sortCs);
    }
    // A candidate without a stored curve could be chosen but never kept.
    if (!holdsCurve(id))
        out.LLOQ = -1.0;
    return code;
}

int CurveSearch::fitCandidates(const QString& scID, const QList<double>& y, const QList<double>& x,
    const QList<unsigned char>& reps, int nPoints, const SCTypes* types, int count, const QString& failTag,
    QList<Fit>& candidates, int& lastResult)
{
    QList<double> sortedConcs;
    // Sized once before the loop. The reference c below stays valid because the list does not grow
    // while fits are running.
    candidates.resize(count);
    for (int j = 0; j < count; ++j) {
        // The table index and the type make each id unique within the call, for example S_0_type_
        // followed by the type's number for the first entry. Since scID comes first, candidates of
        // a trial also begin with the trial's prefix and are found by dropTemporaries.
        const QString id = scID + QLatin1Char('_') + num(j) + QStringLiteral("_type_") + num(int(types[j]));
        Fit& c = candidates[j];
        lastResult = fitOnce(id, y, x, reps, types[j], nPoints, c, sortedConcs);
        // A failure is logged and the loop goes on, so one type that does not converge cannot stop
        // the others. The candidate stays in the list to keep list index and table index equal,
        // and choose passes over it if its LLOQ is negative.
        if (lastResult != 0) {
            AlgLogger::write(AlgLogger::Critical, [&]() -> QString {
                return id + failTag + QStringLiteral(": rsq=") + num(c.rSquared) + QStringLiteral(",lloq=")
                    + num(c.LLOQ) + QStringLiteral(",slope=") + num(c.slope) + QStringLiteral(",lod=")
                    + num(c.LOD);
            });
        }
    }
    return choose(candidates, sortedConcs, reps);
}

int CurveSearch::choose(
    const QList<Fit>& candidates, const QList<double>& sortedConcs, const QList<unsigned char>& reps) const
{
    int best = -1;
    // Also an upper bound: an LLOQ of 1e10 or more is not chosen.
    double min = 1e10;
    for (int k = 0; k < candidates.size(); ++k) {
        const double lloq = candidates[k].LLOQ;
        // The strict comparison keeps the first of equal LLOQs, so table order matters. With LLOQs
        // -1, 5, 2, 2 the result is best = 2 and min = 2, and index 3 becomes the partner below. A
        // NaN fails the first test and is skipped.
        if (lloq >= 0 && min > lloq) {
            best = k;
            min = lloq;
        }
    }
    if (best < 0)
        return -1;
    int partner = -1;
    // The search ends at the first other candidate with exactly the same LLOQ, so the tie-break
    // compares two candidates even if more share the value.
    for (int i = 0; i < candidates.size() && partner < 0; ++i)
        if (i != best && candidates[i].LLOQ >= 0 && candidates[i].LLOQ == min)
            partner = i;
    if (partner < 0)
        return best;

    // Closeness to the expected values of the groups above the LLOQ, highest group first. The
    // concentrations, CVs and recoveries run in ascending order, so the counts must too.
    const Fit& b = candidates[best];
    const Fit& p = candidates[partner];
    // Lower is better: a recovery of 92 with a CV of 5 scores 8 + 5 = 13. A group without
    // statistics scores NaN, which turns the whole sum into NaN. Then != below is true and > is
    // false, so best is kept.
    const auto score = [](const Fit& f, qsizetype k) {
        if (k >= f.cv.size() || k >= f.recovery.size())
            return std::nan("");
        return std::fabs(f.recovery[k] - 100.0) + f.cv[k];
    };
    double sumBest = 0.0, sumPartner = 0.0;
    // Two positions move together: k counts groups in cv and recovery, pos counts single points in
    // sortedConcs. Both start at the highest concentration. If sortedConcs is empty, the loop does
    // not run, both sums stay 0 and R squared decides.
    qsizetype pos = sortedConcs.size() - 1;
    for (qsizetype k = b.cv.size() - 1; k >= 0 && pos >= 0; --k) {
        // Stops at the group that sits on the LLOQ, so that group and those below it do not count.
        // The comparison is exact: were the LLOQ not one of the concentrations, the loop would run
        // through the remaining groups.
        if (sortedConcs[pos] == min)
            break;
        sumBest += score(b, k);
        sumPartner += score(p, k);
        // reps runs from the highest group down while k counts from the lowest, so the index is
        // mirrored. With reps 3, 3, 2 and k = 2 it is 0, and pos drops by 3 from 7 to 4, the last
        // point of the next group. This needs one cv entry for each group of reps.
        const qsizetype ascendingGroup = reps.size() - 1 - k;
        pos -= ascendingGroup >= 0 && ascendingGroup < reps.size() ? reps[ascendingGroup] : 1;
    }
    // The smaller sum wins. Equal sums fall through to R squared, where a full tie keeps best, the
    // earlier entry of the table.
    if (sumBest != sumPartner)
        return sumBest > sumPartner ? partner : best;
    return p.rSquared > b.rSquared ? partner : best;
}

int CurveSearch::optimise(const QString& scID, const QList<double>& y, const QList<double>& x,
    const QList<unsigned char>& reps, int nPoints, QString& fittedID, SCTypes& type, QList<QPointF>& points,
    double& rSquared, double& LLOQ, double& slope, double& LOD)
{
    QList<Fit> candidates;
    int result = 0;
    const int chosen = fitCandidates(
        scID, y, x, reps, nPoints, v.autoTypes, v.autoTypesNum, QLatin1String(v.optTag), candidates, result);
    if (chosen >= 0) {
        candidates[chosen].copyTo(type, points, rSquared, LLOQ, slope, LOD);
        // The winner's curve stays in the map under this id, and from here on the caller is the
        // one to adopt or drop it.
        fittedID = candidates[chosen].id;
    } else {
        rSquared = LLOQ = slope = LOD = -1.0;
        AlgLogger::write(AlgLogger::Warning, [&]() -> QString {
            return scID + QLatin1String(v.optTag)
                + QStringLiteral(": Not able to find an optimal model out of all available models");
        });
    }
    // With chosen at -1 this destroys all candidates, so a search without a winner leaves no curve
    // behind.
    for (int j = 0; j < candidates.size(); ++j)
        if (j != chosen)
            destroy(candidates[j].id);
    return result;
}

int CurveSearch::bestModel(const QString& scID, const QList<double>& y, const QList<double>& x,
    const QList<unsigned char>& reps, int nPoints, SCTypes& type, QList<QPointF>& points, double& rSquared,
    double& LLOQ, double& slope, double& LOD)
{
    QList<Fit> candidates;
    int lastResult = 0;
    const int chosen = fitCandidates(scID, y, x, reps, nPoints, v.bestTypes, v.bestTypesNum,
        QLatin1Char(' ') + QLatin1String(v.bestName), candidates, lastResult);
    QString chosenId;
    if (chosen >= 0) {
        candidates[chosen].copyTo(type, points, rSquared, LLOQ, slope, LOD);
        chosenId = candidates[chosen].id;
    } else {
        rSquared = LLOQ = slope = LOD = -1.0;
        AlgLogger::write(AlgLogger::Warning, [&]() -> QString {
            return QLatin1String(v.bestName) + QStringLiteral(" for ") + scID
                + QStringLiteral(": Not able to find an optimal model out of all available models");
        });
    }

    // Only a chosen candidate's own curve is ever stored: never whatever an empty id may hold.
    int result = 0;
    if (chosen >= 0 && holdsCurve(chosenId)) {
        adopt(chosenId, scID);
    } else {
        AlgLogger::write(AlgLogger::Critical, [&]() -> QString {
            return QStringLiteral("bestCurveFit: Internal state is wrong with optSC object not found in the "
                                  "map with name ")
                + chosenId;
        });
        result = -1;
    }
    // The winner already lives under scID, so this removes the losing curves and finds nothing for
    // the winner. Run before adopt, it would destroy the chosen curve too.
    for (const Fit& c : std::as_const(candidates))
        destroy(c.id);
    return result;
}

int CurveSearch::trial(const Request& rq, const QString& id, const QList<double>& y, const QList<double>& x,
    const QList<unsigned char>& reps, Fit& fit)
{
    if (!rq.automatic) {
        // The sorted concentrations matter just for comparing candidates, and with a single fixed
        // type there is nothing to compare.
        QList<double> unused;
        return fitOnce(id, y, x, reps, rq.scType, rq.nPoints, fit, unused);
    }
    // The optimising fit leaves the id, type and points alone when it chooses no type.
    fit.id.clear();
    return optimise(
        id, y, x, reps, rq.nPoints, fit.id, fit.type, fit.points, fit.rSquared, fit.LLOQ, fit.slope, fit.LOD);
}

int CurveSearch::removeOutliers(const Request& rq, SCTypes& fittedType, QList<QPointF>& curvePoints,
    QList<int>& outliers, double& rSquared, double& LLOQ, double& slope, double& LOD)
{
    const bool automatic = rq.automatic;
    const QString name = QLatin1String(automatic ? v.autoName : v.identifyName);
    const QList<double>& y = rq.y;
    const QList<double>& x = rq.x;
    const QList<unsigned char>& reps = rq.reps;
    const int groups = int(reps.size());
    int nonBlank = 0;
    // Leaves out the last group, the blank, from the count that the removal limits are based on.
    // With no groups at all the loop does not run and both limits are 0.
    for (int g = 0; g + 1 < groups; ++g)
        nonBlank += reps[g];
    // At most a quarter of the non-blank points may go, rounded up, and at most a tenth in the
    // global stage, rounded down. For 21 points that is ceil(5.25) = 6 in total and floor(2.1) = 2
    // global. With fewer than 10 points the global cap is 0.
    const int maxRemovals = int(std::ceil(nonBlank * 0.25));
    const int globalCap = int(std::floor(nonBlank * 0.1));

    // A failed search keeps no trial curve and proposes no outlier.
    const auto fail = [&](int code) {
        // A curve that was stored under scID before the search is left in place, because its id
        // does not begin with the prefix.
        dropTemporaries(rq.prefix);
        outliers.clear();
        return code;
    };
    const auto valuesText = [](const Fit& f) {
        return QStringLiteral(" with LLOQ=") + num(f.LLOQ) + QStringLiteral(" RSquared=") + num(f.rSquared)
            + QStringLiteral(" LOD=") + num(f.LOD) + QStringLiteral(" slopeCurve=") + num(f.slope);
    };
    const auto optValuesText = [](const Fit& f) {
        return QStringLiteral(" optLLOQ=") + num(f.LLOQ) + QStringLiteral(" optRSquared=") + num(f.rSquared)
            + QStringLiteral(" optLOD=") + num(f.LOD) + QStringLiteral(" optSlopeDEs=") + num(f.slope);
    };

    AlgLogger::write(AlgLogger::Info, [&]() -> QString {
        QString text = QLatin1Char('\n') + kStars21
            + QLatin1String(automatic ? v.autoName : v.identifyOldName) + QStringLiteral(": STARTING")
            + kStars57 + QLatin1Char('\n');
        if (automatic && v.autoBannerListsTypes) {
            text += QStringLiteral(" AutoFitCurvesCIANum=") + num(v.autoTypesNum);
            for (int j = 0; j < v.autoTypesNum; ++j)
                text += QStringLiteral(" curvetype[") + num(j) + QStringLiteral("]=")
                    + num(int(v.autoTypes[j]));
        }
        return text;
    });

    // First fit over all points.
    const QString firstId = rq.prefix + QStringLiteral("-firstFit");
    Fit cur;
    // Seeded from the caller because the optimising fit writes type and points only when it finds
    // a type. Without this, the copyTo below would replace the caller's values with defaults.
    cur.type = automatic ? fittedType : rq.scType;
    cur.points = curvePoints;
    int code = trial(rq, firstId, y, x, reps, cur);
    // Copied before the code is checked, so the caller sees the first fit's values even when the
    // search fails here.
    if (automatic)
        cur.copyTo(fittedType, curvePoints, rSquared, LLOQ, slope, LOD);
    if (code != 0) {
        AlgLogger::write(AlgLogger::Critical, [&]() -> QString {
            if (automatic)
                return name
                    + QStringLiteral(
                        ": failed to do first optFitWLS for sanity check and locating global outliers of ")
                    + rq.scID;
            if (v.identifyFirstFailShowsValues)
                return firstId + QLatin1Char(' ') + name + QStringLiteral(": rsq=") + num(cur.rSquared)
                    + QStringLiteral(",lloq=") + num(cur.LLOQ) + QStringLiteral(",slope=") + num(cur.slope)
                    + QStringLiteral(",lod=") + num(cur.LOD);
            return name + QStringLiteral(": Failed to do the first fit for: ") + firstId
                + QStringLiteral(" with std-pts=") + num(groups) + QStringLiteral(" mapLen=") + mapLen();
        });
        return fail(code);
    }
    AlgLogger::write(AlgLogger::Info, [&]() -> QString {
        if (automatic)
            return name + QStringLiteral(": after very first ") + QLatin1String(v.optName)
                + QStringLiteral(" call with firstFittedID") + cur.id + QStringLiteral(" scFittedType=")
                + num(int(cur.type)) + QStringLiteral(" RSquared=") + num(cur.rSquared)
                + QStringLiteral(" LLOQ=") + num(cur.LLOQ) + QStringLiteral(" slopeCurve=") + num(cur.slope)
                + QStringLiteral(" LOD=") + num(cur.LOD);
        return QStringLiteral("identifyCurveOutliers: Redo the first fit for: ") + firstId
            + QStringLiteral(" curveType=") + num(int(cur.type)) + QStringLiteral(" mapLen=") + mapLen()
            + valuesText(cur) + QStringLiteral(" std-pts=") + num(groups);
    });

    double target = -1.0;
    // Worked out once from the full input. Later trials on fewer points are measured against this
    // same target and not against one that shifts as replicates disappear.
    qa.FindAcceptableLLOQ(x, reps, groups, target);
    const auto acceptable = [&](double lloq) { return qa.CheckCurLLOQForAcceptance(lloq, target); };

    if (acceptable(cur.LLOQ)) {
        if (!holdsCurve(cur.id)) {
            AlgLogger::write(AlgLogger::Critical, [&]() -> QString {
                return name
                    + QStringLiteral(
                        ": Internal state is wrong with firstCFObj object not found in the map with name ")
                    + cur.id;
            });
            return fail(-1);
        }
        // Must come before dropTemporaries: the curve still has a temporary id and would be
        // deleted with the others. An identification skips this step and so leaves no curve
        // behind.
        if (automatic)
            adopt(cur.id, rq.scID);
        dropTemporaries(rq.prefix);
        AlgLogger::write(AlgLogger::Info, [&]() -> QString {
            const QString head = automatic
                ? name + QStringLiteral(": without removing any points, found optimal curve with curveType=")
                : QLatin1String(v.identifyOldName) + QStringLiteral(": found optimal curve with curveType=");
            return head + num(int(cur.type)) + QStringLiteral(" mapLen=") + mapLen() + valuesText(cur)
                + QStringLiteral(" std-pts=") + num(groups);
        });
        return 0;
    }

    if (automatic && cur.LLOQ < 0) {
        // No type gave an LLOQ: start from a plain fit of the first type.
        Fit redo;
        QList<double> unused;
        // When optimise finds no type it destroys all its candidates, yet the residual step needs
        // a stored curve to evaluate. The first type of the table provides one, stored under
        // firstId itself without a candidate suffix.
        code = fitOnce(firstId, y, x, reps, v.autoTypes[0], rq.nPoints, redo, unused);
        rSquared = redo.rSquared;
        LLOQ = redo.LLOQ;
        slope = redo.slope;
        LOD = redo.LOD;
        if (code != 0) {
            AlgLogger::write(AlgLogger::Critical, [&]() -> QString {
                return name + QStringLiteral(": Failed to do the first fit for: ") + firstId
                    + QStringLiteral(" with std-pts=") + num(groups) + QStringLiteral(" mapLen=") + mapLen();
            });
            return fail(code);
        }
        cur = redo;
        AlgLogger::write(AlgLogger::Info, [&]() -> QString {
            return name + QStringLiteral(": Redo the first fit for: ") + firstId
                + QStringLiteral(" curveType=") + num(int(cur.type)) + QStringLiteral(" mapLen=") + mapLen()
                + valuesText(cur) + QStringLiteral(" std-pts=") + num(groups);
        });
    }

    FitCandidate best;
    // Records a fit together with the points removed to reach it. Both must be saved at the same
    // moment, because outliers keeps growing in later rounds that may not improve anything.
    const auto keepBest = [&](const Fit& f, const QList<int>& removed) {
        best.scID = f.id;
        best.scType = f.type;
        best.curvePoints = f.points;
        best.outliers = removed;
        best.LLOQ = f.LLOQ;
        best.LOD = f.LOD;
        best.slope = f.slope;
        best.rSquared = f.rSquared;
    };
    // The first fit is the baseline, with nothing removed. If no later trial beats it, it is the
    // result and the outlier list is empty.
    keepBest(cur, {});

    // Residuals of the first fit relative to the signal level of each group.
    QList<double> predicted;
    code = qa.evaluateFittedModel(cur.id, x, predicted);
    if (code != 0) {
        AlgLogger::write(AlgLogger::Critical, [&]() -> QString {
            return (automatic ? QStringLiteral("autoFitStandardCurve") : QLatin1String(v.identifyOldName))
                + QStringLiteral(": failed to evalute the fitted model with ID ")
                + (automatic ? rq.scID : firstId);
        });
        return fail(code);
    }
    const int n = int(y.size());
    QList<double> residuals(n);
    for (int k = 0; k < n; ++k)
        residuals[k] = std::fabs(y[k] - (k < predicted.size() ? predicted[k] : std::nan("")));
    qa.ApplyWeigtingMean(y, reps, residuals);
    DescriptiveStats stats;
    calcDescriptiveStats(residuals.constData(), n, stats);
    // The usual upper box-plot fence. Quartiles of 0.02 and 0.06 give 0.06 + 1.5 * 0.04 = 0.12.
    // There is no lower fence because the residuals are absolute, and a small one means a good
    // fit.
    const double threshold = stats.upperQuartile + 1.5 * (stats.upperQuartile - stats.lowerQuartile);
    QList<int> globals;
    for (int k = 0; k < n; ++k)
        if (residuals[k] > threshold)
            globals.append(k);
    // Points beyond the cap are flagged but not removed in this stage. With a cap of 2 and five
    // flagged points, globalCount is 2; with one flagged point it is 1.
    const int globalCount = std::min(globalCap, int(globals.size()));
    // The local stage gets what the global one does not claim: of 6 removals, 4 are left when
    // globalCount is 2 and all 6 when nothing is flagged. The planned count is subtracted, so a
    // point spared later for its small group is not handed over.
    const int localBudget = maxRemovals - globalCount;

    AlgLogger::write(AlgLogger::Info, [&]() -> QString {
        return QLatin1String(automatic ? v.autoStatsHead : v.identifyStatsHead) + num(cur.LLOQ)
            + QStringLiteral(" RSquared=") + num(cur.rSquared) + QStringLiteral(" LOD=") + num(cur.LOD)
            + QStringLiteral(" slopeCurve=") + num(cur.slope) + QStringLiteral(" nonblank_pts=")
            + num(nonBlank) + QStringLiteral(" tot std pts=") + num(groups) + QStringLiteral(" max_removals=")
            + num(maxRemovals) + QStringLiteral(" global_ols_rem=") + num(globalCount)
            + QStringLiteral(" local_ols=") + num(localBudget) + QStringLiteral(" resid-med=")
            + num(stats.median);
    });
    AlgLogger::write(AlgLogger::Info, [&]() -> QString {
        QString text = QStringLiteral("ResThre=") + num(threshold) + QStringLiteral(" ruq=")
            + num(stats.upperQuartile) + QStringLiteral(" rlq=") + num(stats.lowerQuartile)
            + QStringLiteral(" rmed=") + num(stats.median) + QStringLiteral(" rmu=") + num(stats.mean)
            + QStringLiteral("\nOLs=") + num(globals.size()) + QStringLiteral(" in ") + num(residuals.size())
            + QStringLiteral(" weighted res:\n");
        for (int k : std::as_const(globals))
            text += QStringLiteral("GOL=") + num(k) + QStringLiteral(",x=") + num(x.value(k))
                + QStringLiteral(",y=") + num(y[k]) + QLatin1Char(',') + num(residuals[k])
                + QLatin1Char('\n');
        if (!globals.isEmpty())
            text += QLatin1Char('\n');
        for (int k = 0; k < n; ++k) {
            text += QStringLiteral(" (") + num(x.value(k)) + QLatin1Char(',') + num10(y[k]) + QLatin1Char(',')
                + num10(predicted.value(k)) + QStringLiteral("):") + num10(residuals[k]);
            if ((k + 1) % 4 == 0)
                text += QLatin1Char('\n');
        }
        return text;
    });
    if (automatic) {
        AlgLogger::write(AlgLogger::Info, [&]() -> QString {
            return QStringLiteral("********") + name
                + QStringLiteral(" debug output I after firstOptFit with objMap-len=") + mapLen()
                + QStringLiteral(": ") + mapListing() + QStringLiteral(", firstFittedID=") + cur.id
                + QStringLiteral(" curveType=") + num(int(fittedType)) + valuesText(cur);
        });
    }

    // Global stage: the largest relative residuals, never taking a group below two points.
    outliers.clear();
    // workY, workX and workIdx must keep the same length and order, and workReps must add up to
    // that length. The pruning and the mapping back to input indices both rest on this.
    QList<unsigned char> workReps = reps;
    QList<double> workY = y;
    QList<double> workX = x;
    // Input index of every working point; pairs of equal points keep their own indices.
    QList<int> workIdx(n);
    for (int k = 0; k < n; ++k)
        workIdx[k] = k;
    // Id of a fit that met the target or improved on the one before it. Set by the global stage,
    // it makes the search skip the local stage; empty at the end, it means no removal helped.
    QString accepted;
    if (!globals.isEmpty()) {
        std::vector<double> keys;
        keys.reserve(size_t(globals.size()));
        for (int k : std::as_const(globals))
            keys.push_back(residuals[k]);
        // The ranking holds positions in keys, and so in globals, not input indices. With globals
        // 4, 9, 15 and residuals 0.2, 0.5, 0.3 it is 1, 2, 0, and a count of 2 takes points 9 and
        // 15.
        const std::vector<size_t> ranked = argsortDescending(keys);
        for (int r = 0; r < globalCount; ++r) {
            const int idx = globals[qsizetype(ranked[size_t(r)])];
            // The group is looked up in the original reps because idx is an input index, but the
            // size is tested in workReps, which earlier removals have lowered. If a triplicate has
            // two flagged points, the first leaves 2 and the second is then kept.
            const int g = qa.FindRepsIndexFromLinearIndex(reps, int(x.size()), idx);
            if (g >= 0 && workReps[g] >= 3) {
                --workReps[g];
                outliers.append(idx);
            }
        }
        workY.clear();
        workX.clear();
        workIdx.clear();
        // Rebuilt in input order, so the points of a group stay consecutive and match the reduced
        // counts in workReps. outliers is not sorted at this point, hence the contains test.
        for (int k = 0; k < n && k < x.size(); ++k) {
            if (outliers.contains(k))
                continue;
            workY.append(y[k]);
            workX.append(x[k]);
            workIdx.append(k);
        }
        const QString golId = rq.prefix + QStringLiteral("-gOLs=") + num(outliers.size());
        // Starts as a copy so that type and points hold the previous fit's values if the
        // optimising trial finds no type. The refit also runs when flagged points were all spared,
        // and then uses the full data.
        Fit global = cur;
        code = trial(rq, golId, workY, workX, workReps, global);
        if (code != 0) {
            AlgLogger::write(AlgLogger::Critical, [&]() -> QString {
                return name + QStringLiteral(": failed to optFitWLS with globally removed outliers of ")
                    + golId;
            });
            return fail(code);
        }
        // The reduced data set is the working one from here on, even if its LLOQ is worse. best
        // still holds the first fit for that case.
        cur = global;
        if (acceptable(cur.LLOQ)) {
            accepted = cur.id;
            AlgLogger::write(AlgLogger::Info, [&]() -> QString {
                return name + QStringLiteral(": found opt: std_pts=") + num(groups)
                    + (!automatic && v.identifyFoundShowsId ? QStringLiteral(" optSCID=") + accepted
                                                            : QString())
                    + optValuesText(cur);
            });
        }
        // As after the first fit, an optimising trial without an LLOQ has left no curve and no id.
        // The plain fit gives cur a stored curve again, so that keepBest can record an id that
        // exists.
        if (automatic && cur.LLOQ == -1) {
            Fit redo;
            QList<double> unused;
            code = fitOnce(golId, workY, workX, workReps, v.autoTypes[0], rq.nPoints, redo, unused);
            if (code != 0) {
                AlgLogger::write(AlgLogger::Critical, [&]() -> QString {
                    return name + QStringLiteral(": Failed to single fit with GOL removed for golSCID: ")
                        + golId;
                });
                return fail(code);
            }
            cur = redo;
        }
        // An equal LLOQ is enough here, so on a tie the fit without the global outliers is
        // preferred. The local stage asks for a strictly lower value. A best of -1 is replaced in
        // any case, even by another fit without an LLOQ.
        if (best.LLOQ == -1 || (cur.LLOQ >= 0 && cur.LLOQ <= best.LLOQ))
            keepBest(cur, outliers);
    }
    if (automatic) {
        AlgLogger::write(AlgLogger::Info, [&]() -> QString {
            return QStringLiteral("********") + name
                + QStringLiteral(" debug output 2 after global OL removal OptFit with objMap-len=") + mapLen()
                + QStringLiteral(": ") + mapListing() + QStringLiteral(",with golopt ID=") + accepted
                + QStringLiteral(" curveType=") + num(int(cur.type)) + QStringLiteral(" with")
                + optValuesText(cur) + QStringLiteral("\n local_ols=") + num(localBudget);
        });
    }

    // Local stage: one replicate next to the current LLOQ at a time.
    if (accepted.isEmpty()) {
        QList<double> nextY, nextX;
        QList<unsigned char> nextReps;
        for (int i = 0; i < localBudget; ++i) {
            // The answer is a position in the working lists, and the next lists receive the set
            // without that replicate. The working lists take it over with the swaps further down,
            // which is why the log can still read workX[j].
            const int j = qa.pruneReplicatesAroundCurrentLLOQ(
                workY, workX, workReps, cur.LLOQ, nextY, nextX, nextReps);
            // A position outside the working lists means there is no replicate to take. The search
            // then ends normally with the best fit so far, not as a failure.
            if (j < 0 || j >= workIdx.size()) {
                AlgLogger::write(AlgLogger::Info, [&]() -> QString {
                    return name + QStringLiteral(": failed to prune next replicate at i=") + num(i)
                        + QStringLiteral(", for optLLOQ=") + num(cur.LLOQ);
                });
                break;
            }
            // Translates the working position to the input. If point 2 went in the global stage,
            // workIdx begins 0, 1, 3, so j = 2 means input point 3. An input point can be removed
            // only once, which also keeps the trial ids distinct.
            const int orig = workIdx[j];
            const QString locId = rq.prefix + QStringLiteral("-locOLs") + num(orig);
            Fit next = cur;
            next.LLOQ = -1.0;
            code = trial(rq, locId, nextY, nextX, nextReps, next);
            if (automatic) {
                AlgLogger::write(AlgLogger::Info, [&]() -> QString {
                    return QStringLiteral("********") + name + QStringLiteral(" debug output 3 local OL i=")
                        + num(i) + QStringLiteral(",with prunedIdx=") + num(j)
                        + QStringLiteral(" with origOLIdx=") + num(orig) + QStringLiteral(" xc=")
                        + num(workX[j]) + QStringLiteral(" yR=") + num(workY[j]) + QStringLiteral(" nextXL=")
                        + num(nextX.size()) + QStringLiteral(" nextYL=") + num(nextY.size())
                        + QStringLiteral(" xCsL=") + num(workX.size()) + QStringLiteral(" yRespsL=")
                        + num(workY.size()) + QStringLiteral(" nextLLOQ=") + num(next.LLOQ)
                        + QStringLiteral(" optLLOQ=") + num(cur.LLOQ);
                });
            }
            if (code != 0) {
                AlgLogger::write(AlgLogger::Info, [&]() -> QString {
                    return name
                        + (automatic
                                ? QStringLiteral(": Prouning of local ols is NOT improving the LLOQ, res=")
                                : QStringLiteral(": Prouning of local ols failed to fit with, res="))
                        + num(code) + QStringLiteral(",nextLLOQ=") + num(next.LLOQ);
                });
                // A failing fit ends the whole search: temporaries and outliers are dropped, even
                // if an earlier round had already found a better LLOQ.
                return fail(code);
            }
            // The optimising fit's type and points are the working ones from now on.
            cur.type = next.type;
            cur.points = next.points;
            // Added before the verdict on the fit because the removal is not undone. When a later
            // round improves, the list saved by keepBest therefore includes earlier removals that
            // brought nothing by themselves, as that fit was made without them too.
            outliers.append(orig);

            if (acceptable(next.LLOQ)) {
                accepted = next.id;
                cur.id = next.id;
                cur.takeValues(next);
                AlgLogger::write(AlgLogger::Info, [&]() -> QString {
                    return name + QStringLiteral(": found opt aft iters=") + num(i)
                        + QStringLiteral(",optLLOQ") + num(cur.LLOQ) + QStringLiteral(",nextLLOQ=")
                        + num(next.LLOQ) + QStringLiteral(" with outlier ") + num(orig)
                        + QStringLiteral(" and scID=") + accepted;
                });
                if (best.LLOQ == -1 || best.LLOQ > cur.LLOQ)
                    keepBest(cur, outliers);
                break;
            }

            // Makes the pruned set the working one for the next round. workIdx has to lose entry j
            // in the same step, or later positions would map to the wrong input points.
            workY.swap(nextY);
            workX.swap(nextX);
            workReps.swap(nextReps);
            workIdx.removeAt(j);
            const bool bothFound = cur.LLOQ != -1 && next.LLOQ != -1;
            // An equal LLOQ counts as no improvement. The negated test also sends a NaN here,
            // which a plain >= would let through to the branch for better fits.
            if (bothFound && !(next.LLOQ < cur.LLOQ)) {
                // The removal stands; the search goes on from the higher LLOQ.
                AlgLogger::write(AlgLogger::Info, [&]() -> QString {
                    return name + QStringLiteral(": No improvelment with LLOQ after iters=") + num(i)
                        + QStringLiteral(",optLLOQ=") + num(cur.LLOQ) + QStringLiteral(",nextLLOQ=")
                        + num(next.LLOQ) + QStringLiteral(" with outlier ") + num(orig);
                });
                // Takes the values alone: the next round prunes around the new LLOQ, while cur.id,
                // accepted and best still refer to the earlier fit.
                cur.takeValues(next);
                continue;
            }
            if (bothFound) {
                AlgLogger::write(AlgLogger::Info, [&]() -> QString {
                    return QLatin1String(automatic ? v.autoName : "identifyCurveOutliers")
                        + QStringLiteral(": found a better LLOQ after iters=") + num(i)
                        + QStringLiteral(",optLLOQ") + num(cur.LLOQ) + QStringLiteral(" nextLLOQ=")
                        + num(next.LLOQ) + QStringLiteral(" with outlier ") + num(orig)
                        + QStringLiteral(" and scID=") + accepted;
                });
            } else if (next.LLOQ < 0) {
                // Without a new LLOQ the old one stays the place to prune around, now on one
                // replicate fewer. If cur has an LLOQ of -1 and next has a real one, neither
                // branch applies, and next is taken over below as the first success.
                continue;
            }
            cur.takeValues(next);
            cur.id = next.id;
            // The loop does not end here, since the fit is better but not yet acceptable. Further
            // rounds follow until the target is met, the budget is used up or nothing can be
            // pruned.
            accepted = next.id;
            // Better than the round before is not always the best so far. With LLOQs 4, 8, 6 the
            // step from 8 to 6 is an improvement, but best keeps the fit with 4 and its shorter
            // outlier list.
            if (best.LLOQ == -1 || best.LLOQ > cur.LLOQ)
                keepBest(cur, outliers);
        }
    }
    if (automatic) {
        AlgLogger::write(AlgLogger::Info, [&]() -> QString {
            return name + QStringLiteral(" debug output 4 after local OLs removal OptFit with objMap-len=")
                + mapLen() + QStringLiteral(": ") + mapListing() + QStringLiteral(",with golopt ID=")
                + accepted + QStringLiteral(" curveType=") + num(int(cur.type)) + QStringLiteral(" with")
                + optValuesText(cur);
        });
    }

    // The best fit found: its values, and for the automatic fit its curve under scID.
    Fit chosen;
    chosen.id = best.scID;
    chosen.type = best.scType;
    chosen.points = best.curvePoints;
    chosen.rSquared = best.rSquared;
    chosen.LLOQ = best.LLOQ;
    chosen.slope = best.slope;
    chosen.LOD = best.LOD;
    if (automatic)
        chosen.copyTo(fittedType, curvePoints, rSquared, LLOQ, slope, LOD);
    // Replaces the running list by the one saved with the best fit, so removals tried after it are
    // not reported.
    outliers = best.outliers;
    if (accepted.isEmpty()) {
        AlgLogger::write(AlgLogger::Info, [&]() -> QString {
            return name + QStringLiteral(": Never found better SC by removing any outliers, so scFittedType=")
                + num(int(chosen.type)) + QStringLiteral(",LLOQ=") + num(chosen.LLOQ)
                + QStringLiteral(",LOD=") + num(chosen.LOD) + QStringLiteral(",slope=") + num(chosen.slope)
                + QStringLiteral(",RSquared=") + num(chosen.rSquared);
        });
    }
    int result = 0;
    if (automatic) {
        // best holds just an id, so the curve is looked up again before it is moved. If it is
        // gone, the result is -1 and the outliers are withdrawn, because they would belong to a
        // curve that was not kept.
        if (holdsCurve(chosen.id)) {
            adopt(chosen.id, rq.scID);
        } else {
            AlgLogger::write(AlgLogger::Critical, [&]() -> QString {
                return name
                    + QStringLiteral(
                        ": Internal state is wrong with optSC object not found in the map with name ")
                    + chosen.id;
            });
            result = -1;
            outliers.clear();
        }
    }
    // Runs after adopt, when the curve to keep no longer has a temporary id. For an identification
    // this removes all its curves, and the outlier list is what remains.
    dropTemporaries(rq.prefix);
    AlgLogger::write(AlgLogger::Info, [&]() -> QString {
        QString text = name + QStringLiteral(" debug before return objMap-len=") + mapLen()
            + QStringLiteral(": ") + mapListing() + QStringLiteral(",final scID=")
            + (automatic ? rq.scID : accepted) + QStringLiteral(" curveType=") + num(int(chosen.type))
            + valuesText(chosen) + QStringLiteral("\n final outliers number=") + num(outliers.size())
            + QLatin1Char('\n');
        for (int k : std::as_const(outliers))
            text += QStringLiteral(" ol=") + num(k) + QStringLiteral(" xC=") + num(x.value(k))
                + QStringLiteral(" yR=") + num(y.value(k)) + QLatin1Char('\n');
        return text;
    });
    return result;
}

// Entry points: a falling standard set goes to the competitive twin whole.

int QuantitativeAnalysis::autoFitStandardCurve(QString scID, const QList<double>& yResps, QList<double> xCs,
    QList<unsigned char> reps, int nPoints, SCTypes& scFittedType, QList<QPointF>& curvePoints,
    QList<int>& outliers, double& rSquared, double& LLOQ, double& slope, double& LOD)
{
    if (checkCompetitativeAssay(yResps, xCs, reps))
        return autoFitStandardCurveCIA(scID, yResps, xCs, reps, nPoints, scFittedType, curvePoints, outliers,
            rSquared, LLOQ, slope, LOD);
    // In automatic mode the types come from the variant's table and scType is not read, so the
    // last entry just fills the field. rq refers to this function's own parameters, which live
    // until the search returns.
    const CurveSearch::Request rq { true, scID, scID + QLatin1String(kRising.autoMarker), yResps, xCs, reps,
        nPoints, SCUni4PL };
    return CurveSearch(*this, kRising)
        .removeOutliers(rq, scFittedType, curvePoints, outliers, rSquared, LLOQ, slope, LOD);
}

// Does not test the direction of the standards. A direct caller must already know that they are
// falling.
int QuantitativeAnalysis::autoFitStandardCurveCIA(QString scID, const QList<double>& yResps,
    QList<double> xCs, QList<unsigned char> reps, int nPoints, SCTypes& scFittedType,
    QList<QPointF>& curvePoints, QList<int>& outliers, double& rSquared, double& LLOQ, double& slope,
    double& LOD)
{
    const CurveSearch::Request rq { true, scID, scID + QLatin1String(kFalling.autoMarker), yResps, xCs, reps,
        nPoints, SCCIALogistic4PL };
    return CurveSearch(*this, kFalling)
        .removeOutliers(rq, scFittedType, curvePoints, outliers, rSquared, LLOQ, slope, LOD);
}

namespace {

// Shared by both identifications. The outliers and the code are the whole result: the trial curves
// are dropped before the return, and 50 is simply the nPoints given to each trial fit.
int identifyWith(CurveSearch search, const SearchVariant& v, const QList<double>& yResps,
    const QList<double>& xCs, const QList<unsigned char>& reps, SCTypes scType, QList<int>& outliers)
{
    const CurveSearch::Request rq { false, QString(), QLatin1String(v.identifyPrefix), yResps, xCs, reps, 50,
        scType };
    // Needed as arguments only. removeOutliers writes type, points and the four values back in
    // automatic mode, so here they keep these initial values and are discarded.
    SCTypes type = scType;
    QList<QPointF> points;
    double rSquared = -1.0, LLOQ = -1.0, slope = -1.0, LOD = -1.0;
    return search.removeOutliers(rq, type, points, outliers, rSquared, LLOQ, slope, LOD);
}

} // namespace

// The caller's scType is used for all trial fits and is handed on unchanged to the competitive
// twin, so for falling standards it has to be a type that fit accepts.
int QuantitativeAnalysis::identifyCurveOutliers(const QList<double>& yResps, QList<double> xCs,
    QList<unsigned char> reps, SCTypes scType, QList<int>& outliers)
{
    if (checkCompetitativeAssay(yResps, xCs, reps))
        return identifyCurveOutliersCIA(yResps, xCs, reps, scType, outliers);
    return identifyWith(CurveSearch(*this, kRising), kRising, yResps, xCs, reps, scType, outliers);
}

int QuantitativeAnalysis::identifyCurveOutliersCIA(const QList<double>& yResps, QList<double> xCs,
    QList<unsigned char> reps, SCTypes scType, QList<int>& outliers)
{
    return identifyWith(CurveSearch(*this, kFalling), kFalling, yResps, xCs, reps, scType, outliers);
}

// Compares the models of the bestTypes table on all points and removes no outliers. On success the
// curve is stored under scID, replacing one already held there.
int QuantitativeAnalysis::bestCurveFit(QString scID, const QList<double>& yResps, QList<double> xCs,
    QList<unsigned char> reps, int nPoints, SCTypes& scType, QList<QPointF>& curvePoints, double& rSquared,
    double& LLOQ, double& slope, double& LOD)
{
    if (checkCompetitativeAssay(yResps, xCs, reps))
        return bestCurveFitCIA(
            scID, yResps, xCs, reps, nPoints, scType, curvePoints, rSquared, LLOQ, slope, LOD);
    return CurveSearch(*this, kRising)
        .bestModel(scID, yResps, xCs, reps, nPoints, scType, curvePoints, rSquared, LLOQ, slope, LOD);
}

// Goes straight to the falling variant, without the direction check of bestCurveFit.
int QuantitativeAnalysis::bestCurveFitCIA(QString scID, const QList<double>& yResps, QList<double> xCs,
    QList<unsigned char> reps, int nPoints, SCTypes& scType, QList<QPointF>& curvePoints, double& rSquared,
    double& LLOQ, double& slope, double& LOD)
{
    return CurveSearch(*this, kFalling)
        .bestModel(scID, yResps, xCs, reps, nPoints, scType, curvePoints, rSquared, LLOQ, slope, LOD);
}

// Uses the rising tables whatever the data look like, so the caller has to choose between this and
// optFitWLSCIA. The winning curve stays stored under fittedID, not under scID. If no type wins,
// fittedID, scType and curvePoints keep the caller's values.
int QuantitativeAnalysis::optFitWLS(QString scID, const QList<double>& yResps, const QList<double>& xCs,
    const QList<unsigned char>& reps, int nPoints, QString& fittedID, SCTypes& scType,
    QList<QPointF>& curvePoints, double& rSquared, double& LLOQ, double& slope, double& LOD)
{
    return CurveSearch(*this, kRising)
        .optimise(
            scID, yResps, xCs, reps, nPoints, fittedID, scType, curvePoints, rSquared, LLOQ, slope, LOD);
}

// The same contract as optFitWLS, with the competitive fit and the falling type table.
int QuantitativeAnalysis::optFitWLSCIA(QString scID, const QList<double>& yResps, const QList<double>& xCs,
    const QList<unsigned char>& reps, int nPoints, QString& fittedID, SCTypes& scType,
    QList<QPointF>& curvePoints, double& rSquared, double& LLOQ, double& slope, double& LOD)
{
    return CurveSearch(*this, kFalling)
        .optimise(
            scID, yResps, xCs, reps, nPoints, fittedID, scType, curvePoints, rSquared, LLOQ, slope, LOD);
}
