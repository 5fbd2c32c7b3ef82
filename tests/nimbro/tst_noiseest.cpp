/*
 * Checks the background-level estimators of NoiseEst and the Poisson sum and quantile behind them.
 * The expected values come from plain versions written out here, from closed formulas, or from the
 * background with which a scan was generated. The object bound in initTestCase() loads the pinned
 * configuration, opens the log and fills the parameters that most tests hand to NoiseEst. Edge
 * cases such as an all-zero sample are checked partly through the log, where the iterations and
 * roundoff warnings can be read.
 */
#include "FuzzyCompare.h"
#include "NimbroTestSupport.h"
#include "NoiseEst.h"
#include "SampleStatistics.h"
#include "Utils.h"
#include "WellScanGenerator.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

// The background-level estimators and the Poisson quantile they use.
class TestNoiseEst : public QObject
{
    Q_OBJECT

    Nimbro m_nimbro;
    AnalysisParams m_params;
    QTemporaryDir m_configDir;

    // Poisson probabilities of 1 to k counts, summed in long double from their definition.
    static double referenceCumulative(double lambda, int k)
    {
        // Each term is formed as a logarithm first, because the power and the factorial would
        // overflow long before a lambda of 20000. The sum starts at 1, so the probability of zero
        // counts is missing: for lambda 1 and k 1 the result is 0.368, not 0.736.
        long double sum = 0.0L;
        for (int j = 1; j <= k; ++j)
            sum += std::exp(
                -(long double)lambda + j * std::log((long double)lambda) - std::lgamma((long double)j + 1));
        return double(sum);
    }

    // A fixed seed repeats the sample on one platform, but the C++ standard leaves the algorithm
    // of the distribution open, so other libraries may draw other counts. Expected values are
    // therefore worked out from the drawn bins.
    static QList<quint16> poissonSample(double lambda, int n, unsigned seed)
    {
        std::mt19937 rng(seed);
        std::poisson_distribution<int> draw(lambda);
        QList<quint16> bins;
        for (int i = 0; i < n; ++i)
            bins.append(quint16(draw(rng)));
        return bins;
    }

    static int countOf(const QString& text, const QString& what) { return int(text.count(what)); }

