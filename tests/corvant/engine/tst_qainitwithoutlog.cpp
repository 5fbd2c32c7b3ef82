// Initialisation without logging, in a process where nothing else opened the library log.

#include "AlgConfig.h"
#include "InitializeFixture.h"
#include "QuantitativeAnalysisProbe.h"

#include <QTest>

using namespace InitializeFixture;

// Both tests start from a state without a log folder, and neither initialize call may create one.
// The slots run in declaration order within one process, so a folder left by the first test would
// also fail the second.
class tst_QaInitWithoutLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void succeedsWithoutLogFolder();
    void secondCallChangesNothing();
};

void tst_QaInitWithoutLog::initTestCase()
{
    // A failure here makes Qt Test skip the remaining slots, so a missing configuration shows up
    // as one clear message with the path.
    QVERIFY2(QFile::exists(signedConfigPath()), qPrintable(signedConfigPath()));
    QDir(logFolder()).removeRecursively();
}

void tst_QaInitWithoutLog::succeedsWithoutLogFolder()
{
    QuantitativeAnalysisProbe qa;
    QuantitativeAnalysisParams params;
    QVERIFY(qa.GetAlgConfig() == nullptr);
    QVERIFY(qa.initialize(signedConfigPath(), &params, false));
    QVERIFY(qa.isInitialized());
    // Addresses are compared, so the engine has to keep the caller's own record, not a copy of it.
    QCOMPARE(qa.params(), &params);
    QVERIFY(qa.GetAlgLogger() == nullptr);
    QVERIFY(!QDir(logFolder()).exists());

    // The library's configuration holds the file's values.
    AlgConfig* config = qa.GetAlgConfig();
    QVERIFY(config != nullptr);
    // The expected values are parsed from the same file, so editing the configuration needs no
    // change here.
    const QJsonObject json = readConfig(signedConfigPath());
    const QJsonObject fitting = json.value(QStringLiteral("CurveFitting Parameters")).toObject();
    QCOMPARE(config->LogFile, json.value(QStringLiteral("LogFile")).toString());
    QCOMPARE(config->CurveFittingMaxIters, fitting.value(QStringLiteral("CurveFittingMaxIters")).toInt());
    QCOMPARE(config->CurveFittingMaxTol, fitting.value(QStringLiteral("CurveFittingMaxTol")).toDouble());
}

void tst_QaInitWithoutLog::secondCallChangesNothing()
{
    QuantitativeAnalysisProbe qa;
    QuantitativeAnalysisParams first, second;
    QVERIFY(qa.initialize(signedConfigPath(), &first, false));
    // Another path, another record and logging on: nothing is created, logged or changed.
    QVERIFY(qa.initialize(QStringLiteral("/nonexistent/other.json"), &second, true));
    // The first record stays in place although the second call also returned true.
    QCOMPARE(qa.params(), &first);
    QVERIFY(qa.GetAlgLogger() == nullptr);
    QVERIFY(!QDir(logFolder()).exists());
}

QTEST_GUILESS_MAIN(tst_QaInitWithoutLog)
#include "tst_qainitwithoutlog.moc"
