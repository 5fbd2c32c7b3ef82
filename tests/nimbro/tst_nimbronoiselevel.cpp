/*
 * Checks the noise level that a Nimbro object reports for generated samples against the NoiseEst
 * estimators called directly with the same working parameters. One object is bound to a pinned
 * configuration in initTestCase() and serves all the tests, together with the parameters it was
 * bound to. Tests switch behaviour by changing those parameters or a flag of the object, and set
 * them back for the tests that follow. Outputs are preset to values that a real result would not
 * have, which makes visible whether a call wrote to them.
 */
#include "FuzzyCompare.h"
#include "NimbroTestSupport.h"
#include "NoiseEst.h"
#include "WellScanGenerator.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using NimbroTest::TestableNimbro;

// The noise level of a sample as the object reports it: length check, estimator, spread, blend.
class TestNimbroNoiseLevel : public QObject
{
    Q_OBJECT

    TestableNimbro m_nimbro;
    // The object keeps using these parameters after initialize(), so a change made here takes
    // effect in its next call.
    AnalysisParams m_params;
    QTemporaryDir m_configDir;

    static QList<unsigned short> sample(int bins, double background = 0.8, double rate = 500.0)
    {
        return WellScanGen::GeneratedWell(rate, bins).binTime(40).background(background).bins();
    }

