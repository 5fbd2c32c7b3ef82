/*
 * Checks the scan generator against what its Spec asks for. Each test fills in a Spec, calls
 * generate and compares the returned bins with the event starts, defect labels and loss-free bins
 * that come back in the same Scan. Random quantities are held to limits several standard
 * deviations wide, while labels, sizes and the dark well are checked exactly. The seed is part of
 * the Spec, so a failure can be repeated.
 */
#include "WellScanGenerator.h"

#include <QTest>

// The synthetic well scans the other tests and the benchmarks stand on.
class TestWellScanGenerator : public QObject
{
    Q_OBJECT
private slots:
    void sameSeedSameScan()
    {
        WellScanGen::Spec spec;
        spec.beads = 2;
        spec.humps = 1;
        const WellScanGen::Scan a = WellScanGen::generate(spec);
        const WellScanGen::Scan b = WellScanGen::generate(spec);
        QCOMPARE(a.bins, b.bins);
        spec.seed += 1;
        QVERIFY(WellScanGen::generate(spec).bins != a.bins);
    }

    void backgroundAndEvents_data()
    {
        QTest::addColumn<double>("background");
        QTest::addColumn<double>("rate");
        QTest::newRow("blank") << 0.05 << 0.0;
        QTest::newRow("low standard") << 0.2 << 10.0;
        QTest::newRow("top standard") << 0.5 << 3000.0;
    }
    void backgroundAndEvents()
    {
        QFETCH(double, background);
        QFETCH(double, rate);
        WellScanGen::Spec spec;
        spec.bins = 500000;
        spec.background = background;
        spec.eventsPerSecond = rate;
        const WellScanGen::Scan scan = WellScanGen::generate(spec);
        QCOMPARE(scan.bins.size(), 500000);
        // 5 s of scan: the event count is Poisson with mean 5 * rate.
        const double expectedEvents = 5.0 * rate;
        // Five standard deviations are allowed, plus one so that the limit is not zero for small
        // means. A rate of 10 expects 50 events, give or take 36; a rate of 0 tolerates a single
        // one.
        QVERIFY(std::fabs(scan.eventStarts.size() - expectedEvents) <= 5.0 * std::sqrt(expectedEvents) + 1.0);
        double sum = 0.0;
        for (quint16 v : scan.bins)
            sum += v;
        const double burstPhotons
            = scan.eventStarts.size() * 0.5 * (spec.burstPhotonsMin + spec.burstPhotonsMax);
        // Each burst counts with the middle of its photon range. The blank expects 0.05 * 500000 =
        // 25000 photons and may miss by 750 + 790.
        const double expected = background * spec.bins + burstPhotons;
        QVERIFY2(std::fabs(sum - expected) < 0.03 * expected + 5.0 * std::sqrt(expected),
            qPrintable(QStringLiteral("%1 vs %2").arg(sum).arg(expected)));
    }

    void defectsAreLabelled()
    {
        WellScanGen::Spec spec;
        spec.beads = 3;
        spec.brightBins = 4;
        spec.phaseDisturbances = 1;
        spec.humps = 2;
        spec.saturatedRuns = 2;
        const WellScanGen::Scan scan = WellScanGen::generate(spec);
        // One label per requested defect: 3 + 4 + 1 + 2 + 2 = 12.
        QCOMPARE(scan.defects.size(), 12);
        // Labels come in order of start and do not overlap, though one may begin right where the
        // previous ends.
        for (qsizetype i = 1; i < scan.defects.size(); ++i)
            QVERIFY(scan.defects[i - 1].start + scan.defects[i - 1].length <= scan.defects[i].start);
        for (const WellScanGen::Defect& d : scan.defects) {
            QVERIFY(d.start >= 0 && d.start + d.length <= spec.bins);
            if (d.kind == WellScanGen::DefectKind::Saturated)
                QCOMPARE(scan.bins[d.start], 65535);
            if (d.kind == WellScanGen::DefectKind::BrightBin)
                QVERIFY(scan.bins[d.start] >= 300);
            if (d.kind == WellScanGen::DefectKind::Bead) {
                QVERIFY(d.length >= 30 && d.length <= 300);
                double sum = 0.0;
                for (int i = d.start; i < d.start + d.length; ++i)
                    sum += scan.bins[i];
                QVERIFY(sum / d.length >= 40.0);
            }
        }
    }

    void deadTimeLoss()
    {
        WellScanGen::Spec spec;
        spec.eventsPerSecond = 3000;
        spec.deadTimeNs = 20;
        const WellScanGen::Scan scan = WellScanGen::generate(spec);
        bool lost = false;
        for (qsizetype i = 0; i < scan.bins.size(); ++i) {
            QVERIFY(scan.bins[i] <= scan.trueBins[i]);
            lost = lost || scan.bins[i] < scan.trueBins[i];
        }
        // Without this flag a generator that ignored the dead time would pass, since equal bins
        // satisfy the check in the loop.
        QVERIFY(lost);
    }

    void darkWell()
    {
        WellScanGen::Spec spec;
        spec.dark = true;
        // Beads are requested on purpose: dark has to win over them, in the bins and in the
        // labels.
        spec.beads = 2;
        const WellScanGen::Scan scan = WellScanGen::generate(spec);
        QCOMPARE(scan.bins.size(), spec.bins);
        QVERIFY(std::all_of(scan.bins.cbegin(), scan.bins.cend(), [](quint16 v) { return v == 0; }));
        QVERIFY(scan.defects.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWellScanGenerator)
#include "tst_wellscangenerator.moc"
