#include "NimbroTestSupport.h"
#include "WellExtractionRun.h"
#include "WellScanGenerator.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using NimbroTest::TestableNimbro;

namespace {

QList<unsigned short> well(double eventsPerSecond, int bins, quint64 seed)
{
    return WellScanGen::GeneratedWell(eventsPerSecond, bins, seed).background(0.5).deadTime(20).bins();
}

// Wells of different rates one after another, as one scan.
QList<unsigned short> scanOf(const QList<int>& lengths, const QList<double>& rates)
{
    QList<unsigned short> scan;
    for (qsizetype i = 0; i < lengths.size(); ++i)
        scan.append(well(rates[i], lengths[i], 300 + quint64(i)));
    return scan;
}

struct Window
{
    int status = 99;
    double signal = 0.0, noiseLevel = 0.0, threshold = 0.0, photons = 0.0;
    QList<unsigned short> cleanedBins;
    RawSignalCharateristics stats;
};

} // namespace

// Time windows of one second with a configured minimum of 5,000 bins per background estimate:
// each window is analysed on its own bins, a trailing window too short for an estimate is left
// out, and a failed scan carries no response.
class TestPipelineWindows : public QObject
{
    Q_OBJECT

    TestableNimbro m_nimbro;
    AnalysisParams m_params;
    QTemporaryDir m_configDir;

