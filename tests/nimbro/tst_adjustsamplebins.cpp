/*
 * Exercises AdjustSampleBins on small samples, where the expected positions and masks can be
 * worked out by hand, and on generated wells, where the marks are judged against labels.
 * initTestCase loads m_params from a pinned configuration, and each detector test builds its own
 * DefectParams and AdjustSampleBins from it. That constructor overwrites the DefectParams with the
 * configured settings, so a test that needs other settings assigns them after the construction.
 * The detectors report into a DetectedDefects as lists of positions and as masks with one entry
 * per bin. For generated wells the path is well(), for some detectors rebinned(), then the
 * detector and mostly compareWithLabels().
 */
#include "AdjustSampleBins.h"
#include "AlgConfig.h"
#include "FuzzyCompare.h"
#include "NimbroTestSupport.h"
#include "Utils.h"
#include "WellScanGenerator.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using WellScanGen::DefectKind;

// The scan-defect detectors, on hand-made samples and on generated wells with labelled defects.
class TestAdjustSampleBins : public QObject
{
    Q_OBJECT

    Nimbro m_nimbro;
    // Filled once in initTestCase and then handed by address to each AdjustSampleBins, so a test
    // that changed it would affect the tests that run after it.
    AnalysisParams m_params;
    // A member, so that the directory with the configuration lasts for the whole run;
    // QTemporaryDir removes it on destruction.
    QTemporaryDir m_configDir;

    // Expected values are read from the pinned configuration rather than written as literals, so
    // the comparisons follow a change of that configuration.
    static double defectNumber(const char* key)
    {
        return NimbroTest::pinnedNumber(QStringLiteral("Defect Parameters"), QLatin1String(key));
    }

    // Factor 4 turns the 10 us bins of a generated scan into 40 us bins: entry i then stands for
    // the original bins 4i to 4i + 3, the mapping compareWithLabels relies on.
    static QList<unsigned short> rebinned(const QList<quint16>& bins, int factor)
    {
        QList<unsigned short> out;
        Utils().rebin(bins, factor, out);
        return out;
    }

    // A scan of 200000 bins at the default 10 us, thus 2 s: the default rate of 100 gives about
    // 200 molecule bursts. The seed stays at its default, so equal arguments give the same scan in
    // every test.
    static WellScanGen::Scan well(
        int beads, int brightBins, int phase, int humps, int saturated, double rate = 100.0)
    {
        WellScanGen::Spec spec;
        spec.bins = 200000;
        spec.background = 0.2;
        spec.eventsPerSecond = rate;
        spec.beads = beads;
        spec.brightBins = brightBins;
        spec.phaseDisturbances = phase;
        spec.humps = humps;
        spec.saturatedRuns = saturated;
        return WellScanGen::generate(spec);
    }

    // True when a molecule burst (at most 20 bins long) lies within margin bins of index.
    static bool nearEvent(const WellScanGen::Scan& scan, int index, int margin)
    {
        // The starts are ascending, so the first one not below index - 20 - margin decides: if it
        // lies beyond index + margin, all later ones do too. For index 1000 and margin 4, a start
        // from 976 to 1004 counts. A well without molecules has an empty list and gives false.
        const auto it
            = std::lower_bound(scan.eventStarts.cbegin(), scan.eventStarts.cend(), index - 20 - margin);
        return it != scan.eventStarts.cend() && *it <= index + margin;
    }

