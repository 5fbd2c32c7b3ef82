// Goodness of fit of the standards: R squared, residual SD, CV and recovery per group and the
// LLOQ searches, with CVs and recoveries worked out in the test from their definitions.

#include "FixedCurveModel.h"
#include "FuzzyCompare.h"
#include "LogTail.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Holds one entry per group, in the order of the replicate counts.
struct GroupStats
{
    QList<double> cv;
    QList<double> recovery;
};

// CV = sample SD * 100 / mean and recovery = mean * 100 / expected, per group.
GroupStats statsOf(
    const QList<double>& groupConcs, const QList<unsigned char>& reps, const QList<double>& fitted)
{
    GroupStats s;
    // Index of the current group's first well. The wells lie group after group without gaps, so
    // fitted must hold as many values as the counts add up to.
    qsizetype first = 0;
    for (qsizetype g = 0; g < reps.size(); ++g) {
        const int n = reps[g];
        double sum = 0.0;
        for (int k = 0; k < n; ++k)
            sum += fitted[first + k];
        const double mean = sum / n;
        double ss = 0.0;
        for (int k = 0; k < n; ++k)
            ss += (fitted[first + k] - mean) * (fitted[first + k] - mean);
        // A single well has no spread; without this case the sample SD would be 0 / 0.
        const double sd = n == 1 ? 0.0 : std::sqrt(ss / (n - 1));
        // A group of zeros gives 0 / 0 here, which is NaN and not an error.
        s.cv.append(sd * 100.0 / mean);
        // The 1e-10 keeps the division defined for an expected concentration of 0. At the blank's
        // 0.001 it moves the recovery only from 100 to about 99.99999.
        s.recovery.append(mean * 100.0 / (groupConcs[g] + 1e-10));
        first += n;
    }
    return s;
}

// Repeats each group's concentration once per well: 1 and 3 with counts 2 and 3 become 1, 1, 3, 3,
// 3. A count of 0 adds nothing.
QList<double> wellsOf(const QList<double>& groupConcs, const QList<unsigned char>& reps)
{
    QList<double> wells;
    for (qsizetype g = 0; g < reps.size(); ++g)
        wells.append(QList<double>(reps[g], groupConcs[g]));
    return wells;
}

// Two large standards whose recoveries come out at exactly 80 % and 120 %: 0.8 x 10485760 and
// 1.2 x 20971520 are powers of two times small integers, and 1e-10 vanishes beside them.
constexpr double kLow80 = 10485760.0;
// The products are 8388608 and 25165824. Doubles of this size lie more than 1e-9 apart, so adding
// 1e-10 to the expected concentration changes nothing.
constexpr double kHigh120 = 20971520.0;

} // namespace

class TestGoodness : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void lloqSearch_data();
    void lloqSearch();
    void residualSd_data();
    void residualSd();
    void competitiveLines();
    void cvAndRecoveryPerWell();

private:
    QuantitativeAnalysis m_engine;
    QuantitativeAnalysisParams m_engineParams;
    LogTail m_log;
};

// Qt Test runs this before the other tests and skips them if it fails, so they can rely on the
// open log.
void TestGoodness::initTestCase()
{
    QVERIFY(m_log.openLibraryLog(m_engine, &m_engineParams));
}

