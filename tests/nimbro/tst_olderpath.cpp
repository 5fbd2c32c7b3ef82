#include "NimbroTestSupport.h"
#include "WellExtractionRun.h"
#include "WellScanGenerator.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <vector>

using NimbroTest::TestableNimbro;

namespace {

QList<unsigned short> well(double eventsPerSecond, int bins, quint64 seed, int beads = 0)
{
    return WellScanGen::GeneratedWell(eventsPerSecond, bins, seed).background(0.3).beads(beads).bins();
}

} // namespace

// The single-scale path, selected by OndarSignalDetection off, with rebinning of 10 us bins to
// the configured 40 us and no dead-time correction.
class TestOlderPath : public QObject
{
    Q_OBJECT

    TestableNimbro m_nimbro;
    AnalysisParams m_params;
    QTemporaryDir m_configDir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_configDir.isValid());
        const QJsonObject config = NimbroTest::olderPathConfig();
        const QString path = m_configDir.filePath(QStringLiteral("alg_config.json"));
        QVERIFY(NimbroTest::writeSignedConfig(path, config));
        QVERIFY(m_nimbro.initialize(path, &m_params, true));
        QVERIFY(!m_nimbro.getUnifiedSigExtraction());
        QCOMPARE(m_params.DeadTimeInNanoSec, 0);
    }

    void init()
    {
        m_params.AcqBinTime = 10;
        m_params.AnalysisBinTime = 10;
    }

    // The 10 us bins are summed by four, and the bound record then says 40 us.
    void rebinsToConfiguredBinTime()
    {
        const QList<unsigned short> bins = well(500, 40003, 1);
        QList<unsigned short> cleaned;
        double noise = 0, stdNoise = 0, events = 0, eventPhotonsOfEvents = 0, eventPhotons = 0, threshold = 0;
        QList<int> positions;
        DetectedDefects defects;
        QCOMPARE(m_nimbro.processSpraxRawBins(bins, cleaned, noise, stdNoise, events, eventPhotonsOfEvents,
                     positions, eventPhotons, threshold, defects),
            0);
        QCOMPARE(cleaned.size(), 10000);
        for (int g = 0; g < 10000; ++g)
            QCOMPARE(int(cleaned[g]), bins[4 * g] + bins[4 * g + 1] + bins[4 * g + 2] + bins[4 * g + 3]);
        QCOMPARE(m_params.AnalysisBinTime, 40);
        QCOMPARE(threshold, noise + 6.0 * std::sqrt(noise));
        QCOMPARE(m_nimbro.m_rawSignalStats.detectedEvents, int(positions.size()));
        QVERIFY(events > 0.0);
    }

    void preprocessWithoutRebinning()
    {
        const QList<unsigned short> bins = well(500, 1000, 2);
        QList<unsigned short> cleaned { 1, 2, 3 };
        m_nimbro.preprocessRawSampleBins(bins, cleaned, false);
        QCOMPARE(cleaned, QList<unsigned short>({ 1, 2, 3 }));
        QCOMPARE(m_params.AnalysisBinTime, 10);
    }

    // The per-bin counter of this configuration gives one threshold per usable bin.
    void perBinThresholds()
    {
        const QList<unsigned short> bins = well(500, 2000, 3);
        const QList<double> levels(bins.size(), 0.3);
        double events = 0, photons = 0, eventPhotons = 0, threshold = 0;
        QList<int> positions;
        QList<double> thresholds;
        QCOMPARE(m_nimbro.detectMolecules(bins, DetectedDefects(), levels, 0.3, events, photons, eventPhotons,
                     positions, threshold, thresholds),
            0);
        QCOMPARE(thresholds.size(), bins.size());
        QCOMPARE(m_nimbro.m_rawSignalStats.detectedEvents, int(positions.size()));
        QCOMPARE(threshold, 0.3 + 6.0 * std::sqrt(0.3));
    }

    // The thread-safe entry on this path writes neither the bound record nor the object.
    void entryLeavesSharedStateAlone()
    {
        const QList<unsigned short> bins = well(800, 100000, 4, 2);
        m_nimbro.m_rawSignalStats.detectedEvents = -7;
        WellRun::Result r;
        r.signal = 3.0;
        r.analysisBinTime = 4;
        r.stats.snr = 5.0;
        r.eventPositions = { 1 };
        const QString before = NimbroTest::readFile(NimbroTest::logPath());
        r.status = m_nimbro.extractSignalRovurIriWellTS(bins, r.cleanedBins, r.noiseLevel, r.stdNoiseLevel,
            r.analysisBinTime, r.signal, r.eventPositions, r.defects, r.deeps, r.stats);
        const QString log = NimbroTest::logSince(before);
        QCOMPARE(r.status, 0);
        QCOMPARE(m_params.AnalysisBinTime, 10);
        QCOMPARE(m_nimbro.m_rawSignalStats.detectedEvents, -7);
        QCOMPARE(r.signal, 3.0);
        QCOMPARE(r.analysisBinTime, 4);
        QCOMPARE(r.stats.snr, 5.0);
        QCOMPARE(r.eventPositions, QList<int>({ 1 }));
        QCOMPARE(log.count(QStringLiteral("[Warning] extractSignalRovurIriWellTS: is using old Quillon "
                                          "extraction like for Ostrel data.")),
            1);

        // The same as the single-caller path on the object itself.
        QList<unsigned short> cleaned;
        double noise = 0, stdNoise = 0, events = 0, eventPhotonsOfEvents = 0, eventPhotons = 0, threshold = 0;
        QList<double> levels, thresholds;
        QList<int> positions;
        DetectedDefects defects;
        QCOMPARE(m_nimbro.processSpraxRawBins(bins, cleaned, noise, stdNoise, levels, events,
                     eventPhotonsOfEvents, positions, eventPhotons, threshold, thresholds, defects),
            0);
        QCOMPARE(r.deeps.detectedEvents, events);
        QCOMPARE(r.deeps.detectedEventPhotons, eventPhotonsOfEvents);
        QCOMPARE(r.deeps.eventPhotons, eventPhotons);
        QCOMPARE(r.deeps.threshold, threshold);
        QCOMPARE(r.deeps.eventPositions, positions);
        QCOMPARE(r.deeps.noiseLevels, levels);
        QCOMPARE(r.deeps.eventValues, thresholds);
        QCOMPARE(r.cleanedBins, cleaned);
        QCOMPARE(r.noiseLevel, noise);
        QCOMPARE(r.defects.beadDefects, defects.beadDefects);
    }

    // Fewer 40 us bins than the configured minimum: failure, and no response.
    void tooShortHasNoResponse()
    {
        WellRun::Result r = WellRun::extract(m_nimbro, well(800, 1999, 5));
        QCOMPARE(r.status, -2);
        QVERIFY(std::isnan(r.deeps.detectedEvents));
        QCOMPARE(m_params.AnalysisBinTime, 10);
    }

    // Without the multiscale extraction the thread-safe sample step refuses, and its single-caller
    // twin estimates the noise on one scale and keeps the statistics in the object.
    void sampleStepWithoutMultiscaleExtraction()
    {
        const QList<unsigned short> bins = well(800, 100000, 6);
        QList<unsigned short> cleaned;
        double noise = -1, stdNoise = -1, signal = -1, threshold = -1, photons = -1;
        int binTime = -1;
        QList<int> positions, a, b;
        DetectedDefects defects;
        RawSignalCharateristics stats;
        const QString before = NimbroTest::readFile(NimbroTest::logPath());
        QCOMPARE(m_nimbro.processRovurIriRawBinsTS(bins, cleaned, noise, stdNoise, binTime, signal, threshold,
                     photons, positions, a, b, defects, stats),
            -1);
        QVERIFY(NimbroTest::logSince(before).contains(QStringLiteral(
            "[Critical] processRovurIriRawBinsTS is not enabled for old Quillon extraction.")));
        QCOMPARE(binTime, 10);
        QCOMPARE(signal, -1.0);

        DetectedDefects twinDefects;
        m_nimbro.m_rawSignalStats = RawSignalCharateristics();
        QCOMPARE(m_nimbro.processRovurIriRawBins(bins, cleaned, noise, stdNoise, binTime, signal, threshold,
                     photons, positions, a, b, twinDefects),
            0);
        QCOMPARE(binTime, 0);
        QCOMPARE(signal, -1.0);
        QVERIFY(noise > 0.0);
        QVERIFY(stdNoise > 0.0);
        QCOMPARE(m_nimbro.m_rawSignalStats.noiseLevel, noise);
        QCOMPARE(m_nimbro.m_rawSignalStats.defectBins, int(twinDefects.multiscaleDefects.size()));
        QVERIFY(m_nimbro.m_rawSignalStats.totalPhotonsPerSecond > 0.0);
    }

    // Wells on eight threads sharing the object equal the wells one after another.
    void threadsMatchSequential()
    {
        const int wells = 96;
        QList<QList<unsigned short>> plate;
        for (int w = 0; w < wells; ++w)
            plate.append(well(40.0 * w, 50000, 100 + w, w % 4 == 0 ? 1 : 0));
        const QString difference = WellRun::firstDifferenceOnThreads(m_nimbro, plate, 8);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QCOMPARE(m_params.AnalysisBinTime, 10);
    }
};

QTEST_GUILESS_MAIN(TestOlderPath)
#include "tst_olderpath.moc"
