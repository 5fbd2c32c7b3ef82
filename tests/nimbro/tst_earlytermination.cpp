/*
 * Tests when Nimbro ends a well scan early, both by calling the decision directly on growing parts
 * of a scan and by replaying complete recorded scans. For a replay the test writes a configuration
 * and starts its own executable again with environment variables that name the configuration and
 * the scan. The child rebuilds the scan from fixed seeds, runs the simulation and prints one line,
 * which the parent parses. The main function therefore has to tell the two roles apart before it
 * starts any test.
 */
#include "NimbroTestSupport.h"
#include "WellScanGenerator.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using NimbroTest::TestableNimbro;

namespace {

// seconds of 10 us bins, one rate per second.
QList<unsigned short> scan(const QList<double>& ratePerSecond, quint64 seed = 21)
{
    QList<unsigned short> bins;
    for (qsizetype s = 0; s < ratePerSecond.size(); ++s) {
        // One second is 100000 bins of 10 us. Each second has its own seed, so the noise does not
        // repeat within a scan, yet parent and child can build identical data.
        bins.append(WellScanGen::GeneratedWell(ratePerSecond[s], 100000, seed + quint64(s))
                        .background(0.5)
                        .deadTime(20)
                        .bins());
    }
    return bins;
}

QList<unsigned short> caseScan(const QString& name)
{
    if (name == QLatin1String("rising"))
        return scan({ 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000 });
    if (name == QLatin1String("steady"))
        return scan(QList<double>(10, 3000.0));
    if (name == QLatin1String("five seconds"))
        return scan(QList<double>(5, 3000.0));
    // Any other name falls through to the six-second scan, including the name "six seconds" used
    // by the table below.
    return scan(QList<double>(6, 3000.0));
}

// Replays one recorded scan in this process, bound to the configuration given.
int childMain(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    AnalysisParams params;
    Nimbro nimbro;
    if (!nimbro.initialize(qEnvironmentVariable("TST_ET_CHILD_CONFIG"), &params, false)) {
        // This text contains none of the keys the parent looks for, so its result stays at -1 and
        // the check fails with this message shown.
        std::printf("initialize failed\n");
        return 1;
    }
    // The scans are made of 10 us bins, so 400000 bins have to read as 4 seconds.
    params.AcqBinTime = 10;
    params.AnalysisBinTime = 10;
    int stopBin = -1;
    double stopTime = -1.0;
    const bool stop = nimbro.SimulateEarlyTerminationOfWellScan(
        caseScan(qEnvironmentVariable("TST_ET_CHILD_CASE")), stopBin, stopTime);
    // The keys must match those parsed in replay(). Seventeen significant digits let a double
    // survive the trip through text unchanged.
    std::printf("stop=%d stopBin=%d stopTime=%.17g\n", stop ? 1 : 0, stopBin, stopTime);
    return 0;
}

} // namespace

// Adaptive early termination: the decision rules, and their replay over recorded scans, each
// setting of "WellScan AdaptCtrl Parameters" in a fresh process.
class TestEarlyTermination : public QObject
{
    Q_OBJECT

    TestableNimbro m_nimbro;
    AnalysisParams m_params;
    QTemporaryDir m_dir;

    struct Replay
    {
        // A value of -1 means that no result arrived; it equals neither of the expected answers 0
        // and 1.
        int stop = -1;
        int stopBin = -1;
        double stopTime = -1.0;
        QString output;
    };