void TestGoodness::lloqSearch_data()
{
    QTest::addColumn<QList<double>>("groupConcs");
    QTest::addColumn<QList<unsigned char>>("reps");
    QTest::addColumn<QList<double>>("fitted");
    QTest::addColumn<bool>("topDown");
    QTest::addColumn<double>("firstNonblank");
    QTest::addColumn<double>("lod");
    QTest::addColumn<double>("lloq");
    QTest::addColumn<QString>("warning");

    const QList<double> concs { 0.001, 1, 3, 10, 30 };
    // The counts add up to 11 wells, and groups are numbered from 0. Group 3 holds 8, 10 and 12:
    // mean 10, SD 2, hence the CV of exactly 20.
    const QList<unsigned char> reps { 2, 2, 2, 3, 2 };
    // Group 3 has a CV of exactly 20 %.
    const QList<double> good { 0.001, 0.001, 1.02, 0.98, 3.1, 2.9, 8, 10, 12, 31, 29 };

    // The walk starts at the highest standard and goes down as long as groups are accepted. A
    // first non-blank concentration of 1 ends it there, so the blank at 0.001 is not taken.
    QTest::newRow("top-down, all accepted, blank below the first standard")
        << concs << reps << good << true << 1.0 << -1.0 << 1.0 << QString();
    // With -1 nothing marks where the blank begins, so the walk runs on to the lowest group.
    QTest::newRow("top-down, all accepted, first non-blank undetermined")
        << concs << reps << good << true << -1.0 << -1.0 << 0.001 << QString();
    QList<double> topCv25 = good;
    // Two wells at 30 + d and 30 - d have a sample SD of d times the root of 2, which is 7.5 for d
    // of about 5.3, and 7.5 is 25 % of 30.
    const double d = 0.25 * 30.0 / std::sqrt(2.0); // CV 25 %
    topCv25[9] = 30.0 + d;
    topCv25[10] = 30.0 - d;
    // When the first group looked at fails there is no run at all, and -1 is expected although the
    // groups below are fine.
    QTest::newRow("top-down, highest standard rejected")
        << concs << reps << topCv25 << true << 1.0 << -1.0 << -1.0 << QString();
    // Group 1 would pass again, but the walk does not jump over the rejected group 2 and so ends
    // at 10.
    QList<double> lowRecovery = good;
    lowRecovery[4] = lowRecovery[5] = 2.1; // recovery 70 %
    QTest::newRow("top-down, run broken by group 2")
        << concs << reps << lowRecovery << true << 1.0 << -1.0 << 10.0 << QString();
    // The CV is NaN here, and a comparison with NaN is false, so a test written as "CV above 20"
    // alone would let the group through. The recovery of 0 also has to count.
    QList<double> zeros = good;
    zeros[2] = zeros[3] = 0.0; // CV 0 / 0, recovery 0
    QTest::newRow("top-down, all-zero group rejected")
        << concs << reps << zeros << true << 1.0 << -1.0 << 3.0 << QString();
    // Wells 4 and 5 are cut from the fitted values to match the count of 0. The expected result is
    // -1, not the 10 that the two accepted groups above would give.
    QTest::newRow("top-down, group without wells stops the walk")
        << concs << QList<unsigned char> { 2, 2, 0, 3, 2 } << (good.mid(0, 4) + good.mid(6)) << true << 1.0
        << -1.0 << -1.0 << QString();
    // Pins the limits as inclusive. The values have to be exact, because a rounding error in the
    // last digit could push a group over the edge.
    QTest::newRow("top-down, recoveries of exactly 80 and 120 and CV 20 accepted")
        << QList<double> { 0.001, 10, kLow80, kHigh120 } << QList<unsigned char> { 2, 3, 2, 2 }
        << QList<double> { 0.001, 0.001, 8, 10, 12, 0.8 * kLow80, 0.8 * kLow80, 1.2 * kHigh120,
               1.2 * kHigh120 }
        << true << 10.0 << -1.0 << 10.0 << QString();
    QTest::newRow("top-down, one group only")
        << QList<double> { 5 } << QList<unsigned char> { 2 } << QList<double> { 5, 5 } << true << 1.0 << -1.0
        << 5.0 << QString();
    // The only group lies below the first non-blank concentration of 1, so it may not become the
    // LLOQ even though its values fit perfectly.
    QTest::newRow("top-down, blank only")
        << QList<double> { 0.001 } << QList<unsigned char> { 2 } << QList<double> { 0.001, 0.001 } << true
        << 1.0 << -1.0 << -1.0 << QString();

    // The other search does not need an unbroken run: group 2 fails with a recovery of 70 %, yet 1
    // is still the lowest accepted standard.
    QTest::newRow("lowest accepted: groups 1 and 3 accepted, 2 rejected")
        << concs.mid(0, 4) << reps.mid(0, 4) << lowRecovery.mid(0, 9) << false << 1.0 << -1.0 << 1.0
        << QString();
    // This search leaves out the first group by its position, so the undetermined first non-blank
    // of -1 does not let the blank in as it does top-down.
    QTest::newRow("lowest accepted: blank never counts")
        << concs << reps << good << false << -1.0 << -1.0 << 1.0 << QString();
    QTest::newRow("lowest accepted: none accepted")
        << concs << reps << QList<double>(11, 0.0) << false << 1.0 << -1.0 << -1.0 << QString();
    // The single group is the first one and is left out, whereas the top-down search accepts the
    // same data with 5.
    QTest::newRow("lowest accepted: one group")
        << QList<double> { 5 } << QList<unsigned char> { 2 } << QList<double> { 5, 5 } << false << 1.0 << -1.0
        << -1.0 << QString();

    const QList<double> lodConcs { 0.001, 0.1, 0.3, 0.9 };
    const QList<unsigned char> lodReps { 2, 2, 2, 2 };
    // Group 1 has a recovery of only 50 % and is rejected, so the walk alone yields 0.3 before the
    // LOD is looked at.
    const QList<double> lodFitted { 0.001, 0.001, 0.05, 0.05, 0.3, 0.3, 0.9, 0.9 };
    // An LOD of 0.5 lies above 0.3, so the LLOQ moves up to the next standard that reaches it:
    // 0.9, whose first well has index 6.
    QTest::newRow("LLOQ below the LOD raised")
        << lodConcs << lodReps << lodFitted << true << 0.1 << 0.5 << 0.9
        << QStringLiteral(
               "CurveFit::CalculateStdGoF with LLOQ < LOD:  pre LLOQ=0.3 m_xLOD=0.5 new LLOQ=0.9 at i=6");
    // No standard reaches 100, so the LLOQ stays at 0.3, and the logged index 8 is the number of
    // wells.
    QTest::newRow("LOD above every standard")
        << lodConcs << lodReps << lodFitted << true << 0.1 << 100.0 << 0.3
        << QStringLiteral(
               "CurveFit::CalculateStdGoF with LLOQ < LOD:  pre LLOQ=0.3 m_xLOD=100 new LLOQ=0.3 at i=8");
    QTest::newRow("LOD below the LLOQ")
        << lodConcs << lodReps << lodFitted << true << 0.1 << 0.2 << 0.3 << QString();
}

