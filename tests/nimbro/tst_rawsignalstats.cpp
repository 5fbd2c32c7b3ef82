/*
 * Recomputes the signal statistics from their formulas, or by hand for small samples, and compares
 * them with what the pipeline reports. RovurIriRawSignalStatsTS() works on a stats object passed
 * by the caller, while RovurIriRawSignalStats(), QuillonRawSignalStats() and CalculateLocalSNR()
 * use the member m_rawSignalStats. In both cases the number of detected events is an input that
 * must be filled in before the call, and so is the number of defect bins where the ratio is taken
 * from it. As the tests share one object, those using the member reset it first.
 */
#include "FuzzyCompare.h"
#include "NimbroTestSupport.h"
#include "WellScanGenerator.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using NimbroTest::TestableNimbro;

// The raw-signal statistics of a well and the event-gap statistics behind them.
class TestRawSignalStats : public QObject
{
    Q_OBJECT

    TestableNimbro m_nimbro;
    AnalysisParams m_params;
    QTemporaryDir m_configDir;

    // Builds bins with an exact sum: each gets the quotient and the first ones share the
    // remainder, one photon each. 24570001 over 25000 bins gives 982 everywhere and one more in
    // the first 20001. The count must be above 0 and the quotient must fit an unsigned short.
    static QList<unsigned short> binsSumming(int count, qint64 total)
    {
        QList<unsigned short> bins(count, static_cast<unsigned short>(total / count));
        for (qint64 i = 0; i < total % count; ++i)
            ++bins[i];
        return bins;
    }

