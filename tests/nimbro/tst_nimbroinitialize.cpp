/*
 * Checks what happens when a Nimbro object binds to a signed configuration file: the result, the
 * analysis bin time left in the caller's parameters, standard error and the log files. The
 * executable plays two parts, and main() picks one by an environment variable: it runs the Qt
 * tests, or it acts as the child that calls initialize() and prints one line per attempt. A test
 * writes a configuration, starts the same executable through runChild() and compares the printed
 * text. Parent and child share no memory, so the environment, the two output streams and files on
 * disk are all that passes between them.
 */
#include "NimbroTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

// Binding to a configuration, each case in a fresh process: the configuration and the log are
// process-wide and kept once created, so only a new process starts without them.
class TestNimbroInitialize : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    struct ChildResult
    {
        QString out;
        QString err;
    };

    // The exit code and the result of the wait are not looked at. A child that fails to start or
    // takes longer than 60 seconds shows up as text that lacks the expected result line.
    static ChildResult runChild(const QString& config, bool logging, const QString& secondConfig = QString())
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TST_NIMBRO_CHILD_CONFIG"), config);
        env.insert(
            QStringLiteral("TST_NIMBRO_CHILD_LOGGING"), logging ? QStringLiteral("1") : QStringLiteral("0"));
        // Left out rather than set to an empty text, because the child asks only whether the
        // variable exists.
        if (!secondConfig.isEmpty())
            env.insert(QStringLiteral("TST_NIMBRO_CHILD_SECOND"), secondConfig);
        child.setProcessEnvironment(env);
        // No arguments are passed on: the environment alone turns the new process into a child.
        child.start(QCoreApplication::applicationFilePath(), {});
        child.waitForFinished(60000);
        return { QString::fromUtf8(child.readAllStandardOutput()),
            QString::fromUtf8(child.readAllStandardError()) };
    }

    // Qt builds this path from the application name, which defaults to the name of the executable.
    // Parent and child are the same program, so both arrive at the same folder.
    static QString logFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
            + QStringLiteral("/Logs/");
    }

    // Joins all matching files in name order. The logs outlive a single child, so callers read
    // them before and after a run and look only at the difference.
    static QString allLogs(const QString& suffix)
    {
        QString text;
        const QDir dir(logFolder());
        for (const QString& name : dir.entryList({ QStringLiteral("*") + suffix }, QDir::Files))
            text += NimbroTest::readFile(dir.filePath(name));
        return text;
    }

    // An empty section leaves the default configuration as it is. An empty return value means the
    // file could not be written, which the callers check before they start a child.
    QString configWith(
        const QString& name, const QString& section, const QString& key, const QJsonValue& value)
    {
        QJsonObject config = NimbroTest::defaultConfig();
        if (!section.isEmpty())
            NimbroTest::setKey(config, section, key, value);
        const QString path = m_dir.filePath(name + QStringLiteral(".json"));
        return NimbroTest::writeSignedConfig(path, config) ? path : QString();
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void acceptsTheDefaultConfiguration()
    {
        const ChildResult r = runChild(NimbroTest::defaultConfigPath(), false);
        // The child presets 1234, so 40 shows that the value came from the configuration.
        QCOMPARE(r.out, QStringLiteral("result=1 analysisBinTime=40\n"));
        QCOMPARE(r.err, QString());
    }

    void badSignature_data()
    {
        QTest::addColumn<bool>("logging");
        QTest::newRow("logging") << true;
        QTest::newRow("no logging") << false;
    }
    void badSignature()
    {
        QFETCH(bool, logging);
        const QString path = configWith(QStringLiteral("edited"), QString(), QString(), QJsonValue());
        QVERIFY(!path.isEmpty());
        QFile f(path);
        // The space is appended after signing, so the bytes on disk are no longer the ones that
        // were signed.
        QVERIFY(f.open(QIODevice::Append));
        f.write(" ");
        f.close();
        const QString before = allLogs(QStringLiteral("--nimbro-critical.log"));
        // A failed object binds to a good configuration later.
        const ChildResult r = runChild(path, logging, NimbroTest::defaultConfigPath());
        // The failed attempt leaves the preset 1234 alone; the second attempt, on the same object,
        // then fills in 40.
        QCOMPARE(r.out, QStringLiteral("result=0 analysisBinTime=1234\nsecond=1 analysisBinTime=40\n"));
        QVERIFY2(r.err.contains(QStringLiteral("Critical: Failed to get configuration instance\n")),
            qPrintable(r.err));
        const QString after = allLogs(QStringLiteral("--nimbro-critical.log"));
        const QString line
            = QStringLiteral(
                  ":  Critical error in creating alg config obj, locating or parssing alg config file, ")
            + path + QLatin1Char('\n');
        // Both rows use the same path, so the second one still finds the line logged by the first.
        // Only the difference of the counts tells what this child wrote.
        QCOMPARE(after.count(line) - before.count(line), logging ? 1 : 0);
    }

    // Values that would divide by zero, index an empty list or never advance are refused.
    void refusesUnsafeValues_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        // Matched as the beginning of what follows the path in the message, so a row may give the
        // key alone, without a value.
        QTest::addColumn<QString>("reason");
        const QString d = QStringLiteral("Defect Parameters");
        const QString a = QStringLiteral("Analysis Parameters");
        const QString m = QStringLiteral("More Analysis Controls");
        QTest::newRow("averaging width 0") << d << "AvgFilterWidth" << QJsonValue(0) << "AvgFilterWidth=0";
        QTest::newRow("guard band 0") << d << "GuardBandWidth" << QJsonValue(0) << "GuardBandWidth=0";
        QTest::newRow("three skewness coefficients")
            << d << "MSDSkewnessAdjCoefs" << QJsonValue(QJsonArray { 3.0, 2.0, 2.0 })
            << "MSDSkewnessAdjCoefs";
        QTest::newRow("no scales") << m << "MultiscaleExtractionScales" << QJsonValue(QJsonArray {})
                                   << "MultiscaleExtractionScales";
        QTest::newRow("bin time 0") << a << "AnalysisBinTime" << QJsonValue(0) << "AnalysisBinTime=0";
        QTest::newRow("bin time 41") << a << "AnalysisBinTime" << QJsonValue(41) << "AnalysisBinTime=41";
        // The key is there, but holds the text "40" instead of a number. It is refused as 0, which
        // shows that text is not converted.
        QTest::newRow("bin time missing")
            << a << "AnalysisBinTime" << QJsonValue(QStringLiteral("40")) << "AnalysisBinTime=0";
    }
    void refusesUnsafeValues()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, reason);
        const QString path
            = configWith(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'), section, key, value);
        QVERIFY(!path.isEmpty());
        const QString before = allLogs(QStringLiteral("--algorithms.log"));
        const ChildResult r = runChild(path, true);
        QCOMPARE(r.out, QStringLiteral("result=0 analysisBinTime=1234\n"));
        const QString message
            = QStringLiteral("Nimbro refuses the algorithm configuration ") + path + ": " + reason;
        QVERIFY2(r.err.startsWith(QStringLiteral("Critical: ") + message), qPrintable(r.err));
        // Cutting off the old length leaves this child's lines, provided they were added at the
        // end of the joined text.
        const QString log = allLogs(QStringLiteral("--algorithms.log")).mid(before.size());
        QVERIFY2(log.contains(QStringLiteral("[Critical] ") + message), qPrintable(log));
    }

    // The same values are harmless while the stage that needs them is switched off.
    void acceptsValuesOfSwitchedOffStages_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::newRow("no bead detection") << "Defect Parameters"
                                           << "DetectBead";
        QTest::newRow("no multiscale defects") << "Defect Parameters"
                                               << "DetectMultiscaleDefect";
        QTest::newRow("older extraction") << "Analysis Parameters"
                                          << "OndarSignalDetection";
    }
    void acceptsValuesOfSwitchedOffStages()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QJsonObject config = NimbroTest::defaultConfig();
        // The switch goes off first; the branches below then spoil the settings that belong to
        // that stage. A zero width or an empty scale list is refused by refusesUnsafeValues()
        // while the stage is on.
        NimbroTest::setKey(config, section, key, 0);
        if (key == QLatin1String("DetectBead")) {
            NimbroTest::setKey(config, section, QStringLiteral("AvgFilterWidth"), 0);
            NimbroTest::setKey(config, section, QStringLiteral("GuardBandWidth"), 0);
        } else if (key == QLatin1String("DetectMultiscaleDefect")) {
            NimbroTest::setKey(config, section, QStringLiteral("MSDSkewnessAdjCoefs"), QJsonArray {});
        } else {
            NimbroTest::setKey(config, QStringLiteral("More Analysis Controls"),
                QStringLiteral("MultiscaleExtractionScales"), QJsonArray {});
        }
        const QString path = m_dir.filePath(key + QStringLiteral(".json"));
        QVERIFY(NimbroTest::writeSignedConfig(path, config));
        const ChildResult r = runChild(path, false);
        QCOMPARE(r.out, QStringLiteral("result=1 analysisBinTime=40\n"));
    }
};

