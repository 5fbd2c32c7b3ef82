// The two Info lines every model writes per fit (and the spline's Critical lines), read back
// from the library's log, which the quantitation object opens at initialisation.
#include "ModelFactory.h"
#include "ModelTestSupport.h"
#include "QuantitativeAnalysis.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <cmath>
#include <memory>

using namespace ModelTest;

namespace {

// Prints six significant digits and drops trailing zeros, so a computed expectation reads as it
// does in the log: log10(0.8) becomes -0.09691.
QString g(double v)
{
    return QString::asprintf("%g", v);
}

} // namespace

// The engine is set up once and all fits append to the same log file. Each test therefore looks
// only at the text its own fit added, which fitAndRead cuts out by file offset. QtTest runs
// initTestCase before the tests and cleanupTestCase after them, so the log stays open throughout.
class TestModelLogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fitLines_data();
    void fitLines();
    void startingValues_data();
    void startingValues();
    void splineFailures();

private:
    // Fits and returns what the fit appended to the log.
    QString fitAndRead(CurveFit& model, int type, const Standards& s, double Cm, double mRatio, double mDEP,
        int maxIters = 2000, double tol = 1e-5);

    QuantitativeAnalysis m_engine;
    QuantitativeAnalysisParams m_params;
    // Found once in initTestCase. fitAndRead measures and reopens this file for each fit.
    QString m_logPath;
};