    // Every defect of the given kinds holds a marked bin (index / factor in the mask), and every
    // marked bin lies within margin bins of a labelled defect or of a molecule burst: the
    // detectors, as they are meant to, also mark the brightest molecule bursts.
    static QString compareWithLabels(const WellScanGen::Scan& scan, const QList<uchar>& mask, int factor,
        QList<DefectKind> kinds, int margin)
    {
        // First direction: no stray marks. Mask entry i is placed at its first original bin, so
        // index, labels and margin are all in bins of the generated scan.
        for (qsizetype i = 0; i < mask.size(); ++i) {
            const int bin = int(i) * factor;
            if (mask[i] == 1 && !WellScanGen::nearDefect(scan, bin, margin) && !nearEvent(scan, bin, margin))
                return QStringLiteral("bin %1 marked away from every defect and event").arg(bin);
        }
        // Second direction: no missed defects. With an empty list of kinds this loop demands
        // nothing and only the stray marks are checked.
        for (const WellScanGen::Defect& d : scan.defects) {
            if (!kinds.contains(d.kind))
                continue;
            // One marked entry anywhere in the defect is enough. A defect at 402 with length 10
            // and factor 4 covers entries 100 (402 / 4) to 102 (411 / 4); the size check matters
            // because rebinning can leave the mask shorter than the rounded range.
            bool found = false;
            for (int i = d.start / factor; i <= (d.start + d.length - 1) / factor && i < mask.size(); ++i)
                found = found || mask[i] == 1;
            if (!found)
                return QStringLiteral("defect at %1 (kind %2) not marked").arg(d.start).arg(int(d.kind));
        }
        // An empty text means agreement; callers pass any other text to QVERIFY2 as the failure
        // message.
        return QString();
    }

private slots:
    void initTestCase()
    {
        // Qt Test runs this slot first and skips the test functions if it fails, so they can rely
        // on m_params being loaded.
        QVERIFY(m_configDir.isValid());
        QVERIFY(m_nimbro.initialize(NimbroTest::writePinnedConfig(m_configDir.path()), &m_params, true));
    }

    // One definition of the detector settings: the configuration record and the detectors' record
    // start from the same values, so a detector run without a configuration and an unloaded
    // configuration agree.
    void oneSetOfInitialValues()
    {
        // Both records are default-constructed and no configuration is read; comparing them
        // through DefectSettings references keeps the check to the settings they share.
        const AlgConfig config;
        const DefectParams params;
        const DefectSettings& fromConfig = config;
        const DefectSettings& fromParams = params;
        QCOMPARE(fromConfig.DetectBead, fromParams.DetectBead);
        QCOMPARE(fromConfig.DetectPhaseDist, fromParams.DetectPhaseDist);
        QCOMPARE(fromConfig.BeadThr_EFF1, fromParams.BeadThr_EFF1);
        QCOMPARE(fromConfig.BeadThr_EFF2, fromParams.BeadThr_EFF2);
        QCOMPARE(fromConfig.BeadCountThreshold, fromParams.BeadCountThreshold);
        QCOMPARE(fromConfig.AvgFilterWidth, fromParams.AvgFilterWidth);
        QCOMPARE(fromConfig.GuardBandWidth, fromParams.GuardBandWidth);
        QCOMPARE(fromConfig.PhaseDistThr, fromParams.PhaseDistThr);
        QCOMPARE(fromConfig.LFilterWidth, fromParams.LFilterWidth);
        QCOMPARE(fromConfig.LFilterWCoef, fromParams.LFilterWCoef);
        // The detectors' own values where no configuration gives others.
        QCOMPARE(params.BeadThr_EFF1, 0.7);
        QCOMPARE(params.BeadThr_EFF2, 600.0);
        QCOMPARE(params.LFilterWCoef, -1.0);
    }

    void constructorReadsTheConfiguration()
    {
        // These fields are set before the construction on purpose: the constructor has to replace
        // them through the pointer, which shows that the configuration wins over what the caller
        // put in.
        DefectParams dp;
        dp.DetectPhaseDist = true;
        dp.AvgFilterWidth = 99;
        dp.LFilterWCoef = 0.5;
        AdjustSampleBins adjust(&m_params, &dp);
        QCOMPARE(dp.DetectBead, defectNumber("DetectBead") != 0);
        QCOMPARE(dp.DetectPhaseDist, defectNumber("DetectPhaseDist") != 0);
        QCOMPARE(dp.BeadThr_EFF1, defectNumber("BeadThr_EFF1"));
        QCOMPARE(dp.BeadThr_EFF2, defectNumber("BeadThr_EFF2"));
        QCOMPARE(dp.BeadCountThreshold, int(defectNumber("BeadCountThreshold")));
        QCOMPARE(dp.AvgFilterWidth, int(defectNumber("AvgFilterWidth")));
        QCOMPARE(dp.GuardBandWidth, int(defectNumber("GuardBandWidth")));
        QCOMPARE(dp.PhaseDistThr, defectNumber("PhaseDistThr"));
        QCOMPARE(dp.LFilterWidth, int(defectNumber("LFilterWidth")));
        QCOMPARE(dp.LFilterWCoef, defectNumber("LFilterWCoef"));
    }