// In a child process: initialise once (and, when asked, a second time) and report.
static int childMain(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const bool logging = qgetenv("TST_NIMBRO_CHILD_LOGGING") == "1";
    Nimbro nimbro;
    AnalysisParams params;
    // A marker that differs from the 40 of the default configuration, so the output tells whether
    // initialize() wrote to the parameters.
    params.AnalysisBinTime = 1234;
    const bool ok = nimbro.initialize(qEnvironmentVariable("TST_NIMBRO_CHILD_CONFIG"), &params, logging);
    // The tests compare this text literally, so a change of the format has to be made there as
    // well.
    printf("result=%d analysisBinTime=%d\n", ok ? 1 : 0, params.AnalysisBinTime);
    if (qEnvironmentVariableIsSet("TST_NIMBRO_CHILD_SECOND")) {
        const bool second
            = nimbro.initialize(qEnvironmentVariable("TST_NIMBRO_CHILD_SECOND"), &params, logging);
        printf("second=%d analysisBinTime=%d\n", second ? 1 : 0, params.AnalysisBinTime);
    }
    return 0;
}

int main(int argc, char* argv[])
{
    // This has to come before the tests are run. Otherwise each child would run the whole test
    // class and start children of its own.
    if (qEnvironmentVariableIsSet("TST_NIMBRO_CHILD_CONFIG"))
        return childMain(argc, argv);
    QCoreApplication app(argc, argv);
    TestNimbroInitialize test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_nimbroinitialize.moc"
