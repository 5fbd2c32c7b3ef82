/*
 * Runs detectWellBottoms under different configurations by starting this same executable again for
 * each case. The parent writes a configuration, passes its path and the case name through
 * environment variables and starts the child. main sees the child flag and hands over to
 * childMain, which builds the scan from the case name, runs the detection and prints one line. The
 * parent reads that line and the child's log back into an Outcome, on which the tests make their
 * checks. Case names therefore tie together the scan, the log file and the configuration file.
 */
#include "NimbroTestSupport.h"
#include "ZScanFocus.h"
#include "ZScanGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>

namespace {

// The z-scan of each case; the child and the parent build the same one.
QList<unsigned short> scanFor(const QString& name)
{
    // Positions and width are five times those of the default scan, so after rebinning by 50
    // instead of 10 the bumps again sit at bins 200 and 320 with a width of 2.5.
    if (name == QLatin1String("rebin 50"))
        return ZScanGen::make(30000, 20.0, { { 10000, 300 }, { 16000, 150 } }, 125.0, 1);
    // Nothing is rebinned in this case, so the scan is made directly at the size the others have
    // after rebinning.
    if (name == QLatin1String("no configuration"))
        return ZScanGen::make(600, 20.0, { { 200, 300 }, { 320, 150 } }, 3.0, 2);
    // The third bump is the brightest, so that a hint has something to override when it selects
    // the second.
    return ZScanGen::make(6000, 20.0, { { 2000, 300 }, { 3200, 150 }, { 4000, 400 } }, 25.0, 3);
}

// Runs one case in this process, once bound to the configuration at configPath (none when empty).
int childMain(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString configPath = qEnvironmentVariable("TST_ZSCAN_CHILD_CONFIG");
    AnalysisParams params;
    Nimbro nimbro;
    if (!configPath.isEmpty()) {
        if (!nimbro.initialize(configPath, &params, true)) {
            std::printf("initialize failed\n");
            return 1;
        }
        params.AnalysisBinTime = 10;
    }
    WellZScanOutput out;
    const int result = ZScanFocus(&nimbro).detectWellBottoms(
        scanFor(qEnvironmentVariable("TST_ZSCAN_CHILD_CASE")), 10, out);
    // runCase picks the three numbers out by these prefixes, so the format and the parser have to
    // change together.
    std::printf("result=%d ob=%d ib=%d\n", result, out.OuterBottom, out.InnerBottom);
    return 0;
}

} // namespace