    void switchedOffDetectorsOnlyResetTheirMask()
    {
        // The stale entries 99 and 98 must survive, while the masks, of lengths 2 and 1
        // beforehand, must come back as 50 zeros. Callers can therefore index a mask by bin even
        // when its detector is off.
        DefectParams dp;
        AdjustSampleBins adjust(&m_params, &dp);
        dp.DetectBead = false;
        dp.DetectPhaseDist = false;
        DetectedDefects d;
        d.beadDefects = { 99 };
        d.phaseDefects = { 98 };
        d.beadMask = { 1, 1 };
        d.phaseMask = { 1 };
        const QList<unsigned short> bins(50, 500);
        QCOMPARE(adjust.DetectBead(bins, 1.0, d), 0);
        QCOMPARE(adjust.DetectPhaseDist(bins, 1.0, d), 0);
        QCOMPARE(d.beadDefects, QList<int> { 99 });
        QCOMPARE(d.phaseDefects, QList<int> { 98 });
        QCOMPARE(d.beadMask, QList<uchar>(50, 0));
        QCOMPARE(d.phaseMask, QList<uchar>(50, 0));
    }

    // The smoothed value is an integer quotient: a 7-bin sum of 71 over width 6 is 11, not 11.83.
    void beadSmoothingIsIntegerDivision_data()
    {
        QTest::addColumn<int>("brightBins");
        QTest::addColumn<bool>("detected");
        QTest::newRow("sum 71") << 1 << false;
        QTest::newRow("sum 72") << 2 << true;
    }
    void beadSmoothingIsIntegerDivision()
    {
        // Width 6 reaches 3 bins to each side, so 7 bins are summed but the sum is divided by 6.
        // All bins at 10 give 70; one bin at 11 gives 71 / 6 = 11, below the threshold of 11.5,
        // and two give 72 / 6 = 12, above it. A floating-point quotient of 11.83 would already
        // fail the first row.
        QFETCH(int, brightBins);
        QFETCH(bool, detected);
        DefectParams dp;
        AdjustSampleBins adjust(&m_params, &dp);
        dp.DetectBead = true;
        dp.AvgFilterWidth = 6;
        dp.GuardBandWidth = 5;
        dp.BeadThr_EFF1 = 0.0; // the threshold is the noise level itself
        QList<unsigned short> bins(40, 10);
        for (int i = 0; i < brightBins; ++i)
            bins[20 + i] = 11;
        DetectedDefects d;
        adjust.DetectBead(bins, 11.5, d);
        QCOMPARE(!d.beadDefects.isEmpty(), detected);
    }

    // The guard band marks 5 bins on each side of a detection, and the scan then moves on by 5
    // bins.
    void beadGuardBand_data()
    {
        QTest::addColumn<QList<int>>("bright");
        QTest::addColumn<QList<int>>("detections");
        QTest::addColumn<int>("markedFrom");
        QTest::addColumn<int>("markedTo");
        // A side that would cross the edge is dropped, not shortened: a detection at 2 marks 2 to
        // 7 rather than 0 to 7, and one at 97 of 100 bins marks 92 to 97.
        QTest::newRow("near the start") << QList<int> { 2 } << QList<int> { 2 } << 2 << 7;
        QTest::newRow("near the end") << QList<int> { 97 } << QList<int> { 97 } << 92 << 97;
        // After the detection at 20 the scan resumes at 25, so the bright bin at 23 is never
        // tested by itself, though the band 15 to 25 covers it.
        QTest::newRow("inside the step") << QList<int> { 20, 23 } << QList<int> { 20 } << 15 << 25;
        // Bin 25 is exactly where the scan resumes, so it is a detection of its own; the bands 15
        // to 25 and 20 to 30 join into 15 to 30.
        QTest::newRow("after the step") << QList<int> { 20, 25 } << QList<int> { 20, 25 } << 15 << 30;
    }
    void beadGuardBand()
    {
        QFETCH(QList<int>, bright);
        QFETCH(QList<int>, detections);
        QFETCH(int, markedFrom);
        QFETCH(int, markedTo);
        DefectParams dp;
        AdjustSampleBins adjust(&m_params, &dp);
        dp.DetectBead = true;
        // With width 1 each bin is its own smoothed value, and with BeadThr_EFF1 at 0 the
        // threshold is the noise level 5.0, so exactly the bins set to 10 exceed it.
        dp.AvgFilterWidth = 1;
        dp.GuardBandWidth = 5;
        dp.BeadThr_EFF1 = 0.0;
        QList<unsigned short> bins(100, 0);
        for (int i : bright)
            bins[i] = 10;
        DetectedDefects d;
        adjust.DetectBead(bins, 5.0, d);
        QCOMPARE(d.beadDefects, detections);
        QList<uchar> expected(100, 0);
        for (int i = markedFrom; i <= markedTo; ++i)
            expected[i] = 1;
        QCOMPARE(d.beadMask, expected);
    }

