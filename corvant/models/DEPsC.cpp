#include "DEPsC.h"

#include "Utils.h"

#include <algorithm>
#include <vector>

namespace {

// One replicate group of the sorted points: [first, first + count).
struct GroupSpan
{
    qsizetype first;
    qsizetype count;
};

// The steps all three routines share: sort by concentration, replace zero
// concentrations, reorder the responses and reverse the replicate counts.
// Returns the smallest positive concentration below 100000 (100000 when there is none).
double prepareSorted(const QList<double>& DEs, const QList<double>& EPs, const QList<double>& concentrations,
    const QList<unsigned char>& reps, QList<double>& sortedDEs, QList<double>& sortedEPs,
    QList<unsigned char>& sortedReps, std::vector<double>& sortedConcs, std::vector<GroupSpan>& groups)
{
    const qsizetype n = std::min({ concentrations.size(), DEs.size(), EPs.size() });
    std::vector<double> concs(concentrations.constBegin(), concentrations.constBegin() + n);
    const std::vector<size_t> order = argsortAscending(concs);
    sortedConcs.resize(size_t(n));
    for (qsizetype i = 0; i < n; ++i)
        sortedConcs[size_t(i)] = concs[order[size_t(i)]];

    double minPos = 100000.0;
    for (double c : sortedConcs)
        if (c > 0.0 && c < minPos)
            minPos = c;
    const double zeroStandIn = std::min(0.001, minPos / 100.0);
    for (double& c : sortedConcs)
        if (c == 0.0)
            c = zeroStandIn;

    sortedDEs.reserve(sortedDEs.size() + n);
    sortedEPs.reserve(sortedEPs.size() + n);
    for (qsizetype i = 0; i < n; ++i) {
        sortedDEs.append(DEs[qsizetype(order[size_t(i)])]);
        sortedEPs.append(EPs[qsizetype(order[size_t(i)])]);
    }

    // The counts arrive highest group first; reversed they follow the ascending points.
    QList<unsigned char> reversed;
    reversed.reserve(reps.size() + sortedReps.size());
    for (qsizetype j = reps.size() - 1; j >= 0; --j)
        reversed.append(reps[j]);
    reversed.append(sortedReps);
    sortedReps = reversed;

    // Counts that run past the points are cut at the last point.
    groups.clear();
    groups.reserve(size_t(reps.size()));
    qsizetype first = 0;
    for (qsizetype j = 0; j < reps.size(); ++j) {
        const qsizetype count = std::min<qsizetype>(sortedReps[j], n - first);
        groups.push_back({ first, count });
        first += count;
    }
    return minPos;
}

double meanOver(const QList<double>& values, const GroupSpan& g)
{
    double sum = 0.0;
    for (qsizetype i = g.first; i < g.first + g.count; ++i)
        sum += values[i];
    return sum / double(g.count);
}

double meanRatio(const QList<double>& DEs, const QList<double>& EPs, const GroupSpan& g)
{
    double sum = 0.0;
    for (qsizetype i = g.first; i < g.first + g.count; ++i)
        sum += EPs[i] / (DEs[i] + 1e-8);
    return sum / double(g.count);
}

// The crossover group: the candidate with the smallest mean EP/DE ratio below bound.
// Sets mRatio, mConc and mDEP; without a crossover group, mRatio stays at the bound and
// the lowest group stands in for it.
void findCrossover(const QList<double>& sortedDEs, const QList<double>& sortedEPs,
    const std::vector<double>& sortedConcs, const std::vector<GroupSpan>& groups, qsizetype firstCandidate,
    qsizetype lastCandidate, double bound, bool stopAtSaturatedDE, double& mConc, double& mRatio,
    double& mDEP)
{
    mRatio = bound;
    qsizetype crossover = -1;
    for (qsizetype k = std::max<qsizetype>(firstCandidate, 0);
         k <= lastCandidate && k < qsizetype(groups.size()); ++k) {
        const double r = meanRatio(sortedDEs, sortedEPs, groups[size_t(k)]);
        if (r < mRatio) {
            mRatio = r;
            crossover = k;
        }
        // Past a saturated DE level the EP signal carries the curve on its own.
        if (stopAtSaturatedDE && meanOver(sortedDEs, groups[size_t(k)]) > 600000.0)
            break;
    }
    const qsizetype group = crossover >= 0 ? crossover : 0;
    const qsizetype first = group < qsizetype(groups.size()) ? groups[size_t(group)].first : 0;
    mConc = first < qsizetype(sortedConcs.size()) ? sortedConcs[size_t(first)] : 0.0;
    mDEP = group < qsizetype(groups.size()) && groups[size_t(group)].count > 0
        ? meanOver(sortedEPs, groups[size_t(group)])
        : 0.0;
}

// The sorted points of one call: the appended parts of the caller's output lists.
struct SortedPoints
{
    std::vector<double> concs;
    std::vector<GroupSpan> groups;
    QList<double> DEs;
    QList<double> EPs;
    double minPos = 100000.0;
};

SortedPoints sortPoints(const QList<double>& DEs, const QList<double>& EPs,
    const QList<double>& concentrations, const QList<unsigned char>& reps, QList<double>& sortedDEs,
    QList<double>& sortedEPs, QList<unsigned char>& sortedReps)
{
    SortedPoints p;
    const qsizetype deBase = sortedDEs.size();
    const qsizetype epBase = sortedEPs.size();
    p.minPos
        = prepareSorted(DEs, EPs, concentrations, reps, sortedDEs, sortedEPs, sortedReps, p.concs, p.groups);
    p.DEs = sortedDEs.mid(deBase);
    p.EPs = sortedEPs.mid(epBase);
    return p;
}

// Scaled DE below the crossover concentration (and at it when atCrossoverToo), EP above.
void appendBlended(const SortedPoints& p, double mConc, double mRatio, bool atCrossoverToo,
    QList<double>& DEPs, QList<double>& sortCs)
{
    for (size_t i = 0; i < p.concs.size(); ++i) {
        const bool deSide = p.concs[i] < mConc || (atCrossoverToo && p.concs[i] == mConc);
        DEPs.append(deSide ? mRatio * p.DEs[qsizetype(i)] : p.EPs[qsizetype(i)]);
        sortCs.append(p.concs[i]);
    }
}

} // namespace

