#include "CalibratorQualification.h"
#include "FuzzyCompare.h"
#include "NOVRAXAlgs.h"
#include "NimbroTestSupport.h"
#include "WellScanGenerator.h"

#include <QTest>

// Calibrator-plate qualification on generated wells: every well goes through the single-scale
// path with fresh outputs, and the figures are those of its DE counts.
class TestNOVRAXAlgs : public QObject
{
    Q_OBJECT

    using Wells = QList<QList<quint16>>;

    AnalysisParams m_params;
    Nimbro m_nimbro;

    static Wells calibrator(double eventsPerSecond, int wells, quint64 seed, int bins = 100000)
    {
        Wells out;
        for (int i = 0; i < wells; ++i)
            out.append(WellScanGen::GeneratedWell(eventsPerSecond, bins, seed + quint64(i)).bins());
        return out;
    }

    // The DE count of one well as the single-scale path reports it, run here on its own.
    double wellDEs(const QList<quint16>& scan)
    {
        QList<unsigned short> cleaned;
        double nl = 0, sd = 0, des = 0, dep = 0, ep = 0, thr = 0;
        QList<int> positions;
        DetectedDefects defects;
        m_nimbro.processSpraxRawBins(scan, cleaned, nl, sd, des, dep, positions, ep, thr, defects);
        return des;
    }

private slots:
    void initTestCase() { QVERIFY(m_nimbro.initialize(NimbroTest::defaultConfigPath(), &m_params, false)); }

    void figuresOfTheWellCounts()
    {
        const Wells c1 = calibrator(20, 3, 100), c2 = calibrator(200, 2, 200), c3 = calibrator(800, 3, 300),
                    c4 = calibrator(3000, 2, 400);
        double background = -1, slope = -1, lod = -1, cv = -1;
        bool bgPass = false, slopePass = false, lodPass = false, cvPass = false;
        const int status = NOVRAXAlgs(&m_nimbro).analyzeCalibratorPlateData(c1, c2, c3, c4, 0.0, 1.0, 4.0,
            15.0, background, bgPass, slope, slopePass, lod, lodPass, cv, cvPass);
        QCOMPARE(status, 0);

        // The same figures from the DE counts of each well, counted one by one.
        CalibratorPlateSpec spec;
        spec.backgroundDE = 500;
        spec.slopeDEperfM = 5.0;
        spec.lodfM = 0.5;
        spec.precisionCV = 20.0;
        const double conc[4] = { 0.0, 1.0, 4.0, 15.0 };
        CalibratorPlateFigures f;
        QCOMPARE(qualifyCalibratorPlate(
                     c1, c2, c3, c4, conc, spec,
                     [this](const QList<quint16>& scan, double& des) {
                         des = wellDEs(scan);
                         return 0;
                     },
                     f),
            0);
        QCOMPARE(background, f.background);
        QCOMPARE(slope, f.slope);
        QCOMPARE(lod, f.lod);
        QCOMPARE(cv, f.precisionCv);
        QCOMPARE(bgPass, f.backgroundPass);
        QCOMPARE(slopePass, f.slopePass);
        QCOMPARE(lodPass, f.lodPass);
        QCOMPARE(cvPass, f.precisionPass);
        // More events, more DEs: a rising response.
        QVERIFY(slope > 0.0);
        QVERIFY(background < wellDEs(c4[0]));
    }

    void tooFewReplicates()
    {
        const Wells two = calibrator(20, 2, 10, 2000), one = calibrator(20, 1, 20, 2000);
        double background = 5, slope = 5, lod = 5, cv = 5;
        bool a = true, b = true, c = true, d = true;
        QCOMPARE(NOVRAXAlgs(&m_nimbro).analyzeCalibratorPlateData(
                     two, two, one, two, 0, 1, 2, 3, background, a, slope, b, lod, c, cv, d),
            -2);
        QCOMPARE(background + slope + lod + cv, 0.0);
        QVERIFY(!a && !b && !c && !d);
    }

    // A scan shorter than the noise estimate needs fails its calibrator and ends the run.
    void shortWellFails()
    {
        Wells c1 = calibrator(20, 3, 500);
        c1[1] = QList<quint16>(100, 1);
        const Wells other = calibrator(200, 2, 600);
        double background = -1, slope = -1, lod = -1, cv = -1;
        bool a = true, b = true, c = true, d = true;
        QCOMPARE(NOVRAXAlgs(&m_nimbro).analyzeCalibratorPlateData(
                     c1, other, other, other, 0, 1, 2, 3, background, a, slope, b, lod, c, cv, d),
            -2);
        COMPARE_DOUBLE(background, (wellDEs(c1[0]) + wellDEs(c1[2])) / 3.0, 1e-12);
        QCOMPARE(slope + lod + cv, 0.0);
        QVERIFY(!b && !c && !d);
    }
};

QTEST_GUILESS_MAIN(TestNOVRAXAlgs)
#include "tst_novraxalgs.moc"