    // The bead scan against the plain procedure: window sums from running sums, integer division.
    void beadScanAgainstReference_data()
    {
        // The widths cover even and odd windows and the single bin: widths 6 and 7 both sum 7 bins
        // but divide by 6 and 7, width 4 sums 5 bins, and width 1 sums one.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("guard");
        QTest::addColumn<double>("eff1");
        QTest::newRow("width 6, guard 5") << 6 << 5 << 0.7;
        QTest::newRow("width 7, guard 1") << 7 << 1 << 0.7;
        QTest::newRow("width 1, guard 3") << 1 << 3 << 0.9;
        QTest::newRow("width 4, low threshold") << 4 << 2 << 0.1;
    }
    void beadScanAgainstReference()
    {
        QFETCH(int, width);
        QFETCH(int, guard);
        QFETCH(double, eff1);
        DefectParams dp;
        AdjustSampleBins adjust(&m_params, &dp);
        dp.DetectBead = true;
        dp.AvgFilterWidth = width;
        dp.GuardBandWidth = guard;
        dp.BeadThr_EFF1 = eff1;
        // Beads, bright bins and a saturated run together with a high molecule rate give the scan
        // many crossings of the threshold to compare.
        const QList<unsigned short> bins = rebinned(well(4, 2, 0, 0, 1, 300.0).bins, 4);
        const double noise = 0.8;
        DetectedDefects d;
        adjust.DetectBead(bins, noise, d);

        const int n = int(bins.size());
        const int h = width / 2;
        // c[i] is the sum of bins 0 to i. It is 64 bits wide because 50000 bins of up to 65535 can
        // add up to more than a 32-bit int holds.
        std::vector<qint64> c(n);
        double m = 0.0;
        for (int i = 0; i < n; ++i) {
            c[i] = (i > 0 ? c[i - 1] : 0) + bins[i];
            m += bins[i];
        }
        m /= n;
        // The threshold rises with the square root of the mean count m, so a brighter well needs a
        // larger excess over the noise.
        const double threshold = noise + eff1 * std::sqrt(dp.BeadThr_EFF2 * m);
        QList<int> expected;
        QList<uchar> mask(n, 0);
        for (int i = 0; i < n;) {
            // Within h bins of either end the window would leave the data, so the raw count is
            // used. Elsewhere the sum over i - h to i + h is a difference of two running sums,
            // with 0 in place of c[-1] when i equals h. The division happens in integers before
            // the conversion to double and must stay there.
            const double f = (i < h || i >= n - h)
                ? double(bins[i])
                : double((c[i + h] - (i - h > 0 ? c[i - h - 1] : 0)) / width);
            if (f > threshold) {
                expected.append(i);
                // Same edge rule as in beadGuardBand: the loop starts or ends at i itself when the
                // band would not fit on that side, which also keeps j within the mask.
                for (int j = (i < guard ? i : i - guard); j <= (i >= n - guard ? i : i + guard); ++j)
                    mask[j] = 1;
                // Moving on by guard, not by one, decides which positions are listed. The guard
                // must be at least 1, as in each row, or the loop would stay on the same bin.
                i += guard;
            } else {
                ++i;
            }
        }
        // Without a detection the two comparisons below would agree on empty results and prove
        // nothing.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(d.beadDefects, expected);
        QCOMPARE(d.beadMask, mask);
    }

