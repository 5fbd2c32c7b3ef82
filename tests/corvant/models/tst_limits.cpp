// Plate LOD, MDC, the DE slope of the low standards and the curve slope, against values worked
// out in the test from their definitions (group means, sample SDs, least-squares lines).

#include "FixedCurveModel.h"
#include "FuzzyCompare.h"
#include "LogTail.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <numeric>

namespace {

// Checks the detection limits and slopes a curve model derives from its standards, for rising and
// for competitive (falling) assays. The data slots supply wells, replicate counts and expected
// outcomes; the test slots run a FixedCurveModel and rebuild the numbers with meanOf, sdOf and
// ols. Wells are stored flat, group after group with the blank first, and reps holds the group
// sizes, so a running sum of reps locates a group. A limit that cannot be determined comes back as
// a sentinel beside a return code of 0, so the tests also read the log, which initTestCase must
// have opened.
struct Line
{
    double intercept = 0.0;
    double slope = 0.0;
};

// Ordinary least squares over wells [first, first + count).
Line ols(const QList<double>& x, const QList<double>& y, qsizetype first, qsizetype count)
{
    double mx = 0.0, my = 0.0;
    for (qsizetype i = first; i < first + count; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= double(count);
    my /= double(count);
    // Centring on the means first turns the slope into sxy / sxx. The wells need at least two
    // distinct concentrations, otherwise sxx is 0 and the division gives no usable line.
    double sxy = 0.0, sxx = 0.0;
    for (qsizetype i = first; i < first + count; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
    }
    return { my - sxy / sxx * mx, sxy / sxx };
}

double meanOf(const QList<double>& v, qsizetype first, qsizetype count)
{
    return std::accumulate(v.begin() + first, v.begin() + first + count, 0.0) / double(count);
}

double sdOf(const QList<double>& v, qsizetype first, qsizetype count)
{
    // A single well has no spread; without this exit the division by count - 1 would be 0 / 0 and
    // give NaN.
    if (count == 1)
        return 0.0;
    const double m = meanOf(v, first, count);
    double ss = 0.0;
    for (qsizetype i = first; i < first + count; ++i)
        ss += (v[i] - m) * (v[i] - m);
    // Sample SD, divided by n - 1: the blank wells 10 and 12 have mean 11 and squares summing to
    // 2, so the SD is sqrt(2 / 1), about 1.414.
    return std::sqrt(ss / double(count - 1));
}

// Six groups: a blank (0 moved to 0.001) and five standards, two wells each.
const QList<double> kConcs { 0.001, 0.001, 1, 1, 3, 3, 10, 10, 30, 30, 100, 100 };
// Runs parallel to kConcs, well by well. The group means are 11, 32, 72, 205, 570 and 920, rising
// throughout, so a line through the low groups has a positive slope.
const QList<double> kResponses { 10, 12, 30, 34, 70, 74, 200, 210, 560, 580, 900, 940 };
// The sizes must add up to the length of the well lists, here 6 * 2 = 12; rows that drop wells
// have to shorten this list to match.
const QList<unsigned char> kReps { 2, 2, 2, 2, 2, 2 };

} // namespace

// Qt Test runs initTestCase first, then calls each test slot once per row of the slot with the
// same name plus _data. The engine, its parameters and the log are shared by all rows, while the
// models are local to a call, so no limit carries over between rows.
class TestLimits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void plateLod_data();
    void plateLod();
    void mdcLimits_data();
    void mdcLimits();
    void competitivePlateLod_data();
    void competitivePlateLod();
    void anchorLod_data();
    void anchorLod();
    void curveSlope_data();
    void curveSlope();

private:
    QuantitativeAnalysis m_engine;
    QuantitativeAnalysisParams m_engineParams;
    LogTail m_log;
};

void TestLimits::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, which is wanted because the warning
    // checks depend on a working log.
    QVERIFY(m_log.openLibraryLog(m_engine, &m_engineParams));
}

