/*
 * Tests the detection of the outer and inner well bottom, first as a whole and then stage by
 * stage. Whole runs feed generated scans to detectWellBottoms and check its result code, output
 * record and log lines. The stage tests reach the protected methods through a derived class and
 * give them small hand-made lists, so that each selection rule shows in one row. Positions occur
 * in two units: the stages work on rebinned bins, while the output record holds raw samples. Many
 * tests fill the record with a sentinel first, so that a field left unwritten can be told from one
 * set to zero.
 */
#include "CWT.h"
#include "NimbroTestSupport.h"
#include "SampleStatistics.h"
#include "ZScanFocus.h"
#include "ZScanGenerator.h"

#include <QTest>

#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace {

// The protected stages, for the tests.
class TestableZScanFocus : public ZScanFocus
{
public:
    using ZScanFocus::DetermineThresValues;
    using ZScanFocus::LocalSearchMaxTimeDomain;
    using ZScanFocus::LocateInnerWellBottom;
    using ZScanFocus::LocateOuterWellBottom;
    using ZScanFocus::MatchWellBottoms;
    using ZScanFocus::ReBinFilterData;
    using ZScanFocus::ZScanFocus;
};

// A z-scan of 10 us counts with an outer and an inner bottom on a background of 20.
QList<unsigned short> makeZScan(
    int n, double background, ZScanGen::Bump outer, ZScanGen::Bump inner, double sigma, unsigned seed)
{
    return ZScanGen::make(n, background, { outer, inner }, sigma, seed);
}

// -7 cannot be a position, count or scale, so a field that still holds it was not written. The
// peak lists start out empty, which is their own sign of being untouched.
WellZScanOutput sentinelOutput()
{
    WellZScanOutput out;
    out.OuterBottom = out.OuterBottomRefined = out.OuterBottomAmp = out.OuterBottomScale = -7;
    out.InnerBottom = out.InnerBottomRefined = out.InnerBottomAmp = out.InnerBottomScale = -7;
    out.OuterBottomSNR = out.InnerBottomSNR = -7.0;
    return out;
}

// Compares with a fresh sentinel record field by field and also requires both peak lists to be
// empty. A field added to the output needs a line here and in sentinelOutput.
bool untouched(const WellZScanOutput& out)
{
    const WellZScanOutput s = sentinelOutput();
    return out.OuterBottom == s.OuterBottom && out.OuterBottomRefined == s.OuterBottomRefined
        && out.OuterBottomAmp == s.OuterBottomAmp && out.OuterBottomScale == s.OuterBottomScale
        && out.OuterBottomSNR == s.OuterBottomSNR && out.InnerBottom == s.InnerBottom
        && out.InnerBottomRefined == s.InnerBottomRefined && out.InnerBottomAmp == s.InnerBottomAmp
        && out.InnerBottomScale == s.InnerBottomScale && out.InnerBottomSNR == s.InnerBottomSNR
        && out.PeakPositions.isEmpty() && out.PeakSNRs.isEmpty();
}

// Builds a peak record from positions and SNRs, which must have the same length. The scale index
// is the list index plus 2, so each peak has its own and a test can tell whose values were copied:
// the fourth peak has scale 5.
IdentifiedPeaks peaksOf(const QList<int>& positions, const QList<double>& snrs)
{
    IdentifiedPeaks p;
    p.Positions = positions;
    p.SNRs = snrs;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        p.ScaleIndices.append(int(i) + 2);
        p.Amplitudes.append(snrs[i]);
    }
    p.RidgePeakPositions = positions;
    return p;
}

} // namespace

// Well-bottom detection on generated z-scans with the default configuration (rebinning 10 us
// counts by 10, scales 1 to 15, no hints), and its stages on hand-made peaks and profiles.
class TestZScanFocus : public QObject
{
    Q_OBJECT

    AnalysisParams m_params;
    // Keeps working with the address of m_params, which is declared first and so outlives it.
    Nimbro m_nimbro;

private slots:
    void initTestCase()
    {
        QVERIFY(m_nimbro.initialize(NimbroTest::defaultConfigPath(), &m_params, true));
        // Set after initialize on the same object that m_nimbro was given. The expected rebin
        // factors of the tests below depend on this value.
        m_params.AnalysisBinTime = 10;
    }