    void brightBinThreshold_data()
    {
        // The limit is the mean of the two thresholds, (12 + 48) / 2 = 30, and a count must exceed
        // it: 30 stays unflagged and 31 is flagged.
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("flagged");
        QTest::newRow("none") << 4 << false;
        QTest::newRow("at the threshold") << 30 << false;
        QTest::newRow("above") << 31 << true;
    }
    void brightBinThreshold()
    {
        QFETCH(int, count);
        QFETCH(bool, flagged);
        // All bins at the noise level 4: quartiles 4, so the outlier threshold is 4k and the
        // super-bright one (4 + 6 * 2) k; with the configured k = 3 the threshold is 30.
        const double k = defectNumber("OutlierMultiplesForBrightBins");
        // Guards the rows themselves: if the configured multiple or NumOfSigma changes, this fails
        // first and shows that the counts 30 and 31 no longer straddle the limit.
        QCOMPARE((4.0 * k + (4.0 + m_params.NumOfSigma * 2.0) * k) * 0.5, 30.0);
        DefectParams dp;
        AdjustSampleBins adjust(&m_params, &dp);
        QList<unsigned short> bins(400, 4);
        bins[123] = static_cast<unsigned short>(count);
        DetectedDefects d;
        // The entry 7 stands for an earlier detector's result; bright bins are appended to the
        // same list, so it must still be there afterwards.
        d.beadDefects = { 7 };
        adjust.DetectBrightBins(bins, 4.0, d);
        QCOMPARE(d.beadDefects, flagged ? (QList<int> { 7, 123 }) : QList<int> { 7 });
        QCOMPARE(d.beadMask.size(), 400);
        QCOMPARE(d.beadMask[123], uchar(flagged ? 1 : 0));
    }

    void phaseDisturbanceFewEvents()
    {
        // A single event bin has no interval to a neighbour, so there is nothing to judge; the
        // mask must still come back at full length and all zero.
        DefectParams dp;
        AdjustSampleBins adjust(&m_params, &dp);
        dp.DetectPhaseDist = true;
        QList<unsigned short> bins(100, 0);
        bins[40] = 50;
        DetectedDefects d;
        adjust.DetectPhaseDist(bins, 1.0, d);
        QVERIFY(d.phaseDefects.isEmpty());
        QCOMPARE(d.phaseMask, QList<uchar>(100, 0));
    }

    // A mean interval of 4 with the fraction 0.2 gives the limit 1.01, not 0.8: a run of
    // adjacent event bins (intervals 1) is then a disturbance.
    void phaseDisturbanceLimitFloor()
    {
        DefectParams dp;
        AdjustSampleBins adjust(&m_params, &dp);
        dp.DetectPhaseDist = true;
        dp.PhaseDistThr = 0.2;
        dp.LFilterWidth = 5;
        dp.LFilterWCoef = -1.0;
        QList<unsigned short> bins(1000, 0);
        QList<int> events;
        // 50 adjacent event bins, 100 to 149, give 49 intervals of 1.
        for (int i = 100; i < 150; ++i)
            events.append(i);
        // 49 more events at a spacing of 7, from 156 to 492, give 49 intervals of 7. The mean is
        // (49 * 1 + 49 * 7) / 98 = 4. Changing either count shifts this mean and with it the limit
        // under test.
        for (int j = 1; j <= 49; ++j)
            events.append(149 + 7 * j);
        for (int e : events)
            bins[e] = 50;
        DetectedDefects d;
        adjust.DetectPhaseDist(bins, 1.0, d);
        // At least 38 of the 50 adjacent bins must be listed, which leaves room for the ends of
        // the run, and none of the evenly spaced events may be.
        QVERIFY(d.phaseDefects.size() >= 38);
        for (int p : d.phaseDefects) {
            QVERIFY2(p >= 100 && p < 150, qPrintable(QString::number(p)));
            QCOMPARE(d.phaseMask[p], uchar(1));
        }
        // Each listed position is marked, so equal totals also rule out extra marks and positions
        // listed twice.
        QCOMPARE(std::count(d.phaseMask.cbegin(), d.phaseMask.cend(), uchar(1)), d.phaseDefects.size());
    }