// The "ZScan Parameters" of the configuration, each variant in a fresh process (the configuration
// is read once per process): rebinning, validation of the settings, hints and the scale list.
class TestZScanConfig : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    struct Outcome
    {
        // These defaults survive when the child prints no fields. 99 equals no result the tests
        // expect, so such a run cannot pass for a success.
        int result = 99;
        int outer = -1;
        int inner = -1;
        QString log;
        QString output; // the child's standard output and error
    };

    Outcome runCase(const QString& name, const QJsonObject& zscanKeys, bool withConfig = true)
    {
        QString configPath;
        // A log name of its own keeps the cases apart: "rebin 50" becomes zscan-rebin-50.log.
        const QString logName = QStringLiteral("zscan-%1.log").arg(QString(name).replace(' ', '-'));
        if (withConfig) {
            QJsonObject config = NimbroTest::defaultConfig();
            config.insert(QStringLiteral("LogFile"), logName);
            QJsonObject section = config.value(QStringLiteral("ZScan Parameters")).toObject();
            for (auto it = zscanKeys.begin(); it != zscanKeys.end(); ++it)
                section.insert(it.key(), it.value());
            // toObject() returned a copy, so the changed section has to be put back. Keys that the
            // case does not name keep their default values.
            config.insert(QStringLiteral("ZScan Parameters"), section);
            configPath = m_dir.filePath(logName + QStringLiteral(".json"));
            if (!NimbroTest::writeSignedConfig(configPath, config))
                return {};
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TST_ZSCAN_CHILD"), QStringLiteral("1"));
        // An empty path is passed on as well. It replaces any inherited value, and childMain takes
        // it to mean no configuration.
        env.insert(QStringLiteral("TST_ZSCAN_CHILD_CONFIG"), configPath);
        env.insert(QStringLiteral("TST_ZSCAN_CHILD_CASE"), name);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        child.waitForFinished(120000);
        Outcome o;
        const QString text = QString::fromUtf8(child.readAllStandardOutput());
        o.output = text + QString::fromUtf8(child.readAllStandardError());
        // simplified() turns the line end into a separator too, so "result=0 ob=2005 ib=3205"
        // splits into three clean fields.
        const QStringList fields = text.simplified().split(QLatin1Char(' '));
        for (const QString& f : fields) {
            if (f.startsWith(QLatin1String("result=")))
                o.result = f.mid(7).toInt();
            else if (f.startsWith(QLatin1String("ob=")))
                o.outer = f.mid(3).toInt();
            else if (f.startsWith(QLatin1String("ib=")))
                o.inner = f.mid(3).toInt();
        }
        // The name on disk has a prefix ending in "--" before the configured name, hence the
        // wildcard.
        const QDir logs(
            QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Logs"));
        for (const QString& file : logs.entryList({ QStringLiteral("*--") + logName }, QDir::Files))
            o.log += NimbroTest::readFile(logs.filePath(file));
        return o;
    }

private slots:
    void rebinFifty()
    {
        const Outcome o = runCase(QStringLiteral("rebin 50"), { { QStringLiteral("ZScanReBinNum"), 50 } });
        QVERIFY2(o.log.contains(QStringLiteral("Sample length: 30000, ZS parameters: rebin 50, filter ws 1")),
            qPrintable(o.log));
        QCOMPARE(o.result, 0);
        QVERIFY2(std::abs(o.outer - 10000) <= 100, qPrintable(QString::number(o.outer)));
        QVERIFY2(std::abs(o.inner - 16000) <= 100, qPrintable(QString::number(o.inner)));
        // A bottom is reported at the middle of its rebinned bin, 50 p + 25, so the remainder is
        // 25 whichever bin was found.
        QCOMPARE(o.outer % 50, 25);
    }

    void rebinZero()
    {
        // A factor of 0 is raised to 1 with a warning, which leaves all 6000 counts for the
        // transform.
        const Outcome o = runCase(QStringLiteral("rebin 0"), { { QStringLiteral("ZScanReBinNum"), 0 } });
        QVERIFY(o.log.contains(
            QStringLiteral("[Warning] APD Bin time : 10, is set larger than 500us for accurate z-scan.")));
        QVERIFY(o.log.contains(QStringLiteral("ZS parameters: rebin 1, ")));
        QVERIFY(o.log.contains(QStringLiteral("ForwardCWT1D parameters: dlen 6000 dt 1 slen 8")));
    }

    void invalidSettingsFallBack()
    {
        // Each value is out of range in its own way. The thickness of 6000 is positive but as long
        // as the scan itself, and it is dropped to 0 like the negative hint.
        const Outcome o = runCase(QStringLiteral("invalid"),
            { { QStringLiteral("ZScanFilterWS"), -2 }, { QStringLiteral("SNRThrCoe"), -1.0 },
                { QStringLiteral("SigStrThr"), -3.0 }, { QStringLiteral("OuterBottomHint"), -5 },
                { QStringLiteral("BottomThicknessHint"), 6000 } });
        QVERIFY2(
            o.log.contains(QStringLiteral(
                "Sample length: 6000, ZS parameters: rebin 10, filter ws 1, Sig strength threshold coe 2, "
                "SNR threshold coe 1, ZScale[0] 1 ZScale[end] 15 slen 8, well outer bottom hint 0, "
                "COP thickness hint 0")),
            qPrintable(o.log));
        // Without hints the earlier of the two strongest bumps is the outer bottom, and the
        // brightest beyond it the inner one, which is then flagged as brighter.
        QVERIFY(std::abs(o.outer - 2000) <= 20);
        QVERIFY(std::abs(o.inner - 4000) <= 20);
        QCOMPARE(o.result, -20);
    }

    void outerHint()
    {
        // The hint lies 10 counts from the bump at 3200, which thus becomes the outer bottom
        // although 2000 comes first. Only the bump at 4000 is left beyond it for the inner one.
        const Outcome o
            = runCase(QStringLiteral("outer hint"), { { QStringLiteral("OuterBottomHint"), 3190 } });
        QVERIFY(o.log.contains(QStringLiteral("well outer bottom hint 3190, COP thickness hint 0")));
        QVERIFY2(std::abs(o.outer - 3200) <= 20, qPrintable(QString::number(o.outer)));
        QVERIFY2(std::abs(o.inner - 4000) <= 20, qPrintable(QString::number(o.inner)));
    }

    void thicknessHint()
    {
        // 1200 beyond the outer bottom at 2000 is 3200, so the hint selects that bump over the
        // brighter one at 4000. The inner bottom is then the dimmer of the two and the result is
        // 0, not -20.
        const Outcome o
            = runCase(QStringLiteral("thickness hint"), { { QStringLiteral("BottomThicknessHint"), 1200 } });
        QVERIFY(std::abs(o.outer - 2000) <= 20);
        QVERIFY2(std::abs(o.inner - 3200) <= 20, qPrintable(QString::number(o.inner)));
        QCOMPARE(o.result, 0);
    }

    void noScales()
    {
        const Outcome o
            = runCase(QStringLiteral("no scales"), { { QStringLiteral("ZScanScals"), QJsonArray() } });
        QVERIFY2(o.result == -1, qPrintable(o.output));
        QVERIFY(o.log.contains(QStringLiteral("ZScale[0] 0 ZScale[end] 0 slen 0")));
        QVERIFY(o.log.contains(QStringLiteral("[Critical]  IdentifyPeaks failed to identify any peaks.")));
        // 0 instead of the default -1 of Outcome shows that the child did report, with no bottom
        // found.
        QCOMPARE(o.outer, 0);
    }

    // Without a configuration: built-in settings, and no rebinning without analysis parameters.
    void noConfiguration()
    {
        const Outcome o = runCase(QStringLiteral("no configuration"), {}, false);
        QCOMPARE(o.result, 0);
        QVERIFY2(std::abs(o.outer - 200) <= 2, qPrintable(QString::number(o.outer)));
        QVERIFY2(std::abs(o.inner - 320) <= 2, qPrintable(QString::number(o.inner)));
        QVERIFY(o.log.isEmpty());
    }
};

int main(int argc, char* argv[])
{
    // This has to come before the test run. A child that went on to qExec would start children of
    // its own without end.
    if (qEnvironmentVariableIsSet("TST_ZSCAN_CHILD"))
        return childMain(argc, argv);
    QCoreApplication app(argc, argv);
    TestZScanConfig test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zscanconfig.moc"