    void twoBottoms_data()
    {
        QTest::addColumn<int>("outerAmp");
        QTest::addColumn<int>("innerAmp");
        QTest::addColumn<int>("expected");
        for (unsigned seed = 1; seed <= 4; ++seed) {
            QTest::addRow("outer brighter, seed %u", seed) << 300 << 150 << 0;
            QTest::addRow("equal, seed %u", seed) << 200 << 200 << 0;
            // The brighter inner peak is passed over for the earlier one, then flagged.
            QTest::addRow("inner far brighter, seed %u", seed) << 200 << 450 << -20;
        }
    }
    void twoBottoms()
    {
        QFETCH(int, outerAmp);
        QFETCH(int, innerAmp);
        QFETCH(int, expected);
        // The seed is the last word of the row name, "equal, seed 3" giving 3, so the row names
        // have to go on ending in the number.
        const unsigned seed
            = unsigned(QString::fromLatin1(QTest::currentDataTag()).section(' ', -1).toUInt());
        const QList<unsigned short> zscan
            = makeZScan(6000, 20.0, { 2000, double(outerAmp) }, { 3200, double(innerAmp) }, 25.0, seed);
        ZScanFocus focus(&m_nimbro);
        WellZScanOutput out;
        QCOMPARE(focus.detectWellBottoms(zscan, 10, out), expected);
        // 20 counts are two rebinned bins, one for the rounding to a bin centre and some room for
        // noise.
        QVERIFY2(std::abs(out.OuterBottom - 2000) <= 20, qPrintable(QString::number(out.OuterBottom)));
        QVERIFY2(std::abs(out.InnerBottom - 3200) <= 20, qPrintable(QString::number(out.InnerBottom)));
        // The refined position is the largest raw count within 5 samples of the bin centre, so it
        // cannot lie farther away than that.
        QVERIFY(std::abs(out.OuterBottomRefined - out.OuterBottom) <= 5);
        QVERIFY(std::abs(out.InnerBottomRefined - out.InnerBottom) <= 5);
        QCOMPARE(out.OuterBottomAmp, int(zscan[out.OuterBottomRefined]));
        QCOMPARE(out.InnerBottomAmp, int(zscan[out.InnerBottomRefined]));
        // Scans the whole search window again: no raw count in it may exceed the reported
        // amplitude.
        for (int i = std::max(out.OuterBottom - 5, 0); i <= out.OuterBottom + 5; ++i)
            QVERIFY(zscan[i] <= out.OuterBottomAmp);
        QVERIFY(out.OuterBottomSNR > 3.0 && out.InnerBottomSNR > 3.0);
        QVERIFY(out.OuterBottomScale >= 2 && out.InnerBottomScale >= 2);
        QVERIFY(out.PeakPositions.contains(out.OuterBottom) && out.PeakPositions.contains(out.InnerBottom));
        QCOMPARE(out.PeakSNRs.size(), out.PeakPositions.size());
    }

