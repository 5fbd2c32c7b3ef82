// Bookkeeping under the outlier searches: LLOQ acceptance and target, group and point indices,
// residual weighting, and the choice of one replicate to drop next to the current LLOQ.

#include "QuantitativeAnalysis.h"
#include "SearchVariant.h"
#include "Utils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using SearchLog::num;

namespace {

// Tolerance of every comparison of concentrations and LLOQs of the searches.
constexpr double kFloatEpsilon = 1.1920928955078125e-7;

// Divides values[j] by weights[j]; values without a weight are left alone.
void divideBy(QList<double>& values, const std::vector<double>& weights)
{
    // The shorter list sets the range, so values beyond the weights are neither read past the end
    // nor changed. The division happens in place, in the caller's list.
    const qsizetype n = std::min(values.size(), qsizetype(weights.size()));
    for (qsizetype j = 0; j < n; ++j)
        values[j] /= weights[j];
}

// One weight per response from a statistic of each replicate group; responses beyond the groups
// get 1 so that their values stay as they are.
template <typename GroupStat>
std::vector<double> groupWeights(
    const QList<double>& yResps, const QList<unsigned char>& reps, GroupStat stat)
{
    // The groups are taken in the order of reps, each starting where the previous one ended. With
    // five responses and reps {3, 2} the statistic is taken over positions 0 to 2 and then 3 to 4,
    // and each position gets the weight of its own group.
    std::vector<double> weights(size_t(yResps.size()), 1.0);
    qsizetype start = 0;
    for (unsigned char count : reps) {
        // Counts that promise more points than there are get clipped here, so the statistic is
        // called with a range that lies inside yResps and holds at least one point.
        const qsizetype end = std::min(start + qsizetype(count), yResps.size());
        if (start >= end)
            break;
        const double w = stat(yResps, start, end, count);
        for (qsizetype j = start; j < end; ++j)
            weights[size_t(j)] = w;
        start = end;
    }
    return weights;
}

// The standards from the lowest concentration up: the pruning works on this order.
struct ReversedSet
{
    // Position r here is position n - 1 - r of the input lists, and drop relies on that mapping to
    // get back. Concentrations {100, 100, 10, 10, 1, 1} with reps {2, 2, 2} become x = {1, 1, 10,
    // 10, 100, 100} with starts = {0, 2, 4}. When the two lists differ in length, only the first n
    // entries of each take part.
    ReversedSet(const QList<double>& yResps, const QList<double>& xCs, const QList<unsigned char>& reps)
        : n(std::min(yResps.size(), xCs.size()))
    {
        x.reserve(n);
        y.reserve(n);
        for (qsizetype r = 0; r < n; ++r) {
            x.append(xCs[n - 1 - r]);
            y.append(yResps[n - 1 - r]);
        }
        counts.reserve(reps.size());
        starts.reserve(reps.size());
        qsizetype start = 0;
        // The counts are reversed along with the points, so group 0 is the last input group. The
        // starts add up the full counts and may run past n, which is why first and last clip them.
        for (qsizetype g = reps.size() - 1; g >= 0; --g) {
            counts.append(reps[g]);
            starts.append(start);
            start += reps[g];
        }
    }

    int groups() const { return int(counts.size()); }
    // A group outside the set counts as 0, so the callers can ask for the neighbours at repIdx - 1
    // or repIdx - 2 without testing the index first.
    int count(int g) const { return g >= 0 && g < groups() ? int(counts[g]) : 0; }
    // Positions [first, last) of a group, clipped to the points there are.
    qsizetype first(int g) const { return std::min(starts[g], n); }
    qsizetype last(int g) const { return std::min(starts[g] + counts[g], n); }
    // Finds the first group whose end lies beyond r. An empty group ends where it starts and is
    // passed over, and a position behind the last group gives -1.
    int groupOf(qsizetype r) const
    {
        for (int g = 0; g < groups(); ++g)
            if (r < starts[g] + counts[g])
                return g;
        return -1;
    }

