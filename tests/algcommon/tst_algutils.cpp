/*
 * Checks the numeric helpers: summary statistics, stable index sorting, a straight-line fit and
 * evenly or logarithmically spaced points. Table-driven slots compare results with values worked
 * out by hand, down to empty and one-element input. Statistics and fit are also run on random
 * samples and compared with a second, independent computation, using orderStatistic or raw sums.
 * Random seeds are fixed, so a failing sample comes back on the next run. Some empty-input rows
 * expect NaN, so the comparison macros have to take NaN as equal to NaN.
 */
#include "FuzzyCompare.h"
#include "Utils.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

// One class Utils for every includer: this test sees no Nimbro header, yet the methods that Nimbro
// defines are members here too.
static_assert(std::is_member_function_pointer_v<decltype(&Utils::mean)>);
static_assert(std::is_member_function_pointer_v<decltype(&Utils::parsePhotonCountBytes)>);

Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::vector<size_t>)

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Order statistic k (0-based) found by counting, without sorting: the value with at most k
// values below it and more than k values at or below it.
double orderStatistic(const std::vector<double>& v, size_t k)
{
    // With values 1 3 3 2 and k = 2, candidate 3 has two values below it and four at or below it,
    // so 2 <= 2 < 4 and 3 is returned. Ties are thus handled without a sort.
    for (double candidate : v) {
        size_t below = 0, atOrBelow = 0;
        for (double x : v) {
            below += x < candidate;
            atOrBelow += x <= candidate;
        }
        if (below <= k && k < atOrBelow)
            return candidate;
    }
    // Reached when v is empty or k is not below its size.
    return kNaN;
}

} // namespace

class TestAlgUtils : public QObject
{
    Q_OBJECT

private slots:
    void descriptiveStats_data()
    {
        QTest::addColumn<std::vector<double>>("values");
        // min, max, mean, sd, median, mad, lowerDecile, lowerTercile, lowerQuartile, upperQuartile
        QTest::addColumn<std::vector<double>>("expected");
        // The squared deviations from 2.5 add up to 5 and are divided by n - 1 = 3. Lower
        // positions are truncated: 4 / 10 = 0, 4 / 3 = 1 and 4 / 4 = 1 in the sorted values 1 2 3
        // 4, and the upper quartile sits at 3 * 4 / 4 = 3.
        QTest::newRow("four values") << std::vector<double> { 4, 1, 3,
            2 } << std::vector<double> { 1, 4, 2.5, std::sqrt(5.0 / 3.0), 2.5, 1.0, 1, 2, 2, 4 };
        // Sorted 1 2 5 7 10; deviations from 5 are 4 3 0 2 5, whose median is 3.
        QTest::newRow("five values") << std::vector<double> { 10, 2, 7, 1,
            5 } << std::vector<double> { 1, 10, 5, std::sqrt(54.0 / 4.0), 5, 3, 1, 2, 2, 7 };
        // With a single value n - 1 is 0 and cannot be a divisor, so the deviation is expected to
        // be 0.
        QTest::newRow("one value") << std::vector<double> { 3.5 }
                                   << std::vector<double> { 3.5, 3.5, 3.5, 0.0, 3.5, 0.0, 3.5, 3.5, 3.5,
                                          3.5 };
        QTest::newRow("two values") << std::vector<double> { -1, 1 }
                                    << std::vector<double> { -1, 1, 0, std::sqrt(2.0), 0, 1, -1, -1, -1, 1 };
        QTest::newRow("no values") << std::vector<double> {}
                                   << std::vector<double> { kNaN, kNaN, kNaN, 0.0, kNaN, kNaN, kNaN, kNaN,
                                          kNaN, kNaN };
        // Ten values 0..9: deciles and terciles by truncated index.
        QTest::newRow("ten values") << std::vector<double> { 9, 8, 7, 6, 5, 4, 3, 2, 1,
            0 } << std::vector<double> { 0, 9, 4.5, std::sqrt(82.5 / 9.0), 4.5, 2.5, 1, 3, 2, 7 };
    }

    void descriptiveStats()
    {
        QFETCH(std::vector<double>, values);
        QFETCH(std::vector<double>, expected);
        // A copy to compare with afterwards, since the median depends on ordering but the caller's
        // array must keep its own order.
        const std::vector<double> input = values;
        DescriptiveStats s;
        calcDescriptiveStats(values.data(), int(values.size()), s);
        const std::vector<double> got { s.min, s.max, s.mean, s.sd, s.median, s.mad, s.lowerDecile,
            s.lowerTercile, s.lowerQuartile, s.upperQuartile };
        COMPARE_DOUBLE_VECTORS(got, expected, 1e-12);
        QVERIFY(values == input);
    }

    // Only the first n values count; the pointer form fills the same record.
    void descriptiveStatsOfPrefix()
    {
        // If the count were ignored, 1000 and -1000 would become the maximum and minimum.
        const double values[] = { 5, 1, 3, 1000, -1000 };
        DescriptiveStats s;
        calcDescriptiveStats(values, 3, &s);
        QCOMPARE(s.max, 5.0);
        QCOMPARE(s.min, 1.0);
        QCOMPARE(s.median, 3.0);
    }