void TestLimits::plateLod_data()
{
    QTest::addColumn<QList<double>>("concs");
    QTest::addColumn<QList<double>>("responses");
    QTest::addColumn<QList<unsigned char>>("reps");
    QTest::addColumn<double>("firstNonblank");
    // Response cap for the groups that enter the DE slope. With -1 there is no cap: the first row
    // expects all 10 wells from concentration 1 upwards.
    QTest::addColumn<int>("threshold");
    QTest::addColumn<bool>("hasMdc");
    QTest::addColumn<bool>("hasLod");
    QTest::addColumn<int>("slopeFirst"); // first well of the DE slope line
    QTest::addColumn<int>("slopeCount"); // its wells; -1 for no slope (-1), 0 for an empty line (slope 0)
    QTest::addColumn<QString>("warning");

    QTest::newRow("six groups, blank below the first standard")
        << kConcs << kResponses << kReps << 1.0 << -1 << true << true << 2 << 10 << QString();
    // Without a first non-blank concentration no group counts as the blank, so MDC and LOD are
    // both -1, yet the slope is still fitted, now over all 12 wells.
    QTest::newRow("first non-blank not determined")
        << kConcs << kResponses << kReps << -1.0 << -1 << false << false << 0 << 12
        << QStringLiteral("The blank standard has nonzero concentration 0.001 and/or the blank group has 2 "
                          "replicates less than required 2");
    QTest::newRow("three groups") << kConcs.mid(0, 6) << kResponses.mid(0, 6) << kReps.mid(0, 3) << 1.0 << -1
                                  << true << false << 0 << -1
                                  << QStringLiteral(
                                         "CurveFit::CalculatePlateLoDSlope: not enough standard points=3");
    // Dropping the first well leaves a one-well blank. The MDC still exists, at the blank mean
    // because the SD is 0, but the LOD is refused. The slope line starts at well 1 instead of 2.
    QTest::newRow("single-well blank")
        << kConcs.mid(1) << kResponses.mid(1) << QList<unsigned char> { 1, 2, 2, 2, 2, 2 } << 1.0 << -1
        << true << false << 1 << 10
        << QStringLiteral("The blank standard has nonzero concentration 0.001 and/or the blank group has 1 "
                          "replicates less than required 2");
    // Of the group responses only 10, 12 and 30, 34 lie below 50, so two groups remain, too few
    // for a slope. The LOD does not depend on the cap and is still expected.
    QTest::newRow("threshold leaves two groups")
        << kConcs << kResponses << kReps << 1.0 << 50 << true << true << 0 << -1
        << QStringLiteral("CurveFit::CalculatePlateLoDSlope: not enough qualified pts=2 out of standards=6");
    // Below 100 lie the first three groups, wells 0 to 5, while concentration 10 starts at well 6.
    // Nothing is left for the line, and the expected slope is 0, not the -1 of a refused fit.
    QTest::newRow("first standard beyond the qualified groups")
        << kConcs << kResponses << kReps << 10.0 << 100 << true << true << 6 << 0 << QString();
    // The copy is changed and kResponses stays intact for the other rows. The first three group
    // means become 11, 4.5 and 1.5, so the LOD line falls and gives no limit, while the DE slope
    // over the 10 non-blank wells is still reported.
    QList<double> falling = kResponses;
    falling[2] = 4;
    falling[3] = 5;
    falling[4] = 1;
    falling[5] = 2;
    QTest::newRow("falling low standards")
        << kConcs << falling << kReps << 1.0 << -1 << true << false << 2 << 10
        << QStringLiteral("CurveFit::CalculatePlateLoDSlope: LOD Slope is negative=");
}