    void multiscaleBinTimes_data()
    {
        QTest::addColumn<int>("sampleBintime");
        QTest::addColumn<int>("reportBintime");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("maskSize");
        // The mask is in report bins: 20000 bins of 10 us fill 5000 bins of 40 us, and at 20 us
        // they fill 10000.
        QTest::newRow("10 to 40") << 10 << 40 << 0 << 5000;
        QTest::newRow("20 to 40") << 20 << 40 << 0 << 10000;
        QTest::newRow("30 to 40") << 30 << 40 << -1 << 1;
        // Refused although 30 is a multiple of 10, so a whole ratio of the two bin times is not
        // enough. In the refused rows the size 1 is that of the mask set before the call.
        QTest::newRow("10 to 30") << 10 << 30 << -1 << 1;
        QTest::newRow("0") << 0 << 40 << -1 << 1;
    }
    void multiscaleBinTimes()
    {
        QFETCH(int, sampleBintime);
        QFETCH(int, reportBintime);
        QFETCH(int, result);
        QFETCH(int, maskSize);
        DefectParams dp;
        AdjustSampleBins adjust(&m_params, &dp);
        const QList<unsigned short> bins = well(0, 0, 0, 0, 0).bins.mid(0, 20000);
        DetectedDefects d;
        // A mask of one entry and an impossible negative score, so that a refused call can be seen
        // to leave both alone and a successful one to replace both.
        d.multiscaleMask = { 1 };
        d.multiscaleDefectScore = -3.0;
        // The log is read before the call so that only what the call adds to it is searched for
        // the message.
        const QString before = NimbroTest::readFile(NimbroTest::logPath());
        QCOMPARE(adjust.DetectMultiscaleDefects(bins, sampleBintime, d, reportBintime), result);
        QCOMPARE(d.multiscaleMask.size(), maskSize);
        if (result < 0) {
            QCOMPARE(d.multiscaleDefectScore, -3.0);
            QVERIFY(NimbroTest::logSince(before).contains(
                QStringLiteral("[Critical] DetectMultiscaleDefects failed")));
        } else {
            QVERIFY(d.multiscaleDefectScore >= 0.0);
        }
    }

    void multiscaleFindsHumps()
    {
        DefectParams dp;
        AdjustSampleBins adjust(&m_params, &dp);
        const WellScanGen::Scan scan = well(0, 0, 0, 3, 0);
        DetectedDefects d;
        QCOMPARE(adjust.DetectMultiscaleDefects(scan.bins, 10, d, 40), 0);
        QVERIFY(!d.multiscaleDefects.isEmpty());
        // The hump lengths are 2 to 5 ms, 200 to 500 bins of 10 us; the margin of 1000 bins allows
        // marks up to 10 ms outside a label.
        const QString problem = compareWithLabels(scan, d.multiscaleMask, 4, { DefectKind::Hump }, 1000);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Each flagged millisecond maps to 25 report bins.
        QCOMPARE(d.multiscaleDefects.size() % 25, 0);
        QVERIFY(d.multiscaleDefectScore >= 0.0);
    }

    void multiscaleOnCleanWell_data()
    {
        QTest::addColumn<double>("rate");
        // The blank row has neither defects nor bursts, so it must give no defects at all; the
        // other rows may have marks near a molecule burst.
        QTest::newRow("blank") << 0.0;
        QTest::newRow("standard") << 100.0;
        QTest::newRow("bright standard") << 2000.0;
    }
    void multiscaleOnCleanWell()
    {
        QFETCH(double, rate);
        DefectParams dp;
        AdjustSampleBins adjust(&m_params, &dp);
        DetectedDefects d;
        const WellScanGen::Scan scan = well(0, 0, 0, 0, 0, rate);
        QCOMPARE(adjust.DetectMultiscaleDefects(scan.bins, 10, d, 40), 0);
        if (rate == 0.0)
            QVERIFY2(d.multiscaleDefects.isEmpty(), qPrintable(QString::number(d.multiscaleDefects.size())));
        // No kinds are passed because the scan holds no labelled defects; only the places of the
        // marks are checked.
        const QString problem = compareWithLabels(scan, d.multiscaleMask, 4, {}, 1000);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(d.multiscaleDefectScore >= 0.0);
    }