    // Random samples against order statistics found by counting and a two-pass deviation.
    void descriptiveStatsAgainstCounting()
    {
        QRandomGenerator rng(20261216);
        for (int n : { 3, 7, 10, 31, 64, 101 }) {
            std::vector<double> v(static_cast<size_t>(n));
            // Rounding leaves 41 possible values, -10 to 30, so the samples of 64 and 101 are sure
            // to contain ties.
            for (double& x : v)
                x = std::round(rng.generateDouble() * 40.0) - 10.0; // with ties
            DescriptiveStats s;
            calcDescriptiveStats(v.data(), n, s);
            const size_t un = size_t(n);
            // For odd n both positions are the same (3 and 3 for n = 7), for even n they are the
            // two middle ones (4 and 5 for n = 10), so one formula covers both.
            const double median = (orderStatistic(v, (un - 1) / 2) + orderStatistic(v, un / 2)) / 2.0;
            double sum = 0.0;
            for (double x : v)
                sum += x;
            const double mean = sum / n;
            double ss = 0.0;
            for (double x : v)
                ss += (x - mean) * (x - mean);
            std::vector<double> dev;
            for (double x : v)
                dev.push_back(std::fabs(x - median));
            const double mad = (orderStatistic(dev, (un - 1) / 2) + orderStatistic(dev, un / 2)) / 2.0;
            // Picked values, and halves or quarters of small whole numbers, are exact in a double,
            // so they are compared with tolerance 0. Mean and deviation involve rounding and get
            // 1e-12.
            COMPARE_DOUBLE(s.min, *std::min_element(v.begin(), v.end()), 0.0);
            COMPARE_DOUBLE(s.max, *std::max_element(v.begin(), v.end()), 0.0);
            COMPARE_DOUBLE(s.mean, mean, 1e-12);
            COMPARE_DOUBLE(s.sd, std::sqrt(ss / (n - 1)), 1e-12);
            COMPARE_DOUBLE(s.median, median, 0.0);
            COMPARE_DOUBLE(s.mad, mad, 0.0);
            COMPARE_DOUBLE(s.lowerDecile, orderStatistic(v, un / 10), 0.0);
            COMPARE_DOUBLE(s.lowerTercile, orderStatistic(v, un / 3), 0.0);
            COMPARE_DOUBLE(s.lowerQuartile, orderStatistic(v, un / 4), 0.0);
            // The product comes before the division: 3 * 7 / 4 is 5, whereas 3 * (7 / 4) would be
            // 3.
            COMPARE_DOUBLE(s.upperQuartile, orderStatistic(v, 3 * un / 4), 0.0);
        }
    }

    void argsort_data()
    {
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<std::vector<size_t>>("ascending");
        QTest::addColumn<std::vector<size_t>>("descending");
        // Descending order is not the ascending one reversed: the equal values at 1 and 2 stay in
        // that order in both, where a reversal would give 2 1 3 0.
        QTest::newRow("ties keep input order")
            << std::vector<double> { 1, 3, 3, 2 } << std::vector<size_t> { 0, 3, 1, 2 }
            << std::vector<size_t> { 1, 2, 3, 0 };
        QTest::newRow("empty") << std::vector<double> {} << std::vector<size_t> {} << std::vector<size_t> {};
        QTest::newRow("one") << std::vector<double> { 7 } << std::vector<size_t> { 0 }
                             << std::vector<size_t> { 0 };
        QTest::newRow("negative and all equal")
            << std::vector<double> { -2, -2, -2 } << std::vector<size_t> { 0, 1, 2 }
            << std::vector<size_t> { 0, 1, 2 };
        QTest::newRow("reversed") << std::vector<double> { 0.5, -0.5, 1e300, -1e300 }
                                  << std::vector<size_t> { 3, 1, 0, 2 } << std::vector<size_t> { 2, 0, 1, 3 };
    }

    void argsort()
    {
        QFETCH(std::vector<double>, values);
        QFETCH(std::vector<size_t>, ascending);
        QFETCH(std::vector<size_t>, descending);
        QCOMPARE(argsortAscending(values), ascending);
        QCOMPARE(argsortDescending(values), descending);
    }

    void linearFit_data()
    {
        QTest::addColumn<QList<double>>("x");
        QTest::addColumn<QList<double>>("y");
        QTest::addColumn<double>("intercept");
        QTest::addColumn<double>("slope");
        // For x 1 2 3 and y 2 4 6 the products of deviations sum to 4 and the squared deviations
        // of x to 2. The fit adds 1e-7 to that 2, so the slope falls just short of 2 and the
        // intercept, 4 - 2 * s, lands just above 0.
        const double s = 4.0 / 2.0000001;
        QTest::newRow("exact line, damped slope")
            << QList<double> { 1, 2, 3 } << QList<double> { 2, 4, 6 } << 4.0 - 2.0 * s << s;
        // The added 1e-7 keeps the divisor above zero here, so the slope is 0 / 1e-7 = 0 and the
        // intercept is the mean of y.
        QTest::newRow("equal x") << QList<double> { 2, 2, 2 } << QList<double> { 1, 2, 6 } << 3.0 << 0.0;
        QTest::newRow("empty x") << QList<double> {} << QList<double> { 1, 2 } << kNaN << 0.0;
        QTest::newRow("only the first n of y") << QList<double> { 0, 1 } << QList<double> { 1, 3, 100, 100 }
                                               << 2.0 - 0.5 / (0.5 + 1e-7) << 1.0 / (0.5 + 1e-7);
        // The shorter list sets the number of points: only (0, 1) and (1, 3) count, with means 0.5
        // and 2.
        QTest::newRow("y shorter than x") << QList<double> { 0, 1, 2 } << QList<double> { 1, 3 }
                                          << 2.0 - 0.5 / (0.5 + 1e-7) << 1.0 / (0.5 + 1e-7);
    }

