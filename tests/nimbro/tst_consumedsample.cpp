#include "AlgConfig.h"
#include "NimbroTestSupport.h"
#include "WellExtractionRun.h"
#include "WellScanGenerator.h"

#include <QTemporaryDir>
#include <QTest>

// The per-well entry point that takes the caller's bins over works in their storage: its outputs
// are those of the entry point that copies, bit for bit, on every branch of the pipeline the
// storage goes through (dead time, multiscale or bright-bin defects, uniform or per-bin background
// levels, time windows), and a list that shares its bins with another leaves that one alone.
class TestConsumedSample : public QObject
{
    Q_OBJECT

    NimbroTest::TestableNimbro m_nimbro;
    AnalysisParams m_params;
    QTemporaryDir m_configDir;

    static QList<unsigned short> well(
        double eventsPerSecond, int bins, quint64 seed, int beads, int brightBins, int humps, int deadTimeNs)
    {
        return WellScanGen::GeneratedWell(eventsPerSecond, bins, seed)
            .binTime(10)
            .background(0.5)
            .deadTime(deadTimeNs)
            .beads(beads)
            .brightBins(brightBins)
            .humps(humps)
            .bins();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_configDir.isValid());
        QVERIFY(m_nimbro.initialize(NimbroTest::writePinnedConfig(m_configDir.path()), &m_params, false));
        m_params.AcqBinTime = 10;
        m_params.AnalysisBinTime = 10;
    }

    void sameAsCopied_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("bins");
        QTest::addColumn<int>("beads");
        QTest::addColumn<int>("brightBins");
        QTest::addColumn<int>("humps");
        QTest::addColumn<int>("deadTimeNs");
        QTest::addColumn<bool>("multiscaleDefects");
        QTest::addColumn<bool>("uniformLevels");
        QTest::addColumn<int>("windowSeconds");
        QTest::newRow("clean") << 300.0 << 100000 << 0 << 0 << 0 << 20 << true << true << 0;
        QTest::newRow("defects removed in place")
            << 2000.0 << 100000 << 3 << 5 << 1 << 20 << true << true << 0;
        QTest::newRow("no dead time") << 2000.0 << 100000 << 3 << 5 << 1 << 0 << true << true << 0;
        QTest::newRow("odd length") << 800.0 << 100003 << 1 << 2 << 0 << 20 << true << true << 0;
        QTest::newRow("bright-bin defects") << 2000.0 << 100000 << 3 << 5 << 1 << 20 << false << true << 0;
        QTest::newRow("per-bin levels") << 2000.0 << 100000 << 3 << 5 << 1 << 20 << true << false << 0;
        QTest::newRow("time windows") << 1000.0 << 250000 << 2 << 3 << 1 << 20 << true << true << 1;
        QTest::newRow("too short") << 1000.0 << 1600 << 0 << 0 << 0 << 20 << true << true << 0;
    }
    void sameAsCopied()
    {
        QFETCH(double, rate);
        QFETCH(int, bins);
        QFETCH(int, beads);
        QFETCH(int, brightBins);
        QFETCH(int, humps);
        QFETCH(int, deadTimeNs);
        QFETCH(bool, multiscaleDefects);
        QFETCH(bool, uniformLevels);
        QFETCH(int, windowSeconds);
        AlgConfig* config = m_nimbro.GetAlgConfig();
        QVERIFY(config);
        const AlgConfig saved = *config;
        const int savedDeadTime = m_params.DeadTimeInNanoSec;
        config->DetectMultiscaleDefect = multiscaleDefects;
        config->OndarBkgDistNoiseEst = uniformLevels;
        config->TemporalAnalysisResolution = windowSeconds;
        m_params.DeadTimeInNanoSec = deadTimeNs;

        const QList<unsigned short> sample = well(rate, bins, 11, beads, brightBins, humps, 20);
        const WellRun::Result copied = WellRun::extract(m_nimbro, sample);
        // A list of the caller's own that shares nothing, as the raw-data analysis hands over.
        QList<unsigned short> owned(sample.cbegin(), sample.cend());
        WellRun::Result consumed;
        consumed.status = m_nimbro.extractSignalRovurIriWellTS(std::move(owned), consumed.cleanedBins,
            consumed.noiseLevel, consumed.stdNoiseLevel, consumed.analysisBinTime, consumed.signal,
            consumed.eventPositions, consumed.defects, consumed.deeps, consumed.stats);
        // A list that still shares its bins with the caller's: those stay as they were.
        QList<unsigned short> shared = sample;
        const WellRun::Result fromShared = [&] {
            WellRun::Result r;
            r.status = m_nimbro.extractSignalRovurIriWellTS(std::move(shared), r.cleanedBins, r.noiseLevel,
                r.stdNoiseLevel, r.analysisBinTime, r.signal, r.eventPositions, r.defects, r.deeps, r.stats);
            return r;
        }();

        *config = saved;
        m_params.DeadTimeInNanoSec = savedDeadTime;
        const char* field = WellRun::difference(consumed, copied);
        QVERIFY2(!field, field);
        field = WellRun::difference(fromShared, copied);
        QVERIFY2(!field, field);
        QVERIFY(sample == well(rate, bins, 11, beads, brightBins, humps, 20));
        if (QByteArray(QTest::currentDataTag()) == "defects removed in place")
            QVERIFY(copied.stats.defectBins > 0 && copied.cleanedBins.size() < sample.size());
    }
};

QTEST_GUILESS_MAIN(TestConsumedSample)
#include "tst_consumedsample.moc"
