// The engine's log lines for fits, lookups and estimates, read back from the library log; the
// log and the estimate line limiter are process-wide, so this runs as its own process.

#include "../models/LogTail.h"
#include "FitFixture.h"

#include <QTest>

#include <algorithm>

using namespace FitFixture;

namespace {

QString num(double v)
{
    return QString::number(v, 'g', 6);
}

} // namespace

// One engine and one log reader serve all slots. Each slot sets a mark, makes its calls and reads
// back what was written since, so earlier lines do not disturb its counts. Fitted curves are
// looked up by ID, so each slot uses IDs of its own, and "missing" must never be given to a fit.
class TestFitStandardCurveLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fitLines();
    void failureLines_data();
    void failureLines();
    void missingIdLines();
    void negativeResponses();
    void estimateLineLimiter();
    void estimateWarningsAndFailures();

private:
    QuantitativeAnalysis m_qa;
    QuantitativeAnalysisParams m_params;
    LogTail m_log;
    // Eight groups of two replicates give 16 points, with the blank at indices 14 and 15. Slots
    // that need other standards change a copy.
    StandardSet m_set = makeSet(eightGroupsWithBlank(), 2, [](double x) { return logistic4(x); });
};

void TestFitStandardCurveLog::initTestCase()
{
    // When this check fails, Qt Test runs none of the other slots, which could read nothing
    // without the log.
    QVERIFY(m_log.openLibraryLog(m_qa, &m_params));
}

void TestFitStandardCurveLog::fitLines()
{
    m_log.mark();
    const FitOutputs o = fit(m_qa, QStringLiteral("log-4"), m_set, SCUni4PL);
    const QString log = m_log.since();
    QCOMPARE(o.result, 0);

    // The fixed-ratio blending: crossover at the highest standard, DE unscaled, and the
    // largest DE as the crossover response.
    const double largestDE = *std::max_element(m_set.DEs.cbegin(), m_set.DEs.cend());
    // The first non-blank concentration is the lowest one above the blank, 1000 / 729, printed as
    // 1.37174. The blank's own concentration of 0 appears as 0.001 in the sorted list.
    const QString blending
        = QStringLiteral("[Info] Blending scID=log-4 and scType=4 mConc=1000 mRatio=1 mDEP=") + num(largestDE)
        + QStringLiteral(" sortCs[0]=0.001 sortCs[end]=1000 firstNonblankConc=") + num(1000.0 / 729.0)
        + QLatin1Char('\n');
    // The numbers come from the outputs of the same fit. This checks that the log agrees with what
    // the caller receives, not that the statistics themselves are right.
    const QString stat = QStringLiteral("[Info] Stat for fitted scType: 4 for scID=log-4 RSquared=")
        + num(o.rSquared) + QStringLiteral(" LLOQ=") + num(o.LLOQ) + QStringLiteral(" LOD=") + num(o.LOD)
        + QStringLiteral(" slopeDEs=") + num(o.slope) + QStringLiteral(" slopeCurve=0\n");
    // indexOf gives -1 for a line that is absent. The model's line needs no check of its own: with
    // b at least 0, the later b < f can hold only if it was found.
    const qsizetype b = log.indexOf(blending),
                    f = log.indexOf(QStringLiteral("CurveFitUni4PL::FitLogisticCurves")),
                    s = log.indexOf(stat);
    QVERIFY2(b >= 0 && s >= 0, qPrintable(log));
    // Blending, then the model's fit, then the statistics.
    QVERIFY2(b < f && f < s, qPrintable(log));
    QVERIFY(!log.contains(QStringLiteral("[Fatal]")));
}

