/*
 * Checks the per-bin dead-time correction of Nimbro, first on hand-computed counts and then on a
 * simulated well whose true photon counts are known. One Nimbro instance and one parameter set
 * serve every test. The instance is bound to the parameters once, before the tests run, so each
 * test sets the bin time and dead time it needs before it calls the correction. The last test also
 * reads back the log entry that the correction writes.
 */
#include "FuzzyCompare.h"
#include "NimbroTestSupport.h"
#include "WellScanGenerator.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

// Undoing the detector's dead-time loss bin by bin.
class TestDeadTimeCorrection : public QObject
{
    Q_OBJECT

    Nimbro m_nimbro;
    AnalysisParams m_params;
    QTemporaryDir m_configDir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_configDir.isValid());
        // Nimbro gets the address of m_params here, which is how later changes to its fields reach
        // the correction without another initialize.
        QVERIFY(m_nimbro.initialize(NimbroTest::writePinnedConfig(m_configDir.path()), &m_params, true));
        // The expected counts below hold for an exponent of 0, so a differing pinned configuration
        // fails here, before any test runs.
        QCOMPARE(NimbroTest::pinnedNumber(
                     QStringLiteral("More Analysis Controls"), QStringLiteral("DeadTimeCorrExp")),
            0.0);
    }

    void singleBins_data()
    {
        // The loss per count is the dead time over the bin time: 20 ns in a 10 us bin gives 0.002.
        // A count of 100 then loses a fraction of 0.2, and 100 / 0.8 = 125.
        QTest::addColumn<int>("binTime");
        QTest::addColumn<int>("deadTime");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("corrected");
        QTest::newRow("zero stays zero") << 10 << 20 << 0 << 0;
        QTest::newRow("100 at d 0.002") << 10 << 20 << 100 << 125;
        QTest::newRow("250 at d 0.002") << 10 << 20 << 250 << 500;
        // The raw fraction would be 500 * 0.002 = 1, which would divide by zero, so it is held at
        // 0.95. In floating point 1 - 0.95 lies slightly above 0.05, so the quotient falls just
        // short of 10000 and truncates to 9999.
        QTest::newRow("500 capped at 0.95") << 10 << 20 << 500 << 9999;
        QTest::newRow("3 is truncated") << 10 << 20 << 3 << 3;
        QTest::newRow("coarser bins") << 40 << 20 << 100 << 105; // 100 / (1 - 100 * 0.0005) = 105.26
        // With the fraction capped, 4000 / 0.05 = 80000 does not fit an unsigned short and
        // saturates at 65535 instead of wrapping.
        QTest::newRow("above 16 bits") << 10 << 20 << 4000 << 65535;
        QTest::newRow("largest count") << 10 << 20 << 65535 << 65535;
    }
    void singleBins()
    {
        QFETCH(int, binTime);
        QFETCH(int, deadTime);
        QFETCH(int, count);
        QFETCH(int, corrected);
        m_params.AnalysisBinTime = binTime;
        m_params.DeadTimeInNanoSec = deadTime;
        const QList<unsigned short> in { static_cast<unsigned short>(count), 7 };
        QList<unsigned short> out = in;
        m_nimbro.CorrectDeadtime(in, out);
        QCOMPARE(int(out[0]), corrected);
        // The input list must come through unchanged.
        QCOMPARE(int(in[0]), count);
    }

    void shortOutputIsSized()
    {
        m_params.AnalysisBinTime = 10;
        m_params.DeadTimeInNanoSec = 20;
        const QList<unsigned short> in { 100, 0, 250 };
        QList<unsigned short> out;
        m_nimbro.CorrectDeadtime(in, out);
        QCOMPARE(out, (QList<unsigned short> { 125, 0, 500 }));
        // An empty input leaves the output as it was; it is not resized to match.
        QList<unsigned short> untouched { 1, 2 };
        m_nimbro.CorrectDeadtime(QList<unsigned short>(), untouched);
        QCOMPARE(untouched, (QList<unsigned short> { 1, 2 }));
    }

    // On a bright generated well the correction gives back most photons the dead time lost,
    // and every bin against the model x / (1 - x d), computed here in long double.
    void generatedWell()
    {
        m_params.AnalysisBinTime = 10;
        m_params.DeadTimeInNanoSec = 20;
        WellScanGen::Spec spec;
        spec.background = 0.5;
        spec.eventsPerSecond = 4000;
        spec.burstPhotonsMin = 200;
        spec.burstPhotonsMax = 600;
        spec.deadTimeNs = 20;
        const WellScanGen::Scan scan = WellScanGen::generate(spec);
        QList<unsigned short> out = scan.bins;
        // The log is captured before the call so that logSince can return just what this
        // correction appended.
        const QString before = NimbroTest::readFile(NimbroTest::logPath());
        m_nimbro.CorrectDeadtime(scan.bins, out);

        double seen = 0.0, truth = 0.0, corrected = 0.0;
        for (qsizetype i = 0; i < out.size(); ++i) {
            const long double x = scan.bins[i];
            // The cap takes effect from 475 counts, where 475 * 0.002 reaches 0.95.
            const long double f = std::min(x * 0.002L, 0.95L);
            QCOMPARE(int(out[i]), int(std::min(std::trunc(x / (1.0L - f)), 65535.0L)));
            seen += scan.bins[i];
            truth += scan.trueBins[i];
            corrected += out[i];
        }
        // Truncation keeps each corrected bin at or below its photons, yet most of the loss comes back.
        QVERIFY(seen < 0.97 * truth);
        // At least 60 percent of the lost photons must return, while the corrected total may not
        // exceed the true one.
        QVERIFY2(corrected <= truth && corrected - seen > 0.6 * (truth - seen),
            qPrintable(QStringLiteral("%1 %2 %3").arg(seen).arg(corrected).arg(truth)));

        // The log entry reports the rates before and after; the ratio is at least 1.
        const QString log = NimbroTest::logSince(before);
        const QRegularExpressionMatch m = QRegularExpression(
            QStringLiteral("\\[Info\\] DT: acq_bt=10, tts=1,pcr_bc=([^,]+),pcr_ac=([^,]+),corr "
                           "ratio=(\\S+)\n"))
                                              .match(log);
        QVERIFY2(m.hasMatch(), qPrintable(log));
        COMPARE_DOUBLE(m.captured(1).toDouble(), seen, 1e-5);
        COMPARE_DOUBLE(m.captured(2).toDouble(), corrected, 1e-5);
        QVERIFY(m.captured(3).toDouble() >= 1.0);
    }
};

QTEST_GUILESS_MAIN(TestDeadTimeCorrection)
#include "tst_deadtimecorrection.moc"
