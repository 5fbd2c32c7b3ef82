#include "AdjustSampleBins.h"
#include "NimbroTestSupport.h"
#include "NoiseEst.h"

#include <QTest>

// What the stages do before any configuration is loaded in the process.
class TestNimbroWithoutConfig : public QObject
{
    Q_OBJECT
private slots:
    void noConfigurationNoLog()
    {
        const Nimbro nimbro;
        QVERIFY(!nimbro.GetAlgConfig());
        QVERIFY(!nimbro.GetAlgLogger());
    }

    void unboundObjectChangesNothing()
    {
        Nimbro nimbro;
        nimbro.updateAnalysisParameters(30);
        const QList<unsigned short> in { 100, 200 };
        QList<unsigned short> out { 1, 2 };
        nimbro.CorrectDeadtime(in, out);
        QCOMPARE(out, (QList<unsigned short> { 1, 2 }));
    }

    // Without the configured multiple the fence falls on the lower quartile.
    void quartileFenceIsTheLowerQuartile()
    {
        AnalysisParams params;
        QList<quint16> bins;
        for (int v = 0; v < 100; ++v)
            bins.append(quint16(v));
        double level = 0.0;
        double sd = 0.0;
        NoiseEst(&params).estimateQuartileNoiseLevel(bins, level, sd);
        // Background bins 0 .. 25: mean 12.5, element 6 of them (floor(26 / 4)) is 6.
        QCOMPARE(level, 0.5 * 6 + 0.5 * 12.5);
    }

    void gapStatisticsDefaults()
    {
        NimbroTest::TestableNimbro nimbro;
        QList<int> positions { 10, 12, 13, 20, 22 };
        double mean = 0.0;
        int all = 0;
        int ofLength = 0;
        nimbro.ComputeTimeBetweenEventsStat(positions, mean, all, ofLength);
        // Gaps 2, 1, 7, 2: counted up to 3, selecting the gaps of length 2.
        QCOMPARE(mean, 3.0);
        QCOMPARE(all, 3);
        QCOMPARE(ofLength, 2);
    }

    void detectorSettingsKeepTheirInitialValues()
    {
        AnalysisParams params;
        DefectParams dp;
        AdjustSampleBins adjust(&params, &dp);
        QCOMPARE(dp.DetectBead, false);
        QCOMPARE(dp.AvgFilterWidth, 6);
        QCOMPARE(dp.GuardBandWidth, 5);
        QCOMPARE(dp.LFilterWCoef, -1.0);
        // The multiscale detector has no skewness coefficients to work with.
        DetectedDefects d;
        QCOMPARE(adjust.DetectMultiscaleDefects(QList<unsigned short>(10000, 1), 10, d, 40), -1);
        QVERIFY(d.multiscaleMask.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestNimbroWithoutConfig)
#include "tst_nimbrowithoutconfig.moc"