// A row names the curve type, the changes made to the shared standards and the one fatal line
// expected. The text is matched to the letter, so it has to change together with the engine's
// wording.
void TestFitStandardCurveLog::failureLines_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("consistent");
    QTest::addColumn<double>("blank"); // responses of the blank group; NaN leaves them
    QTest::addColumn<bool>("oneLevel"); // every standard above the blank at 1000
    QTest::addColumn<QString>("line");

    // NaN marks "leave the blank alone" because real numbers are taken: 0 and -1 are both test
    // values in rows below.
    const double asMade = qQNaN();
    QTest::newRow("unsupported type")
        << 7 << true << asMade << false
        << QStringLiteral("[Fatal] Not supported standard curve type: 7 for scID=fail\n");
    QTest::newRow("competitive type")
        << 16 << true << asMade << false
        << QStringLiteral("[Fatal] Not supported standard curve type: 16 for scID=fail\n");
    QTest::newRow("standards that do not line up")
        << 4 << false << asMade << false
        << QStringLiteral(
               "[Fatal] Fail to calulate blended DEPs from DEs and EPs for scID=fail and scType=4\n");
    // A blank below zero has no standard deviation to weight the spline with.
    QTest::newRow("spline that cannot be fitted")
        << 3 << true << -1.0 << false
        << QStringLiteral("[Fatal] Fail to fit the model for scType: 3 for scID=fail\n");
    // A blank of exactly zero is refused under a message of its own. For the spline, type 3, a
    // blank of -1 reports a failed model fit, while a blank of 0 reports the weighting base.
    QTest::newRow("blank of zero responses")
        << 4 << true << 0.0 << false
        << QStringLiteral("[Fatal] Refused standards: a weighting base of 0 for scType: 4 for scID=fail\n");
    QTest::newRow("spline with a blank of zero responses")
        << 3 << true << 0.0 << false
        << QStringLiteral("[Fatal] Refused standards: a weighting base of 0 for scType: 3 for scID=fail\n");
    // All levels above the blank collapse to 1000. That leaves one distinct positive concentration
    // where two are required.
    QTest::newRow("one level above the blank")
        << 5 << true << asMade << true
        << QStringLiteral("[Fatal] Refused standards: fewer than two distinct concentrations above zero for "
                          "scID=fail\n");
}

void TestFitStandardCurveLog::failureLines()
{
    QFETCH(int, type);
    QFETCH(bool, consistent);
    QFETCH(double, blank);
    QFETCH(bool, oneLevel);
    QFETCH(QString, line);
    StandardSet s = m_set;
    // The replicate counts now add up to 18 while there are still 16 points.
    if (!consistent)
        s.reps.append(2);
    // NaN compares unequal even to itself, so the marker has to be tested with qIsNaN. DE and EP
    // of both blank replicates change together.
    if (!qIsNaN(blank))
        s.DEs[14] = s.DEs[15] = s.EPs[14] = s.EPs[15] = blank;
    // Zeros stay zero, so the blank group survives and only the levels above it merge.
    if (oneLevel)
        for (double& c : s.concs)
            c = c > 0.0 ? 1000.0 : 0.0;
    m_log.mark();
    QVERIFY(fit(m_qa, QStringLiteral("fail"), s, SCTypes(type)).result < 0);
    const QString log = m_log.since();
    QVERIFY2(log.contains(line), qPrintable(log));
    // The count ensures that one failure is reported once, without a second fatal line from a
    // caller further up.
    QCOMPARE(log.count(QStringLiteral("[Fatal]")), 1);
    QVERIFY(!log.contains(QStringLiteral("Stat for fitted")));
}

void TestFitStandardCurveLog::missingIdLines()
{
    const QString line
        = QStringLiteral("[Fatal] No standard curve object associated with ID for scID=missing\n");
    int typeCode = 0;
    QList<QList<double>> parameters;
    QList<double> responses;
    // One mark covers all three lookups. Each returns -2 and writes the same line, hence the count
    // of 3.
    m_log.mark();
    QCOMPARE(m_qa.getFittedCurveParameters(QStringLiteral("missing"), typeCode, parameters), -2);
    QCOMPARE(m_qa.evaluateFittedModel(QStringLiteral("missing"), { 1.0 }, responses), -2);
    QCOMPARE(estimate(m_qa, QStringLiteral("missing"), { 1 }, { 1 }, { -1 }).result, -2);
    QCOMPARE(m_log.since().count(line), 3);
}

void TestFitStandardCurveLog::negativeResponses()
{
    // A line with a negative intercept gives negative responses at low concentrations.
    const StandardSet s { { 100, 101, 40, 41, -20, -19 }, { 100, 101, 40, 41, -20, -19 },
        { 20, 20, 10, 10, 0.5, 0.5 }, { 2, 2, 2 } };
    // The two upper levels rise from about 40 to about 100 over 10 units, a slope near 6 and an
    // intercept near -20. So 0.1 lands below zero and 15 well above it.
    QCOMPARE(fit(m_qa, QStringLiteral("negative"), s, SCLinear).result, 0);
    QList<double> responses;
    m_log.mark();
    // A negative response is only a warning: the call still returns 0 and hands the value back.
    // The second concentration shows that positive responses are not reported.
    QCOMPARE(m_qa.evaluateFittedModel(QStringLiteral("negative"), { 0.1, 15.0 }, responses), 0);
    const QString log = m_log.since();
    QVERIFY(responses[0] < 0 && responses[1] > 0);
    QVERIFY2(log.contains(QStringLiteral("[Warning] Negative response=") + num(responses[0])
                 + QStringLiteral(" for conc=0.1\n")),
        qPrintable(log));
    QCOMPARE(log.count(QStringLiteral("Negative response=")), 1);
}