    void tooShort_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("tooShort");
        // Rebinning by 10 drops the incomplete bin, so 49 counts give 4 bins and 50 give 5, the
        // smallest number that is accepted.
        QTest::newRow("49 counts, 4 rebinned") << 49 << true;
        QTest::newRow("50 counts, 5 rebinned") << 50 << false;
    }
    void tooShort()
    {
        QFETCH(int, n);
        QFETCH(bool, tooShort);
        const QString before = NimbroTest::readFile(NimbroTest::logPath());
        WellZScanOutput out = sentinelOutput();
        const int result = ZScanFocus(&m_nimbro).detectWellBottoms(QList<unsigned short>(n, 3), 10, out);
        const QString log = NimbroTest::logSince(before);
        const QString warning
            = QStringLiteral("Not enough samples based on parameter setting: %1 or change rebinning 10")
                  .arg(n);
        // Compares two truth values, so the 50-count row only demands that the scan is not refused
        // for its length. A constant scan may still end in another error.
        QCOMPARE(result == -2, tooShort);
        QCOMPARE(log.contains(warning), tooShort);
        if (tooShort)
            QVERIFY(untouched(out));
    }

    // A flat scan has ridges but no coefficient above the noise: no peak, nothing written.
    void noPeak()
    {
        const QString before = NimbroTest::readFile(NimbroTest::logPath());
        WellZScanOutput out = sentinelOutput();
        QCOMPARE(ZScanFocus(&m_nimbro).detectWellBottoms(QList<unsigned short>(3000, 25), 10, out), -1);
        QVERIFY(untouched(out));
        const QString log = NimbroTest::logSince(before);
        QVERIFY(log.contains(QStringLiteral("[Critical]  IdentifyPeaks failed to identify any peaks.")));
        QVERIFY(log.contains(QStringLiteral(" IdentifyPeaks done with peaks 0")));
        // The closing log line is written even though no peak was found, and it reports the
        // caller's own -7 because nothing has replaced it.
        QVERIFY(
            log.contains(QStringLiteral(" Finished with LocalSearchMaxTimeDomain done with ob -7 ib -7")));
    }

    void logLinesAndRebinFactor_data()
    {
        QTest::addColumn<int>("binTime");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("warning");
        QTest::newRow("matching bin time")
            << 10
            << "Sample length: 6000, ZS parameters: rebin 10, filter ws 1, Sig strength threshold coe 2, "
               "SNR threshold coe 1, ZScale[0] 1 ZScale[end] 15 slen 8, well outer bottom hint 0, COP "
               "thickness hint 0"
            << QString();
        // The configured factor of 10 belongs to 10 us bins, 100 us in total. With 40 us bins that
        // makes 100 / 40 = 2.5, cut to 2.
        QTest::newRow("other bin time")
            << 40 << "Sample length: 6000, ZS parameters: rebin 2, filter ws 1"
            << "[Warning] alg config's APD Bin time: 10, is not equal to sever side bin time.";
        // Here 100 / 200 is cut to 0, and the factor is raised to 1.
        QTest::newRow("bin time too long")
            << 200 << "Sample length: 6000, ZS parameters: rebin 1, filter ws 1"
            << "[Warning] APD Bin time : 10, is set larger than 500us for accurate z-scan.";
    }
    void logLinesAndRebinFactor()
    {
        QFETCH(int, binTime);
        QFETCH(QString, settings);
        QFETCH(QString, warning);
        const QList<unsigned short> zscan = makeZScan(6000, 20.0, { 2000, 300 }, { 3200, 150 }, 25.0, 9);
        const QString before = NimbroTest::readFile(NimbroTest::logPath());
        WellZScanOutput out;
        ZScanFocus(&m_nimbro).detectWellBottoms(zscan, binTime, out);
        const QString log = NimbroTest::logSince(before);
        QVERIFY2(log.contains(QStringLiteral("[Info] ") + settings), qPrintable(log));
        if (!warning.isEmpty())
            QVERIFY(log.contains(warning));
        else
            QVERIFY(!log.contains(QStringLiteral("[Warning]")));
        if (binTime == 10) {
            // 6000 counts rebinned by 10 leave 600 points for the transform.
            QVERIFY(log.contains(QStringLiteral("ForwardCWT1D parameters: dlen 600 dt 1 slen 8")));
            // The logged bottoms equal those in the output record, so they are already in raw
            // samples.
            QVERIFY(log.contains(QStringLiteral(" MatchWellBottoms done with ob %1 ib %2")
                                     .arg(out.OuterBottom)
                                     .arg(out.InnerBottom)));
        }
    }

    void retrialLine()
    {
        const QList<unsigned short> zscan = makeZScan(6000, 20.0, { 2000, 200 }, { 3200, 450 }, 25.0, 1);
        const QString before = NimbroTest::readFile(NimbroTest::logPath());
        WellZScanOutput out;
        QCOMPARE(ZScanFocus(&m_nimbro).detectWellBottoms(zscan, 10, out), -20);
        double mean = 0, sd = 0;
        sampleMeanAndStdDev(zscan.constData(), int(zscan.size()), mean, sd);
        // This is the condition behind -20: the inner amplitude exceeds the outer one by more than
        // one standard deviation of the whole raw scan.
        QVERIFY(zscan[out.InnerBottomRefined] > zscan[out.OuterBottomRefined] + sd);
        const QString line = QStringLiteral("retrial return with in_amp %1, out_amp %2 stdev %3")
                                 .arg(zscan[out.InnerBottomRefined])
                                 .arg(zscan[out.OuterBottomRefined])
                                 .arg(QString::number(sd));
        QVERIFY(NimbroTest::logSince(before).contains(line));
    }

    void peakListsAcrossCalls()
    {
        const QList<unsigned short> zscan = makeZScan(6000, 20.0, { 2000, 300 }, { 3200, 150 }, 25.0, 3);
        ZScanFocus focus(&m_nimbro);
        WellZScanOutput out;
        QCOMPARE(focus.detectWellBottoms(zscan, 10, out), 0);
        const QList<int> first = out.PeakPositions;
        const QList<double> snrs = out.PeakSNRs;
        QVERIFY(!first.isEmpty());
        for (int p : first)
            QCOMPARE(p % 10, 5); // rebinned position p stands for raw sample 10 p + 5
        // The second call gets the same record. Positions are appended to those already there
        // while the SNRs are replaced, so the two lists match in length only when the record was
        // fresh.
        QCOMPARE(focus.detectWellBottoms(zscan, 10, out), 0);
        QCOMPARE(out.PeakPositions, first + first);
        QCOMPARE(out.PeakSNRs, snrs);
    }

    // One object serves calls from several threads on their own records, as it does one by one.
    void concurrentCalls()
    {
        QList<QList<unsigned short>> scans;
        for (unsigned seed = 20; seed < 28; ++seed)
            scans.append(makeZScan(6000, 20.0, { 2000, 300 }, { 3200, 150 }, 25.0, seed));
        ZScanFocus focus(&m_nimbro);
        // All slots exist before a thread starts, and each thread writes only to its own index, so
        // the vectors neither move nor need a lock.
        std::vector<WellZScanOutput> sequential(size_t(scans.size())), parallel(size_t(scans.size()));
        std::vector<int> seqResults(size_t(scans.size())), parResults(size_t(scans.size()));
        for (qsizetype i = 0; i < scans.size(); ++i)
            seqResults[size_t(i)] = focus.detectWellBottoms(scans[i], 10, sequential[size_t(i)]);
        std::vector<std::thread> threads;
        // The index is captured by value because the loop changes it while earlier threads may
        // still be running. The scans and results are captured by reference and stay alive until
        // the join.
        for (qsizetype i = 0; i < scans.size(); ++i)
            threads.emplace_back([&, i] {
                parResults[size_t(i)] = focus.detectWellBottoms(scans[i], 10, parallel[size_t(i)]);
            });
        for (auto& t : threads)
            t.join();
        // Comparisons wait until all threads are joined, which also keeps QCOMPARE on the test's
        // own thread.
        for (size_t i = 0; i < sequential.size(); ++i) {
            QCOMPARE(parResults[i], seqResults[i]);
            QCOMPARE(parallel[i].OuterBottomRefined, sequential[i].OuterBottomRefined);
            QCOMPARE(parallel[i].InnerBottomRefined, sequential[i].InnerBottomRefined);
            QCOMPARE(parallel[i].OuterBottomSNR, sequential[i].OuterBottomSNR);
            QCOMPARE(parallel[i].PeakPositions, sequential[i].PeakPositions);
            QCOMPARE(parallel[i].PeakSNRs, sequential[i].PeakSNRs);
        }
    }

    // Without analysis parameters the counts are not rebinned.
    void nimbroWithoutParameters()
    {
        Nimbro bare;
        WellZScanOutput out = sentinelOutput();
        // Four counts stay four bins here, one short of the minimum of 5. This also shows that the
        // length check applies without a configuration.
        QCOMPARE(ZScanFocus(&bare).detectWellBottoms(QList<unsigned short>(4, 1), 10, out), -2);
        const QList<unsigned short> zscan = makeZScan(600, 20.0, { 200, 300 }, { 320, 150 }, 3.0, 4);
        QCOMPARE(ZScanFocus(&bare).detectWellBottoms(zscan, 10, out), 0);
        // Without rebinning a position is exact to the sample, hence the tolerance of 2 where the
        // other tests allow 20.
        QVERIFY(std::abs(out.OuterBottom - 200) <= 2);
        QVERIFY(std::abs(out.InnerBottom - 320) <= 2);
    }

    void rebinFilter_data()
    {
        // An even smoothing setting is widened to the next odd width, so that the window has a
        // centre: 2 becomes 3 and 4 becomes 5. A setting of 1 leaves the sums as they are.
        QTest::addColumn<int>("factor");
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("width");
        QTest::newRow("no smoothing") << 3 << 1 << 1;
        QTest::newRow("setting 2 gives 3") << 2 << 2 << 3;
        QTest::newRow("setting 3 gives 3") << 1 << 3 << 3;
        QTest::newRow("setting 4 gives 5") << 4 << 4 << 5;
        QTest::newRow("wide window") << 2 << 9 << 9;
    }
    void rebinFilter()
    {
        QFETCH(int, factor);
        QFETCH(int, setting);
        QFETCH(int, width);
        QList<unsigned short> zscan;
        // 101 is prime, so these 41 counts all differ and a window that is off by one gives a
        // different sum.
        for (int i = 0; i < 41; ++i)
            zscan.append((unsigned short)((i * 37) % 101));
        // Counts that do not fill a last bin are dropped: 41 / 3 = 13 bins use 39 counts and leave
        // two out.
        const int m = 41 / factor;
        QList<double> sums(m, 0.0);
        for (int i = 0; i < m * factor; ++i)
            sums[i / factor] += zscan[i];
        double* profile = nullptr;
        QCOMPARE(TestableZScanFocus(&m_nimbro).ReBinFilterData(zscan, factor, setting, profile), m);
        // The method allocates the profile as an array and hands it to the caller, so it must be
        // released with delete[].
        const std::unique_ptr<double[]> owned(profile);
        const int half = width / 2;
        for (int i = 0; i < m; ++i) {
            double expected = 0.0;
            // Beyond either end the outermost bin is repeated and the divisor stays the full
            // width. With width 9 the window at i = 0 runs from -4 to 4 and counts sums[0] five
            // times.
            for (int j = i - half; j <= i + half; ++j)
                expected += sums[std::clamp(j, 0, m - 1)];
            QCOMPARE(profile[i], expected / width);
        }
    }

    void thresholds_data()
    {
        // The rows cover three rules chosen by the number of peaks. A short list gets no
        // thresholds, a middling one the median and the mean, and a longer one the median and the
        // upper quartile plus a multiple of the quartile distance.
        QTest::addColumn<QList<double>>("snrs");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::newRow("three peaks") << QList<double> { 5, 9, 1 } << 0.0 << 0.0;
        // Median 4, mean 5.
        QTest::newRow("five peaks") << QList<double> { 2, 4, 10, 1, 8 } << 4.0 << 5.0;
        // Sorted 1 2 3 4 5 6 7 20: median 4.5; Q1 = [2] = 3, Q3 = [6] = 7, 7 + 1.0 * 4 = 11.
        QTest::newRow("eight peaks") << QList<double> { 20, 1, 2, 3, 4, 5, 6, 7 } << 4.5 << 11.0;
    }
    void thresholds()
    {
        QFETCH(QList<double>, snrs);
        QFETCH(double, lower);
        QFETCH(double, upper);
        // The positions are mere filler of the right length, as the expected thresholds follow
        // from the SNRs alone.
        QList<int> positions(snrs.size(), 50);
        double lo = -1, hi = -1;
        ZScanParam param;
        QCOMPARE(TestableZScanFocus(&m_nimbro).DetermineThresValues(snrs, positions, param, lo, hi), 0);
        QCOMPARE(lo, lower);
        QCOMPARE(hi, upper);
    }

    void locateOuter_data()
    {
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<QList<double>>("snrs");
        QTest::addColumn<int>("hint");
        QTest::addColumn<int>("expected");
        QTest::newRow("hint: nearest") << QList<int> { 20, 35, 50 } << QList<double> { 1, 1, 9 } << 30 << 35;
        // Both peaks are 5 away from the hint. The first wins even though the other has nine times
        // its SNR, so with a hint only the distance counts.
        QTest::newRow("hint: first on a tie") << QList<int> { 25, 35 } << QList<double> { 1, 9 } << 30 << 25;
        QTest::newRow("strongest") << QList<int> { 20, 35, 50 } << QList<double> { 3, 9, 4 } << 0 << 35;
        // The second strongest peak is preferred when it lies before the strongest and has more
        // than a third of its SNR: 3 * 3.01 = 9.03 is above 9.
        QTest::newRow("earlier, more than a third")
            << QList<int> { 20, 35, 50 } << QList<double> { 3.01, 9, 1 } << 0 << 20;
        // 3 * 3 = 9 is not above 9, so the limit itself does not count and the strongest peak
        // stays.
        QTest::newRow("earlier, exactly a third")
            << QList<int> { 20, 35, 50 } << QList<double> { 3, 9, 1 } << 0 << 35;
        // An SNR of 8 against 9 is easily enough, but the peak comes after the strongest, so it
        // cannot be the outer bottom.
        QTest::newRow("second strongest after")
            << QList<int> { 20, 35, 50 } << QList<double> { 1, 9, 8 } << 0 << 35;
        QTest::newRow("first of equal SNRs") << QList<int> { 40, 60 } << QList<double> { 5, 5 } << 0 << 40;
        // 0 stands for no bottom found, both here and in the search for the inner one.
        QTest::newRow("none") << QList<int> {} << QList<double> {} << 0 << 0;
    }
    void locateOuter()
    {
        QFETCH(QList<int>, positions);
        QFETCH(QList<double>, snrs);
        QFETCH(int, hint);
        QFETCH(int, expected);
        // The same lists go in as the low and the high candidates, so the result does not depend
        // on which of them is used.
        QCOMPARE(TestableZScanFocus(&m_nimbro).LocateOuterWellBottom(positions, snrs, positions, snrs, hint),
            expected);
    }

    // The high list is the working list only when it has two entries or more.
    void locateOuterWorkingList()
    {
        TestableZScanFocus focus(&m_nimbro);
        const QList<int> low { 20, 35, 50 };
        const QList<double> lowSnr { 3.5, 9, 1 };
        // With a single high entry the low list is used: 35 is strongest, but 20 comes earlier and
        // 3 * 3.5 = 10.5 exceeds 9.
        QCOMPARE(focus.LocateOuterWellBottom(low, lowSnr, { 35 }, { 9 }, 0), 20);
        // With two high entries the peak at 20 is no longer in the list, so the same low list now
        // leads to 35.
        QCOMPARE(focus.LocateOuterWellBottom(low, lowSnr, { 35, 50 }, { 9, 1 }, 0), 35);
    }

    void locateInner_data()
    {
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<QList<double>>("snrs");
        QTest::addColumn<int>("outer");
        QTest::addColumn<int>("hint");
        QTest::addColumn<int>("expected");
        // The hint is a position, not a distance from the outer bottom. The peaks at 20 and 35 are
        // nearer to 30, but only those beyond 35 may be chosen, and 50 is the nearer of these.
        QTest::newRow("hint beyond outer")
            << QList<int> { 20, 35, 50, 70 } << QList<double> { 9, 1, 1, 1 } << 35 << 30 << 50;
        QTest::newRow("hint, nothing beyond")
            << QList<int> { 20, 35 } << QList<double> { 9, 1 } << 35 << 60 << 0;
        // The SNR of 99 belongs to the outer bottom itself and is left out, so 8 is the strongest
        // of the rest.
        QTest::newRow("strongest beyond")
            << QList<int> { 20, 50, 70 } << QList<double> { 99, 2, 8 } << 20 << 0 << 70;
        // An earlier peak is preferred here when it has more than half the strongest SNR, a
        // stricter demand than the third used for the outer bottom: 2 * 4.01 = 8.02 is above 8.
        QTest::newRow("earlier of two strong")
            << QList<int> { 20, 50, 70 } << QList<double> { 99, 4.01, 8 } << 20 << 0 << 50;
        QTest::newRow("exactly half")
            << QList<int> { 20, 50, 70 } << QList<double> { 99, 4, 8 } << 20 << 0 << 70;
        // The strongest peak is already the earlier one, so the second, though above half, changes
        // nothing.
        QTest::newRow("later of two strong")
            << QList<int> { 20, 50, 70 } << QList<double> { 99, 8, 5 } << 20 << 0 << 50;
        // The peak at 30 is the outer bottom, and beyond means strictly greater, so no candidate
        // is left.
        QTest::newRow("none beyond") << QList<int> { 20, 30 } << QList<double> { 1, 9 } << 30 << 0 << 0;
    }
    void locateInner()
    {
        QFETCH(QList<int>, positions);
        QFETCH(QList<double>, snrs);
        QFETCH(int, outer);
        QFETCH(int, hint);
        QFETCH(int, expected);
        QCOMPARE(TestableZScanFocus(&m_nimbro).LocateInnerWellBottom(
                     positions, snrs, positions, snrs, outer, hint),
            expected);
    }

    void matchWithHints_data()
    {
        QTest::addColumn<int>("outerHint");
        QTest::addColumn<int>("thicknessHint");
        QTest::addColumn<int>("outer");
        QTest::addColumn<int>("inner");
        // Candidates 25, 37, 60, 80 with SNRs 4, 6, 9, 5 (dim peaks 10, 15, 90 only lower the
        // SNR thresholds to 3.64 and 4); rebin factor 10.
        QTest::newRow("no hints") << 0 << 0 << 37 << 60;
        // 300 is bin 30, which is 5 from peak 25 and 7 from 37. Beyond 25 the strongest is 60, but
        // 37 is earlier and 2 * 6 = 12 exceeds 9.
        QTest::newRow("outer hint 300") << 300 << 0 << 25 << 37;
        // 9 / 10 is 0 in bins, and 0 means no hint.
        QTest::newRow("hint below the factor is none") << 9 << 0 << 37 << 60;
        // 400 is 40 bins, and 37 + 40 = 77 is nearest to 80.
        QTest::newRow("thickness alone from the found outer") << 0 << 400 << 37 << 80;
        // The hint gives 30 + 32 = 62, and 60 is the nearest peak.
        QTest::newRow("thickness from the outer hint") << 300 << 320 << 25 << 60;
    }
    void matchWithHints()
    {
        QFETCH(int, outerHint);
        QFETCH(int, thicknessHint);
        QFETCH(int, outer);
        QFETCH(int, inner);
        std::vector<double> profile(100, 10.0);
        for (int p : { 25, 37, 60, 80 })
            profile[size_t(p)] = 100.0;
        // These lie below the background of 10, so they fail on signal strength whatever their
        // SNR.
        for (int p : { 10, 15, 90 })
            profile[size_t(p)] = 5.0;
        const IdentifiedPeaks peaks = peaksOf({ 10, 15, 25, 37, 60, 80, 90 }, { 0.5, 0.5, 4, 6, 9, 5, 0.5 });
        ZScanParam param;
        param.ReBinFactor = 10;
        param.OuterBottomHint = outerHint;
        param.BottomThicknessHint = thicknessHint;
        WellZScanOutput out;
        QCOMPARE(TestableZScanFocus(&m_nimbro).MatchWellBottoms(profile.data(), 100, peaks, param, out), 0);
        // A bin is turned into the raw sample at its middle, bin 37 with factor 10 becoming 375.
        QCOMPARE(out.OuterBottom, outer * 10 + 5);
        QCOMPARE(out.InnerBottom, inner * 10 + 5);
        // Finds the chosen peak in the input, so that SNR and scale are checked to come from the
        // same entry as the position.
        const int oi = int(peaks.Positions.indexOf(outer));
        const int ii = int(peaks.Positions.indexOf(inner));
        QCOMPARE(out.OuterBottomSNR, peaks.SNRs[oi]);
        QCOMPARE(out.OuterBottomScale, peaks.ScaleIndices[oi]);
        QCOMPARE(out.InnerBottomSNR, peaks.SNRs[ii]);
        QCOMPARE(out.InnerBottomScale, peaks.ScaleIndices[ii]);
        // The output lists carry all seven peaks, including the three dim ones that were no
        // candidates.
        QCOMPARE(out.PeakPositions, (QList<int> { 105, 155, 255, 375, 605, 805, 905 }));
        QCOMPARE(out.PeakSNRs, peaks.SNRs);
    }

    // Weak or dim peaks are no candidates; a single candidate gives only the outer bottom.
    void matchCandidates()
    {
        std::vector<double> profile(100, 10.0);
        profile[30] = 100.0;
        profile[60] = 9.0; // under the signal-strength threshold
        ZScanParam param;
        param.ReBinFactor = 10;
        WellZScanOutput out = sentinelOutput();
        TestableZScanFocus focus(&m_nimbro);
        // The peak at 60 has ten times the SNR of the other and is still left out, so a high SNR
        // does not make up for a weak signal.
        QCOMPARE(focus.MatchWellBottoms(profile.data(), 100, peaksOf({ 30, 60 }, { 5, 50 }), param, out), 0);
        QCOMPARE(out.OuterBottom, 305);
        QCOMPARE(out.OuterBottomSNR, 5.0);
        // With no second candidate the inner fields are not written at all, so the caller finds
        // its own values there.
        QCOMPARE(out.InnerBottom, -7);
        QCOMPARE(out.InnerBottomSNR, -7.0);

        // No candidate: no bottom written, the peak lists still are.
        WellZScanOutput none = sentinelOutput();
        focus.MatchWellBottoms(profile.data(), 100, peaksOf({ 60 }, { 50 }), param, none);
        QCOMPARE(none.OuterBottom, -7);
        QCOMPARE(none.PeakPositions, QList<int> { 605 });
    }

    void localSearch()
    {
        QList<unsigned short> zscan(40, 1);
        zscan[3] = 9;
        // One sample past the window that ends at 7. It equals the count at 3, so it matters only
        // if the window is too wide.
        zscan[8] = 9;
        zscan[37] = 5;
        // The last sample. It can be found only if clipping the window 31 .. 41 keeps index 39.
        zscan[39] = 6;
        WellZScanOutput out = sentinelOutput();
        out.OuterBottom = 2; // window 0 .. 7
        out.InnerBottom = 36; // window 31 .. 39, clipped
        TestableZScanFocus(&m_nimbro).LocalSearchMaxTimeDomain(zscan, 5, out);
        QCOMPARE(out.OuterBottomRefined, 3);
        QCOMPARE(out.OuterBottomAmp, 9);
        QCOMPARE(out.InnerBottomRefined, 39);
        QCOMPARE(out.InnerBottomAmp, 6);

        // A caller's value beyond the scan is left alone rather than read past the end.
        WellZScanOutput far = sentinelOutput();
        // The window now reaches index 8, where the count is 9 as well. The expected 3 shows that
        // the first of equal maxima is kept.
        far.OuterBottom = 3;
        far.InnerBottom = 100;
        TestableZScanFocus(&m_nimbro).LocalSearchMaxTimeDomain(zscan, 5, far);
        QCOMPARE(far.OuterBottomRefined, 3);
        // The two bottoms are handled separately: the outer one is refined although the inner one
        // is out of range.
        QCOMPARE(far.InnerBottomRefined, -7);
    }
};

QTEST_GUILESS_MAIN(TestZScanFocus)
#include "tst_zscanfocus.moc"
