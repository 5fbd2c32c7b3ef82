#include "SampleStatistics.h"

#include "CountOrder.h"

#include <cmath>

namespace {

// The sum of whole counts is exact in 64-bit integers, whatever the order; the squared
// deviations go to four partial sums so that the additions do not wait on each other.
template <typename T> void meanAndStdDev(const T* values, int n, double& mean, double& sd)
{
    if (n <= 0) {
        mean = 0.0;
        sd = 0.0;
        return;
    }
    qint64 sum = 0;
    for (int i = 0; i < n; ++i)
        sum += values[i];
    mean = double(sum) / double(n);
    if (n < 2) {
        sd = 0.0;
        return;
    }
    double partial[4] = {};
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        for (int l = 0; l < 4; ++l) {
            const double d = double(values[i + l]) - mean;
            partial[l] += d * d;
        }
    }
    for (; i < n; ++i) {
        const double d = double(values[i]) - mean;
        partial[0] += d * d;
    }
    sd = std::sqrt((partial[0] + partial[1] + partial[2] + partial[3]) / double(n - 1));
}

// Calls f(value, count) for the distinct counts of the n smallest values, ascending.
template <typename F> void forEachPrefixValue(const CountOrder& order, qint64 n, F f)
{
    qint64 left = n;
    order.forEachValue([&](int v, qint64 c) {
        if (left > 0)
            f(v, std::min(c, left));
        left -= c;
    });
}

} // namespace

void sampleMeanAndStdDev(const unsigned short* values, int n, double& mean, double& sd)
{
    meanAndStdDev(values, n, mean, sd);
}

void sampleMeanAndStdDev(const int* values, int n, double& mean, double& sd)
{
    meanAndStdDev(values, n, mean, sd);
}

void sampleDescriptiveStats(const unsigned short* values, int n, DescriptiveStats& out)
{
    out = DescriptiveStats();
    if (n <= 0 || !values)
        return;
    orderedPrefixStats(CountOrder(values, n), n, out);
}

double orderedPrefixMean(const CountOrder& order, qint64 n)
{
    n = std::min(n, order.count());
    qint64 sum = 0;
    forEachPrefixValue(order, n, [&sum](int v, qint64 c) { sum += qint64(v) * c; });
    // Whole counts add up exactly in a double too, so this is the mean of those values.
    return double(sum) / double(n);
}

void orderedPrefixStats(const CountOrder& order, qint64 n, DescriptiveStats& out)
{
    out = DescriptiveStats();
    n = std::min(n, order.count());
    if (n <= 0)
        return;
    // Mean and deviation from the distinct counts and how often each occurs.
    out.mean = orderedPrefixMean(order, n);
    if (n > 1) {
        double squares = 0.0;
        forEachPrefixValue(order, n, [&](int v, qint64 c) {
            const double d = double(v) - out.mean;
            squares += double(c) * d * d;
        });
        out.sd = std::sqrt(squares / double(n - 1));
    }
    out.min = order.at(0);
    out.max = order.at(n - 1);
    out.median = (double(order.at((n - 1) / 2)) + double(order.at(n / 2))) / 2.0;
    out.lowerDecile = order.at(n / 10);
    out.lowerTercile = order.at(n / 3);
    out.lowerQuartile = order.at(n / 4);
    out.upperQuartile = order.at(3 * n / 4);

    // The truncated deviations take one value per distinct count, so order those pairs.
    std::vector<std::pair<double, qint64>> deviations;
    forEachPrefixValue(order, n,
        [&](int v, qint64 c) { deviations.emplace_back(std::trunc(std::fabs(double(v) - out.median)), c); });
    std::sort(deviations.begin(), deviations.end());
    out.mad
        = (weightedElementAt(deviations, (qint64(n) - 1) / 2) + weightedElementAt(deviations, qint64(n) / 2))
        / 2.0;
}
