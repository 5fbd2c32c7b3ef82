/*
 * Feeds small synthetic plates to qualifyCalibratorPlate and checks the returned status, the four
 * figures, their pass flags and how many wells were read. Each test builds wells from plain DE
 * counts and passes them through run(), whose callback stands in for the real signal extraction
 * and counts its calls. The expected figures are worked out by hand, including the 1e-7 that keeps
 * the divisions finite. The log path set up before the first test is shared state, since one test
 * reads the log file back.
 */
#include "AlgLogger.h"
#include "CalibratorQualification.h"
#include "FuzzyCompare.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

// Calibrator-plate figures against hand-computed cases. A well here carries its DE count as its
// only bin; an empty well fails the way a scan too short for the noise estimate does.
class TestCalibratorQualification : public QObject
{
    Q_OBJECT

    using Wells = QList<QList<quint16>>;

    QTemporaryDir m_dir;
    // Set once in initTestCase; tooFewReplicates opens the same file to look for the logged
    // message.
    QString m_logPath;
    // Extraction calls made during the latest run() only, as run() resets it.
    int m_calls = 0;

    // One well per number: a value of 0 or more becomes its single bin, a negative one an empty
    // well. Values must stay within 65535 to survive the cast to quint16.
    static Wells wells(std::initializer_list<int> des)
    {
        Wells out;
        for (int d : des)
            out.append(d < 0 ? QList<quint16> {} : QList<quint16> { quint16(d) });
        return out;
    }

    int run(const Wells& c1, const Wells& c2, const Wells& c3, const Wells& c4, const double conc[4],
        const CalibratorPlateSpec& spec, CalibratorPlateFigures& out)
    {
        m_calls = 0;
        return qualifyCalibratorPlate(
            c1, c2, c3, c4, conc, spec,
            [this](const QList<quint16>& scan, double& des) {
                // Counted before the empty check, so a failing well is included in the expected
                // call counts.
                ++m_calls;
                if (scan.isEmpty())
                    return -2;
                des = scan[0];
                return 0;
            },
            out);
    }

    static CalibratorPlateSpec defaultSpec()
    {
        CalibratorPlateSpec spec;
        spec.backgroundDE = 500;
        spec.slopeDEperfM = 5.0;
        spec.lodfM = 0.5;
        spec.precisionCV = 20.0;
        return spec;
    }

private slots:
    void initTestCase()
    {
        m_logPath = m_dir.filePath(QStringLiteral("calibrator.log"));
        QVERIFY(AlgLogger::getInstance(m_logPath));
    }

    void qualifiedPlate()
    {
        const double conc[4] = { 0.0, 1.0, 2.0, 4.0 };
        CalibratorPlateFigures f;
        QCOMPARE(run(wells({ 10, 14 }), wells({ 30, 34 }), wells({ 50, 50, 56, 44 }), wells({ 90, 94 }), conc,
                     defaultSpec(), f),
            0);
        // One call per well: 2 + 2 + 4 + 2.
        QCOMPARE(m_calls, 10);
        QCOMPARE(f.background, 12.0);
        // Deviations 0 0 6 -6 over four wells: variance 18.
        COMPARE_DOUBLE(f.precisionCv, std::sqrt(18.0) * 100.0 / (50.0 + 1e-7), 1e-12);
        // Means 12 32 50 92 at 0 1 2 4: Sxy = 174.5, Sxx = 8.75.
        const double slope = 174.5 / (8.75 + 1e-7);
        COMPARE_DOUBLE(f.slope, slope, 1e-12);
        // Calibrator 1 sample deviation sqrt(8).
        COMPARE_DOUBLE(f.lod, 2.0 * std::sqrt(8.0) / (slope + 1e-7), 1e-12);
        // 12 is below 500, the slope of about 19.94 above 5, the LOD of about 0.284 below 0.5 and
        // the CV of about 8.49 below 20.
        QVERIFY(f.backgroundPass && f.slopePass && f.lodPass && f.precisionPass);

        // Each limit now sits at its figure or just on the wrong side of it: the LOD of 0.284
        // misses 0.28 and the CV of 8.49 misses 8.4, so all four flags must turn false.
        CalibratorPlateSpec strict;
        strict.backgroundDE = 12; // equal is no pass
        strict.slopeDEperfM = 174.5 / (8.75 + 1e-7);
        strict.lodfM = 0.28;
        strict.precisionCV = 8.4;
        QCOMPARE(run(wells({ 10, 14 }), wells({ 30, 34 }), wells({ 50, 50, 56, 44 }), wells({ 90, 94 }), conc,
                     strict, f),
            0);
        QVERIFY(!f.backgroundPass && !f.slopePass && !f.lodPass && !f.precisionPass);
    }