    // std::isfinite() rejects infinities as well as NaN, so a division by zero is caught whatever
    // its numerator was.
    static bool allFinite(const RawSignalCharateristics& s)
    {
        for (double v :
            { s.noiseLevel, s.photonsPerEvent, s.noiseStdDev, s.snr, s.meanLocalSnr, s.highLocalSnrPercent,
                s.lowLocalSnrPercent, s.defectRatio, s.totalPhotonsPerSecond, s.meanTimeBetweenEvents })
            if (!std::isfinite(v))
                return false;
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_configDir.isValid());
        QVERIFY(m_nimbro.initialize(NimbroTest::writePinnedConfig(m_configDir.path()), &m_params, true));
        // The functions working on the member get no bin time as an argument, and the tests below
        // compute their durations with 40 us. Another value in the configuration would break those
        // expectations, so it is checked here first.
        QCOMPARE(m_params.AnalysisBinTime, 40);
    }

    // 25000 bins of 40 us last exactly one second, so the total is also the rate. The limit itself
    // is not yet high; a single photon above it is.
    void photonRate_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("rate");
        QTest::addColumn<bool>("high");
        QTest::newRow("3e7 per second") << qint64(30000000) << 3e7 << true;
        QTest::newRow("exactly the limit") << qint64(24570000) << 2.457e7 << false;
        QTest::newRow("one photon more") << qint64(24570001) << 24570001.0 << true;
    }
    void photonRate()
    {
        QFETCH(qint64, total);
        QFETCH(double, rate);
        QFETCH(bool, high);
        const QList<unsigned short> bins = binsSumming(25000, total);
        RawSignalCharateristics stats;
        QList<int> positions;
        m_nimbro.RovurIriRawSignalStatsTS(
            bins, 40, 0.0, 1000.0, 2000.0, DetectedDefects(), 25000, stats, positions);
        COMPARE_DOUBLE(stats.totalPhotonsPerSecond, rate, 1e-12);
        QCOMPARE(stats.highPhotonRate, high);
    }

    void spreadAndRatios()
    {
        // One second of data again, which makes the signal of 12000 over 480 events come to 25
        // photons per event.
        WellScanGen::Spec spec;
        spec.bins = 25000;
        spec.binTimeUs = 40;
        spec.background = 0.8;
        spec.eventsPerSecond = 500;
        const QList<unsigned short> bins = WellScanGen::generate(spec).bins;
        const double noise = 0.8;
        const double threshold = 6.2;
        double squares = 0.0;
        int background = 0;
        double sum = 0.0;
        for (unsigned short v : bins) {
            sum += v;
            // A bin equal to the threshold counts as background. Brighter bins are left out of the
            // spread but remain in the photon sum.
            if (v <= threshold) {
                squares += (v - noise) * (v - noise);
                ++background;
            }
        }
        // The deviations are taken from the given noise level, not from the mean of the bins, but
        // the divisor is still the count less one.
        const double spread = std::sqrt(squares / (background - 1));
        RawSignalCharateristics stats;
        // These two are inputs: the call divides by the events and takes the defect bins as the
        // numerator of the defect ratio.
        stats.detectedEvents = 480;
        stats.defectBins = 50;
        QList<int> positions;
        // 26000 is the number of bins before defects were removed. It is the denominator of the
        // defect ratio, so it may exceed the 25000 bins passed in.
        m_nimbro.RovurIriRawSignalStatsTS(
            bins, 40, 12000.0, noise, threshold, DetectedDefects(), 26000, stats, positions);
        COMPARE_DOUBLE(stats.noiseStdDev, spread, 1e-12);
        COMPARE_DOUBLE(stats.photonsPerEvent, 1.0 * 12000.0 / 480, 1e-12);
        COMPARE_DOUBLE(stats.snr, 25.0 / spread, 1e-12);
        COMPARE_DOUBLE(stats.totalPhotonsPerSecond, sum, 1e-12);
        COMPARE_DOUBLE(stats.defectRatio, 50.0 / 26000.0, 1e-15);
        QCOMPARE(stats.noiseLevel, noise);
    }

    // The threshold is 5 and the noise level 2. In the first row only the 5 is background; with
    // one bin there is no count less one to divide by, and the expected value is the squared
    // deviation, 3 * 3 = 9. In the second row the spread is 0 and no ratio is formed.
    void fewBackgroundBins_data()
    {
        QTest::addColumn<QList<unsigned short>>("bins");
        QTest::addColumn<double>("spread");
        QTest::addColumn<double>("snr");
        QTest::newRow("one at the threshold") << QList<unsigned short> { 5, 100, 100 } << 9.0 << 0.0;
        QTest::newRow("none") << QList<unsigned short> { 100, 100 } << 0.0 << 7.0;
    }
    void fewBackgroundBins()
    {
        QFETCH(QList<unsigned short>, bins);
        QFETCH(double, spread);
        QFETCH(double, snr);
        RawSignalCharateristics stats;
        // A preset value shows whether the ratio is written: with a spread of 0 it must stay 7,
        // otherwise it becomes 0.
        stats.snr = 7.0;
        QList<int> positions;
        // No detected events: photons per event 0, and with a spread above 0 the ratio is 0 too.
        m_nimbro.RovurIriRawSignalStatsTS(bins, 40, 5.0, 2.0, 5.0, DetectedDefects(), 0, stats, positions);
        QCOMPARE(stats.noiseStdDev, spread);
        QCOMPARE(stats.photonsPerEvent, 0.0);
        QCOMPARE(stats.snr, snr);
        // The original number of bins is passed as 0, so this also covers the division by it.
        QCOMPARE(stats.defectRatio, 0.0);
    }

    // The first row has gaps 2, 1 and 7: mean 10 / 3, two gaps up to 3, one of length 2. The last
    // has 1, 1, 2, 2, 1 and 22: mean 29 / 6, five and two. Two events do have a gap of 2, yet
    // fewer than three positions give 0 throughout.
    void timeBetweenEvents_data()
    {
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<double>("meanGap");
        QTest::addColumn<int>("nearGaps");
        QTest::addColumn<int>("ofLength");
        QTest::newRow("10 12 13 20") << QList<int> { 10, 12, 13, 20 } << 10.0 / 3 << 2 << 1;
        QTest::newRow("two events") << QList<int> { 4, 6 } << 0.0 << 0 << 0;
        QTest::newRow("none") << QList<int> {} << 0.0 << 0 << 0;
        QTest::newRow("adjacent runs") << QList<int> { 1, 2, 3, 5, 7, 8, 30 } << 29.0 / 6 << 5 << 2;
    }
    void timeBetweenEvents()
    {
        QFETCH(QList<int>, positions);
        QFETCH(double, meanGap);
        QFETCH(int, nearGaps);
        QFETCH(int, ofLength);
        // The configuration counts gaps up to 3 and selects those of length 2.
        QCOMPARE(NimbroTest::pinnedNumber(
                     QStringLiteral("More Analysis Controls"), QStringLiteral("Counts_For_TBEs<=")),
            3.0);
        // Starting at -1 proves that the outputs are written even when the list is too short for a
        // statistic.
        double mean = -1;
        int all = -1;
        int length = -1;
        QCOMPARE(m_nimbro.ComputeTimeBetweenEventsStat(positions, mean, all, length), 0);
        COMPARE_DOUBLE(mean, meanGap, 1e-15);
        QCOMPARE(all, nearGaps);
        QCOMPARE(length, ofLength);

        RawSignalCharateristics stats;
        stats.detectedEvents = int(positions.size());
        const QString before = NimbroTest::readFile(NimbroTest::logPath());
        m_nimbro.RovurIriRawSignalStatsTS(
            QList<unsigned short>(100, 1), 40, 1.0, 1.0, 3.0, DetectedDefects(), 25, stats, positions);
        COMPARE_DOUBLE(stats.meanTimeBetweenEvents, meanGap, 1e-15);
        // Of the two counts the stats object receives the one for gaps of length 2; the count of
        // gaps up to 3 appears only in the log line.
        QCOMPARE(stats.nearbyEvents, ofLength);
        // arg() replaces both places of %4 with the event count. QString::number() gives six
        // significant digits, so 10 / 3 reads 3.33333. The welltime is 100 bins of 40 us, or 0.004
        // s, and the line must be the last one logged.
        const QString expected
            = QStringLiteral("processRovurIriRawBinsTS NEW RAW stat: meanTBE=%1, nearbyDEs=%2, "
                             "allNearbyDEs=%3,tolEvents=%4,bins_num=100,bkg_num=0,events_thres=3,"
                             "deNum=%4,raw bintime=40,welltime=0.004\n")
                  .arg(QString::number(meanGap))
                  .arg(ofLength)
                  .arg(nearGaps)
                  .arg(positions.size());
        QVERIFY2(NimbroTest::logSince(before).endsWith(expected), qPrintable(NimbroTest::logSince(before)));
    }

    // Every bin removed as a defect: no division by zero, nothing that is not a number.
    void wholeSampleStatsWithoutBins()
    {
        m_nimbro.m_rawSignalStats = RawSignalCharateristics();
        m_nimbro.m_rawSignalStats.detectedEvents = 3;
        m_nimbro.m_rawSignalStats.defectBins = 25000;
        QCOMPARE(
            m_nimbro.RovurIriRawSignalStats(QList<unsigned short>(), 100.0, 0.5, DetectedDefects(), 25000),
            0);
        const RawSignalCharateristics& s = m_nimbro.m_rawSignalStats;
        QVERIFY(allFinite(s));
        QCOMPARE(s.noiseStdDev, 0.0);
        QCOMPARE(s.totalPhotonsPerSecond, 0.0);
        QCOMPARE(s.photonsPerEvent, 0.0);
        QCOMPARE(s.defectRatio, 1.0);
    }

    // This variant takes no threshold, so all eight bins enter the spread, including the 5 and the
    // 9: the squares add up to 82, divided by 7. The signal is a rate per second, so 0.00032 s *
    // 5000 / 2 events gives 0.8 photons per event, and 20 photons in that time are 62500 per
    // second.
    void wholeSampleStats()
    {
        const QList<unsigned short> bins { 1, 2, 0, 5, 1, 1, 9, 1 };
        m_nimbro.m_rawSignalStats = RawSignalCharateristics();
        m_nimbro.m_rawSignalStats.detectedEvents = 2;
        m_nimbro.m_rawSignalStats.defectBins = 2;
        m_nimbro.RovurIriRawSignalStats(bins, 5000.0, 1.0, DetectedDefects(), 10);
        double squares = 0.0;
        for (unsigned short v : bins)
            squares += (v - 1.0) * (v - 1.0);
        const double spread = std::sqrt(squares / 7);
        const double seconds = 8 * 40 / 1e6;
        const RawSignalCharateristics& s = m_nimbro.m_rawSignalStats;
        COMPARE_DOUBLE(s.noiseStdDev, spread, 1e-15);
        COMPARE_DOUBLE(s.photonsPerEvent, seconds * 5000.0 / 2, 1e-15);
        COMPARE_DOUBLE(s.snr, seconds * 5000.0 / 2 / spread, 1e-15);
        COMPARE_DOUBLE(s.totalPhotonsPerSecond, 20 / seconds, 1e-15);
        QCOMPARE(s.defectRatio, 0.2);
    }

    void olderPathStats()
    {
        // Bins 2 and 3 are bead defects, bin 5 a phase disturbance.
        const QList<unsigned short> bins { 1, 2, 90, 80, 1, 40, 0, 3, 1, 2, 1, 0, 2, 1 };
        // The bead list has one entry but its mask marks two bins; the count of 3 defect bins
        // below comes from the masks. The phase mask ends after bin 5, and bins beyond its end
        // count as unmarked.
        DetectedDefects d;
        d.beadDefects = { 2 };
        d.beadMask = { 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
        d.phaseDefects = { 5 };
        d.phaseMask = { 0, 0, 0, 0, 0, 1 };
        m_nimbro.m_rawSignalStats = RawSignalCharateristics();
        m_nimbro.m_rawSignalStats.detectedEvents = 2;
        const QList<int> events { 7, 12 };
        QCOMPARE(m_nimbro.QuillonRawSignalStats(bins, 300.0, 1.0, events, d), 0);
        const RawSignalCharateristics& s = m_nimbro.m_rawSignalStats;

        // Eleven of the fourteen bins remain. They sum to 14 and last 0.00044 s, so defect bins
        // shorten the duration as well as the sum.
        const QList<int> usable { 0, 1, 4, 6, 7, 8, 9, 10, 11, 12, 13 };
        double sum = 0.0, squares = 0.0;
        for (int i : usable) {
            sum += bins[i];
            squares += (bins[i] - 1.0) * (bins[i] - 1.0);
        }
        const double spread = std::sqrt(squares / (usable.size() - 1));
        const double seconds = usable.size() * 40 / 1e6;
        COMPARE_DOUBLE(s.noiseStdDev, spread, 1e-15);
        COMPARE_DOUBLE(s.totalPhotonsPerSecond, sum / seconds, 1e-12);
        COMPARE_DOUBLE(s.photonsPerEvent, seconds * 300.0 / 2, 1e-15);
        QCOMPARE(s.defectBins, 3);
        QCOMPARE(s.defectRatio, 1.5);

        // Local ratios from their definition: the mean deviation over the event's neighbours
        // and the spread over 10 bins on each side, defect bins left out.
        QList<double> ratios;
        for (int e : events) {
            double peak = 0.0;
            int peakCount = 0;
            double sd = 0.0, sdSum = 0.0;
            QList<double> window;
            // The window is cut off at the ends of the sample: event 7 sees bins 0 to 13, event 12
            // sees bins 2 to 13.
            for (int i = std::max(e - 10, 0); i <= std::min(e + 10, int(bins.size()) - 1); ++i) {
                if (!usable.contains(i))
                    continue;
                window.append(bins[i] - 1.0);
                if (std::abs(i - e) <= 1) {
                    peak += bins[i] - 1.0;
                    ++peakCount;
                }
            }
            for (double v : window)
                sdSum += v;
            // Here the spread is taken around the window's own mean, unlike noiseStdDev, which
            // uses the noise level.
            const double mean = sdSum / window.size();
            for (double v : window)
                sd += (v - mean) * (v - mean);
            sd = std::sqrt(sd / (window.size() - 1));
            // The small addend keeps the division defined when all bins of a window are equal. For
            // event 7 the peak is (-1 + 2 + 0) / 3 and the spread about 0.90, giving roughly 0.37;
            // for event 12 the peak is 0.
            ratios.append(peak / peakCount / (sd + 1e-7));
        }
        COMPARE_DOUBLE(s.meanLocalSnr, (ratios[0] + ratios[1]) / 2, 1e-12);
        // Ratios from 1 up to but not including 2 are neither high nor low, so the two percentages
        // need not add up to 100.
        const int high
            = int(std::count_if(ratios.cbegin(), ratios.cend(), [](double r) { return r >= 2.0; }));
        const int low = int(std::count_if(ratios.cbegin(), ratios.cend(), [](double r) { return r < 1.0; }));
        COMPARE_DOUBLE(s.highLocalSnrPercent, 100.0 * high / 2, 1e-15);
        COMPARE_DOUBLE(s.lowLocalSnrPercent, 100.0 * low / 2, 1e-15);
    }

    // With every bin masked the usable duration is 0, and the rate must come out as 0 instead of a
    // division by it.
    void olderPathAllDefects()
    {
        const QList<unsigned short> bins { 4, 5, 6 };
        DetectedDefects d;
        d.beadDefects = { 0 };
        d.beadMask = { 1, 1, 1 };
        m_nimbro.m_rawSignalStats = RawSignalCharateristics();
        m_nimbro.m_rawSignalStats.detectedEvents = 1;
        m_nimbro.QuillonRawSignalStats(bins, 10.0, 1.0, QList<int> { 1 }, d);
        const RawSignalCharateristics& s = m_nimbro.m_rawSignalStats;
        QVERIFY(allFinite(s));
        QCOMPARE(s.totalPhotonsPerSecond, 0.0);
        QCOMPARE(s.defectBins, 3);
        // The event's windows hold no usable bin: ratio 0, counted as low.
        QCOMPARE(s.meanLocalSnr, 0.0);
        QCOMPARE(s.lowLocalSnrPercent, 100.0);
    }

    void localRatioOfLonelyBin()
    {
        // Only the event bin itself is usable within 10 bins: no spread, ratio 0.
        QList<unsigned short> bins(30, 1);
        // The bin stands 49 above the noise level, so a ratio of 0 can only come from the missing
        // spread. Being below 1, it counts as low.
        bins[15] = 50;
        DetectedDefects d;
        d.beadDefects = { 5 };
        d.beadMask = QList<uchar>(30, 1);
        d.beadMask[15] = 0;
        m_nimbro.m_rawSignalStats = RawSignalCharateristics();
        m_nimbro.m_rawSignalStats.detectedEvents = 1;
        m_nimbro.CalculateLocalSNR(bins, 1.0, QList<int> { 15 }, d);
        QCOMPARE(m_nimbro.m_rawSignalStats.meanLocalSnr, 0.0);
        QCOMPARE(m_nimbro.m_rawSignalStats.lowLocalSnrPercent, 100.0);
        QCOMPARE(m_nimbro.m_rawSignalStats.highLocalSnrPercent, 0.0);
    }
};

// Runs without a GUI application. The moc file is included below because the Q_OBJECT class is
// defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestRawSignalStats)
#include "tst_rawsignalstats.moc"