    Replay replay(const QString& name, int terminatingEvents, int minimumEvents, int points, double threshold)
    {
        QJsonObject config = NimbroTest::pinnedConfig();
        const QString section = QStringLiteral("WellScan AdaptCtrl Parameters");
        NimbroTest::setKey(
            config, section, QStringLiteral("TerminatingThresholdDetectedEvents"), terminatingEvents);
        NimbroTest::setKey(
            config, section, QStringLiteral("MinimumDetectedEventsForAdaptiveET"), minimumEvents);
        NimbroTest::setKey(config, section, QStringLiteral("DEsPerSecPtsForComputing"), points);
        NimbroTest::setKey(config, section, QStringLiteral("DEsPerSecCvOrSlopeChangeThres"), threshold);
        // Rows that use the same scan also share this path. That works because each replay writes
        // its configuration first and waits for its child before the next row starts.
        const QString path
            = m_dir.filePath(QString(name).replace(QLatin1Char(' '), QLatin1Char('-')) + ".json");
        Replay r;
        if (!NimbroTest::writeSignedConfig(path, config))
            return r;
        QProcess child;
        // The child inherits the full environment, as it may need it to find its libraries, and
        // gets the three variables on top.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TST_ET_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("TST_ET_CHILD_CONFIG"), path);
        env.insert(QStringLiteral("TST_ET_CHILD_CASE"), name);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        child.waitForFinished(300000);
        r.output = QString::fromUtf8(child.readAllStandardOutput());
        // Simplifying removes the trailing newline, so the last number parses. The equals sign in
        // each prefix keeps "stop=" from matching "stopBin=".
        for (const QString& f : r.output.simplified().split(QLatin1Char(' '))) {
            if (f.startsWith(QLatin1String("stop=")))
                r.stop = f.mid(5).toInt();
            else if (f.startsWith(QLatin1String("stopBin=")))
                r.stopBin = f.mid(8).toInt();
            else if (f.startsWith(QLatin1String("stopTime=")))
                r.stopTime = f.mid(9).toDouble();
        }
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QJsonObject config = NimbroTest::pinnedConfig();
        const QString section = QStringLiteral("WellScan AdaptCtrl Parameters");
        // A limit of a billion events keeps the event count from ending a scan, which leaves the
        // trend as the only possible reason.
        NimbroTest::setKey(config, section, QStringLiteral("TerminatingThresholdDetectedEvents"), 1000000000);
        NimbroTest::setKey(config, section, QStringLiteral("MinimumDetectedEventsForAdaptiveET"), 10);
        NimbroTest::setKey(config, section, QStringLiteral("DEsPerSecPtsForComputing"), 4);
        NimbroTest::setKey(config, section, QStringLiteral("DEsPerSecCvOrSlopeChangeThres"), 0.02);
        const QString path = m_dir.filePath(QStringLiteral("alg_config.json"));
        QVERIFY(NimbroTest::writeSignedConfig(path, config));
        QVERIFY(m_nimbro.initialize(path, &m_params, true));
        m_params.AcqBinTime = 10;
        m_params.AnalysisBinTime = 10;
    }

    void shortRecordedScan()
    {
        // The scan is one bin short of two seconds. It runs to its end without a stop and reports
        // its full length, 199999 * 10 us = 1.99999 s.
        const QList<unsigned short> bins = scan({ 3000, 3000 }).mid(0, 199999);
        int stopBin = -1;
        double stopTime = -1.0;
        QVERIFY(!m_nimbro.SimulateEarlyTerminationOfWellScan(bins, stopBin, stopTime));
        QCOMPARE(stopBin, 199999);
        QCOMPARE(stopTime, 1.99999);
    }

    // A call less than a second after the last processed one does no work; a processed one
    // appends one entry, and with fewer entries than the trend needs the change and spread are
    // their starting values.
    void historyAndSpacing()
    {
        const QList<unsigned short> bins = scan({ 3000, 3000, 3000 });
        QList<double> signalHistory;
        QList<double> times;
        // The first 200000 bins stand for a scan that has been running for two seconds.
        QVERIFY(!m_nimbro.TerminateScanDataEarly(bins.mid(0, 200000), signalHistory, times));
        QCOMPARE(times, QList<double>({ 2.0 }));
        QCOMPARE(signalHistory.size(), 1);
        QVERIFY(signalHistory[0] > 0.0);
        // One entry is fewer than the four points configured, so no trend is computed yet.
        QCOMPARE(m_nimbro.m_rawSignalStats.slopeChange, 1e10);
        QCOMPARE(m_nimbro.m_rawSignalStats.signalCv, 1.0);
        QVERIFY(!m_nimbro.m_earlyTerminationActive);

        QVERIFY(!m_nimbro.TerminateScanDataEarly(bins.mid(0, 200000), signalHistory, times));
        // At 2.99999 s the gap to the last entry is just below one second, so nothing is added; at
        // exactly 3.0 s the next call is processed.
        QVERIFY(!m_nimbro.TerminateScanDataEarly(bins.mid(0, 299999), signalHistory, times));
        QCOMPARE(times.size(), 1);
        QVERIFY(!m_nimbro.TerminateScanDataEarly(bins, signalHistory, times));
        QCOMPARE(times, QList<double>({ 2.0, 3.0 }));
    }

