#include "SampleStatistics.h"

#include "CountOrder.h"

#include <cmath>

namespace {

template <typename T>
void meanAndStdDev(const T* values, int n, double& mean, double& sd)
{
    if (n <= 0) {
        mean = 0.0;
        sd = 0.0;
        return;
    }
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += double(values[i]);
    mean = sum / double(n);
    if (n < 2) {
        sd = 0.0;
        return;
    }
    double squares = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = double(values[i]) - mean;
        squares += d * d;
    }
    sd = std::sqrt(squares / double(n - 1));
}

double medianOf(const CountOrder& order)
{
    const qint64 n = order.count();
    return (double(order.at((n - 1) / 2)) + double(order.at(n / 2))) / 2.0;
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
    meanAndStdDev(values, n, out.mean, out.sd);

    const CountOrder order(values, n);
    out.min = order.at(0);
    out.max = order.maxValue();
    out.median = medianOf(order);
    out.lowerDecile = order.at(n / 10);
    out.lowerTercile = order.at(n / 3);
    out.lowerQuartile = order.at(n / 4);
    out.upperQuartile = order.at(3 * qint64(n) / 4);

    // The truncated deviations take one value per distinct count, so order those pairs.
    std::vector<std::pair<double, qint64>> deviations;
    order.forEachValue([&](int v, qint64 c) {
        deviations.emplace_back(std::trunc(std::fabs(double(v) - out.median)), c);
    });
    std::sort(deviations.begin(), deviations.end());
    out.mad = (weightedElementAt(deviations, (qint64(n) - 1) / 2) + weightedElementAt(deviations, qint64(n) / 2))
        / 2.0;
}
