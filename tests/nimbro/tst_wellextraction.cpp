#include "NimbroTestSupport.h"
#include "WellExtractionRun.h"
#include "WellScanGenerator.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <vector>

using NimbroTest::TestableNimbro;

namespace {

// A 10 us well as the instrument delivers it: Poisson background, molecule bursts, dead-time loss.
QList<unsigned short> well(double eventsPerSecond, int bins = 100000, quint64 seed = 7, int beads = 0,
    int brightBins = 0, int humps = 0, double background = 0.2)
{
    return WellScanGen::GeneratedWell(eventsPerSecond, bins, seed)
        .binTime(10)
        .background(background)
        .deadTime(20)
        .beads(beads)
        .brightBins(brightBins)
        .humps(humps)
        .bins();
}

} // namespace

// The thread-safe per-well entry point on the multiscale path, bound as the application binds it.
class TestWellExtraction : public QObject
{
    Q_OBJECT

    TestableNimbro m_nimbro;
    AnalysisParams m_params;
    QTemporaryDir m_configDir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_configDir.isValid());
        QVERIFY(m_nimbro.initialize(NimbroTest::writePinnedConfig(m_configDir.path()), &m_params, true));
        QVERIFY(m_nimbro.getUnifiedSigExtraction());
        m_params.AcqBinTime = 10;
        m_params.AnalysisBinTime = 10;
    }

    void refusedInput_data()
    {
        QTest::addColumn<int>("bins");
        QTest::addColumn<int>("analysisBinTime");
        QTest::newRow("no bins") << 0 << 10;
        QTest::newRow("analysis bin time 0") << 30000 << 0;
    }
    void refusedInput()
    {
        QFETCH(int, bins);
        QFETCH(int, analysisBinTime);
        m_params.AnalysisBinTime = analysisBinTime;
        WellRun::Result r;
        r.noiseLevel = 3.0;
        r.signal = 4.0;
        r.analysisBinTime = 5;
        r.deeps.detectedEvents = 6.0;
        r.stats.snr = 7.0;
        const QList<unsigned short> sample = well(100.0, bins);
        const QString before = NimbroTest::readFile(NimbroTest::logPath());
        const int status = m_nimbro.extractSignalRovurIriWellTS(sample, r.cleanedBins, r.noiseLevel,
            r.stdNoiseLevel, r.analysisBinTime, r.signal, r.eventPositions, r.defects, r.deeps, r.stats);
        m_params.AnalysisBinTime = 10;
        QCOMPARE(status, -1);
        QCOMPARE(r.noiseLevel, 3.0);
        QCOMPARE(r.signal, 4.0);
        QCOMPARE(r.analysisBinTime, 5);
        QCOMPARE(r.deeps.detectedEvents, 6.0);
        QCOMPARE(r.stats.snr, 7.0);
        QVERIFY(r.cleanedBins.isEmpty());
        QVERIFY(NimbroTest::logSince(before).contains(
            QStringLiteral("[Critical] extractSignalRovurIriWellTS was passed with bad data.")));
    }

    // What the event record and the statistics carry on this path.
    void outputsOfOneWell()
    {
        const QList<unsigned short> sample = well(1000.0);
        WellRun::Result r;
        r.stdNoiseLevel = 1.5;
        r.deeps.noiseLevels = { 9.0 };
        r.deeps.eventValues = { 8.0 };
        r.status = m_nimbro.extractSignalRovurIriWellTS(sample, r.cleanedBins, r.noiseLevel, r.stdNoiseLevel,
            r.analysisBinTime, r.signal, r.eventPositions, r.defects, r.deeps, r.stats);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.analysisBinTime, 40);
        QCOMPARE(r.stdNoiseLevel, 1.5);
        QCOMPARE(r.deeps.detectedEvents, r.signal);
        QCOMPARE(r.deeps.eventPhotons, r.signal);
        QCOMPARE(r.deeps.eventPositions, r.eventPositions);
        QCOMPARE(r.deeps.noiseLevels, QList<double>({ 9.0 }));
        QCOMPARE(r.deeps.eventValues, QList<double>({ 8.0 }));
        QCOMPARE(r.stats.noiseLevel, r.noiseLevel);
        QCOMPARE(r.stats.detectedEvents, int(r.eventPositions.size()));
        QCOMPARE(r.deeps.threshold, r.noiseLevel + 6.0 * std::sqrt(r.noiseLevel));
        // A 1 s well: the photons per second are the sum of the kept bins (dead-time corrected).
        QVERIFY(r.stats.totalPhotonsPerSecond > 0.9 * 0.2 * 100000);
        QVERIFY(!r.stats.highPhotonRate);
        QVERIFY(r.signal > 0.0);
        QVERIFY(r.cleanedBins.size() <= sample.size());
    }

    // Eight standards from a blank to thousands of events per second: the response rises with each.
    void standardSeriesRises()
    {
        const double rates[] = { 0.0, 20.0, 60.0, 200.0, 600.0, 2000.0, 4000.0, 8000.0 };
        double previous = -1.0;
        QString trace;
        for (double rate : rates) {
            const WellRun::Result r = WellRun::extract(m_nimbro, well(rate));
            QCOMPARE(r.status, 0);
            trace += QStringLiteral("%1:%2 ").arg(rate).arg(r.signal);
            QVERIFY2(r.signal > previous, qPrintable(trace));
            previous = r.signal;
        }
        // The blank stays far below the top standard.
        QVERIFY2(WellRun::extract(m_nimbro, well(0.0)).signal < 0.05 * previous, qPrintable(trace));
    }

    // Beads, bright bins and raised stretches are removed before the events are counted. (At
    // a few hundred events per second the millisecond detector also takes single molecules for
    // defects, in clean wells too, so the comparison is made where events do not dominate.)
    void defectsBarelyChangeResponse_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("beads");
        QTest::addColumn<int>("brightBins");
        QTest::addColumn<int>("humps");
        QTest::newRow("beads, 2000/s") << 2000.0 << 3 << 0 << 0;
        QTest::newRow("bright bins, 2000/s") << 2000.0 << 0 << 5 << 0;
        QTest::newRow("hump, 2000/s") << 2000.0 << 0 << 0 << 1;
        QTest::newRow("all, 2000/s") << 2000.0 << 3 << 5 << 1;
        QTest::newRow("all, 5000/s") << 5000.0 << 3 << 5 << 1;
    }
    void defectsBarelyChangeResponse()
    {
        QFETCH(double, rate);
        QFETCH(int, beads);
        QFETCH(int, brightBins);
        QFETCH(int, humps);
        const WellRun::Result clean = WellRun::extract(m_nimbro, well(rate, 100000, 7, 0, 0, 0, 1.0));
        const WellRun::Result spoiled
            = WellRun::extract(m_nimbro, well(rate, 100000, 7, beads, brightBins, humps, 1.0));
        QCOMPARE(spoiled.status, 0);
        QVERIFY(spoiled.stats.defectBins > clean.stats.defectBins);
        QVERIFY2(std::fabs(spoiled.signal - clean.signal) <= 0.04 * clean.signal,
            qPrintable(QStringLiteral("clean %1 spoiled %2").arg(clean.signal).arg(spoiled.signal)));
    }

    // A sample too short for a background at 40 us fails, and its event record carries no response.
    void failedWellHasNoResponse()
    {
        const WellRun::Result r = WellRun::extract(m_nimbro, well(1000.0, 1600));
        QVERIFY(r.status < 0);
        QVERIFY(std::isnan(r.signal));
        QVERIFY(std::isnan(r.deeps.detectedEvents));
    }

    // The single-caller variant gives the same signal and keeps the statistics in the object.
    void singleCallerVariant()
    {
        const QList<unsigned short> sample = well(600.0);
        const WellRun::Result ts = WellRun::extract(m_nimbro, sample);
        WellRun::Result r;
        r.status = m_nimbro.extractSignalRovurIriWell(sample, r.cleanedBins, r.noiseLevel, r.stdNoiseLevel,
            r.analysisBinTime, r.signal, r.eventPositions, r.defects, r.deeps);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.signal, ts.signal);
        QCOMPARE(r.deeps.detectedEvents, ts.signal);
        QCOMPARE(r.cleanedBins, ts.cleanedBins);
        QCOMPARE(m_nimbro.m_rawSignalStats.detectedEvents, ts.stats.detectedEvents);
        QCOMPARE(m_nimbro.m_rawSignalStats.defectBins, ts.stats.defectBins);
    }

    // A plate of 384 wells on eight threads sharing one object equals the wells one after another.
    void threadsMatchSequential()
    {
        const int wells = 384;
        const int bins = 25000;
        QList<QList<unsigned short>> plate;
        for (int w = 0; w < wells; ++w)
            plate.append(
                well(50.0 * (w % 48), bins, 1000 + w, w % 7 == 0 ? 1 : 0, w % 5 == 0 ? 2 : 0, w % 11 == 0));
        const QString difference = WellRun::firstDifferenceOnThreads(m_nimbro, plate, 8);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QCOMPARE(WellRun::extract(m_nimbro, plate[47]).status, 0);
    }
};

QTEST_GUILESS_MAIN(TestWellExtraction)
#include "tst_wellextraction.moc"