void TestModelLogs::initTestCase()
{
    // TOVIRA_BIN_DIR has to be a string literal macro, because it is joined to the file name at
    // compile time. A failed check here makes QtTest skip the tests, which would have no log to
    // read.
    QVERIFY(m_engine.initialize(QStringLiteral(TOVIRA_BIN_DIR "/alg_config.json"), &m_params, true));
    QVERIFY(m_engine.GetAlgLogger());
    const QDir logs(
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Logs"));
    // The folder can hold logs of earlier runs. QDir::Time sorts the newest first, so the first
    // entry is taken as the log the engine has just opened.
    const QStringList files
        = logs.entryList({ QStringLiteral("*--algorithms.log") }, QDir::Files, QDir::Time);
    QVERIFY(!files.isEmpty());
    m_logPath = logs.filePath(files.first());
}

void TestModelLogs::cleanupTestCase()
{
    m_engine.cleanUp();
}

QString TestModelLogs::fitAndRead(CurveFit& model, int type, const Standards& s, double Cm, double mRatio,
    double mDEP, int maxIters, double tol)
{
    // The size before the fit is the offset where its own lines will begin. A new QFileInfo is
    // made on each call, so no size cached from an earlier fit is used.
    const qint64 before = QFileInfo(m_logPath).size();
    // The model needs its type, weighting, standards and stopping limits before FitLogisticCurves
    // starts. The weighting power follows from the type, so callers don't choose it.
    prepare(model, type, weightingPowerOf(type), s, maxIters, tol);
    model.FitLogisticCurves(s.responses, s.concs, Cm, mRatio, mDEP);
    QFile f(m_logPath);
    // A failed open or seek gives an empty string, and the callers' searches for expected text
    // then fail instead of passing unnoticed. The read also relies on the log lines having reached
    // the file by the time the fit returns.
    if (!f.open(QIODevice::ReadOnly) || !f.seek(before))
        return QString();
    return QString::fromUtf8(f.readAll());
}

void TestModelLogs::fitLines_data()
{
    QTest::addColumn<int>("type");
    // Regular expressions in the order in which their messages must appear in the log.
    QTest::addColumn<QStringList>("patterns");

    // Matches any run of characters without a space, so signs and exponents are accepted. The
    // patterns fix the names, order and layout of the fields, not the fitted values.
    const QString num = QStringLiteral("\\S+");
    const QString start = QStringLiteral("initial values: yBot=%1 Bot=%1 Top=%1 EC50DE=%1 sDE=1").arg(num);
    // These numbers echo the arguments in fitLines (2.5, 0.75, 33) and the defaults of fitAndRead
    // (2000, 1e-5). Change them together.
    const QString tail = QStringLiteral(" Cm=2.5 mRatio=0.75 mDEP=33 maxIters=2000 maxTol=1e-05\n");
    const QString fitted = QStringLiteral(
        "fitted min value %1 tol %1 iters \\d+ LowestB=%1 CalBot=%1 Bot=%1 Top=%1 EC50DEP=%1 sDEP=%1")
                               .arg(num);
    // Builds the pair of patterns for a model with one curve: the starting line, then the fitted
    // line. With five set, an asymmetry field is added to both, before the tail in the first and
    // at the end of the second.
    const auto single = [&](const char* name, bool five) {
        const QString head = QStringLiteral("\\[Info\\] %1::FitLogisticCurves ").arg(QLatin1String(name));
        return QStringList { head + start + (five ? QStringLiteral(" aDE=1") : QString()) + tail,
            head + fitted + (five ? QStringLiteral(" aDEP=%1\n").arg(num) : QStringLiteral("\n")) };
    };
    QTest::newRow("Uni4PL") << int(SCUni4PL) << single("CurveFitUni4PL", false);
    QTest::newRow("Uni5PL") << int(SCUni5PL) << single("CurveFitUni5PL", true);
    QTest::newRow("Robust4PL") << int(SCRobust4PL) << single("CurveFitRobust4PL", false);
    QTest::newRow("Robust5PL") << int(SCRobust5PL) << single("CurveFitRobust5PL", true);
    // Both standard formula types log under the same class name and both print the asymmetry, so
    // the 4PL row also passes true.
    QTest::newRow("StdFormula4PL") << int(SCStdFormula4PL) << single("CurveFit5PLStdFormula", true);
    QTest::newRow("StdFormula5PL") << int(SCStdFormula5PL) << single("CurveFit5PLStdFormula", true);
    // The starting line gives a slope for each half but only one EC50; the fitted line gives both
    // EC50s. The fields also end in DE and EP here, not DEP, so single() doesn't fit.
    QTest::newRow("2C 4PL")
        << int(SCTwoComp4PL)
        << QStringList { QStringLiteral("\\[Info\\] CurveFit4PL::FitLogisticCurves initial values: yBot=%1 "
                                        "Bot=%1 Top=%1 EC50DE=%1 sDE=1 sEP=1")
                             .arg(num)
                   + tail,
               QStringLiteral("\\[Info\\] CurveFit4PL::FitLogisticCurves fitted min value %1 tol "
                              "%1 iters \\d+ LowestB=%1 CalBot=%1 Bot=%1 Top=%1 EC50DE=%1 sDE=%1 "
                              "EC50EP=%1 sEP=%1\n")
                   .arg(num) };
    // The wording differs from the other models: "fitted initials:" and "fitted min" without
    // "value". These patterns are therefore written out in full.
    QTest::newRow("2C 5PL")
        << int(SCTwoComp5PL)
        << QStringList { QStringLiteral("\\[Info\\] CurveFit5PL::FitLogisticCurves fitted initials: yBot=%1 "
                                        "Bot=%1 Top=%1 EC50DE=%1 sDE=1 aDE=1 sEP=1 aEP=1")
                             .arg(num)
                   + tail,
               QStringLiteral("\\[Info\\] CurveFit5PL::FitLogisticCurves fitted min %1 tol %1 "
                              "iters \\d+ LowestB=%1 CalBot=%1 Bot=%1 Top=%1 EC50DE=%1 sDE=%1 "
                              "aDE=%1 EC50EP=%1 sEP=%1 aEP=%1\n")
                   .arg(num) };
    // One message spread over three lines of text. Only its first line carries the function name,
    // which is why fitLines counts one occurrence for this type.
    QTest::newRow("Linear")
        << int(SCLinear)
        << QStringList { QStringLiteral(
               "\\[Info\\] CurveFitLinear::FitLogisticCurves fitted min value %1 tol %1 iters \\d+ "
               "nm_intercept=%1 nm_slope=%1\n closed form cf_slope=%1 cf_intercept=%1\n Absolute "
               "difference: slope diff=%1 intercept diff=%1\n")
                             .arg(num) };
    // Four messages in a fixed order: the dc2fit result with four knots, one evaluation, the
    // residual table and the input summary. In the table the second row must end in two literal
    // zeros, and the summary prints a literal letter l as its second index.
    QTest::newRow("Cubic spline")
        << int(SCCubicSpline)
        << QStringList {
               QStringLiteral(
                   "\\[Info\\] dc2fit: IERR=0 SIGFAC=%1\n\nxknots:  xknot\\[0\\]=%1 xknot\\[1\\]=%1 "
                   "xknot\\[2\\]=%1 xknot\\[3\\]=%1\n yknot\\[0\\]=%1 yknot\\[1\\]=%1 yknot\\[2\\]=%1 "
                   "yknot\\[3\\]=%1\n ypknot\\[0\\]=%1 ypknot\\[1\\]=%1 ypknot\\[2\\]=%1 ypknot\\[3\\]=%1\n")
                   .arg(num),
               QStringLiteral("\\[Info\\] CS EvaluateFittedModel: for xC=%1 ksIdx=0 diff=%1 fDep=%1 y=%1\n")
                   .arg(num),
               QStringLiteral(
                   "\\[Info\\] i    xC     yS      ysFit      residual\n0 %1  %1  %1  %1\n1 %1  %1  0  0\n")
                   .arg(num),
               QStringLiteral(
                   "\\[Info\\] CurveFitCubicSpline::FitCubicSpline: numbreaks=4, numStdGrps=8\nx\\[0\\]=%1 "
                   "y\\[0\\]=%1 sd\\[0\\]=%1\nx\\[l\\]=%1 y\\[l\\]=%1 sd\\[l\\]=%1\n")
                   .arg(num)
           };
}

void TestModelLogs::fitLines()
{
    QFETCH(int, type);
    QFETCH(QStringList, patterns);
    // Every type gets the same data, made from a curve with bottom 0.5, top 90, EC50 30 and slope
    // 1. How well a model suits it doesn't matter, since only the form of the log is checked.
    const Standards s = makeStandards(
        eightGroups(), 2, [](double x) { return ec50Form(x, 0.5, 90, 30, 1.0); }, 0.03);
    std::unique_ptr<CurveFit> model = makeCurveModel(type);
    const QString text = fitAndRead(*model, type, s, 2.5, 0.75, 33.0);
    qsizetype from = 0;
    for (const QString& pattern : std::as_const(patterns)) {
        const QRegularExpressionMatch m = QRegularExpression(pattern).match(text, from);
        QVERIFY2(m.hasMatch(), qPrintable(QStringLiteral("%1\nnot in\n%2").arg(pattern, text.left(3000))));
        // The next search starts where this match ended, so the messages must come in list order
        // and can't share text. Other text between them is allowed.
        from = m.capturedEnd();
    }
    // Exactly two lines per logistic fit, one for the straight line.
    if (type != SCCubicSpline)
        QCOMPARE(text.count(QStringLiteral("::FitLogisticCurves")), type == SCLinear ? 1 : 2);
}

void TestModelLogs::startingValues_data()
{
    QTest::addColumn<double>("Cm");
    QTest::addColumn<double>("lowest");
    QTest::addColumn<QString>("expected");

    // Largest response at concentration 30: c = 10, EC50 = min(max(5 Cm, c), 2 c).
    QTest::newRow("Cm 10")
        << 10.0 << 2.0
        << QStringLiteral("initial values: yBot=2 Bot=%1 Top=50 EC50DE=20 sDE=1 Cm=10 mRatio=1 mDEP=0 "
                          "maxIters=2000 maxTol=1e-05")
               .arg(g(std::log10(2.0 - 1.2)));
    // Here 5 Cm is 5, less than c, so c decides and EC50 starts at 10. In the Cm 10 row 5 Cm is 50
    // and the limit 2 c cuts it to 20.
    QTest::newRow("Cm 1") << 1.0 << 2.0 << QStringLiteral("EC50DE=10 sDE=1 Cm=1 mRatio=1");
    QTest::newRow("Cm 0") << 0.0 << 2.0 << QStringLiteral("EC50DE=10 sDE=1 Cm=0 mRatio=1");
    // A smallest response below 0.3 puts the starting bottom at 0.3 above 0.6 times it.
    QTest::newRow("low bottom") << 0.0 << 0.2
                                << QStringLiteral("yBot=0.2 Bot=%1 Top=50").arg(g(std::log10(0.3)));
}

void TestModelLogs::startingValues()
{
    QFETCH(double, Cm);
    QFETCH(double, lowest);
    QFETCH(QString, expected);
    Standards s;
    s.concs = { 1, 1, 3, 3, 30, 30, 100, 100 };
    // The response peaks at 50 in the third group and falls again at concentration 100. The start
    // must therefore follow the largest response, not the last group.
    s.responses = { lowest, lowest + 0.1, 10, 11, 50, 49, 48, 47 };
    s.reps = { 2, 2, 2, 2 };
    CurveFitUni4PL model;
    const QString text = fitAndRead(model, SCUni4PL, s, Cm, 1.0, 0.0);
    // A plain substring search, not a pattern, so a row may give the whole line or just the part
    // it is about.
    QVERIFY2(text.contains(expected), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("[Info] CurveFitUni4PL::FitLogisticCurves initial values: yBot=")));
}