    // Equal to the last bit, NaN included.
    static bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_configDir.isValid());
        // Logging is on because several tests count messages in the log.
        QVERIFY(m_nimbro.initialize(NimbroTest::writePinnedConfig(m_configDir.path()), &m_params, true));
    }

    void blend_data()
    {
        QTest::addColumn<double>("baseline");
        QTest::addColumn<double>("weight");
        QTest::addColumn<double>("expected");
        // A baseline of 0 means that there is none, and the sample's level passes through whatever
        // the weight.
        QTest::newRow("no baseline") << 0.0 << 0.95 << 2.0;
        QTest::newRow("baseline 4") << 4.0 << 0.95 << 0.05 * 4.0 + 0.95 * 2.0;
        // A weight outside 0 to 1 switches the blend off. Both ends belong to the range: 0 gives
        // the baseline alone, 1 the sample alone.
        QTest::newRow("weight 1.5") << 4.0 << 1.5 << 2.0;
        QTest::newRow("negative weight") << 4.0 << -0.1 << 2.0;
        QTest::newRow("weight 0") << 4.0 << 0.0 << 4.0;
        QTest::newRow("weight 1") << 4.0 << 1.0 << 2.0;
    }
    void blend()
    {
        QFETCH(double, baseline);
        QFETCH(double, weight);
        QFETCH(double, expected);
        AnalysisParams p;
        p.BaselineNoise = baseline;
        p.SampleNoiseWeight = weight;
        COMPARE_DOUBLE(NoiseEst(&p).blendWithBaselineNoise(2.0), expected, 1e-15);
    }

    void quartileOfConstantSample()
    {
        const QList<quint16> bins(1000, 5);
        double level = -1.0;
        double sd = -1.0;
        QCOMPARE(NoiseEst(&m_params).estimateQuartileNoiseLevel(bins, level, sd), 0);
        // Both quartiles and the fence are 5, so no bin is dropped and the level is 0.5 * 5 + 0.5
        // * 5. No bin lies strictly below that level, which makes the spread 0.
        QCOMPARE(level, 5.0);
        QCOMPARE(sd, 0.0);
    }

    void quartileAgainstReference_data()
    {
        QTest::addColumn<double>("lambda");
        QTest::addColumn<int>("n");
        QTest::newRow("40 us background") << 0.8 << 25000;
        QTest::newRow("bright") << 30.0 << 4001;
        QTest::newRow("odd size") << 5.0 << 999;
    }
    void quartileAgainstReference()
    {
        QFETCH(double, lambda);
        QFETCH(int, n);
        QList<quint16> bins = poissonSample(lambda, n, 7);
        for (int i = 0; i < n; i += 97)
            bins[i] += 40; // events
        std::vector<double> s(bins.begin(), bins.end());
        std::sort(s.begin(), s.end());
        const double irq = NimbroTest::pinnedNumber(QStringLiteral("WellScan AdaptCtrl Parameters"),
            QStringLiteral("IRQMultiplesForSignalThresholding"));
        // The quartiles are plain elements of the sorted sample, without interpolation: for 999
        // bins these are the elements 249 and 749.
        const double q1 = s[size_t(std::floor(n * 0.25))];
        const double q3 = s[size_t(std::floor(n * 3 * 0.25))];
        // Bins above the fence count as events. The bins equal to it stay in the background.
        const double fence = q3 + irq * (q3 - q1);
        std::vector<double> background;
        for (double v : s)
            if (v <= fence)
                background.push_back(v);
        double sum = 0.0;
        for (double v : background)
            sum += v;
        // Half the lower quartile of the background plus half its mean. The quartile is taken
        // anew, over the bins that remain below the fence.
        const double expected
            = 0.5 * background[size_t(std::floor(background.size() * 0.25))] + 0.5 * sum / background.size();
        // The spread covers only the bins strictly below the level, taken from the whole sample,
        // and divides by their number, not by one less.
        double below = 0.0, belowSum = 0.0, belowSquares = 0.0;
        for (quint16 v : bins)
            if (v < expected) {
                below += 1.0;
                belowSum += v;
                belowSquares += double(v) * v;
            }
        const double expectedSd
            = below > 0 ? std::sqrt(belowSquares / below - (belowSum / below) * (belowSum / below)) : 0.0;

        double level = 0.0;
        double sd = 0.0;
        NoiseEst(&m_params).estimateQuartileNoiseLevel(bins, level, sd);
        COMPARE_DOUBLE(level, expected, 1e-14);
        COMPARE_DOUBLE(sd, expectedSd, 1e-12);
    }

    void poissonCumulative_data()
    {
        QTest::addColumn<double>("lambda");
        QTest::addColumn<int>("k");
        QTest::newRow("0.1, 1") << 0.1 << 1;
        QTest::newRow("0.1, 10") << 0.1 << 10;
        QTest::newRow("1, 1") << 1.0 << 1;
        QTest::newRow("1, 16") << 1.0 << 16;
        QTest::newRow("3, 6") << 3.0 << 6;
        QTest::newRow("10, 14") << 10.0 << 14;
        QTest::newRow("100, 50") << 100.0 << 50;
        QTest::newRow("100, 112") << 100.0 << 112;
        // From here on e^-lambda is too small for a double, so a sum that started from that factor
        // would come out as 0.
        QTest::newRow("1000, 900") << 1000.0 << 900;
        QTest::newRow("1000, 1040") << 1000.0 << 1040;
        QTest::newRow("20000, 20166") << 20000.0 << 20166;
        QTest::newRow("20000, 30000") << 20000.0 << 30000;
    }
    void poissonCumulative()
    {
        QFETCH(double, lambda);
        QFETCH(int, k);
        COMPARE_DOUBLE(NoiseEst::poissonCumulative(lambda, k), referenceCumulative(lambda, k), 1e-9);
    }

    void poissonCumulativeLeavesOutZero()
    {
        // With k at 0 or below there is no term to add. With lambda 0 the whole probability lies
        // on zero counts, which the sum leaves out.
        QCOMPARE(NoiseEst::poissonCumulative(5.0, 0), 0.0);
        QCOMPARE(NoiseEst::poissonCumulative(5.0, -3), 0.0);
        QCOMPARE(NoiseEst::poissonCumulative(0.0, 10), 0.0);
        // The sum never reaches 1 - e^-lambda.
        COMPARE_DOUBLE(NoiseEst::poissonCumulative(2.0, 200), 1.0 - std::exp(-2.0), 1e-13);
        QVERIFY(std::isnan(NoiseEst::poissonCumulative(std::nan(""), 3)));
    }

    void invPoisson_data()
    {
        QTest::addColumn<double>("lambda");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("warnings");
        // The sum for lambda 3 is 0.866 at 5 counts and 0.917 at 6, so 6 is the first to exceed
        // 0.88.
        QTest::newRow("3") << 3.0 << 6 << 0;
        QTest::newRow("10") << 10.0 << 14 << 0;
        QTest::newRow("100") << 100.0 << 112 << 0;
        // Without the zero term the sum is limited by 1 - e^-lambda, which is 0.632 for 1 and
        // 0.865 for 2. Both are under 0.88, so the search has to give up: it still returns a count
        // and success, but logs two warnings. For lambda 3 the limit is 0.950 and no warning
        // appears.
        QTest::newRow("1: never reaches p") << 1.0 << 12 << 2;
        QTest::newRow("2") << 2.0 << 13 << 2;
        QTest::newRow("0.5") << 0.5 << 11 << 2;
        QTest::newRow("0.1") << 0.1 << 6 << 2;
    }
    void invPoisson()
    {
        QFETCH(double, lambda);
        QFETCH(int, expected);
        QFETCH(int, warnings);
        const QString before = NimbroTest::readFile(NimbroTest::logPath());
        int k = -1;
        QCOMPARE(NoiseEst(&m_params).calculateInvPoissonCDF(lambda, 0.88, k), 0);
        QCOMPARE(k, expected);
        QCOMPARE(countOf(NimbroTest::logSince(before), QStringLiteral("Numerical Roundoff Error")), warnings);
    }

    void invPoissonIsTheQuantile_data()
    {
        QTest::addColumn<double>("lambda");
        QTest::newRow("4.7") << 4.7;
        QTest::newRow("17.3") << 17.3;
        QTest::newRow("250") << 250.0;
        QTest::newRow("3000") << 3000.0;
    }
    void invPoissonIsTheQuantile()
    {
        QFETCH(double, lambda);
        int k = 0;
        NoiseEst(&m_params).calculateInvPoissonCDF(lambda, 0.88, k);
        // The two checks together pin k down as the smallest count whose sum exceeds 0.88. This
        // can hold only for a lambda above about 2.12, where the limit of the sum passes 0.88.
        QVERIFY(referenceCumulative(lambda, k) > 0.88);
        QVERIFY(referenceCumulative(lambda, k - 1) <= 0.88);
    }

    // A bright well: the sum over tens of thousands of counts (its cost: BM_InvPoissonBright).
    void invPoissonOfBrightWellIsFast()
    {
        int k = 0;
        QCOMPARE(NoiseEst(&m_params).calculateInvPoissonCDF(50000.0, 0.88, k), 0);
        QVERIFY(referenceCumulative(50000.0, k) > 0.88);
        QVERIFY(referenceCumulative(50000.0, k - 1) <= 0.88);
    }

    void poissonTrimmedOfDarkSample()
    {
        const QList<quint16> bins(2000, 0);
        // Longer than the sample and filled with 9, so that the check below shows that every entry
        // is overwritten, the surplus ones included.
        QList<double> levels(2100, 9.0);
        double level = -1.0;
        double sd = -1.0;
        const QString before = NimbroTest::readFile(NimbroTest::logPath());
        QCOMPARE(NoiseEst(&m_params).estimatePoissonTrimmedNoiseLevel(bins, level, sd, levels), 0);
        QCOMPARE(level, 0.0);
        QCOMPARE(levels.size(), 2100);
        QVERIFY(std::all_of(levels.cbegin(), levels.cend(), [](double v) { return v == 0.0; }));
        const QString log = NimbroTest::logSince(before);
        // The mean is 0, so the ratio sqrt(mean) / mean is NaN and the test for convergence is not
        // met. All 100 passes run, and each looks up one quantile that logs two warnings.
        QCOMPARE(countOf(log, QStringLiteral("Numerical Roundoff Error")), 200);
        QVERIFY(log.contains(QStringLiteral("iters=100 ")));
    }

    void iterativeOfDarkSampleNeverConverges()
    {
        const QList<quint16> bins(2000, 0);
        double level = -1.0;
        // The value survives the call: without convergence the spread is not written, and the
        // caller keeps what it passed in.
        double sd = 7.5;
        const QString before = NimbroTest::readFile(NimbroTest::logPath());
        QCOMPARE(NoiseEst(&m_params).estimateNoiseLevelIteratively(bins, level, sd), 0);
        QCOMPARE(level, 0.0);
        QCOMPARE(sd, 7.5);
        QVERIFY(NimbroTest::logSince(before).contains(QStringLiteral("iter=100 ")));
    }

    void iterativeWithoutUpperTail()
    {
        // Every bin below the first threshold: no tail, no skewness; the weight is 0.8.
        const QList<quint16> bins = poissonSample(400.0, 5000, 3);
        double level = 0.0;
        double sd = -1.0;
        NoiseEst(&m_params).estimateNoiseLevelIteratively(bins, level, sd);
        // An average over the empty tail would bring in a NaN or an infinity, which this check
        // catches.
        QVERIFY(std::isfinite(level));
        QVERIFY(sd > 0.0);
    }

    // The tracked estimator written out plainly, for small samples.
    static double referenceTracked(const QList<quint16>& bins, int minimumBins, QList<double>& perBin)
    {
        const int n = int(bins.size());
        double sum = 0.0;
        for (quint16 v : bins)
            sum += v;
        const double m = sum / n;
        const double s = std::sqrt(m);
        const double jump = 5.0 * s;
        // The tracked quantity is a shifted level, not the count itself. Entry 0 keeps this start
        // value, since both passes begin later. A mean of 3 gives a start of 3 - 1.335178 * 1.732
        // = 0.687 and a jump of 8.66.
        std::vector<double> b(n, m - 1.335178 * s);
        // Moves the level by one bin, based on the entry before it. The jump has to be tested
        // first, because such a bin is also above c: it counts as an event and may lift the level
        // by only 0.1. With c and the previous entry at 3 and a jump of 8.66, a bin of 12 gives
        // 3.1, a bin of 5 gives 4, and a bin of 2 gives 0, as 3 - 10 is cut off there.
        auto step = [&](int i, double c) {
            const double x = bins[i];
            if (x >= c + jump)
                b[i] = b[i - 1] + 0.10000000000000002;
            else if (x < c)
                b[i] = std::max(b[i - 1] - 10.0, 0.0);
            else if (x > c)
                b[i] = b[i - 1] + 1.0;
            else
                b[i] = b[i - 1] + 0.10000000000000002;
        };
        double c = b[0];
        for (int i = 1; i < n; ++i) {
            step(i, c);
            c = b[i];
        }
        // The second pass replaces the start of the track, which still depends on the initial
        // guess. It compares bin 2 with the last level of the first pass, yet steps from entry 1
        // as that pass left it. It ends at the minimum number of bins or at the end of a shorter
        // sample.
        c = b[n - 1];
        for (int i = 2; i < std::min(minimumBins, n); ++i) {
            step(i, c);
            c = b[i];
        }
        std::vector<double> l(n);
        double lsum = 0.0;
        for (int i = 0; i < n; ++i) {
            // Reverses the shift: r is the root of r * r - 1.335178 * r = b, so r * r is the level
            // in counts again. The start value 0.687 of the example leads back to r = 1.732 and a
            // level of 3. No level may exceed the mean of the sample.
            const double r = (std::sqrt(4.0 * b[i] + 1.782700291684) + 1.335178) / 2.0;
            l[i] = std::min(m, r * r);
            lsum += l[i];
        }
        // Fifty copies of the mean level at each end give the first and the last bin a full window
        // of 101 values as well.
        std::vector<double> padded(50, lsum / n);
        padded.insert(padded.end(), l.begin(), l.end());
        padded.insert(padded.end(), 50, lsum / n);
        perBin.resize(n);
        double total = 0.0;
        for (int i = 0; i < n; ++i) {
            double w = 0.0;
            for (int j = 0; j <= 100; ++j)
                w += padded[i + j];
            perBin[i] = w / 101.0;
            total += perBin[i];
        }
        // The estimate is the mean of the smoothed levels, not of the levels before smoothing.
        return total / n;
    }

    void trackedAgainstReference_data()
    {
        QTest::addColumn<double>("lambda");
        QTest::addColumn<int>("n");
        // The three lengths decide how far the second pass goes: over the whole sample, over only
        // the first 500 of 777 bins, and up to the end of a sample with just 230.
        QTest::newRow("exactly the minimum") << 3.0 << 500;
        QTest::newRow("longer, bright") << 12.0 << 777;
        QTest::newRow("short of the minimum") << 0.8 << 230;
    }
    void trackedAgainstReference()
    {
        QFETCH(double, lambda);
        QFETCH(int, n);
        QList<quint16> bins = poissonSample(lambda, n, 11);
        // Adds bins high enough to take the jump branch, which Poisson counts alone would rarely
        // reach.
        for (int i = 5; i < n; i += 61)
            bins[i] += 50;
        QList<double> expectedLevels;
        const double expected = referenceTracked(bins, m_params.MinimumNumBins, expectedLevels);
        // Three spare entries at the end; the estimator has to leave the first of them at -1.
        QList<double> levels(n + 3, -1.0);
        double level = 0.0;
        NoiseEst(&m_params).estimateTrackedNoiseLevel(bins, level, levels);
        QCOMPARE(level, expected);
        QCOMPARE(levels.mid(0, n), expectedLevels);
        QCOMPARE(levels[n], -1.0);
    }

    void distributionSpreadOfRetainedBins()
    {
        const QList<quint16> bins = poissonSample(6.0, 5000, 5);
        QList<double> levels(bins.size());
        double level = 0.0;
        double sd = 0.0;
        NoiseEst(&m_params).estimateDistributionNoiseLevel(bins, level, sd, levels);
        // Bins up to this limit are retained, the limit included. With a level of 6 and a multiple
        // of 6 it would be 6 + 6 * 2.449 = 20.7.
        const double threshold = level + m_params.NumOfSigma * std::sqrt(level);
        std::vector<double> kept;
        for (quint16 v : bins)
            if (v <= threshold)
                kept.push_back(v);
        double mean = 0.0;
        for (double v : kept)
            mean += v;
        mean /= kept.size();
        double squares = 0.0;
        for (double v : kept)
            squares += (v - mean) * (v - mean);
        // Divides by one less than the number of bins and measures from their own mean, unlike the
        // spread of the quartile estimator.
        COMPARE_DOUBLE(sd, std::sqrt(squares / (kept.size() - 1)), 1e-12);
    }

    // Each estimator lies within a few percent of the true background where it is meant to
    // work. Their biases fall as 1/sqrt(background), so the tolerance is set per background.
    void estimatorsNearTrueBackground_data()
    {
        QTest::addColumn<double>("background");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("tolerance");
        QTest::newRow("400, clean") << 400.0 << 0.0 << 0.05;
        QTest::newRow("400, events") << 400.0 << 200.0 << 0.05;
        QTest::newRow("1600, events") << 1600.0 << 200.0 << 0.025;
    }
    void estimatorsNearTrueBackground()
    {
        QFETCH(double, background);
        QFETCH(double, rate);
        QFETCH(double, tolerance);
        WellScanGen::Spec spec;
        spec.bins = 25000;
        spec.binTimeUs = 40;
        spec.background = background;
        spec.eventsPerSecond = rate;
        // The bursts scale with the background, 800 to 4000 photons for a background of 400, so
        // events stand out equally clearly in each row.
        spec.burstPhotonsMin = int(2 * background);
        spec.burstPhotonsMax = int(10 * background);
        const QList<quint16> bins = WellScanGen::generate(spec).bins;
        const NoiseEst est(&m_params);
        QList<double> levels(bins.size());
        double level = 0.0;
        double sd = 0.0;
        // The verification returns from the lambda only, so an estimator that fails does not keep
        // the others from being checked. The level is captured by reference, so each call has to
        // follow directly after its estimator.
        const auto check = [&](const char* name) {
            QVERIFY2(std::fabs(level / background - 1.0) < tolerance,
                qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name)).arg(level)));
        };
        est.estimateQuartileNoiseLevel(bins, level, sd);
        check("quartile");
        est.estimateTrackedNoiseLevel(bins, level, levels);
        check("tracked");
        est.estimateDistributionNoiseLevel(bins, level, sd, levels);
        check("distribution");
        // Without events the spread should be that of the Poisson background, 20 for a level of
        // 400. This has to stand before the next estimator, which overwrites sd.
        if (rate == 0.0)
            QVERIFY(std::fabs(sd / std::sqrt(background) - 1.0) < 0.1);
        est.estimatePoissonTrimmedNoiseLevel(bins, level, sd, levels);
        check("poisson trimmed");
        est.estimateNoiseLevelIteratively(bins, level, sd);
        check("iterative");
    }

    // At the 10 us scale the tracked level of a scan without events is the background itself.
    void trackedAtLowBackground_data()
    {
        QTest::addColumn<double>("background");
        QTest::newRow("0.05") << 0.05;
        QTest::newRow("0.2") << 0.2;
        QTest::newRow("0.5") << 0.5;
    }
    // In referenceTracked() the levels are capped at the sample mean, so the estimate can miss by
    // the scatter of that mean or by falling below it, but not by rising above it.
    void trackedAtLowBackground()
    {
        QFETCH(double, background);
        WellScanGen::Spec spec;
        spec.background = background;
        spec.eventsPerSecond = 0.0;
        const QList<quint16> bins = WellScanGen::generate(spec).bins;
        QList<double> levels(bins.size());
        double level = 0.0;
        NoiseEst(&m_params).estimateTrackedNoiseLevel(bins, level, levels);
        QVERIFY2(std::fabs(level / background - 1.0) < 0.03, qPrintable(QString::number(level)));
    }

    // The Poisson-trimmed estimate, made the plain way: every pass copies the bins at most the
    // pass's quantile and takes their mean; the statistics come from the last copy.
    static void trimmedByCopies(const QList<quint16>& bins, const NoiseEst& est, double& level, double& sd)
    {
        QList<quint16> working = bins;
        // Start values so large that the first pass cannot look converged: the relative change of
        // the ratio is then about 1.
        double prevRatio = 1e10, prevMean = 1e10, x = 0.0;
        int pass = 0, lastThreshold = -1;
        bool unchanged = false;
        while (pass < 100) {
            // A pass that removed nothing leaves the mean as it was. The ratio then repeats
            // exactly, and the next pass ends the loop unless the mean is 0.
            if (!unchanged) {
                double sum = 0.0;
                for (quint16 v : std::as_const(working))
                    sum += v;
                x = sum / double(working.size());
            }
            int k = 0;
            // Looked up before the test for convergence, so even the pass that ends the loop calls
            // it once.
            est.calculateInvPoissonCDF(x, 0.88, k);
            // This is 1 / sqrt(x), the relative width of a Poisson distribution. For a mean of 0
            // it is NaN, the comparison below is false, and the loop runs to its limit of 100
            // passes.
            const double r = std::sqrt(x) / x;
            if (std::fabs(r - prevRatio) / prevRatio < 1e-5)
                break;
            if (!(unchanged && k == lastThreshold)) {
                QList<quint16> kept;
                for (quint16 v : std::as_const(working))
                    if (double(v) <= double(k))
                        kept.append(v);
                unchanged = kept.size() == working.size();
                working = kept;
            }
            lastThreshold = k;
            // Holds the mean from before this pass's trimming, while the median and the mad below
            // come from the bins after it. The mean that meets the test for convergence is not
            // used.
            prevMean = x;
            prevRatio = r;
            ++pass;
        }
        DescriptiveStats stats;
        sampleDescriptiveStats(working.constData(), int(working.size()), stats);
        // A constant sample of 7 has a median of 7 and a mad of 0, so the level is 0.4 * 7 + 0.6 *
        // 7 = 7.
        level = 0.4 * (stats.median - stats.mad) + 0.6 * prevMean;
        sd = stats.sd;
    }

    void poissonTrimmedAsByCopies_data()
    {
        QTest::addColumn<QList<quint16>>("bins");
        // Only 300 bins scattered over almost the whole 16-bit range: a case with far fewer bins
        // than possible values.
        QList<quint16> wide;
        for (int i = 0; i < 300; ++i)
            wide.append(quint16((i * 7919) % 60000));
        // The mean is 59400 and its 0.88 quantile about 59690, so the first pass drops all the
        // bins of 60000 and keeps the 200 zeros. From then on the mean is 0 and the loop runs to
        // its limit.
        QList<quint16> bright(20000, 60000);
        for (int i = 0; i < 200; ++i)
            bright[i * 100] = 0;
        QTest::newRow("events over a low background")
            << WellScanGen::GeneratedWell(2000.0, 100000, 3).binTime(10).background(0.5).bins();
        QTest::newRow("events at 40 us") << WellScanGen::GeneratedWell(5000.0, 50000, 4).binTime(40).bins();
        QTest::newRow("poisson 20") << poissonSample(20.0, 30000, 9);
        QTest::newRow("wide range, few bins") << wide;
        QTest::newRow("bright with dark bins") << bright;
        QTest::newRow("constant") << QList<quint16>(5000, 7);
    }
    // Without a copy per pass the estimate is the same to the last bit.
    void poissonTrimmedAsByCopies()
    {
        QFETCH(QList<quint16>, bins);
        const NoiseEst est(&m_params);
        double expectedLevel = -1.0, expectedSd = -1.0;
        trimmedByCopies(bins, est, expectedLevel, expectedSd);
        // Preset differently from the expected values, so two outputs that nobody wrote would not
        // pass as equal.
        double level = -2.0, sd = -2.0;
        // Far shorter than the sample: the estimator fills the list it is given and does not
        // resize it to one level per bin.
        QList<double> levels(3, 1.0);
        QCOMPARE(est.estimatePoissonTrimmedNoiseLevel(bins, level, sd, levels), 0);
        // Equality of the bits also fixes the arithmetic: sums taken in another order could round
        // differently and fail here.
        QVERIFY2(sameBits(level, expectedLevel), qPrintable(QString::number(level, 'g', 17)));
        QVERIFY(sameBits(sd, expectedSd));
        QCOMPARE(levels, QList<double>(3, level));
    }
};

QTEST_GUILESS_MAIN(TestNoiseEst)
#include "tst_noiseest.moc"