    // The LLOQ's position and group; a negative LLOQ or one that matches no concentration is
    // placed at the first position of the last group (the highest concentration).
    void locate(double LLOQ, bool search)
    {
        // Both members are reset first, because the fallback below is recognised by a group that
        // is still negative.
        lloqPos = -1;
        lloqGroup = -1;
        if (search) {
            for (qsizetype r = 0; r < n; ++r) {
                // The scan stops at the first match, which is the lowest reversed position among
                // the replicates of that concentration.
                if (std::fabs(x[r] - LLOQ) < kFloatEpsilon) {
                    lloqPos = r;
                    lloqGroup = groupOf(r);
                    break;
                }
            }
        }
        // This also catches a matching point that no group covers. With nine points and a last
        // group of three the position becomes 6.
        if (lloqGroup < 0) {
            lloqGroup = groups() - 1;
            lloqPos = std::max<qsizetype>(0, n - count(lloqGroup));
        }
    }

    // Positions of the LLOQ's group as the pruning sees it: its count, from the LLOQ's position.
    void appendLloqGroup(QList<qsizetype>& positions) const
    {
        // The end is clipped to n, so a group that claims more points than remain gives a shorter
        // list.
        const qsizetype end = std::min(lloqPos + qsizetype(count(lloqGroup)), n);
        for (qsizetype r = lloqPos; r < end; ++r)
            positions.append(r);
    }
    void appendGroup(int g, QList<qsizetype>& positions) const
    {
        for (qsizetype r = first(g); r < last(g); ++r)
            positions.append(r);
    }

    // The replicate of the examined positions that lies more than one sample SD from their mean
    // by the largest margin; -1 when none does.
    qsizetype spreadCandidate(const QList<qsizetype>& examined) const
    {
        // A sample SD needs two values, because the sum of squares is divided by c - 1 below.
        const qsizetype c = examined.size();
        if (c < 2)
            return -1;
        double sum = 0.0;
        for (qsizetype r : examined)
            sum += y[r];
        const double m = sum / double(c);
        double ss = 0.0;
        for (qsizetype r : examined)
            ss += (y[r] - m) * (y[r] - m);
        const double s = std::sqrt(ss / double(c - 1));
        qsizetype best = -1;
        double bestDev = 0.0;
        for (qsizetype r : examined) {
            const double dev = std::fabs(y[r] - m);
            // The comparison with the SD is strict. Responses {1, 1, 4} have mean 2 and SD 1.73,
            // so 4 with its deviation of 2 is chosen. Responses {1, 2, 3} have SD 1 and no
            // deviation above 1, so the result is -1 and the callers turn to lineCandidate. Among
            // equal deviations the first one examined wins.
            if (dev > s && (best < 0 || dev > bestDev)) {
                best = r;
                bestDev = dev;
            }
        }
        return best;
    }

    // The examined replicate farthest from the straight line through the whole sub-dataset.
    qsizetype lineCandidate(const QList<qsizetype>& subset, const QList<qsizetype>& examined) const
    {
        // The line is fitted through all of subset, but only positions in examined can be
        // returned. The neighbouring groups thus help to set the trend without being at risk
        // themselves.
        QList<double> sx, sy;
        sx.reserve(subset.size());
        sy.reserve(subset.size());
        for (qsizetype r : subset) {
            sx.append(x[r]);
            sy.append(y[r]);
        }
        double intercept = 0.0, slope = 0.0;
        Utils().linearFit(sx, sy, intercept, slope);
        qsizetype best = -1;
        double bestRes = 0.0;
        for (qsizetype r : examined) {
            const double res = std::fabs(y[r] - (slope * x[r] + intercept));
            // The test for best < 0 takes the first examined position whatever its residual, so a
            // non-empty list gives a valid position. This is what makes the method usable as the
            // fallback of spreadCandidate.
            if (best < 0 || res > bestRes) {
                best = r;
                bestRes = res;
            }
        }
        return best;
    }