void TestGoodness::lloqSearch()
{
    QFETCH(QList<double>, groupConcs);
    QFETCH(QList<unsigned char>, reps);
    QFETCH(QList<double>, fitted);
    QFETCH(bool, topDown);
    QFETCH(double, firstNonblank);
    QFETCH(double, lod);
    QFETCH(double, lloq);
    QFETCH(QString, warning);

    const QList<double> concs = wellsOf(groupConcs, reps);
    // Responses off the curve, so that R squared has something to measure.
    FixedCurveModel model;
    model.init(2, SCUni4PL, 2000, 1e-5);
    QuantitativeAnalysisParams params;
    model.setParams(&params);
    // The LOD has to be in place before the goodness step, which compares the LLOQ with it.
    model.setLimits(lod, 0.0);
    QList<double> responses;
    // Even wells lie 4 % below the curve and odd wells 3 % above it.
    for (qsizetype i = 0; i < concs.size(); ++i)
        responses.append(model.EvaluateFittedModel(concs[i]) * (i % 2 ? 1.03 : 0.96));

    double rSquared = 0, found = 0;
    QList<double> cv, recovery;
    // Sets the starting point for since(), so that a warning logged by an earlier row cannot
    // decide this one.
    m_log.mark();
    QCOMPARE(model.CalculateStdGoF(
                 responses, concs, fitted, reps, topDown, firstNonblank, rSquared, found, cv, recovery),
        0);
    const QString log = m_log.since();

    // The LLOQ leaves the call twice, as an output argument and as a member of the model, and both
    // must agree.
    QCOMPARE(found, lloq);
    QCOMPARE(model.lloq(), lloq);

    double mean = 0.0;
    for (double r : responses)
        mean += r;
    mean /= double(responses.size());
    double sse = 0.0, sst = 0.0;
    for (qsizetype i = 0; i < concs.size(); ++i) {
        sse += std::pow(responses[i] - model.EvaluateFittedModel(concs[i]), 2);
        sst += std::pow(responses[i] - mean, 2);
    }
    // The sums are unweighted although init asked for a weighting of 2. The 1e-10 keeps the
    // quotient defined when all responses are equal.
    COMPARE_DOUBLE(rSquared, 1.0 - sse / (sst + 1e-10), 1e-12);
    QCOMPARE(model.rSquaredMember(), rSquared);

    if (!reps.contains(0)) {
        const GroupStats expected = statsOf(groupConcs, reps, fitted);
        COMPARE_DOUBLE_VECTORS(cv, expected.cv, 1e-12);
        COMPARE_DOUBLE_VECTORS(recovery, expected.recovery, 1e-12);
    } else {
        // A group without wells still has its entry, so the indices of the other groups do not
        // shift; its CV and recovery are NaN.
        QCOMPARE(cv.size(), reps.size());
        QVERIFY(std::isnan(cv[reps.indexOf(0)]) && std::isnan(recovery[reps.indexOf(0)]));
    }

    if (warning.isEmpty())
        QVERIFY2(!log.contains(QStringLiteral("LLOQ < LOD")), qPrintable(log));
    else
        QVERIFY2(log.contains(QStringLiteral("[Warning] ") + warning + QLatin1Char('\n')), qPrintable(log));
}