void TestFitStandardCurveLog::estimateLineLimiter()
{
    QCOMPARE(fit(m_qa, QStringLiteral("7"), m_set, SCUni4PL).result, 0);
    QCOMPARE(fit(m_qa, QStringLiteral("8"), m_set, SCUni5PL).result, 0);
    const QString prefix7 = QStringLiteral("[Info] estimateConcentration for scID=7 ");
    const QString prefix8 = QStringLiteral("[Info] estimateConcentration for scID=8 ");

    m_log.mark();
    // Ten calls in a row for one curve write six lines, and the rest succeed silently. The order
    // of the steps below matters, because a call for another curve ends the run.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(estimate(m_qa, QStringLiteral("7"), { 5000.0 + i }, { 5000.0 + i }, { -1 }).result, 0);
    QCOMPARE(m_log.since().count(prefix7), 6);

    m_log.mark();
    const Estimates e8 = estimate(m_qa, QStringLiteral("8"), { 700, 800 }, { 700, 800 }, { 5, 6 });
    QString log = m_log.since();
    // The engine has a single summary field. Curve 8 is both the last one fitted and the last one
    // estimated here, so top and bottom belong to it.
    const CurveSummary curve = m_qa.m_summary;
    // Two samples go in but the line describes the first alone: expected 5 and response 700. The
    // closing newline makes sure nothing of the second follows.
    const QString line8 = prefix8 + QStringLiteral("top=") + num(curve.top) + QStringLiteral(" bot=")
        + num(curve.bottom) + QStringLiteral(" expectedConcs=5 dePs=700 blendedDEPs=") + num(e8.blended[0])
        + QStringLiteral(" xCEs=") + num(e8.xCEs[0]) + QStringLiteral(" FCFlags=")
        + QString::number(int(e8.fc[0])) + QStringLiteral(" BCFlags=") + QString::number(int(e8.bc[0]))
        + QLatin1Char('\n');
    QVERIFY2(log.contains(line8), qPrintable(log));

    // Coming back to curve 7 starts a new run.
    m_log.mark();
    // Curve 7 had already used up its six lines. Without the call for curve 8 in between, this one
    // would write none.
    estimate(m_qa, QStringLiteral("7"), { 5000 }, { 5000 }, { -1 });
    QCOMPARE(m_log.since().count(prefix7), 1);

    // Without samples there is nothing to describe.
    m_log.mark();
    // The change from curve 7 to curve 8 would permit a line, so its absence comes from the empty
    // lists and not from the limiter.
    QCOMPARE(estimate(m_qa, QStringLiteral("8"), {}, {}, {}).result, 0);
    QVERIFY(!m_log.since().contains(prefix8));
}

void TestFitStandardCurveLog::estimateWarningsAndFailures()
{
    QCOMPARE(fit(m_qa, QStringLiteral("warn"), m_set, SCUni4PL).result, 0);
    Estimates e;
    e.blended = { 1, 2, 3 };
    m_log.mark();
    // The engine is called directly because the fixture's estimate takes no output lists from its
    // caller. The three values left in the blended list are what the warning counts.
    m_qa.estimateConcentration(QStringLiteral("warn"), { 100, 200 }, { 100, 200 }, { -1, -1 }, 0.05,
        e.blended, e.xCEs, e.intervals, e.fc, e.bc);
    QVERIFY(m_log.since().contains(
        QStringLiteral("[Warning] Call with non-empty blended sig vector=3 for scID=warn\n")));

    m_log.mark();
    // Two DE values against one EP value cannot be paired, so the call returns -1 and no estimate
    // line is written.
    QCOMPARE(estimate(m_qa, QStringLiteral("warn"), { 100, 200 }, { 100 }, { -1, -1 }).result, -1);
    const QString log = m_log.since();
    QVERIFY2(log.contains(QStringLiteral("[Fatal] Fail to compute LC fitted concentration for scID=warn\n")),
        qPrintable(log));
    QVERIFY(!log.contains(QStringLiteral("estimateConcentration for scID=warn")));
}

QTEST_GUILESS_MAIN(TestFitStandardCurveLog)
#include "tst_fitstandardcurvelog.moc"