    // Root mean square distance of the first n levels from the estimate, not from their own mean,
    // divided by n and not n - 1. Levels 1 and 3 about an estimate of 1 give sqrt((0 + 4) / 2) =
    // 1.41.
    static double spreadAbout(const QList<double>& levels, qsizetype n, double estimate)
    {
        double squares = 0.0;
        for (qsizetype i = 0; i < n; ++i)
            squares += (levels[i] - estimate) * (levels[i] - estimate);
        return std::sqrt(squares / n);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_configDir.isValid());
        // Logging is on because sampleLength() reads its messages back from the log.
        QVERIFY(m_nimbro.initialize(NimbroTest::writePinnedConfig(m_configDir.path()), &m_params, true));
        QCOMPARE(m_params.MinimumNumBins, 500);
    }

    void workingParameters()
    {
        m_params.AnalysisBinTime = 33;
        m_params.NumOfSigma = 2.0;
        // Three sources meet in the result: the bin time is the 33 set above, the sigma multiple
        // comes from the configuration and not from the 2.0 set above, and the minimum is the
        // argument.
        const AnalysisParams p = m_nimbro.workingParameters(321);
        // Set back before the first comparison, because a failing QCOMPARE leaves the function at
        // once and later tests would run with 33.
        m_params.AnalysisBinTime = 40;
        m_params.NumOfSigma = 6.0;
        QCOMPARE(p.AcqBinTime, 10);
        QCOMPARE(p.AnalysisBinTime, 33);
        QCOMPARE(p.NumOfSigma,
            NimbroTest::pinnedNumber(QStringLiteral("Analysis Parameters"), QStringLiteral("NumOfSigma")));
        QCOMPARE(p.MinimumNumBins, 321);
        QCOMPARE(p.reservedCoef, 2.5);
    }

    void sampleLength_data()
    {
        QTest::addColumn<int>("bins");
        QTest::addColumn<int>("result");
        QTest::newRow("one short") << 499 << -2;
        // The minimum itself is long enough: 500 bins pass, while 499 give -2.
        QTest::newRow("exactly the minimum") << 500 << 0;
    }
    void sampleLength()
    {
        QFETCH(int, bins);
        QFETCH(int, result);
        // A single entry shows both outcomes: a refused sample leaves the list alone, an accepted
        // one resizes it to one level per bin.
        QList<double> levels { 7.0 };
        double level = -1.0;
        double spread = -1.0;
        const QString before = NimbroTest::readFile(NimbroTest::logPath());
        QCOMPARE(m_nimbro.estimateNoiseLevel(sample(bins), SampleBins, level, spread, levels), result);
        const QString log = NimbroTest::logSince(before);
        if (result < 0) {
            QCOMPARE(level, 0.0);
            QCOMPARE(spread, 0.0);
            QCOMPARE(levels, QList<double> { 7.0 });
            QVERIFY(log.contains(
                QStringLiteral("[Critical] Sample bins of 499 is less than minimum bins: 500\n")));
        } else {
            QCOMPARE(levels.size(), bins);
            QVERIFY(level > 0.0);
            QVERIFY(log.contains(QStringLiteral("[Info] Sample bintime: 40, bins: 500, NoiseLevel: ")));
        }
    }

    // With unified extraction and its noise estimation configured, the distribution estimator runs.
    void usesTheConfiguredEstimator()
    {
        const QList<unsigned short> bins = sample(25000);
        QList<double> levels;
        double level = 0.0;
        double spread = 0.0;
        QCOMPARE(m_nimbro.estimateNoiseLevel(bins, SampleBins, level, spread, levels), 0);
        const AnalysisParams p = m_nimbro.workingParameters(500);
        // The estimator called directly gets a list that already has its full size, whereas the
        // object above started from an empty one.
        QList<double> expectedLevels(bins.size());
        double expected = 0.0;
        double sd = 0.0;
        NoiseEst(&p).estimateDistributionNoiseLevel(bins, expected, sd, expectedLevels);
        QCOMPARE(level, expected);
        QCOMPARE(levels, expectedLevels);
        // The reported spread is that of the levels about the estimate, so it is not compared with
        // the estimator's own sd.
        COMPARE_DOUBLE(spread, spreadAbout(levels, levels.size(), expected), 1e-12);
    }

    void earlyTerminationUsesQuartiles()
    {
        const QList<unsigned short> bins = sample(5000);
        // Longer than the sample on purpose: all 6000 entries receive the one estimate and the
        // list is not shortened to 5000. With each level equal to the estimate the spread is 0.
        QList<double> levels(6000, 3.0);
        double level = 0.0;
        double spread = -1.0;
        m_nimbro.m_earlyTerminationActive = true;
        QCOMPARE(m_nimbro.estimateNoiseLevel(bins, SampleBins, level, spread, levels), 0);
        m_nimbro.m_earlyTerminationActive = false;
        double expected = 0.0;
        double sd = 0.0;
        const AnalysisParams p = m_nimbro.workingParameters(500);
        NoiseEst(&p).estimateQuartileNoiseLevel(bins, expected, sd);
        QCOMPARE(level, expected);
        QCOMPARE(levels, QList<double>(6000, expected));
        QCOMPARE(spread, 0.0);
    }

    void blendsWithBaselineNoise()
    {
        const QList<unsigned short> bins = sample(5000);
        QList<double> levels;
        double raw = 0.0;
        double spread = 0.0;
        m_nimbro.estimateNoiseLevel(bins, SampleBins, raw, spread, levels);
        m_params.BaselineNoise = 4.0;
        double blended = 0.0;
        double blendedSpread = 0.0;
        m_nimbro.estimateNoiseLevel(bins, SampleBins, blended, blendedSpread, levels);
        m_params.BaselineNoise = 0.0;
        // The sample's own level has a weight of 0.95 here, so a raw level of 1.0 would become 0.2
        // + 0.95 = 1.15. The spread stays that of the unblended estimate.
        COMPARE_DOUBLE(blended, 0.05 * 4.0 + 0.95 * raw, 1e-12);
        QCOMPARE(blendedSpread, spread);
    }

    // The spread of the second form covers the usable bins only, not the stale levels of an
    // earlier estimate of the whole sample that remain at the end of the list.
    void spreadLeavesOutStaleLevels()
    {
        QList<unsigned short> bins = sample(20000);
        DetectedDefects defects;
        // One entry is enough to make the mask count; secondFormWithoutDefectsIsTheFirst() covers
        // the empty list.
        defects.beadDefects = { 0 };
        defects.beadMask = QList<uchar>(bins.size(), 0);
        // Masks 6000 of the 20000 bins, leaving 14000 usable. The value 200 lies far above the
        // background of 0.8, so a masked bin that slipped into the estimate would show.
        for (int i = 3000; i < 9000; ++i) {
            bins[i] = 200;
            defects.beadMask[i] = 1;
        }
        QList<double> levels;
        double level = 0.0;
        double spread = 0.0;
        QCOMPARE(m_nimbro.estimateNoiseLevel(bins, SampleBins, level, spread, levels), 0);
        QCOMPARE(levels.size(), 20000);
        const QList<double> wholeSample = levels;

        QCOMPARE(m_nimbro.estimateNoiseLevel(bins, SampleBins, defects, level, spread, levels), 0);
        QCOMPARE(levels.size(), 20000);
        QCOMPARE(levels.mid(14000), wholeSample.mid(14000));

        // The unmasked bins joined by hand have to give the same level, levels and spread as the
        // call with the mask.
        QList<unsigned short> usable = bins.mid(0, 3000) + bins.mid(9000);
        QList<double> usableLevels;
        double usableLevel = 0.0;
        double usableSpread = 0.0;
        m_nimbro.estimateNoiseLevel(usable, SampleBins, usableLevel, usableSpread, usableLevels);
        QCOMPARE(level, usableLevel);
        QCOMPARE(levels.mid(0, 14000), usableLevels);
        QCOMPARE(spread, usableSpread);
        COMPARE_DOUBLE(spread, spreadAbout(levels, 14000, level), 1e-12);
    }

    void secondFormWithoutDefectsIsTheFirst()
    {
        const QList<unsigned short> bins = sample(3000);
        DetectedDefects defects;
        defects.beadMask = QList<uchar>(bins.size(), 1); // no defect list: the mask does not count
        QList<double> a, b;
        double la = 0, lb = 0, sa = 0, sb = 0;
        m_nimbro.estimateNoiseLevel(bins, SampleBins, la, sa, a);
        m_nimbro.estimateNoiseLevel(bins, SampleBins, defects, lb, sb, b);
        QCOMPARE(la, lb);
        QCOMPARE(sa, sb);
        QCOMPARE(a, b);
    }
};

QTEST_GUILESS_MAIN(TestNimbroNoiseLevel)
#include "tst_nimbronoiselevel.moc"