    // Drops reversed position r: the outputs are the input lists without it, in input order.
    int drop(qsizetype r, const QList<double>& yResps, const QList<double>& xCs,
        const QList<unsigned char>& reps, QList<double>& nextResps, QList<double>& nextCs,
        QList<unsigned char>& nextReps) const
    {
        // Point and group are both mapped back to input order. With three groups of three,
        // reversed position 2 is input position 6, and its reversed group 0 is input group 2.
        const qsizetype input = n - 1 - r;
        const int inputGroup = groups() - 1 - groupOf(r);
        // The outputs are cleared before the inputs are read, so nextResps and nextCs must be
        // other objects than yResps and xCs.
        nextResps.clear();
        nextCs.clear();
        nextResps.reserve(n - 1);
        nextCs.reserve(n - 1);
        for (qsizetype i = 0; i < n; ++i) {
            if (i == input)
                continue;
            nextResps.append(yResps[i]);
            nextCs.append(xCs[i]);
        }
        nextReps = reps;
        // The group keeps its entry and only its count falls. Both pruning methods choose from
        // groups that count three or more, so at least two remain in the count.
        if (inputGroup >= 0 && inputGroup < nextReps.size())
            --nextReps[inputGroup];
        // The result counts in the input lists as they were before the drop, not in the shortened
        // ones.
        return int(input);
    }

    // Number of points that have both a response and a concentration.
    qsizetype n;
    QList<double> x, y;
    QList<unsigned char> counts;
    // Unclipped start of each group in reversed order, parallel to counts.
    QList<qsizetype> starts;
    // Position and group of the LLOQ in reversed order; they mean nothing until locate has run.
    qsizetype lloqPos = -1;
    int lloqGroup = -1;
};

// Writes NaN for values that cannot be read, since an index out of range is one of the cases that
// lead to this message.
QString pointPairText(const QList<double>& yResps, const QList<double>& xCs, int i)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const bool valid = i >= 0 && i < xCs.size() && i < yResps.size();
    return QString::number(i) + QStringLiteral(", xCs[localOLIdx]=") + num(valid ? xCs[i] : nan)
        + QStringLiteral(",yResps[localOLIdx]=") + num(valid ? yResps[i] : nan);
}

// Translates a position in the lists at hand into the index that pointIndex stores for the same
// point. The key is the pair of concentration and response, in that order, compared exactly. The
// values must therefore be the very ones the map was built from, and points equal in both share
// one index. A failed lookup is logged and gives -1.
int lookUpPoint(const QList<double>& yResps, const QList<double>& xCs, int i,
    const QMap<std::pair<double, double>, int>& pointIndex, const char* caller)
{
    if (i >= 0 && i < xCs.size() && i < yResps.size()) {
        const auto it = pointIndex.constFind(std::make_pair(xCs[i], yResps[i]));
        if (it != pointIndex.cend())
            return it.value();
    }
    AlgLogger::write(AlgLogger::Critical, [&]() -> QString {
        return QLatin1String(caller) + QStringLiteral(": Something is terribly wrong with localOLIdx=")
            + pointPairText(yResps, xCs, i);
    });
    return -1;
}

} // namespace

// An LLOQ above the target by less than the tolerance still passes, so rounding does not reject an
// equal value. A negative LLOQ fails whatever the target is.
bool QuantitativeAnalysis::CheckCurLLOQForAcceptance(double currentLLOQ, double targetLLOQ) const
{
    return currentLLOQ >= 0
        && (currentLLOQ <= targetLLOQ || std::fabs(currentLLOQ - targetLLOQ) < kFloatEpsilon);
}

