/*
 * Computes descriptive statistics, sort orders, a straight-line fit and evenly or logarithmically
 * spaced points from plain doubles. The methods of Utils defined here keep no state, so their
 * calls can come in any order.
 */
#include "Utils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// Median of v, reordering it; v must not be empty.
double medianInPlace(std::vector<double>& v)
{
    const size_t n = v.size();
    auto upper = v.begin() + std::ptrdiff_t(n / 2);
    // This puts the upper middle value in its sorted place with nothing larger before it, so an
    // even count needs only the maximum of the front part. For 4, 1, 3, 2 hi is 3 and lo is 2,
    // which gives 2.5.
    std::nth_element(v.begin(), upper, v.end());
    const double hi = *upper;
    if (n % 2 == 1)
        return hi;
    const double lo = *std::max_element(v.begin(), upper);
    return (lo + hi) / 2.0;
}

template <typename Less> std::vector<size_t> argsortBy(const std::vector<double>& values, Less less)
{
    std::vector<size_t> idx(values.size());
    std::iota(idx.begin(), idx.end(), size_t(0));
    // The stable sort keeps equal values in order in both directions: 2, 1, 2 sorted descending
    // gives the indices 0, 2, 1.
    std::stable_sort(
        idx.begin(), idx.end(), [&values, less](size_t a, size_t b) { return less(values[a], values[b]); });
    return idx;
}

// Writes n values f(a + i * step) into out, growing it when it is too short.
template <typename F> void spaced(double a, double b, int n, QList<double>& out, F f)
{
    if (n <= 0)
        return;
    // A longer list is not cut: its elements from n on keep their old values.
    if (out.size() < n)
        out.resize(n);
    // One point is its start value; the step of a single point is undefined.
    const double step = n > 1 ? (b - a) / double(n - 1) : 0.0;
    // Each point is computed from a, not from the point before, so rounding errors do not add up.
    // From 0 to 1 with n = 5 the step is 0.25.
    for (int i = 0; i < n; ++i)
        out[i] = f(a + double(i) * step);
}

} // namespace

void calcDescriptiveStats(const double* values, int n, DescriptiveStats& out)
{
    if (n <= 0 || !values) {
        // Without input sd is 0 and the other figures are NaN.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        out = DescriptiveStats { nan, nan, nan, 0.0, nan, nan, nan, nan, nan, nan };
        return;
    }
    const size_t count = size_t(n);
    std::vector<double> s(values, values + count);
    std::sort(s.begin(), s.end());
    out.min = s[0];
    out.max = s[count - 1];
    // For an odd count both indices are the same. Ten values use sorted elements 4 and 5 here, 2
    // and 7 for the quartiles, 1 for the decile and 3 for the tercile.
    out.median = (s[(count - 1) / 2] + s[count / 2]) / 2.0;
    out.lowerQuartile = s[count / 4];
    out.upperQuartile = s[3 * count / 4];
    out.lowerDecile = s[count / 10];
    out.lowerTercile = s[count / 3];

    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += values[i];
    out.mean = sum / double(n);

    double ss = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double d = values[i] - out.mean;
        ss += d * d;
    }
    // A single value has no spread.
    out.sd = count > 1 ? std::sqrt(ss / double(count - 1)) : 0.0;

    // Overwrites the sorted copy, so the order statistics must be taken before this.
    for (size_t i = 0; i < count; ++i)
        s[i] = std::fabs(values[i] - out.median);
    out.mad = medianInPlace(s);
}

void calcDescriptiveStats(const double* values, int n, DescriptiveStats* out)
{
    if (out)
        calcDescriptiveStats(values, n, *out);
}

std::vector<size_t> argsortAscending(const std::vector<double>& values)
{
    return argsortBy(values, [](double a, double b) { return a < b; });
}

std::vector<size_t> argsortDescending(const std::vector<double>& values)
{
    return argsortBy(values, [](double a, double b) { return a > b; });
}

Utils::~Utils() = default;

int Utils::linearFit(const QList<double>& x, const QList<double>& y, double& intercept, double& slope)
{
    // Values beyond the end of the shorter list are ignored.
    const qsizetype n = std::min(x.size(), y.size());
    double sx = 0.0, sy = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
    }
    const double xMean = sx / double(n);
    const double yMean = sy / double(n);
    double sxy = 0.0, sxx = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        const double dx = x[i] - xMean;
        sxy += (y[i] - yMean) * dx;
        sxx += dx * dx;
    }
    // The small constant keeps a set of equal x values at slope 0.
    slope = sxy / (sxx + 1e-7);
    intercept = yMean - slope * xMean;
    return 0;
}

void Utils::linspace(double a, double b, int n, QList<double>& out)
{
    spaced(a, b, n, out, [](double v) { return v; });
}

void Utils::logspace(double a, double b, int n, QList<double>& out)
{
    // Here a and b are exponents: 0 and 2 with n = 3 give 1, 10 and 100.
    spaced(a, b, n, out, [](double v) { return std::pow(10.0, v); });
}