    // One window on its own, with fresh outputs.
    Window alone(const QList<unsigned short>& bins)
    {
        Window w;
        double stdNoise = 0.0;
        int binTime = 0;
        QList<int> positions, a, b;
        DetectedDefects defects;
        w.status = m_nimbro.processRovurIriRawBinsTS(bins, w.cleanedBins, w.noiseLevel, stdNoise, binTime,
            w.signal, w.threshold, w.photons, positions, a, b, defects, w.stats);
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_configDir.isValid());
        QJsonObject config = NimbroTest::pinnedConfig();
        NimbroTest::setKey(config, QStringLiteral("More Analysis Controls"),
            QStringLiteral("TemporalAnalysisResolution"), 1);
        NimbroTest::setKey(
            config, QStringLiteral("Analysis Parameters"), QStringLiteral("MinimumNumBins"), 5000);
        const QString path = m_configDir.filePath(QStringLiteral("alg_config.json"));
        QVERIFY(NimbroTest::writeSignedConfig(path, config));
        QVERIFY(m_nimbro.initialize(path, &m_params, true));
        m_params.AcqBinTime = 10;
        m_params.AnalysisBinTime = 10;
    }

    // The scan is cut into whole seconds; a window too short for a background at 40 us
    // (fewer than 5,000 groups) at the end is left out instead of failing the well.
    void windowsAveraged_data()
    {
        QTest::addColumn<QList<int>>("lengths");
        QTest::addColumn<QList<double>>("rates");
        QTest::addColumn<int>("windows");
        QTest::addColumn<int>("finalBin");
        QTest::newRow("2.5 s") << QList<int> { 100000, 100000, 50000 } << QList<double> { 200, 2000, 6000 }
                               << 3 << 300000;
        QTest::newRow("short trailing window")
            << QList<int> { 100000, 100000, 15000 } << QList<double> { 6000, 200, 2000 } << 2 << 200000;
    }
    void windowsAveraged()
    {
        QFETCH(QList<int>, lengths);
        QFETCH(QList<double>, rates);
        QFETCH(int, windows);
        QFETCH(int, finalBin);
        const QList<unsigned short> scan = scanOf(lengths, rates);

        QList<Window> parts;
        qsizetype start = 0;
        for (int length : lengths) {
            parts.append(alone(scan.mid(start, length)));
            start += length;
        }

        WellRun::Result r;
        r.stdNoiseLevel = 1.5;
        const QString before = NimbroTest::readFile(NimbroTest::logPath());
        r.status = m_nimbro.extractSignalRovurIriWellTS(scan, r.cleanedBins, r.noiseLevel, r.stdNoiseLevel,
            r.analysisBinTime, r.signal, r.eventPositions, r.defects, r.deeps, r.stats);
        const QString log = NimbroTest::logSince(before);
        QCOMPARE(r.status, 0);
        QVERIFY2(log.contains(QStringLiteral("[Critical] processRovurIriRawBinsWorkerTS: Finished cur_bin=%1 "
                                             "WellTimeInSeconds=2 AcqBinTime=10 temporalRes=1 numSamples=%2 "
                                             "bins_per_sample=100000 min_bins_analysis=20000")
                                  .arg(finalBin)
                                  .arg(windows)),
            qPrintable(log));

        double signal = 0.0, noise = 0.0, threshold = 0.0, photons = 0.0;
        int events = 0;
        for (int w = 0; w < windows; ++w) {
            QCOMPARE(parts[w].status, 0);
            signal += parts[w].signal;
            noise += parts[w].noiseLevel;
            threshold += parts[w].threshold;
            photons += parts[w].photons;
            events += parts[w].stats.detectedEvents;
        }
        // Each window's result is what the window gives on its own bins.
        QCOMPARE(r.signal, signal / windows);
        QCOMPARE(r.deeps.detectedEvents, signal / windows);
        QCOMPARE(r.noiseLevel, noise / windows);
        QCOMPARE(r.deeps.threshold, threshold / windows);
        QCOMPARE(r.deeps.detectedEventPhotons, photons / windows);
        QCOMPARE(r.stats.detectedEvents, events / windows);
        QCOMPARE(r.stdNoiseLevel, 1.5);
        QCOMPARE(r.cleanedBins, parts[windows - 1].cleanedBins);
        QCOMPARE(r.analysisBinTime, 40);
    }

    // Shorter than the shortest window: no window, every output 0, success.
    void scanShorterThanAWindow()
    {
        WellRun::Result r;
        r.signal = 5.0;
        r.stats.snr = 4.0;
        r.status = m_nimbro.extractSignalRovurIriWellTS(well(2000, 19999, 5), r.cleanedBins, r.noiseLevel,
            r.stdNoiseLevel, r.analysisBinTime, r.signal, r.eventPositions, r.defects, r.deeps, r.stats);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.signal, 0.0);
        QCOMPARE(r.noiseLevel, 0.0);
        QCOMPARE(r.deeps.threshold, 0.0);
        QCOMPARE(r.deeps.detectedEventPhotons, 0.0);
        QCOMPARE(r.analysisBinTime, 0);
        QCOMPARE(r.stats.snr, 0.0);
        QCOMPARE(r.stats.signalCv, 0.0);
    }

    // 1,000 us is no multiple of 30 us bins: the first window fails, and so the well, without a
    // response.
    void failedWindowLeavesNoResponse()
    {
        m_params.AcqBinTime = 30;
        WellRun::Result r;
        r.signal = 5.0;
        const QString before = NimbroTest::readFile(NimbroTest::logPath());
        r.status = m_nimbro.extractSignalRovurIriWellTS(well(2000, 100000, 6), r.cleanedBins, r.noiseLevel,
            r.stdNoiseLevel, r.analysisBinTime, r.signal, r.eventPositions, r.defects, r.deeps, r.stats);
        m_params.AcqBinTime = 10;
        QCOMPARE(r.status, -1);
        QVERIFY(std::isnan(r.signal));
        QVERIFY(std::isnan(r.deeps.detectedEvents));
        QVERIFY(NimbroTest::logSince(before).contains(
            QStringLiteral("[Critical] processRovurIriRawBinsWorkerTS: failed at cur_bin=0 "
                           "WellTimeInSeconds=3 AcqBinTime=30 "
                           "temporalRes=1")));
    }
};

QTEST_GUILESS_MAIN(TestPipelineWindows)
#include "tst_pipelinewindows.moc"