    // A flat or dark well has no deviation: zero skewness, no defects, a finite score.
    void multiscaleFlatWell_data()
    {
        QTest::addColumn<int>("value");
        QTest::newRow("dark") << 0;
        QTest::newRow("flat") << 3;
    }
    void multiscaleFlatWell()
    {
        // With zero deviation a plain skewness would be 0 / 0, hence the search for nan in the
        // log.
        QFETCH(int, value);
        DefectParams dp;
        AdjustSampleBins adjust(&m_params, &dp);
        DetectedDefects d;
        const QString before = NimbroTest::readFile(NimbroTest::logPath());
        QCOMPARE(adjust.DetectMultiscaleDefects(QList<unsigned short>(100000, value), 10, d, 40), 0);
        QVERIFY(d.multiscaleDefects.isEmpty());
        QCOMPARE(d.multiscaleMask, QList<uchar>(25000, 0));
        QCOMPARE(d.multiscaleDefectScore, 0.0);
        const QString log = NimbroTest::logSince(before);
        QVERIFY2(!log.contains(QStringLiteral("nan")), qPrintable(log));
        // The trailing space makes the match exact: a value such as 0.5 would not pass as 0.
        QVERIFY(log.contains(QStringLiteral(" skewness=0 ")));
    }

    void multiscaleNegativeSkewness()
    {
        DefectParams dp;
        AdjustSampleBins adjust(&m_params, &dp);
        // Mostly bright milliseconds with a few dark ones: the skewness is negative.
        QList<unsigned short> bins(100000, 3);
        // The well is 1000 ms long at 100 bins each; milliseconds 10, 30, 50, 70 and 90 are dark.
        // These few low values pull the tail below the mean.
        for (int ms = 10; ms < 100; ms += 20)
            std::fill(bins.begin() + ms * 100, bins.begin() + ms * 100 + 100, 0);
        DetectedDefects d;
        const QString before = NimbroTest::readFile(NimbroTest::logPath());
        QCOMPARE(adjust.DetectMultiscaleDefects(bins, 10, d, 40), 0);
        const QString log = NimbroTest::logSince(before);
        // The message ends in the minus sign, so it shows that a negative value was computed; the
        // next check shows that 0 is then used in its place.
        QVERIFY(log.contains(QStringLiteral("[Info] DetectMultiscaleDefects computes negative skewness -")));
        QVERIFY(log.contains(QStringLiteral(" skewness=0 ")));
        QVERIFY(d.multiscaleDefects.isEmpty());
        QVERIFY(d.multiscaleDefectScore >= 0.0);
    }

    void multiscaleTooShort()
    {
        DefectParams dp;
        AdjustSampleBins adjust(&m_params, &dp);
        DetectedDefects d;
        // 150 bins of 10 us hold a single whole millisecond. That is not an error: the call
        // returns 0, finds nothing and still sizes the mask, to 150 / 4 = 37 entries.
        QCOMPARE(adjust.DetectMultiscaleDefects(QList<unsigned short>(150, 40), 10, d, 40), 0);
        QVERIFY(d.multiscaleDefects.isEmpty());
        QCOMPARE(d.multiscaleMask.size(), 37);
    }