void TestLimits::plateLod()
{
    QFETCH(QList<double>, concs);
    QFETCH(QList<double>, responses);
    QFETCH(QList<unsigned char>, reps);
    QFETCH(double, firstNonblank);
    QFETCH(int, threshold);
    QFETCH(bool, hasMdc);
    QFETCH(bool, hasLod);
    QFETCH(int, slopeFirst);
    QFETCH(int, slopeCount);
    QFETCH(QString, warning);

    QuantitativeAnalysisParams params;
    // The two factors differ on purpose of the check: 3 belongs to the MDC and 2 to the LOD, so
    // swapping them would shift both results.
    params.mddCoeff = 3.0;
    params.lodCoeff = 2.0;
    FixedCurveModel model;
    model.setParams(&params);
    const qsizetype blankWells = reps[0];
    const double meanBlank = meanOf(responses, 0, blankWells);
    const double sdBlank = sdOf(responses, 0, blankWells);

    double lod = 0, slopeDEs = 0;
    // The mark has to come before the call, so that since() returns what this row logged and not a
    // warning left by an earlier one.
    m_log.mark();
    QCOMPARE(
        model.CalculatePlateLoDSlope(responses, concs, reps, firstNonblank, threshold, lod, slopeDEs), 0);
    const QString log = m_log.since();

    if (hasMdc) {
        // The MDC is the concentration of the blank plus 3 SDs on the curve.
        const double mdcResponse = meanBlank + 3.0 * sdBlank;
        // Comparing on the response axis avoids needing the inverse of the curve here. With the
        // standard blank the target is 11 + 3 * 1.414, about 15.24.
        COMPARE_DOUBLE(model.EvaluateFittedModel(model.mdc()), mdcResponse, 1e-9);
    } else {
        QCOMPARE(model.mdc(), -1.0);
    }

    if (hasLod) {
        // The LOD line covers the blank and the two lowest standards whatever the threshold or the
        // first non-blank concentration.
        const qsizetype lowWells = reps[0] + reps[1] + reps[2];
        const Line line = ols(concs, responses, 0, lowWells);
        // Solves the line for the response at blank mean plus 2 SDs. For the first row the slope
        // is about 20.29 and the intercept about 11.27, so the LOD is (13.83 - 11.27) / 20.29,
        // about 0.126.
        COMPARE_DOUBLE(lod, (meanBlank + 2.0 * sdBlank - line.intercept) / line.slope, 1e-6);
        QVERIFY(lod > 0);
    } else {
        QCOMPARE(lod, -1.0);
    }
    QCOMPARE(model.lod(), lod);

    // The two special cases must be split off before ols is called: a count of 0 would divide by
    // zero there. -1 means the fit was refused, 0 that the line had no wells.
    if (slopeCount < 0)
        QCOMPARE(slopeDEs, -1.0);
    else if (slopeCount == 0)
        QCOMPARE(slopeDEs, 0.0);
    else
        COMPARE_DOUBLE(slopeDEs, ols(concs, responses, slopeFirst, slopeCount).slope, 1e-6);

    // The rows give only the stable start of a message; a number after a trailing "=" is left out
    // of the comparison.
    if (!warning.isEmpty())
        QVERIFY2(log.contains(QStringLiteral("[Warning] ") + warning), qPrintable(log));
    // The summary line is looked for only where a slope was worked out, including the empty line
    // with 0 wells.
    if (slopeCount >= 0) {
        QVERIFY2(log.contains(QStringLiteral("[Info]  CurveFit::CalculatePlateLoDSlope: tol_stds=")
                     + QString::number(reps.size())),
            qPrintable(log));
        QVERIFY(log.contains(QStringLiteral(" slope_rep_pts=") + QString::number(slopeCount)));
        // The log text carries six significant digits, so the value must be formatted the same
        // way; a refused LOD appears as -1.
        QVERIFY(log.contains(QStringLiteral(" LOD=") + QString::number(lod, 'g', 6)));
    }
}

void TestLimits::mdcLimits_data()
{
    QTest::addColumn<double>("inverse");
    QTest::addColumn<double>("mdc");
    // Both limits are exclusive. The logistic models return exactly 1e-5 or 1e7 for a response at
    // or beyond an end of the curve, so these values mean that no concentration was found.
    QTest::newRow("exactly 1e-5") << 1e-5 << -1.0;
    QTest::newRow("exactly 1e7") << 1e7 << -1.0;
    QTest::newRow("just inside the low end") << 2e-5 << 2e-5;
    QTest::newRow("just inside the high end") << 9.9e6 << 9.9e6;
    // Comparisons with NaN are false, so a check that merely asks whether the value is too low or
    // too high would let it through.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << -1.0;
}

void TestLimits::mdcLimits()
{
    QFETCH(double, inverse);
    QFETCH(double, mdc);
    FixedCurveModel model;
    // Fixes the concentration the model gives for any response, so the row's value reaches the
    // range check directly and the standards do not matter.
    model.fixedInverse = inverse;
    double lod = 0, slopeDEs = 0;
    model.CalculatePlateLoDSlope(kResponses, kConcs, kReps, 1.0, -1, lod, slopeDEs);
    QCOMPARE(model.mdc(), mdc);
}

void TestLimits::competitivePlateLod_data()
{
    QTest::addColumn<QList<double>>("responses");
    QTest::addColumn<QList<unsigned char>>("reps");
    QTest::addColumn<bool>("hasLod");
    QTest::addColumn<QString>("warning");

    // In a competitive assay the signal drops as concentration rises, so the blank has the highest
    // response and a valid LOD line has a negative slope.
    const QList<double> falling { 1000, 1010, 800, 820, 500, 520, 200, 210 };
    QTest::newRow("falling standards") << falling << QList<unsigned char> { 2, 2, 2, 2 } << true << QString();
    QTest::newRow("rising low standards")
        << QList<double> { 10, 12, 30, 34, 70, 74, 200, 210 } << QList<unsigned char> { 2, 2, 2, 2 } << false
        << QStringLiteral("CurveFit::CalculatePlateLoDSlopeCIA: LOD Slope is non-negative=");
    // Three groups would be enough for the LOD line itself, but the method asks for four before it
    // computes anything beyond the MDC.
    QTest::newRow("three groups") << falling.mid(0, 6) << QList<unsigned char> { 2, 2, 2 } << false
                                  << QStringLiteral(
                                         "CurveFit::CalculatePlateLoDSlopeCIA: not enough standard points=3");
}