void TestGoodness::residualSd_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("competitive");
    QTest::addColumn<int>("wells");
    QTest::addColumn<double>("divisor");

    // The divisor is the number of wells less the number of parameters, so 8 wells give 4 for a
    // four-parameter curve and 3 for a five-parameter one. Five wells give 1.
    QTest::newRow("five wells: no divisor") << int(SCUni4PL) << false << 5 << 1.0;
    QTest::newRow("4PL, 8 wells") << int(SCUni4PL) << false << 8 << 4.0;
    QTest::newRow("robust 4PL, 8 wells") << int(SCRobust4PL) << false << 8 << 4.0;
    QTest::newRow("5PL, 8 wells") << int(SCUni5PL) << false << 8 << 3.0;
    QTest::newRow("two-component 5PL, 8 wells") << int(SCTwoComp5PL) << false << 8 << 3.0;
    QTest::newRow("robust 5PL, 6 wells") << int(SCRobust5PL) << false << 6 << 1.0;
    QTest::newRow("standard-formula 5PL, 8 wells") << int(SCStdFormula5PL) << false << 8 << 3.0;
    QTest::newRow("standard-formula 4PL, 8 wells") << int(SCStdFormula4PL) << false << 8 << 4.0;
    QTest::newRow("competitive 5PL, 8 wells") << int(SCCIALogistic5PL) << true << 8 << 3.0;
    QTest::newRow("competitive robust 5PL, 8 wells") << int(SCCIARobustLogistic5PL) << true << 8 << 3.0;
    QTest::newRow("competitive 4PL, 8 wells") << int(SCCIALogistic4PL) << true << 8 << 4.0;
    // Each of the two methods knows only its own five-parameter types. Any other type counts as
    // four parameters, so the divisor is 8 - 4 = 4 here and in the row below.
    QTest::newRow("competitive rule for a non-competitive 5PL") << int(SCUni5PL) << true << 8 << 4.0;
    QTest::newRow("non-competitive rule for a competitive 5PL") << int(SCCIALogistic5PL) << false << 8 << 4.0;
    QTest::newRow("linear, 8 wells") << int(SCLinear) << false << 8 << 4.0;
    QTest::newRow("competitive linear, 8 wells") << int(SCLinear) << true << 8 << 4.0;
    QTest::newRow("cubic spline, 8 wells") << int(SCCubicSpline) << false << 8 << 4.0;
    QTest::newRow("two-component 4PL, 8 wells") << int(SCTwoComp4PL) << false << 8 << 4.0;
    QTest::newRow("no such type, 8 wells") << 7 << false << 8 << 4.0;
}