    void linearFit()
    {
        QFETCH(QList<double>, x);
        QFETCH(QList<double>, y);
        QFETCH(double, intercept);
        QFETCH(double, slope);
        double a = -99.0, b = -99.0;
        QCOMPARE(Utils().linearFit(x, y, a, b), 0);
        COMPARE_DOUBLE(b, slope, 1e-12);
        COMPARE_DOUBLE(a, intercept, 1e-12);
    }

    // Scattered points against the normal equations in raw sums (another route to the same line).
    void linearFitAgainstNormalEquations()
    {
        QRandomGenerator rng(42);
        QList<double> x, y;
        for (int i = 0; i < 200; ++i) {
            const double xi = rng.generateDouble() * 10.0;
            x << xi;
            y << 3.0 - 0.7 * xi + (rng.generateDouble() - 0.5);
        }
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        const double n = x.size();
        for (int i = 0; i < x.size(); ++i) {
            sx += x[i];
            sy += y[i];
            sxx += x[i] * x[i];
            sxy += x[i] * y[i];
        }
        // Each raw sum less the product of totals over n equals the sum over deviations from the
        // means. The subtraction loses some digits, and the 1e-9 tolerance leaves room for that.
        const double slope = (sxy - sx * sy / n) / (sxx - sx * sx / n + 1e-7);
        const double intercept = sy / n - slope * sx / n;
        double a = 0, b = 0;
        Utils().linearFit(x, y, a, b);
        COMPARE_DOUBLE(b, slope, 1e-9);
        COMPARE_DOUBLE(a, intercept, 1e-9);
    }

    void spacing_data()
    {
        QTest::addColumn<bool>("logarithmic");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<int>("n");
        QTest::addColumn<QList<double>>("before");
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("linspace five")
            << false << 0.0 << 1.0 << 5 << QList<double>(5, -1.0) << QList<double> { 0, 0.25, 0.5, 0.75, 1 };
        QTest::newRow("linspace falling")
            << false << 2.0 << -2.0 << 3 << QList<double>(3, 9.0) << QList<double> { 2, 0, -2 };
        // One point yields the start value; a step of (b - a) / (n - 1) would divide by zero.
        QTest::newRow("linspace one point")
            << false << 3.0 << 8.0 << 1 << QList<double> { -1.0 } << QList<double> { 3.0 };
        // A count of zero or less leaves the list as it was.
        QTest::newRow("linspace none")
            << false << 0.0 << 1.0 << 0 << QList<double> { 7, 8 } << QList<double> { 7, 8 };
        QTest::newRow("linspace negative count")
            << false << 0.0 << 1.0 << -4 << QList<double> { 7 } << QList<double> { 7 };
        QTest::newRow("linspace longer list keeps its tail")
            << false << 0.0 << 2.0 << 3 << QList<double>(5, -1.0) << QList<double> { 0, 1, 2, -1, -1 };
        QTest::newRow("linspace list too short grows")
            << false << 0.0 << 3.0 << 4 << QList<double> {} << QList<double> { 0, 1, 2, 3 };
        // The bounds are exponents of ten, so 0 to 2 gives 1, 10 and 100.
        QTest::newRow("logspace three")
            << true << 0.0 << 2.0 << 3 << QList<double>(3, 0.0) << QList<double> { 1, 10, 100 };
        QTest::newRow("logspace negative exponents")
            << true << -3.0 << -1.0 << 3 << QList<double>(3, 0.0) << QList<double> { 1e-3, 1e-2, 1e-1 };
        QTest::newRow("logspace one point")
            << true << 2.0 << 5.0 << 1 << QList<double> { 0.0 } << QList<double> { 100.0 };
    }

    void spacing()
    {
        QFETCH(bool, logarithmic);
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(int, n);
        QFETCH(QList<double>, before);
        QFETCH(QList<double>, expected);
        QList<double> out = before;
        const QList<double> shared = out; // a copy that must not change
        Utils utils;
        if (logarithmic)
            utils.logspace(a, b, n, out);
        else
            utils.linspace(a, b, n, out);
        COMPARE_DOUBLE_VECTORS(out, expected, 1e-14);
        QCOMPARE(shared, before);
    }
};

// The .moc include has to follow because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestAlgUtils)
#include "tst_algutils.moc"