int QuantitativeAnalysis::FindAcceptableLLOQ(
    const QList<double>& xCs, const QList<unsigned char>& reps, int std_pts, double& targetLLOQ) const
{
    // In increasing order the second group starts after the points of the lowest (last) group.
    QList<unsigned char> reversedCounts(reps.crbegin(), reps.crend());
    // Concentrations {100, 100, 10, 10, 1, 1} with reps {2, 2, 2} give targetIdx 2 in increasing
    // order, which is input position 6 - 1 - 2 = 3 and so a target of 10.
    const int n = int(xCs.size());
    const int targetIdx = FindLinearIndexFromRepIndex(reversedCounts, n, 1);
    // Without a second-lowest group no LLOQ can be accepted: -1 fails every acceptance test.
    targetLLOQ = targetIdx >= 0 ? xCs[n - 1 - targetIdx] : -1.0;
    AlgLogger::write(AlgLogger::Info, [&]() -> QString {
        return QStringLiteral("foundAcceptableLLOQ: targetLLOQIdx=") + num(targetIdx)
            + QStringLiteral(",incCs[targetLLOQIdx]=") + num(targetLLOQ) + QStringLiteral(", std_pts=")
            + num(std_pts);
    });
    // The return value is 0 even when no target was found; callers have to look at targetLLOQ. The
    // argument std_pts only goes into the log.
    return 0;
}

// Returns the first match, which is the first replicate when a concentration is repeated. A
// negative x stands for no LLOQ and is not searched for.
int QuantitativeAnalysis::FindLinearIndexFromConc(const QList<double>& values, double x) const
{
    if (x < 0 || values.isEmpty())
        return -1;
    for (qsizetype i = 0; i < values.size(); ++i)
        if (std::fabs(x - values[i]) < kFloatEpsilon)
            return int(i);
    return -1;
}

// Adds up the counts of the groups before repIndex. For reps {3, 2, 3} group 2 starts at 5; with
// only five points that start is out of range and the result is -1.
int QuantitativeAnalysis::FindLinearIndexFromRepIndex(
    const QList<unsigned char>& reps, int nPoints, int repIndex) const
{
    if (repIndex < 0 || repIndex >= reps.size())
        return -1;
    int start = 0;
    for (int g = 0; g < repIndex; ++g)
        start += reps[g];
    return start < nPoints ? start : -1;
}

// The counterpart of FindLinearIndexFromRepIndex. For reps {3, 2, 3} the running ends are 3, 5 and
// 8, so position 4 falls into group 1. A point that the counts do not cover gives -1.
int QuantitativeAnalysis::FindRepsIndexFromLinearIndex(
    const QList<unsigned char>& reps, int nPoints, int linearIndex) const
{
    if (linearIndex < 0 || linearIndex >= nPoints || reps.isEmpty())
        return -1;
    int end = 0;
    for (qsizetype g = 0; g < reps.size(); ++g) {
        end += reps[g];
        if (linearIndex < end)
            return int(g);
    }
    return -1;
}

int QuantitativeAnalysis::GetOutlierIndex(
    const QList<double>& yResps, const QList<double>& xCs, int localOLIdx, PointIndexMap& pointIndex) const
{
    return lookUpPoint(yResps, xCs, localOLIdx, pointIndex, "GetOutlierIndex");
}

// Appends the stored index without looking for duplicates. A failed lookup leaves outliers
// unchanged, so -1 never gets into the list from here.
int QuantitativeAnalysis::UpdateOutlierIndex(const QList<double>& yResps, const QList<double>& xCs,
    int localOLIdx, PointIndexMap& pointIndex, QList<int>& outliers) const
{
    const int index = lookUpPoint(yResps, xCs, localOLIdx, pointIndex, "UpdateOutlierIndex");
    if (index >= 0)
        outliers.append(index);
    return index;
}