void TestModelLogs::splineFailures()
{
    // Five groups cannot carry four knots.
    Standards five = makeStandards({ 1, 3, 9, 27, 81 }, 2, [](double x) { return 1.0 + x; });
    CurveFitCubicSpline a;
    QString text = fitAndRead(a, SCCubicSpline, five, 0, 0, 0);
    // The text must agree with the log letter for letter, spelling included.
    QVERIFY2(text.contains(
                 QStringLiteral("[Critical] FitLeastSquaresCubicSpline error: Not supported number of break "
                                "points or not enought standard groups=5, nBreakpts=4")),
        qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("[Critical] CurveFitCubicSpline::FitCubicSpline errors out =: -1")));

    // A blank group of zeros: the first standard deviation is 0.
    Standards blank = makeStandards(eightGroups(), 2, [](double x) { return x; });
    // Entries 0 and 1 are the two replicates of the first group. Both are cleared so that the
    // group mean is zero too.
    blank.responses[0] = blank.responses[1] = 0.0;
    CurveFitCubicSpline b;
    text = fitAndRead(b, SCCubicSpline, blank, 0, 0, 0);
    // The IERR value of dc2fit is repeated unchanged in the Critical line, 1100 here, while too
    // few groups give -1.
    QVERIFY2(text.contains(QStringLiteral("[Info] dc2fit: IERR=1100 SIGFAC=0\n")), qPrintable(text));
    QVERIFY(
        text.contains(QStringLiteral("[Critical] CurveFitCubicSpline::FitCubicSpline errors out =: 1100")));
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestModelLogs)
#include "tst_modellogs.moc"
