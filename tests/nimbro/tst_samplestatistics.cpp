/*
 * Checks the results of sampleDescriptiveStats and sampleMeanAndStdDev. Two tests use tiny inputs
 * with answers worked out by hand. The data-driven test draws seeded random counts and rebuilds
 * each statistic from a sorted copy, so the reference needs only a full sort and plain index
 * arithmetic. Means and deviations get a tolerance because the two sides may add the numbers in a
 * different order, while order statistics must name the same element.
 */
#include "FuzzyCompare.h"
#include "SampleStatistics.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

// Descriptive statistics of 16-bit counts against plain sorted-copy references.
class TestSampleStatistics : public QObject
{
    Q_OBJECT

    static double medianOfSorted(const std::vector<double>& s)
    {
        // For odd n both indices meet, 2 and 2 for n = 5; for even n they are the middle pair, 1
        // and 2 for n = 4. The vector must not be empty, because n - 1 would wrap around.
        const size_t n = s.size();
        return (s[(n - 1) / 2] + s[n / 2]) / 2.0;
    }

private slots:
    void smallExample()
    {
        const unsigned short values[] = { 4, 1, 3, 2 };
        DescriptiveStats s;
        sampleDescriptiveStats(values, 4, s);
        QCOMPARE(s.min, 1.0);
        QCOMPARE(s.max, 4.0);
        QCOMPARE(s.mean, 2.5);
        // The squared deviations 2.25, 0.25, 0.25 and 2.25 add up to 5, divided by n - 1 = 3.
        COMPARE_DOUBLE(s.sd, std::sqrt(5.0 / 3.0), 1e-15);
        QCOMPARE(s.median, 2.5);
        // Deviations 1.5, 0.5, 0.5, 1.5 truncate to 1, 0, 0, 1.
        QCOMPARE(s.mad, 0.5);
        // Quantiles are elements of the sorted data without interpolation: 4 / 10 = 0, 4 / 3 = 1,
        // 4 / 4 = 1 and 12 / 4 = 3.
        QCOMPARE(s.lowerDecile, 1.0);
        QCOMPARE(s.lowerTercile, 2.0);
        QCOMPARE(s.lowerQuartile, 2.0);
        QCOMPARE(s.upperQuartile, 4.0);
        QCOMPARE(values[0], 4);
    }

    void degenerate()
    {
        const unsigned short one = 7;
        DescriptiveStats s;
        sampleDescriptiveStats(&one, 1, s);
        QCOMPARE(s.median, 7.0);
        QCOMPARE(s.sd, 0.0);
        QCOMPARE(s.mad, 0.0);
        // s still holds the 7.0 of the previous call, so the zeros prove that an empty input
        // overwrites the record.
        sampleDescriptiveStats(&one, 0, s);
        QCOMPARE(s.mean, 0.0);
        QCOMPARE(s.max, 0.0);
        double mean = -1.0;
        double sd = -1.0;
        sampleMeanAndStdDev(&one, 1, mean, sd);
        QCOMPARE(mean, 7.0);
        QCOMPARE(sd, 0.0);
    }

    void againstSortedCopy_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("seed");
        QTest::newRow("photon counts") << 10001 << 12 << 1;
        QTest::newRow("even count") << 5000 << 40 << 2;
        QTest::newRow("wide range, few values") << 37 << 65535 << 3;
        QTest::newRow("wide range, many values") << 20000 << 65535 << 4;
        QTest::newRow("two values") << 2 << 9 << 5;
    }
    void againstSortedCopy()
    {
        QFETCH(int, n);
        QFETCH(int, top);
        QFETCH(int, seed);
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> draw(0, top);
        std::vector<unsigned short> values(n);
        for (auto& v : values)
            v = static_cast<unsigned short>(draw(rng));
        const std::vector<unsigned short> original = values;

        DescriptiveStats s;
        sampleDescriptiveStats(values.data(), n, s);
        QVERIFY(values == original);

        std::vector<double> sorted(values.begin(), values.end());
        std::sort(sorted.begin(), sorted.end());
        double sum = 0.0;
        for (double v : sorted)
            sum += v;
        const double mean = sum / n;
        double squares = 0.0;
        for (double v : sorted)
            squares += (v - mean) * (v - mean);
        const double median = medianOfSorted(sorted);
        std::vector<double> deviations;
        // With an even n the median may end in .5, so the fraction of each deviation is dropped
        // before sorting, as the expected mad requires.
        for (double v : sorted)
            deviations.push_back(std::trunc(std::fabs(v - median)));
        std::sort(deviations.begin(), deviations.end());

        QCOMPARE(s.min, sorted.front());
        QCOMPARE(s.max, sorted.back());
        COMPARE_DOUBLE(s.mean, mean, 1e-14);
        COMPARE_DOUBLE(s.sd, std::sqrt(squares / (n - 1)), 1e-12);
        QCOMPARE(s.median, median);
        QCOMPARE(s.mad, medianOfSorted(deviations));
        QCOMPARE(s.lowerDecile, sorted[n / 10]);
        QCOMPARE(s.lowerTercile, sorted[n / 3]);
        QCOMPARE(s.lowerQuartile, sorted[n / 4]);
        // Multiplying before dividing matters for small n: with n = 2 the index is 6 / 4 = 1, not
        // 3 * 0 = 0.
        QCOMPARE(s.upperQuartile, sorted[3 * n / 4]);

        double m16 = 0.0;
        double sd16 = 0.0;
        sampleMeanAndStdDev(values.data(), n, m16, sd16);
        COMPARE_DOUBLE(m16, mean, 1e-14);
        COMPARE_DOUBLE(sd16, std::sqrt(squares / (n - 1)), 1e-12);
        const std::vector<int> ints(values.begin(), values.end());
        double m32 = 0.0;
        double sd32 = 0.0;
        sampleMeanAndStdDev(ints.data(), n, m32, sd32);
        QCOMPARE(m32, m16);
        QCOMPARE(sd32, sd16);
    }
};

QTEST_GUILESS_MAIN(TestSampleStatistics)
#include "tst_samplestatistics.moc"