DEPsC::~DEPsC() = default;

int DEPsC::blendTwoComponent(const QList<double>& DEs, const QList<double>& EPs, QList<double> concentrations,
    QList<unsigned char> reps, QList<double>& sortedDEs, QList<double>& sortedEPs, QList<double>& DEPs,
    QList<double>& sortCs, QList<unsigned char>& sortedReps, double& mConc, double& mRatio, double& mDEP)
{
    const SortedPoints p = sortPoints(DEs, EPs, concentrations, reps, sortedDEs, sortedEPs, sortedReps);

    // The lowest and highest groups are kept out of the choice once there are enough groups.
    const qsizetype g = qsizetype(p.groups.size());
    qsizetype firstCandidate = 0;
    qsizetype lastCandidate = g - 1;
    if (g >= 9) {
        firstCandidate = 3;
        lastCandidate = g - 2;
    } else if (g >= 7) {
        firstCandidate = 2;
    }
    findCrossover(
        p.DEs, p.EPs, p.concs, p.groups, firstCandidate, lastCandidate, 1e7, true, mConc, mRatio, mDEP);
    appendBlended(p, mConc, mRatio, false, DEPs, sortCs);
    return 0;
}

int DEPsC::blendDEsAndEPs(const QList<double>& DEs, const QList<double>& EPs, QList<double> concentrations,
    QList<unsigned char> reps, QList<double>& sortedDEs, QList<double>& sortedEPs, QList<double>& DEPs,
    QList<double>& sortCs, QList<unsigned char>& sortedReps, double& mConc, double& mRatio, double& mDEP)
{
    const SortedPoints p = sortPoints(DEs, EPs, concentrations, reps, sortedDEs, sortedEPs, sortedReps);

    findCrossover(
        p.DEs, p.EPs, p.concs, p.groups, 0, qsizetype(p.groups.size()) - 1, 1e10, false, mConc, mRatio, mDEP);
    appendBlended(p, mConc, mRatio, true, DEPs, sortCs);
    return 0;
}

int DEPsC::blendFixedRatio(const QList<double>& DEs, const QList<double>& EPs, QList<double> concentrations,
    QList<unsigned char> reps, QList<double>& sortedDEs, QList<double>& sortedEPs, QList<double>& DEPs,
    QList<double>& sortCs, QList<unsigned char>& sortedReps, double& mConc, double& mRatio, double& mDEP,
    double& firstNonblankConc)
{
    const SortedPoints p = sortPoints(DEs, EPs, concentrations, reps, sortedDEs, sortedEPs, sortedReps);
    firstNonblankConc = p.minPos;

    mRatio = 1.0;
    mConc = p.concs.empty() ? 0.0 : p.concs.back();
    mDEP = 0.0;
    for (double de : DEs)
        if (de > mDEP)
            mDEP = de;
    DEPs.append(p.DEs);
    sortCs.append(QList<double>(p.concs.cbegin(), p.concs.cend()));
    return 0;
}
