/*
 * Tests how DetectDeeps turns binned photon counts into events, event photons, positions and
 * intervals, and how its filter smooths a series. A bin is an event when its count exceeds the
 * level plus a number of sigmas, where sigma is the square root of the noise level. Several
 * counting methods share that rule, so the tests run the same bins through them and compare the
 * results. Small cases are worked out by hand, while simulated wells check the trend with the
 * event rate and the agreement between two forms of the same count. Most calls use a fresh
 * detector, because counts and thresholds stay in its members after a call.
 */
#include "DetectDeeps.h"
#include "FuzzyCompare.h"
#include "Utils.h"
#include "WellScanGenerator.h"

#include <QTest>

#include <cmath>
#include <random>

// Counting of detected events and event photons, event intervals and the local-statistics filter.
class TestDetectDeeps : public QObject
{
    Q_OBJECT

    static AnalysisParams params(double nSigma = 6.0, int normalizeSeconds = 1, double baseline = 0.0)
    {
        AnalysisParams p;
        p.NumOfSigma = nSigma;
        // Tests that pass 0 seconds get raw counts back, with no scaling to a time span.
        p.NormalizeWellScanTimeInSeconds = normalizeSeconds;
        p.BaselineNoise = baseline;
        return p;
    }

private slots:
    // The fixed-threshold count leaves the level margin as construction set it: zero, not garbage.
    void membersStartAtZero()
    {
        AnalysisParams p = params();
        DetectDeeps deeps(&p);
        QCOMPARE(deeps.m_eventCount, 0);
        QCOMPARE(deeps.m_levelOffset, 0.0);
        QCOMPARE(deeps.m_eventThreshold, 0.0);
        double de = 0, dep = 0, ep = 0;
        QList<int> positions;
        // The threshold is 4 + 6 * sqrt(4) = 16, so only the bin of 30 counts as an event.
        deeps.DetectDEpEPpRovurIri(
            QList<unsigned short> { 0, 30, 1 }, DetectedDefects(), 4.0, de, dep, positions, ep);
        QCOMPARE(deeps.m_levelOffset, 0.0);
        QCOMPARE(deeps.m_eventCount, 1);
        QCOMPARE(deeps.m_eventThreshold, 16.0);
    }