bool QuantitativeAnalysis::IsOutlierVisited(const QList<double>& yResps, const QList<double>& xCs,
    int localOLIdx, QList<int>& visited, PointIndexMap& pointIndex) const
{
    // With nothing visited the lookup is skipped, and with it the critical message that an unknown
    // point would cause.
    if (visited.isEmpty())
        return false;
    return visited.contains(GetOutlierIndex(yResps, xCs, localOLIdx, pointIndex));
}

void QuantitativeAnalysis::ReverseXConsYRespsReps(const QList<double>& xCs, const QList<double>& yResps,
    const QList<unsigned char>& reps, QList<double>& outCs, QList<double>& outResps,
    QList<unsigned char>& outReps, QList<int>& indexMap) const
{
    // Called with empty outputs, position k of each reversed list comes from input position n - 1
    // - k, and indexMap[k] holds that number. Three points give the map {2, 1, 0}.
    outReps = QList<unsigned char>(reps.crbegin(), reps.crend()) + outReps;
    outCs = QList<double>(xCs.crbegin(), xCs.crend()) + outCs;
    outResps = QList<double>(yResps.crbegin(), yResps.crend()) + outResps;
    const int n = int(xCs.size());
    indexMap.reserve(indexMap.size() + n);
    for (int i = n - 1; i >= 0; --i)
        indexMap.append(i);
}

void QuantitativeAnalysis::ApplyWeigting(
    const QList<double>& yResps, const QList<unsigned char>&, QList<double>& values) const
{
    // Each value is divided by its own response, so the group counts are not needed. The floor
    // keeps a zero response from dividing by zero and a negative one from turning the sign.
    std::vector<double> weights;
    weights.reserve(size_t(yResps.size()));
    for (double y : yResps)
        weights.push_back(y < kFloatEpsilon ? kFloatEpsilon : y);
    divideBy(values, weights);
}

void QuantitativeAnalysis::ApplyWeigtingMean(
    const QList<double>& yResps, const QList<unsigned char>& reps, QList<double>& values) const
{
    // The replicates of a group share one divisor. Responses {2, 4, 6} have mean 4, so all three
    // values are divided by 4.
    divideBy(
        values, groupWeights(yResps, reps, [](const QList<double>& y, qsizetype b, qsizetype e, int count) {
            double sum = 0.0;
            for (qsizetype j = b; j < e; ++j)
                sum += y[j];
            return count > 0 ? sum / double(count) : sum;
        }));
}

void QuantitativeAnalysis::ApplyWeigtingRobust(
    const QList<double>& yResps, const QList<unsigned char>& reps, QList<double>& values) const
{
    // Uses the group median, which a single stray replicate hardly moves: {1, 2, 9} gives 2 and
    // {1, 2, 3, 10} gives 2.5. The sort works on a copy, so the responses keep their order.
    divideBy(values, groupWeights(yResps, reps, [](const QList<double>& y, qsizetype b, qsizetype e, int) {
        std::vector<double> sorted(y.begin() + b, y.begin() + e);
        std::sort(sorted.begin(), sorted.end());
        const size_t c = sorted.size();
        return c % 2 == 1 ? sorted[c / 2] : (sorted[c / 2 - 1] + sorted[c / 2]) / 2.0;
    }));
}

