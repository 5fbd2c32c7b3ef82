/*
 * Holds the shared state of the running fit and prepares its inputs. Replicate groups are reduced
 * to a mean or median, one base per point, through a common walk over the groups; responseWeight
 * turns a base into a weight, and estimateLogisticStart derives the starting values by scanning
 * the responses.
 */
#include "FitData.h"

#include <algorithm>
#include <cmath>
#include <vector>

double FitData::crossoverConc = 0.0;
int FitData::weightingPower = 2;
QList<double> FitData::responses;
QList<double> FitData::concentrations;

int SplineFitState::lastInterval = 1;
double SplineFitState::localKnots[8] = { 0, 0, 0, 0, 0, 0, 0, 0 };
double SplineFitState::knotScale = 1.0;

double responseWeight(double q)
{
    // The small addend keeps the weight of a zero base finite. Any power other than 1 is treated
    // as 2.
    const double w = 1.0 / (q + 1e-10);
    return FitData::weightingPower == 1 ? w : w * w;
}

namespace {

// Walks the replicate groups and gives every point the base of its group. A group is reduced
// once, when its first point is reached.
template <typename Reduce>
void fillGroupBases(
    const QList<double>& responses, const QList<unsigned char>& reps, QList<double>& bases, Reduce reduce)
{
    bases.clear();
    const qsizetype n = responses.size();
    bases.reserve(n);
    qsizetype first = 0;
    qsizetype g = 0;
    double base = 0.0;
    qsizetype computedFor = -1;
    for (qsizetype i = 0; i < n; ++i) {
        // Counts that do not cover the points leave the rest in a group of its own.
        const qsizetype m = g < reps.size() ? qsizetype(reps[g]) : n - first;
        // A count larger than the points left is cut to them: with 7 points and counts 3, 3, 3 the
        // last group reduces a single value.
        const qsizetype available = std::max<qsizetype>(0, std::min(m, n - first));
        if (computedFor != g) {
            base = reduce(responses.constData() + first, available);
            computedFor = g;
        }
        bases.append(base);
        if (i >= first + m - 1) {
            first += m;
            ++g;
        }
    }
}

} // namespace

void computeGroupMeans(const QList<double>& responses, const QList<unsigned char>& reps, QList<double>& bases)
{
    fillGroupBases(responses, reps, bases, [](const double* v, qsizetype m) {
        if (m == 0)
            return 0.0;
        double sum = 0.0;
        for (qsizetype k = 0; k < m; ++k)
            sum += v[k];
        return sum / double(m);
    });
}

void computeGroupMedians(
    const QList<double>& responses, const QList<unsigned char>& reps, QList<double>& bases)
{
    std::vector<double> sorted;
    fillGroupBases(responses, reps, bases, [&sorted](const double* v, qsizetype m) {
        if (m == 0)
            return 0.0;
        // Sorts a copy, because the responses must keep their order; the buffer is reused from
        // group to group.
        sorted.assign(v, v + m);
        std::sort(sorted.begin(), sorted.end());
        const qsizetype h = m / 2;
        // For an even count the two middle values are averaged: 1, 2, 4, 8 gives 3.
        return (m % 2) ? sorted[h] : 0.5 * (sorted[h - 1] + sorted[h]);
    });
}

int estimateLogisticStart(
    const QList<double>& responses, double& top, int& indexOfTop, double& yBot, double& p0, double& lowestB)
{
    top = 0.0;
    indexOfTop = 0;
    // An empty list leaves this value in yBot, and top and its index at 0.
    yBot = 1e7;
    for (qsizetype i = 0; i < responses.size(); ++i) {
        const double r = responses[i];
        if (r > top) {
            top = r;
            indexOfTop = int(i);
        }
        if (r < yBot)
            yBot = r;
    }
    lowestB = 0.6 * yBot;
    // The starting bottom equals yBot when that exceeds 0.3: 0.5 gives lowestB = 0.3 and 10^p0 =
    // 0.2. Otherwise 10^p0 is fixed at 0.3, which keeps the logarithm defined for zero or negative
    // responses; yBot = 0.1 then starts at 0.36.
    p0 = yBot > 0.3 ? std::log10(yBot - lowestB) : std::log10(0.3);
    return 0;
}