    void replays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("terminatingEvents");
        QTest::addColumn<int>("minimumEvents");
        QTest::addColumn<int>("points");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<int>("stop");
        QTest::addColumn<int>("stopBin");
        QTest::addColumn<double>("stopTime");
        // Enough events at 4 s stop the scan whatever the trend; a negative threshold never does.
        QTest::newRow("events at four seconds")
            << "six seconds" << 1000 << 10 << 4 << -1.0 << 1 << 400000 << 4.0;
        QTest::newRow("negative threshold")
            << "six seconds" << 1000000000 << 10 << 4 << -1.0 << 0 << 600000 << 6.0;
        // Too few history entries for the trend: the answer is whether the threshold exceeds 1.
        QTest::newRow("two points, threshold 1.5")
            << "five seconds" << 1000000000 << 10 << 2 << 1.5 << 1 << 200000 << 2.0;
        QTest::newRow("two points, threshold 0.5")
            << "five seconds" << 1000000000 << 10 << 2 << 0.5 << 0 << 500000 << 5.0;
        // The threshold of 1.5 would end this scan at two seconds, but the minimum number of
        // events is never reached and takes precedence.
        QTest::newRow("too few events")
            << "five seconds" << 1000000000 << 1000000000 << 2 << 1.5 << 0 << 500000 << 5.0;
        // A signal still rising is never taken as settled.
        QTest::newRow("rising") << "rising" << 1000000000 << 10 << 4 << 0.5 << 0 << 800000 << 8.0;
    }
    void replays()
    {
        QFETCH(QString, name);
        QFETCH(int, terminatingEvents);
        QFETCH(int, minimumEvents);
        QFETCH(int, points);
        QFETCH(double, threshold);
        QFETCH(int, stop);
        QFETCH(int, stopBin);
        QFETCH(double, stopTime);
        const Replay r = replay(name, terminatingEvents, minimumEvents, points, threshold);
        // The decision is checked first and with the child's output, so a child that failed to
        // start or initialize is recognisable in the report.
        QVERIFY2(r.stop == stop, qPrintable(r.output));
        QCOMPARE(r.stopBin, stopBin);
        QCOMPARE(r.stopTime, stopTime);
    }

    // A steady scan settles: it stops before its end, at a whole second of the replay.
    void steadyScanStops()
    {
        const Replay r = replay(QStringLiteral("steady"), 1000000000, 10, 4, 0.05);
        QVERIFY2(r.stop == 1, qPrintable(r.output));
        // Decisions begin at two seconds and add one entry per second, so the four points needed
        // for the trend are complete at 5 s at the earliest.
        QVERIFY(r.stopTime >= 5.0 && r.stopTime < 10.0);
        // Adding 0.5 rounds to the nearest bin, as a product just under a whole number would
        // otherwise truncate one too low.
        QCOMPARE(r.stopBin, int(r.stopTime * 100000 + 0.5));
    }
};

int main(int argc, char* argv[])
{
    // This has to come before the test run: a child that went on to the tests would start children
    // of its own.
    if (qEnvironmentVariableIsSet("TST_ET_CHILD"))
        return childMain(argc, argv);
    // The application object must exist before the tests, because replay() asks it for the path of
    // the executable.
    QCoreApplication app(argc, argv);
    TestEarlyTermination test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_earlytermination.moc"