    void tooFewReplicates()
    {
        const double conc[4] = { 0.0, 1.0, 2.0, 4.0 };
        CalibratorPlateFigures f;
        // Stale values put in beforehand, to show that a refused plate clears the figures and
        // flags instead of leaving them as they were.
        f.background = 99;
        f.slopePass = true;
        // The log is shared with the other tests, so its size is noted here and only the text
        // appended after it is searched.
        const qint64 before = QFileInfo(m_logPath).size();
        QCOMPARE(run(wells({ 10, 14 }), wells({ 1, 2, 3 }), wells({ 5 }), wells({ 1, 2, 3, 4 }), conc,
                     defaultSpec(), f),
            -2);
        // The replicate counts are checked before any well is extracted; the single well of
        // calibrator 3 is enough to refuse the plate.
        QCOMPARE(m_calls, 0);
        QCOMPARE(f.background, 0.0);
        QVERIFY(!f.slopePass && !f.backgroundPass && !f.lodPass && !f.precisionPass);
        QCOMPARE(f.slope + f.lod + f.precisionCv, 0.0);
        QFile log(m_logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        log.seek(before);
        const QString added = QString::fromUtf8(log.readAll());
        QVERIFY2(added.contains(QStringLiteral("[Fatal] analyzeCalibratorPlateData: Some calibrators do not "
                                               "have enough replicates 2, 3, 1, 4")),
            qPrintable(added));
    }

    void degenerateSlopes_data()
    {
        QTest::addColumn<QList<double>>("concentrations");
        QTest::addColumn<QList<int>>("calibrator1");
        QTest::addColumn<int>("calibrator4");
        QTest::addColumn<double>("lod");
        // Equal means: the slope is 0 and the LOD is 2 S1 / 1e-7.
        QTest::newRow("equal means") << QList<double> { 0, 1, 2, 4 } << QList<int> { 18, 22 } << 20
                                     << 2.0 * std::sqrt(8.0) / 1e-7;
        QTest::newRow("equal means, agreeing wells")
            << QList<double> { 0, 1, 2, 4 } << QList<int> { 20, 20 } << 20 << 0.0;
        // With every concentration at 3 both Sxy and Sxx are 0, so the slope is 0 / 1e-7 = 0
        // although calibrator 4 reads far higher.
        QTest::newRow("equal concentrations")
            << QList<double> { 3, 3, 3, 3 } << QList<int> { 18, 22 } << 90 << 2.0 * std::sqrt(8.0) / 1e-7;
    }
    void degenerateSlopes()
    {
        QFETCH(QList<double>, concentrations);
        QFETCH(QList<int>, calibrator1);
        QFETCH(int, calibrator4);
        QFETCH(double, lod);
        const Wells c1 = wells({ calibrator1[0], calibrator1[1] });
        CalibratorPlateFigures f;
        // The wells one below and one above keep the mean of calibrator 4 at exactly the row's
        // value.
        const int status = run(c1, wells({ 20, 20 }), wells({ 20, 20 }),
            wells({ calibrator4 - 1, calibrator4 + 1 }), concentrations.constData(), defaultSpec(), f);
        QCOMPARE(status, 0);
        QCOMPARE(f.slope, 0.0);
        QVERIFY(!f.slopePass);
        COMPARE_DOUBLE_ABS(f.lod, lod, 1e-3);
    }

    void silentCalibratorThree()
    {
        const double conc[4] = { 0.0, 1.0, 2.0, 4.0 };
        CalibratorPlateFigures f;
        QCOMPARE(run(wells({ 1, 1 }), wells({ 2, 2 }), wells({ 0, 0, 0 }), wells({ 4, 4 }), conc,
                     defaultSpec(), f),
            0);
        // Mean and deviation are both 0, so the CV is 0 / 1e-7 = 0 and not a NaN.
        QCOMPARE(f.precisionCv, 0.0);
        QVERIFY(f.precisionPass);
        CalibratorPlateSpec zero = defaultSpec();
        // The comparison is strict, so a CV of 0 does not pass a limit of 0.
        zero.precisionCV = 0.0;
        run(wells({ 1, 1 }), wells({ 2, 2 }), wells({ 0, 0, 0 }), wells({ 4, 4 }), conc, zero, f);
        QVERIFY(!f.precisionPass);
    }

    // A failed well counts 0 DEs in its calibrator's figures, ends the run after that calibrator
    // and is reported, wherever it stands among the wells.
    void failedWells_data()
    {
        QTest::addColumn<int>("calibrator");
        QTest::addColumn<int>("calls");
        QTest::addColumn<double>("background");
        QTest::addColumn<double>("precisionCv");
        // The failed well still counts in the mean: (0 + 7 + 14) / 3 = 7. The other two wells are
        // read before the run stops, hence 3 calls.
        QTest::newRow("first well of calibrator 1") << 1 << 3 << 7.0 << 0.0;
        // DEs 50 50 0: mean 100 / 3, population variance 5000 / 9.
        QTest::newRow("last well of calibrator 3")
            << 3 << 6 << 12.0 << 100.0 * std::sqrt(5000.0 / 9.0) / (100.0 / 3.0 + 1e-7);
        // The call counts pin the order in which calibrators are read, 1, 3, 2, 4: here 3 + 3 + 2
        // = 8, while a failure in calibrator 3 stops at 6.
        QTest::newRow("calibrator 2") << 2 << 8 << 12.0 << 0.0;
        QTest::newRow("calibrator 4") << 4 << 10 << 12.0 << 0.0;
    }
    void failedWells()
    {
        QFETCH(int, calibrator);
        QFETCH(int, calls);
        QFETCH(double, background);
        QFETCH(double, precisionCv);
        const double conc[4] = { 0.0, 1.0, 2.0, 4.0 };
        Wells c[4] = { wells({ 10, 14, 12 }), wells({ 30, 34 }), wells({ 50, 50, 50 }), wells({ 90, 94 }) };
        if (calibrator == 1)
            c[0] = wells({ -1, 7, 14 });
        if (calibrator == 2)
            c[1] = wells({ -1, 30 });
        if (calibrator == 3)
            c[2] = wells({ 50, 50, -1 });
        if (calibrator == 4)
            c[3] = wells({ -1, 94 });
        CalibratorPlateFigures f;
        QCOMPARE(run(c[0], c[1], c[2], c[3], conc, defaultSpec(), f), -2);
        QCOMPARE(m_calls, calls);
        COMPARE_DOUBLE(f.background, background, 1e-12);
        if (calibrator == 3)
            COMPARE_DOUBLE(f.precisionCv, precisionCv, 1e-6);
        else if (calibrator == 1)
            QCOMPARE(f.precisionCv, 0.0);
        // The slope needs the means of all four calibrators and the LOD needs the slope, so both
        // stay 0 even when only calibrator 4, the last one read, has failed.
        QCOMPARE(f.slope, 0.0);
        QCOMPARE(f.lod, 0.0);
        QVERIFY(!f.slopePass && !f.lodPass);
    }
};

QTEST_GUILESS_MAIN(TestCalibratorQualification)
#include "tst_calibratorqualification.moc"