void TestLimits::competitivePlateLod()
{
    QFETCH(QList<double>, responses);
    QFETCH(QList<unsigned char>, reps);
    QFETCH(bool, hasLod);
    QFETCH(QString, warning);
    const QList<double> concs = kConcs.mid(0, responses.size());

    // The parameters keep their defaults here, and both limits are expected at 2.5 SDs.
    QuantitativeAnalysisParams params;
    FixedCurveModel model;
    model.identity = true; // the MDC is then its response
    model.setParams(&params);
    double lod = 0, slopeDEs = 0;
    m_log.mark();
    QCOMPARE(model.CalculatePlateLoDSlopeCIA(responses, concs, reps, 1.0, lod, slopeDEs), 0);
    const QString log = m_log.since();

    const double meanBlank = meanOf(responses, 0, 2), sdBlank = sdOf(responses, 0, 2);
    // The SDs are subtracted because the signal falls from the blank: 1005 - 2.5 * 7.071 is about
    // 987.32 for the falling rows.
    COMPARE_DOUBLE(model.mdc(), meanBlank - 2.5 * sdBlank, 1e-12);
    if (hasLod) {
        const Line line = ols(concs, responses, 0, 6);
        // Slope and numerator are both negative here, so the LOD is positive: (987.32 - 992.26) /
        // -162.9, about 0.030.
        COMPARE_DOUBLE(lod, (meanBlank - 2.5 * sdBlank - line.intercept) / line.slope, 1e-6);
        // Unlike in plateLod, this slope line includes the blank wells.
        COMPARE_DOUBLE(slopeDEs, ols(concs, responses, 0, responses.size()).slope, 1e-6);
    } else {
        QCOMPARE(lod, -1.0);
    }
    QCOMPARE(model.lod(), lod);
    if (reps.size() < 4)
        QCOMPARE(slopeDEs, std::numeric_limits<double>::infinity());
    if (!warning.isEmpty())
        QVERIFY2(log.contains(QStringLiteral("[Warning] ") + warning), qPrintable(log));
}

void TestLimits::anchorLod_data()
{
    QTest::addColumn<QList<double>>("concs");
    QTest::addColumn<QList<double>>("responses");
    QTest::addColumn<QList<unsigned char>>("reps");
    QTest::addColumn<bool>("hasLod");
    QTest::addColumn<QString>("warning");

    QTest::newRow("blank anchor") << kConcs.mid(0, 8) << kResponses.mid(0, 8) << kReps.mid(0, 4) << true
                                  << QString();
    QList<double> notBlank = kConcs.mid(0, 8);
    // Both wells of the group must change together, since a group shares one concentration.
    notBlank[0] = notBlank[1] = 0.5;
    QTest::newRow("anchor not blank")
        << notBlank << kResponses.mid(0, 8) << kReps.mid(0, 4) << false
        << QStringLiteral(" The first anchor standard pt is not blank with concentration 0.5");
    QTest::newRow("one-well anchor")
        << kConcs.mid(1, 7) << kResponses.mid(1, 7) << QList<unsigned char> { 1, 2, 2, 2 } << false
        << QStringLiteral(" The first anchor standard pt has  1 replicates less than required 2");
}