    void thresholdIsStrict_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("events");
        // A count equal to the threshold of 16 is not an event; it has to be exceeded.
        QTest::newRow("at threshold") << 16 << 0;
        QTest::newRow("one above") << 17 << 1;
    }
    void thresholdIsStrict()
    {
        QFETCH(int, count);
        QFETCH(int, events);
        AnalysisParams p = params(6.0, 0);
        const QList<unsigned short> bins { 0, static_cast<unsigned short>(count), 2 };
        const QList<double> levels(3, 4.0);
        // Starting at -1 makes an output that a method never writes fail the comparison.
        double de = -1, dep = -1, ep = -1;
        QList<int> positions;
        QList<double> thresholds;

        DetectDeeps(&p).DetectDEp(bins, 40, levels, 4.0, de, dep, positions);
        QCOMPARE(int(de), events);
        // Each method starts with an empty list, so the size checked at the end belongs to the
        // interval call alone.
        positions.clear();
        DetectDeeps(&p).DetectDEpEPp(
            bins, DetectedDefects(), levels, 4.0, de, dep, positions, ep, thresholds);
        QCOMPARE(int(de), events);
        QCOMPARE(thresholds, (QList<double> { 16.0, 16.0, 16.0 }));
        positions.clear();
        DetectDeeps(&p).DetectDEpEPpRovurIri(bins, DetectedDefects(), 4.0, de, dep, positions, ep);
        QCOMPARE(int(de), events);
        QList<int> intervals;
        positions.clear();
        DetectDeeps(&p).DetectEventIntervals(bins, 4.0, positions, intervals);
        QCOMPARE(int(positions.size()), events);
    }

    void normalisation_data()
    {
        QTest::addColumn<int>("binTime");
        QTest::addColumn<double>("factor");
        // The 25000 bins last one second at 40 us and two seconds at 80 us, so scaling to one
        // second keeps the counts in the first case and halves them in the second.
        QTest::newRow("one second at 40 us") << 40 << 1.0;
        QTest::newRow("two seconds at 80 us") << 80 << 0.5;
    }
    void normalisation()
    {
        QFETCH(int, binTime);
        QFETCH(double, factor);
        AnalysisParams p = params();
        QList<unsigned short> bins(25000, 0);
        // One bin in a hundred is bright, which makes 250 events. Each has 50 counts over a level
        // of 1, hence 49 photons apiece.
        for (int i = 0; i < bins.size(); i += 100)
            bins[i] = 50;
        const QList<double> levels(bins.size(), 1.0);
        double de = 0, dep = 0;
        QList<int> positions;
        DetectDeeps deeps(&p);
        deeps.DetectDEp(bins, static_cast<unsigned short>(binTime), levels, 1.0, de, dep, positions);
        // The member keeps the raw number of events; the scaling applies to the returned values
        // only.
        QCOMPARE(deeps.m_eventCount, 250);
        COMPARE_DOUBLE(de, 250 * factor, 1e-12);
        COMPARE_DOUBLE(dep, 250 * 49.0 * factor, 1e-12);
        QCOMPARE(positions.size(), 250);
    }

    void singleUsableBin()
    {
        AnalysisParams p = params();
        // The methods called here take no bin time argument, so it has to come from the
        // parameters.
        p.AnalysisBinTime = 40;
        DetectedDefects defects;
        // Bin 0 is masked as a defect. Its 90 counts would otherwise pass the threshold of 16 and
        // add a second event.
        defects.beadDefects = { 0 };
        defects.beadMask = { 1, 0 };
        const QList<unsigned short> bins { 90, 30 };
        double de = 0, dep = 0, ep = 0;
        QList<int> positions;
        // The fixed-threshold count normalises only from two usable bins on.
        DetectDeeps(&p).DetectDEpEPpRovurIri(bins, defects, 4.0, de, dep, positions, ep);
        // With a single usable bin this method returns the plain count of 1, and the position
        // still refers to the full list of bins.
        QCOMPARE(de, 1.0);
        QCOMPARE(positions, QList<int> { 1 });
        QList<double> thresholds;
        positions.clear();
        DetectDeeps(&p).DetectDEpEPp(
            bins, defects, QList<double> { 4.0 }, 4.0, de, dep, positions, ep, thresholds);
        // The per-bin variant does scale a single bin: one event in 40 us becomes 25000 per
        // second, and its 30 - 4 = 26 photons become 650000.
        COMPARE_DOUBLE(de, 1e6 / 40.0, 1e-12);
        COMPARE_DOUBLE(dep, 26.0 * 1e6 / 40.0, 1e-12);
    }

    void baselineMargin()
    {
        AnalysisParams p = params(6.0, 0, 4.0);
        DetectDeeps deeps(&p);
        double de = 0, dep = 0;
        QList<int> positions;
        deeps.DetectDEp(QList<unsigned short> { 1 }, 40, QList<double> { 9.0 }, 9.0, de, dep, positions);
        // A baseline noise of 4 gives a margin of about 14.7. The threshold is still built from
        // the noise level alone: 9 + 6 * 3 = 27.
        COMPARE_DOUBLE(deeps.m_levelOffset, 6.0 * std::sqrt(6.0), 1e-15);
        COMPARE_DOUBLE(deeps.m_eventThreshold, 9.0 + 6.0 * 3.0, 1e-15);
    }

    void eventPhotons_data()
    {
        // Three ranges have their own formula: up to and including the level, between level and
        // threshold, and above the threshold. With noise 4 the borders are 4 and 16. Both methods
        // return count minus level at the top, but they differ in the two lower ranges.
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("noise");
        QTest::addColumn<double>("perBinLevels");
        QTest::addColumn<double>("fixedThreshold");
        QTest::newRow("zero") << 0 << 4.0 << 0.0 << 0.0;
        // At or below the level, the per-bin method subtracts sqrt(0.75) * count^0.9 and the
        // fixed-threshold method subtracts count^0.6. For a count of 1 that leaves about 0.134 and
        // exactly 0.
        QTest::newRow("one below the level") << 1 << 4.0 << 1.0 - std::sqrt(0.75) << 0.0;
        QTest::newRow("three below the level")
            << 3 << 4.0 << 3.0 - std::sqrt(0.75) * std::pow(3.0, 0.9) << 3.0 - std::pow(3.0, 0.6);
        // A count equal to the level still takes the lower formula, giving about 0.984 and 1.703.
        QTest::newRow("at the level")
            << 4 << 4.0 << 4.0 - std::sqrt(0.75) * std::pow(4.0, 0.9) << 4.0 - std::pow(4.0, 0.6);
        // Between the borders the per-bin method takes off only three quarters of the level, 6 - 3
        // = 3, whereas the fixed-threshold method takes off all of it, 6 - 4 = 2.
        QTest::newRow("between level and threshold") << 6 << 4.0 << 6.0 - 0.75 * 4.0 << 2.0;
        QTest::newRow("above the threshold") << 30 << 4.0 << 26.0 << 26.0;
        QTest::newRow("large count below a bright level")
            << 100 << 200.0 << 100.0 - std::sqrt(0.75) * std::pow(100.0, 0.9) << 100.0 - std::pow(100.0, 0.6);
    }
    void eventPhotons()
    {
        QFETCH(int, count);
        QFETCH(double, noise);
        QFETCH(double, perBinLevels);
        QFETCH(double, fixedThreshold);
        AnalysisParams p = params(6.0, 0);
        const QList<unsigned short> bins { static_cast<unsigned short>(count) };
        double de = 0, dep = 0, ep = -1;
        QList<int> positions;
        QList<double> thresholds;
        DetectDeeps(&p).DetectDEpEPp(
            bins, DetectedDefects(), QList<double> { noise }, noise, de, dep, positions, ep, thresholds);
        COMPARE_DOUBLE(ep, perBinLevels, 1e-14);
        DetectDeeps(&p).DetectDEpEPpRovurIri(bins, DetectedDefects(), noise, de, dep, positions, ep);
        COMPARE_DOUBLE(ep, fixedThreshold, 1e-14);
    }

    void defectBinsTakeNoLevel()
    {
        AnalysisParams p = params(1.0, 0);
        DetectedDefects defects;
        // Bins 0 and 2 are defects, so the level list holds three entries, one each for bins 1, 3
        // and 4. Indexing it by bin number would pair the wrong level with a bin.
        defects.beadDefects = { 0, 2 };
        defects.beadMask = { 1, 0, 1, 0, 0 };
        const QList<unsigned short> bins { 50, 10, 50, 10, 0 };
        double de = 0, dep = 0, ep = 0;
        QList<int> positions;
        QList<double> thresholds;
        DetectDeeps(&p).DetectDEpEPp(
            bins, defects, QList<double> { 1.0, 20.0, 0.5 }, 1.0, de, dep, positions, ep, thresholds);
        // Sigma comes from the overall noise level of 1, not from the level of each bin, so the
        // second threshold is 20 + 1 = 21 and not 20 + sqrt(20).
        QCOMPARE(thresholds, (QList<double> { 2.0, 21.0, 1.5 }));
        // Bin 1 passes with 10 over 2, bin 3 fails with 10 under 21, and bin 4 is empty. The only
        // event contributes 10 - 1 = 9 photons.
        QCOMPARE(positions, QList<int> { 1 });
        QCOMPARE(dep, 9.0);
    }

    void isDefectBin_data()
    {
        QTest::addColumn<QList<int>>("beadDefects");
        QTest::addColumn<QList<int>>("phaseDefects");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("expected");
        QTest::newRow("lists empty") << QList<int> {} << QList<int> {} << 1 << false;
        QTest::newRow("bead") << QList<int> { 1 } << QList<int> {} << 1 << true;
        QTest::newRow("phase") << QList<int> {} << QList<int> { 2 } << 2 << true;
        // The mask does flag bin 2, but a mask counts only while its defect list has entries.
        QTest::newRow("phase mask without its list") << QList<int> { 1 } << QList<int> {} << 2 << false;
        QTest::newRow("negative index") << QList<int> { 1 } << QList<int> { 2 } << -1 << false;
        QTest::newRow("beyond the bins") << QList<int> { 1 } << QList<int> { 2 } << 4 << false;
        // Index 3 is a valid bin, yet both masks hold three entries, so the lookup must answer
        // false without reading past them.
        QTest::newRow("beyond the masks") << QList<int> { 1 } << QList<int> { 2 } << 3 << false;
    }
    void isDefectBin()
    {
        QFETCH(QList<int>, beadDefects);
        QFETCH(QList<int>, phaseDefects);
        QFETCH(int, index);
        QFETCH(bool, expected);
        DetectedDefects d;
        d.beadDefects = beadDefects;
        d.phaseDefects = phaseDefects;
        d.beadMask = { 0, 1, 0 };
        d.phaseMask = { 0, 0, 1 };
        // The leading colons select the free function; without them the name would resolve to this
        // test method.
        QCOMPARE(::isDefectBin(QList<unsigned short>(4, 0), index, d), expected);
    }

    void lfilterCases_data()
    {
        QTest::addColumn<QList<int>>("series");
        QTest::addColumn<int>("halfWidth");
        QTest::addColumn<double>("gain");
        QTest::addColumn<QList<double>>("expected");
        // With a half width of 0 the window is the value itself, so mean and value agree and the
        // gain makes no difference. A gain of -1 asks for the adaptive one.
        QTest::newRow("width 0, adaptive")
            << QList<int> { 3, 8, 1 } << 0 << -1.0 << QList<double> { 3, 8, 1 };
        QTest::newRow("width 0, gain 0") << QList<int> { 3, 8, 1 } << 0 << 0.0 << QList<double> { 3, 8, 1 };
        // Gain 0 returns the window mean, with the edge values repeated beyond the ends: (3 + 3 +
        // 6) / 3 = 4 and (6 + 9 + 9) / 3 = 8.
        QTest::newRow("moving average") << QList<int> { 3, 6, 9 } << 1 << 0.0 << QList<double> { 4, 6, 8 };
        // Gain 1 returns the series itself, since the output is the mean plus the gain times the
        // distance from it.
        QTest::newRow("gain 1") << QList<int> { 3, 6, 9 } << 1 << 1.0 << QList<double> { 3, 6, 9 };
        QTest::newRow("one value") << QList<int> { 5 } << 3 << -1.0 << QList<double> { 5 };
        QTest::newRow("empty") << QList<int> {} << 2 << -1.0 << QList<double> {};
    }
    void lfilterCases()
    {
        QFETCH(QList<int>, series);
        QFETCH(int, halfWidth);
        QFETCH(double, gain);
        QFETCH(QList<double>, expected);
        AnalysisParams p = params();
        QList<double> out;
        DetectDeeps(&p).LFilter(series, halfWidth, gain, 2.0, out);
        COMPARE_DOUBLE_VECTORS(out, expected, 1e-14);
    }

    // The adaptive filter against a moving mean and variance over the edge-padded series.
    void lfilterAgainstMovingStatistics()
    {
        std::mt19937 rng(42);
        std::poisson_distribution<int> draw(30.0);
        QList<int> series;
        // The raised stretch from 151 to 169 gives windows at its edges a large variance, which
        // pushes their gain towards 1, while the rest stays near the noise.
        for (int i = 0; i < 300; ++i)
            series.append(draw(rng) + (i > 150 && i < 170 ? 200 : 0));
        const int w = 5;
        // A Poisson distribution has a variance equal to its mean, so 30 matches the noise drawn
        // above.
        const double noiseVariance = 30.0;
        AnalysisParams p = params();
        QList<double> out;
        DetectDeeps(&p).LFilter(series, w, -1.0, noiseVariance, out);
        QCOMPARE(out.size(), series.size());
        const int n = int(series.size());
        for (int i = 0; i < n; ++i) {
            double sum = 0.0, squares = 0.0;
            for (int j = i - w; j <= i + w; ++j) {
                // Clamping the index repeats the first and last value, which is the padding
                // expected of the filter.
                const double v = series[std::clamp(j, 0, n - 1)];
                sum += v;
                squares += v * v;
            }
            const double mean = sum / (2 * w + 1);
            const double variance = squares / (2 * w + 1) - mean * mean;
            // A window whose variance equals the noise gets a gain of about 0.5, and a flat window
            // gets 0 and so returns its mean. The small constant keeps the denominator above zero.
            const double gain = variance / (variance + noiseVariance + 1e-7);
            COMPARE_DOUBLE_ABS(out[i], (series[i] - mean) * gain + mean, 1e-9);
        }
    }

    void eventIntervals()
    {
        AnalysisParams p = params();
        QList<unsigned short> bins(12, 1);
        bins[5] = bins[6] = bins[10] = 40;
        QList<int> positions;
        QList<int> intervals;
        DetectDeeps(&p).DetectEventIntervals(bins, 1.0, positions, intervals);
        QCOMPARE(positions, (QList<int> { 5, 6, 10 }));
        // The first event has no predecessor and gets 0; the others get the distance to the
        // previous one, 6 - 5 = 1 and 10 - 6 = 4.
        QCOMPARE(intervals, (QList<int> { 0, 1, 4 }));
        positions.clear();
        intervals.clear();
        DetectDeeps(&p).DetectEventIntervals(QList<unsigned short>(12, 1), 1.0, positions, intervals);
        QVERIFY(positions.isEmpty());
        // Without events the interval list still receives a single 0, so its size does not tell
        // whether there was an event.
        QCOMPARE(intervals, QList<int> { 0 });
    }

    // On generated wells the detected events rise with the rate of molecule events.
    void eventsRiseWithRate()
    {
        AnalysisParams p = params();
        p.AnalysisBinTime = 40;
        double previous = -1.0;
        for (double rate : { 0.0, 10.0, 100.0, 1000.0, 5000.0 }) {
            WellScanGen::Spec spec;
            spec.background = 0.2;
            spec.eventsPerSecond = rate;
            const WellScanGen::Scan scan = WellScanGen::generate(spec);
            QList<unsigned short> bins;
            Utils utils;
            // Merging four 10 us bins gives the 40 us set above, and the background of 0.2 per bin
            // becomes the 0.8 passed as noise level.
            utils.rebin(scan.bins, 4, bins);
            double de = 0, dep = 0, ep = 0;
            QList<int> positions;
            DetectDeeps(&p).DetectDEpEPpRovurIri(bins, DetectedDefects(), 0.8, de, dep, positions, ep);
            QVERIFY2(de > previous,
                qPrintable(QStringLiteral("rate %1: %2 after %3").arg(rate).arg(de).arg(previous)));
            // The wide bounds apply from a rate of 100, where the count must lie between 30 and
            // 1000; lower rates only have to keep the order.
            if (rate >= 100.0)
                QVERIFY(de > 0.3 * rate && de < 10.0 * rate);
            previous = de;
        }
    }

    // One level for every bin counts as a list of that level does, with or without the positions.
    void oneLevelAsList_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("noiseLevel");
        QTest::addColumn<double>("baseline");
        QTest::newRow("level is the noise") << 2.0 << 2.0 << 0.0;
        // Level and noise level differ here, so swapping the two arguments inside either method
        // would show up.
        QTest::newRow("unblended level") << 1.7 << 2.3 << 0.0;
        QTest::newRow("baseline margin") << 3.1 << 3.1 << 5.0;
        QTest::newRow("dark") << 0.0 << 0.0 << 0.0;
    }
    void oneLevelAsList()
    {
        QFETCH(double, level);
        QFETCH(double, noiseLevel);
        QFETCH(double, baseline);
        const QList<unsigned short> bins = WellScanGen::GeneratedWell(3000.0, 50000, 5).binTime(40).bins();
        AnalysisParams p = params(6.0, 1, baseline);
        DetectDeeps listed(&p);
        double de = -1, dep = -1;
        QList<int> positions;
        listed.DetectDEp(bins, 40, QList<double>(bins.size(), level), noiseLevel, de, dep, positions);
        // Without events the comparisons below would hold trivially.
        QVERIFY(de > 0.0);
        for (const bool withPositions : { true, false }) {
            DetectDeeps single(&p);
            double de1 = -1, dep1 = -1;
            QList<int> positions1;
            // A null pointer means the caller does not want positions; counts, threshold and
            // margin must come out the same.
            single.DetectDEpAtLevel(
                bins, 40, level, noiseLevel, de1, dep1, withPositions ? &positions1 : nullptr);
            QCOMPARE(de1, de);
            QCOMPARE(dep1, dep);
            QCOMPARE(positions1, withPositions ? positions : QList<int>());
            QCOMPARE(single.m_eventCount, listed.m_eventCount);
            QCOMPARE(single.m_eventThreshold, listed.m_eventThreshold);
            QCOMPARE(single.m_levelOffset, listed.m_levelOffset);
        }
    }
};

QTEST_GUILESS_MAIN(TestDetectDeeps)
#include "tst_detectdeeps.moc"