    // Beads on 40 us bins, as the rebinned defect step sees them: found where put, nowhere else.
    void beadsOnGeneratedWells_data()
    {
        QTest::addColumn<int>("beads");
        QTest::addColumn<double>("rate");
        QTest::newRow("blank") << 0 << 0.0;
        QTest::newRow("clean") << 0 << 100.0;
        QTest::newRow("three beads") << 3 << 100.0;
    }
    void beadsOnGeneratedWells()
    {
        QFETCH(int, beads);
        QFETCH(double, rate);
        DefectParams dp;
        AdjustSampleBins adjust(&m_params, &dp);
        // The detector has to be switched on by the configuration here, since a detector that is
        // off would pass the rows without beads unnoticed.
        QVERIFY(dp.DetectBead);
        const WellScanGen::Scan scan = well(beads, 0, 0, 0, 0, rate);
        const QList<unsigned short> bins = rebinned(scan.bins, 4);
        DetectedDefects d;
        // The noise level 0.8 is the background of 0.2 photons per bin taken over four bins.
        adjust.DetectBead(bins, 0.8, d);
        if (rate == 0.0)
            QVERIFY(d.beadDefects.isEmpty());
        // Marks may reach past a bead by the guard band plus half the smoothing window, and one
        // more bin covers the rounding to whole 40 us bins. The factor 4 converts this to original
        // bins: a guard of 5 and a width of 6 would give 4 * (5 + 3 + 1) = 36.
        const QString problem = compareWithLabels(
            scan, d.beadMask, 4, { DefectKind::Bead }, 4 * (dp.GuardBandWidth + dp.AvgFilterWidth / 2 + 1));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void brightAndSaturatedBinsOnGeneratedWells_data()
    {
        QTest::addColumn<int>("bright");
        QTest::addColumn<int>("saturated");
        QTest::addColumn<double>("rate");
        QTest::newRow("blank") << 0 << 0 << 0.0;
        QTest::newRow("clean") << 0 << 0 << 100.0;
        QTest::newRow("bright bins") << 5 << 0 << 100.0;
        QTest::newRow("saturated runs") << 0 << 3 << 100.0;
    }
    void brightAndSaturatedBinsOnGeneratedWells()
    {
        QFETCH(int, bright);
        QFETCH(int, saturated);
        QFETCH(double, rate);
        DefectParams dp;
        AdjustSampleBins adjust(&m_params, &dp);
        const WellScanGen::Scan scan = well(0, bright, 0, 0, saturated, rate);
        const QList<unsigned short> bins = rebinned(scan.bins, 4);
        DetectedDefects d;
        adjust.DetectBrightBins(bins, 0.8, d);
        if (rate == 0.0)
            QVERIFY(d.beadDefects.isEmpty());
        // Bright bins carry no guard band in this check, so the margin is just one rebinned bin, 4
        // original ones. It is needed because a defect can begin in the middle of a group of four.
        const QString problem
            = compareWithLabels(scan, d.beadMask, 4, { DefectKind::BrightBin, DefectKind::Saturated }, 4);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Without molecules every mark lies in the disturbance; with them, the events next to a
    // burst of adjacent event bins can be marked too (their local intervals are short).
    void phaseDisturbanceOnGeneratedWells_data()
    {
        QTest::addColumn<int>("disturbances");
        QTest::addColumn<double>("rate");
        QTest::newRow("blank") << 0 << 0.0;
        QTest::newRow("disturbance") << 1 << 0.0;
        QTest::newRow("disturbance and molecules") << 1 << 50.0;
    }
    void phaseDisturbanceOnGeneratedWells()
    {
        QFETCH(int, disturbances);
        QFETCH(double, rate);
        DefectParams dp;
        AdjustSampleBins adjust(&m_params, &dp);
        // Switched on explicitly after the construction, so the test does not depend on the
        // configured value.
        dp.DetectPhaseDist = true;
        const WellScanGen::Scan scan = well(0, 0, disturbances, 0, 0, rate);
        DetectedDefects d;
        // Runs on the original 10 us bins, with their background of 0.2 as the noise level: the
        // events of a disturbance are 2 or 3 bins apart, and rebinning by 4 would merge them.
        adjust.DetectPhaseDist(scan.bins, 0.2, d);
        // Counts the marks within 30 bins of the labelled disturbance. At least 400 bins at a
        // spacing of at most 3 hold 134 or more event bins, so asking for more than 20 leaves a
        // wide margin.
        int inside = 0;
        for (int p : std::as_const(d.phaseDefects)) {
            const bool near = WellScanGen::nearDefect(scan, p, 30);
            inside += near ? 1 : 0;
            if (rate == 0.0)
                QVERIFY2(near, qPrintable(QString::number(p)));
        }
        if (disturbances == 0)
            QVERIFY(d.phaseDefects.isEmpty());
        else
            QVERIFY2(inside > 20, qPrintable(QString::number(inside)));
    }
};

// Provides a main with a QCoreApplication and no GUI. The moc include below is needed because the
// Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestAdjustSampleBins)
#include "tst_adjustsamplebins.moc"