void TestLimits::anchorLod()
{
    QFETCH(QList<double>, concs);
    QFETCH(QList<double>, responses);
    QFETCH(QList<unsigned char>, reps);
    QFETCH(bool, hasLod);
    QFETCH(QString, warning);

    FixedCurveModel model;
    model.init(2, SCUni4PL, 2000, 1e-5);
    // 123 is a marker: a rejected anchor must leave curveSlope untouched, which an initial 0 could
    // not show as clearly.
    double lod = 0, lodSlope = 0, curveSlope = 123.0;
    m_log.mark();
    QCOMPARE(model.CalculatePlateLoDSlope(responses, concs, reps, lod, lodSlope, curveSlope), 0);
    const QString log = m_log.since();

    // The line runs through the group means at the groups' concentrations.
    QList<double> x, y;
    qsizetype first = 0;
    // Every row has exactly four groups. Averaging first gives each group equal weight, so the
    // one-well anchor counts as much as a pair; a line through the wells would differ there.
    for (int g = 0; g < 4; ++g) {
        x.append(concs[first]);
        y.append(meanOf(responses, first, reps[g]));
        first += reps[g];
    }
    const Line line = ols(x, y, 0, 4);
    COMPARE_DOUBLE(lodSlope, line.slope, 1e-6);
    if (hasLod) {
        // For the blank anchor the means 11, 32, 72 and 205 give a slope of about 19.31 and an
        // intercept of about 12.40, so the LOD is (13.83 - 12.40) / 19.31, about 0.074.
        COMPARE_DOUBLE(lod, (y[0] + 2.0 * sdOf(responses, 0, reps[0]) - line.intercept) / line.slope, 1e-6);
        // This is the derivative of a four-parameter logistic at its EC50, where the curve is
        // halfway between bottom and top.
        COMPARE_DOUBLE(curveSlope, (model.top - model.bottom) * model.hill / (4.0 * model.ec50), 1e-12);
    } else {
        QCOMPARE(lod, -1.0);
        QCOMPARE(curveSlope, 123.0);
        QVERIFY2(log.contains(QStringLiteral("[Warning] ") + warning), qPrintable(log));
    }
    QCOMPARE(model.lod(), -1.0); // the overload keeps its results to itself

    // Reset first, because the rejected rows already hold -1 in lod and the checks below could
    // pass without the call writing anything.
    lod = lodSlope = 0;
    QCOMPARE(model.CalculatePlateLoDSlope(
                 responses.mid(0, 6), concs.mid(0, 6), reps.mid(0, 3), lod, lodSlope, curveSlope),
        0);
    QCOMPARE(lod, -1.0);
    QCOMPARE(lodSlope, -1.0);
}

void TestLimits::curveSlope_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("hill");
    QTest::addColumn<double>("asymmetry");
    QTest::addColumn<bool>("factored");

    QTest::newRow("4PL") << int(SCUni4PL) << 1.2 << 1.0 << false;
    // At asymmetry 1 the extra factor would be close to 1/4, so applying it here would be plainly
    // visible.
    QTest::newRow("5PL, asymmetry exactly 1") << int(SCUni5PL) << 1.2 << 1.0 << false;
    QTest::newRow("5PL") << int(SCUni5PL) << 1.2 << 0.5 << true;
    QTest::newRow("two-component 5PL") << int(SCTwoComp5PL) << 0.8 << 1.7 << true;
    QTest::newRow("robust 5PL") << int(SCRobust5PL) << 2.0 << 3.0 << true;
    QTest::newRow("standard-formula 5PL") << int(SCStdFormula5PL) << 1.2 << 0.5 << false;
    QTest::newRow("competitive 5PL") << int(SCCIALogistic5PL) << 1.2 << 0.5 << false;
    QTest::newRow("competitive robust 5PL") << int(SCCIARobustLogistic5PL) << 1.2 << 0.5 << false;
    // An unknown type falls back to the plain four-parameter slope and still returns 0.
    QTest::newRow("no such type") << 7 << 1.2 << 0.5 << false;
    // With -0.5 the exponent g is about -2, so 2^g - 1 is about -0.75. Raising that to the
    // fractional power 1 - 1 / 1.2 gives NaN, and the plain slope is expected instead.
    QTest::newRow("negative asymmetry: power of a negative number") << int(SCUni5PL) << 1.2 << -0.5 << false;
}

void TestLimits::curveSlope()
{
    QFETCH(int, type);
    QFETCH(double, hill);
    QFETCH(double, asymmetry);
    QFETCH(bool, factored);

    FixedCurveModel model;
    model.init(2, type, 2000, 1e-5);
    model.hill = hill;
    model.asymmetry = asymmetry;
    double slope = 0;
    QCOMPARE(model.CalculateCurveSlope(slope), 0);
    double expected = (model.top - model.bottom) * hill / (4.0 * model.ec50);
    if (factored) {
        const double g = 1.0 / (asymmetry + 1e-7);
        // For hill 1.2 and asymmetry 0.5, g is about 2 and the factor is 3^(1/6) * 2^-3, about
        // 0.150. The 1e-7 terms must match the model's, since the tolerance of 1e-12 would expose
        // their absence.
        expected *= std::pow(std::pow(2.0, g) - 1.0, 1.0 - 1.0 / (hill + 1e-7)) * std::pow(2.0, -1.0 - g);
    }
    COMPARE_DOUBLE(slope, expected, 1e-12);
}

QTEST_GUILESS_MAIN(TestLimits)
#include "tst_limits.moc"