int QuantitativeAnalysis::pruneReplicatesAroundCurrentLLOQ(const QList<double>& yResps,
    const QList<double>& xCs, const QList<unsigned char>& reps, double LLOQ, QList<double>& nextResps,
    QList<double>& nextCs, QList<unsigned char>& nextReps) const
{
    // Each return of -1 in this method leaves the three output lists untouched.
    if (xCs.isEmpty() || reps.isEmpty())
        return -1;
    // xCs[0] is the highest concentration. With the LLOQ there, or with none given,
    // pruneReplicatesAtTOC takes over, which can also drop from the LLOQ's own group.
    if (LLOQ < 0 || LLOQ == xCs[0])
        return pruneReplicatesAtTOC(yResps, xCs, reps, LLOQ, nextResps, nextCs, nextReps);

    ReversedSet set(yResps, xCs, reps);
    set.locate(LLOQ, true);
    const int repIdx = set.lloqGroup;
    const int left = repIdx - 1;
    // The only candidate is the group just below the LLOQ. Dropping from a group of two would
    // leave a single replicate, so a count of at least three is required.
    if (repIdx >= 1 && set.count(left) <= 2) {
        AlgLogger::write(AlgLogger::Warning, [&]() -> QString {
            return QStringLiteral(
                       "pruneReplicatesAroundCurrentLLOQ: Not able to find next local outliers for repIdx=")
                + num(repIdx) + QStringLiteral(", reps[repIdx]=") + num(set.count(repIdx))
                + QStringLiteral(",reps[repIdx-1]=") + num(set.count(left)) + QStringLiteral(", LLOQ=")
                + num(LLOQ) + QStringLiteral(", linearLLOQIdx=") + num(set.lloqPos);
        });
        return -1;
    }
    // At group 0 there is no lower concentration to drop from.
    if (repIdx < 1) {
        AlgLogger::write(AlgLogger::Critical, [&]() -> QString {
            return QStringLiteral(
                       "pruneReplicatesAroundCurrentLLOQ: It should find one by design, so fix it! ")
                + QStringLiteral("reps[repIdx]=") + num(set.count(repIdx))
                + QStringLiteral(", reps[leftIdx]=") + num(set.count(left));
        });
        return -1;
    }

    // The fallback line runs through up to three groups. With groups at 1, 5, 25 and 125 and an
    // LLOQ of 25, the replicates at 5 are examined and the line uses 5, 25 and 125. The copy into
    // subset comes before the other groups are added, so examined keeps only the lower one.
    QList<qsizetype> subset, examined;
    set.appendGroup(left, examined);
    subset = examined;
    set.appendLloqGroup(subset);
    if (repIdx + 1 < set.groups())
        set.appendGroup(repIdx + 1, subset);

    // The spread within the group decides first; the distance from the line matters only when no
    // replicate lies more than one SD from the mean.
    qsizetype r = set.spreadCandidate(examined);
    if (r < 0)
        r = set.lineCandidate(subset, examined);
    return set.drop(r, yResps, xCs, reps, nextResps, nextCs, nextReps);
}