void TestGoodness::residualSd()
{
    QFETCH(int, type);
    QFETCH(bool, competitive);
    QFETCH(int, wells);
    QFETCH(double, divisor);

    FixedCurveModel model;
    model.init(2, type, 2000, 1e-5);
    // The residual SD comes from this stored minimum and not from the responses: 7.5 / 4 gives
    // about 1.37 and 7.5 / 3 about 1.58.
    model.setFitMinValue(7.5);
    QList<double> concs, responses;
    QList<unsigned char> reps;
    for (int i = 0; i < wells; ++i) {
        concs.append(i + 1.0);
        // The responses lie exactly on the curve, so R squared must be 1 while the residual SD is
        // still not 0, which shows that the two are independent.
        responses.append(model.EvaluateFittedModel(i + 1.0));
        reps.append(1);
    }
    double rSquared = 0, lloq = 0;
    QList<double> cv, recovery;
    if (competitive)
        model.CalculateStdGoFCIA(responses, concs, concs, reps, true, -1.0, rSquared, lloq, cv, recovery);
    else
        model.CalculateStdGoF(responses, concs, concs, reps, true, -1.0, rSquared, lloq, cv, recovery);
    COMPARE_DOUBLE(model.residualSD(), std::sqrt(7.5 / divisor), 1e-15);
    COMPARE_DOUBLE(rSquared, 1.0, 1e-12);
}

void TestGoodness::competitiveLines()
{
    FixedCurveModel model;
    model.init(1, SCCIARobustLogistic4PL, 2000, 1e-5);
    // An LOD of 0.2 is below the LLOQ of 1, so the LLOQ stays and the closing line is logged as
    // information, not as a warning.
    model.setLimits(0.2, 0.0);
    const QList<double> concs { 0.001, 0.001, 1, 1, 3, 3 };
    // Group 1 has a mean of 1 and a CV of about 14.1 %, so it passes. Its last well is 0.9, and
    // the log shows the last well of each group, hence rsp=3 with 0.9 below.
    const QList<double> fitted { 0.001, 0.001, 1.1, 0.9, 3, 3 };
    const QList<unsigned char> reps { 2, 2, 2 };
    double rSquared = 0, lloq = 0;
    QList<double> cv, recovery;
    m_log.mark();
    model.CalculateStdGoFCIA(concs, concs, fitted, reps, true, 1.0, rSquared, lloq, cv, recovery);
    const QString log = m_log.since();
    QCOMPARE(lloq, 1.0);
    // The CV is taken from the result and written with six digits, so this test checks the wording
    // of the log and not the number itself.
    const QString cv1 = QString::number(cv[1], 'g', 6);
    const QString expected
        = QStringLiteral("[Info] CurveFit::CalculateStdGoFCIA: nonBlankIdx=1, nbc=1\n"
                         "i=2 rsp=5 xConc[rsp]=3 xFitedc[rsp]=3 CV=0 StdRecv=100 numReps[i]=2\n"
                         "i=1 rsp=3 xConc[rsp]=1 xFitedc[rsp]=0.9 CV=")
        + cv1 + QStringLiteral(" StdRecv=100 numReps[i]=2\n\n");
    QVERIFY2(log.contains(expected), qPrintable(log));
    QVERIFY2(
        log.contains(QStringLiteral(
            "[Info] CurveFit::CalculateStdGoFCIA with LLOQ >= LOD:  pre LLOQ=1 m_xLOD=0.2 new LLOQ=1\n")),
        qPrintable(log));
}

void TestGoodness::cvAndRecoveryPerWell()
{
    FixedCurveModel model;
    const QList<double> expected { 1, 1, 1, 4, 4 };
    const QList<double> fitted { 0.9, 1.0, 1.4, 4.0, 3.0 };
    QList<double> cv, recovery;
    // Here the CV comes once per group, two values, but the recovery once per well, five values.
    // CalculateStdGoF gives both per group.
    QCOMPARE(model.CalculateCVAndRecovery(expected, fitted, { 3, 2 }, cv, recovery), 0);
    const GroupStats groups = statsOf({ 1, 4 }, { 3, 2 }, fitted);
    COMPARE_DOUBLE_VECTORS(cv, groups.cv, 1e-12);
    QList<double> perWell;
    // The recovery uses each well's own value: 1.4 against 1 gives 140 and 3 against 4 gives 75,
    // with no averaging over the group.
    for (qsizetype i = 0; i < fitted.size(); ++i)
        perWell.append(fitted[i] * 100.0 / (expected[i] + 1e-10));
    COMPARE_DOUBLE_VECTORS(recovery, perWell, 1e-15);
}

QTEST_GUILESS_MAIN(TestGoodness)
#include "tst_goodness.moc"
