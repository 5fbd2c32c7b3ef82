// Initialisation with logging, in a fresh process: the library log is opened once.

#include "../numeric/StreamCapture.h"
#include "AlgLogger.h"
#include "FuzzyCompare.h"
#include "InitializeFixture.h"
#include "QuantitativeAnalysisProbe.h"

#include <QTest>

using namespace InitializeFixture;

// The refusal must run before the successful case. The log is opened once per process, so after a
// success the blocked path would no longer be tried.
class tst_QaInitWithLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void unopenableLogRefuses();
    void writesInitialisationLine();
};

void tst_QaInitWithLog::initTestCase()
{
    QVERIFY(QFile::exists(signedConfigPath()));
    // Logs of earlier runs are removed, because the counts and the check on the start of the file
    // assume that only this process has written to it.
    QDir(logFolder()).removeRecursively();
}

void tst_QaInitWithLog::unopenableLogRefuses()
{
    // A folder where the log file should be makes the log impossible to open.
    const QString logName = readConfig(signedConfigPath()).value(QStringLiteral("LogFile")).toString();
    QVERIFY(!logName.isEmpty());
    const QString blocked = logFolder() + hourStamp() + QStringLiteral("--") + logName;
    // mkpath creates the log folder as well, so the failure concerns the log file and not its
    // folder.
    QVERIFY(QDir().mkpath(blocked));

    QuantitativeAnalysisProbe qa;
    QuantitativeAnalysisParams params;
    StreamCapture err(stderr);
    const bool ok = qa.initialize(signedConfigPath(), &params, true);
    const QByteArray text = err.text();
    QVERIFY(!ok);
    QCOMPARE(text, QByteArray("Critical: Failed to get algorithm logging instance\n"));
    QVERIFY(!qa.isInitialized());
    // The configuration was accepted before the log failed, so the settings pointer is already set
    // although initialisation returns false.
    QCOMPARE(qa.params(), &params);
    QVERIFY(qa.GetAlgLogger() == nullptr);
    // Left in place, this folder would also block the next slot when it runs within the same hour.
    QVERIFY(QDir(blocked).removeRecursively());
}

void tst_QaInitWithLog::writesInitialisationLine()
{
    // The log is named after the hour in which it is opened, somewhere between these two stamps.
    // The path below tries the first and falls back to the second.
    const QString stampBefore = hourStamp();
    QuantitativeAnalysisProbe qa;
    QuantitativeAnalysisParams params;
    QVERIFY(qa.initialize(signedConfigPath(), &params, true));
    const QString stampAfter = hourStamp();
    QVERIFY(qa.isInitialized());
    QVERIFY(qa.GetAlgLogger() != nullptr);

    const QJsonObject json = readConfig(signedConfigPath());
    const QJsonObject fitting = json.value(QStringLiteral("CurveFitting Parameters")).toObject();
    const QString logName = json.value(QStringLiteral("LogFile")).toString();
    QString logPath = logFolder() + stampBefore + QStringLiteral("--") + logName;
    if (!QFile::exists(logPath))
        logPath = logFolder() + stampAfter + QStringLiteral("--") + logName;
    const QByteArray log = readAll(logPath);
    QVERIFY2(!log.isEmpty(), qPrintable(logPath));

    // Numbers are printed with six significant digits, so a tolerance of 0.000001 would read
    // 1e-06. LLOQCalculationDir is reduced to a flag: any value other than zero prints as 1. The
    // line breaks inside belong to the one message.
    const QString expected = QStringLiteral(": [Info] QuantitativeAnalysis is initialized successfully with ")
        + signedConfigPath() + QStringLiteral("\n CurveFittingMaxTol=")
        + QString::number(fitting.value(QStringLiteral("CurveFittingMaxTol")).toDouble(), 'g', 6)
        + QStringLiteral(" CurveFittingMaxIters=")
        + QString::number(fitting.value(QStringLiteral("CurveFittingMaxIters")).toInt())
        + QStringLiteral(" SlopeLODDEThreshold=")
        + QString::number(fitting.value(QStringLiteral("SlopeLODDEThreshold")).toInt())
        + QStringLiteral(" \nLLOQCalculationDir=")
        + (fitting.value(QStringLiteral("LLOQCalculationDir")).toDouble() != 0 ? QStringLiteral("1")
                                                                               : QStringLiteral("0"))
        + QLatin1Char('\n');
    QVERIFY2(log.endsWith(expected.toUtf8()), log.constData());
    // One line per message: the date and time lead, the whole message follows.
    QVERIFY(log.startsWith(QDate::currentDate().toString(Qt::TextDate).toUtf8()));
    QCOMPARE(log.count("QuantitativeAnalysis is initialized"), 1);

    // A second object in the process shares the log and adds its own line to it.
    QuantitativeAnalysisProbe other;
    QuantitativeAnalysisParams otherParams;
    QVERIFY(other.initialize(signedConfigPath(), &otherParams, true));
    // Both objects must hold the same logger pointer. The count then rises from 1 to 2 in the same
    // file, which shows that the second initialisation appended and did not start the log afresh.
    QCOMPARE(other.GetAlgLogger(), qa.GetAlgLogger());
    QCOMPARE(readAll(logPath).count("QuantitativeAnalysis is initialized"), 2);
}

QTEST_GUILESS_MAIN(tst_QaInitWithLog)
#include "tst_qainitwithlog.moc"