int QuantitativeAnalysis::pruneReplicatesAtTOC(const QList<double>& yResps, const QList<double>& xCs,
    const QList<unsigned char>& reps, double LLOQ, QList<double>& nextResps, QList<double>& nextCs,
    QList<unsigned char>& nextReps) const
{
    // Tested here as well because the method can be entered without going through
    // pruneReplicatesAroundCurrentLLOQ.
    if (xCs.isEmpty() || reps.isEmpty())
        return -1;
    ReversedSet set(yResps, xCs, reps);
    set.locate(LLOQ, LLOQ >= 0);
    const int repIdx = set.lloqGroup;
    const int left = repIdx - 1;
    const int leftLeft = repIdx - 2;
    // The search ends when neither of the two groups below can spare a replicate. The LLOQ's own
    // count plays no part in this test, only in the log text.
    if (repIdx >= 2 && set.count(left) <= 2 && set.count(leftLeft) <= 2) {
        AlgLogger::write(AlgLogger::Warning, [&]() -> QString {
            return QStringLiteral("pruneReplicatesAtTOC: Not able to find next local outliers for repIdx=")
                + num(repIdx) + QStringLiteral(", reps[repIdx]=") + num(set.count(repIdx))
                + QStringLiteral(",reps[repIdx-1]=") + num(set.count(left))
                + QStringLiteral(",reps[repIdx-2]=") + num(set.count(leftLeft)) + QStringLiteral(", LLOQ=")
                + num(LLOQ) + QStringLiteral(", linearLLOQIdx=") + num(set.lloqPos);
        });
        return -1;
    }

    // The second group below joins in only when the LLOQ sits in the highest group, where no
    // higher group could support the line.
    const bool withLeftLeft = repIdx == set.groups() - 1 && repIdx >= 2;
    QList<qsizetype> subset, leftLeftPoints, leftPoints, lloqPoints;
    if (withLeftLeft)
        set.appendGroup(leftLeft, leftLeftPoints);
    if (repIdx >= 1)
        set.appendGroup(left, leftPoints);
    set.appendLloqGroup(lloqPoints);
    subset << leftLeftPoints << leftPoints << lloqPoints;

    // The groups are tried from the LLOQ downwards, and the first one counting three or more is
    // examined. With reversed counts {3, 3, 2, 2} and the LLOQ in the last group, the first two
    // tests fail and group 1 is examined.
    const QList<qsizetype>* examined = nullptr;
    if (set.count(repIdx) >= 3)
        examined = &lloqPoints;
    else if (repIdx >= 1 && set.count(left) >= 3)
        examined = &leftPoints;
    else if (withLeftLeft && set.count(leftLeft) >= 3)
        examined = &leftLeftPoints;
    // Reached when the groups within reach all count fewer than three, for example with an LLOQ
    // below the highest group whose lower neighbour has only two. It also covers counts that
    // promise points the lists do not hold.
    if (!examined || examined->isEmpty()) {
        AlgLogger::write(AlgLogger::Critical, [&]() -> QString {
            return QStringLiteral("pruneReplicatesAtTOC: It should find one by design, so fix it! ")
                + QStringLiteral("reps[repIdx]=") + num(set.count(repIdx))
                + QStringLiteral(", reps[leftIdx]=") + num(set.count(left))
                + QStringLiteral(", reps[leftleftIdx]=") + num(set.count(leftLeft));
        });
        return -1;
    }

    qsizetype r = set.spreadCandidate(*examined);
    if (r < 0)
        r = set.lineCandidate(subset, *examined);
    return set.drop(r, yResps, xCs, reps, nextResps, nextCs, nextReps);
}

int QuantitativeAnalysis::findNextOutlier(const QList<double>& values, const QList<unsigned char>& layout,
    const QList<unsigned char>& groupSizes, const QList<int>& excluded, int reference, int n) const
{
    // Must come before the conversion to size_t below, where a negative n would turn into a huge
    // scan length.
    if (n <= 0)
        return -1;
    const std::vector<double> keys(values.begin(), values.end());
    const std::vector<size_t> ranked = argsortDescending(keys);
    const int points = int(values.size());
    // Two lists of counts are at work: layout tells which group a position belongs to, while
    // groupSizes supplies the count that must exceed 2 for that group to lose a point.
    const auto groupOf = [&](int p) { return FindRepsIndexFromLinearIndex(layout, points, p); };
    const auto sizeAbove2 = [&](int g) { return g >= 0 && g < groupSizes.size() && groupSizes[g] > 2; };
    // The limit n counts ranks looked at, not candidates accepted, so excluded positions use it up
    // too.
    const size_t scan = std::min(size_t(n), ranked.size());

    // The first pass favours the group of the reference point. With layout and sizes {3, 3},
    // reference 0, n = 2 and a ranking that starts 4, 1, position 1 is returned although 4 ranks
    // higher. An invalid reference skips this pass.
    const int refGroup = groupOf(reference);
    if (refGroup >= 0) {
        for (size_t k = 0; k < scan; ++k) {
            const int p = int(ranked[k]);
            if (!excluded.contains(p) && groupOf(p) == refGroup && sizeAbove2(refGroup))
                return p;
        }
    }
    // The second pass takes the best-ranked position of any group that still counts more than two,
    // under the same limit and exclusions.
    for (size_t k = 0; k < scan; ++k) {
        const int p = int(ranked[k]);
        if (!excluded.contains(p) && sizeAbove2(groupOf(p)))
            return p;
    }
    return -1;
}
