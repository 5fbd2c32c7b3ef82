// One standard-curve fit of every served type through the engine, with the build's signed
// configuration (which blends with the fixed ratio): the 19 outputs checked against second
// routes (the stored curve's evaluation and estimates, the definitions of R squared, CV,
// recovery and the DE slope), the store and the summary, and the refusals.

#include "FitFixture.h"
#include "FuzzyCompare.h"
#include "QuantitativeAnalysisProbe.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace FitFixture;

namespace {

// Least-squares slope over wells [first, end).
double olsSlope(const QList<double>& x, const QList<double>& y, qsizetype first, qsizetype end)
{
    double mx = 0, my = 0;
    for (qsizetype i = first; i < end; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= double(end - first);
    my /= double(end - first);
    double sxy = 0, sxx = 0;
    for (qsizetype i = first; i < end; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
    }
    return sxy / (sxx + 1e-7);
}

} // namespace

class TestFitStandardCurve : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyType_data();
    void everyType();
    void curvePointsFromTheLowestStandard();
    void linearCurvePoints();
    void refitReplacesTheCurve();
    void unsupportedTypes_data();
    void unsupportedTypes();
    void inconsistentStandards_data();
    void inconsistentStandards();
    void failedSplineIsNotUsable();
    void refusedStandards_data();
    void refusedStandards();
    void acceptedNearRefusal_data();
    void acceptedNearRefusal();
    void lookupsOfMissingIds();

private:
    QuantitativeAnalysisProbe m_qa;
    QuantitativeAnalysisParams m_params;
};

void TestFitStandardCurve::initTestCase()
{
    QVERIFY(m_qa.initialize(QStringLiteral(TOVIRA_BIN_DIR "/alg_config.json"), &m_params, false));
}

void TestFitStandardCurve::everyType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("sixteenGroups");
    for (int type : fittedTypes()) {
        QTest::newRow(qPrintable(QStringLiteral("type %1, 8 groups x 2").arg(type))) << type << false;
        QTest::newRow(qPrintable(QStringLiteral("type %1, 16 groups x 3").arg(type))) << type << true;
    }
}

void TestFitStandardCurve::everyType()
{
    QFETCH(int, type);
    QFETCH(bool, sixteenGroups);
    const StandardSet s = sixteenGroups
        ? makeSet(sixteenGroupsWithBlank(), 3, [](double x) { return logistic4(x); })
        : makeSet(eightGroupsWithBlank(), 2, [](double x) { return logistic4(x); });
    const QString id = QStringLiteral("every-%1-%2").arg(type).arg(sixteenGroups);
    const FitOutputs o = fit(m_qa, id, s, SCTypes(type));
    QCOMPARE(o.result, 0);

    // Standards in ascending order of concentration, the blank moved to 0.001; with the fixed
    // ratio the fitted responses are the DE responses.
    const qsizetype n = s.concs.size();
    const int groups = int(s.reps.size());
    const int perGroup = s.reps[0];
    QCOMPARE(o.sortCs.size(), n);
    QVERIFY(std::is_sorted(o.sortCs.cbegin(), o.sortCs.cend()));
    QCOMPARE(o.sortCs.first(), 0.001);
    QCOMPARE(o.sortCs.last(), s.concs.first());
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype source = (groups - 1 - i / perGroup) * perGroup + i % perGroup;
        QCOMPARE(o.sortedDEs[i], s.DEs[source]);
        QCOMPARE(o.sortedEPs[i], s.EPs[source]);
    }
    // (The two-component types blend their own way: DE scaled below the crossover.)
    if (type != SCTwoComp4PL && type != SCTwoComp5PL)
        QCOMPARE(o.DEPs, o.sortedDEs);
    QCOMPARE(o.xCEs.size(), n);

    // R squared from the stored curve's own responses at the standards.
    QList<double> fittedResponses;
    QCOMPARE(m_qa.evaluateFittedModel(id, o.sortCs, fittedResponses), 0);
    double mean = 0, sse = 0, sst = 0;
    for (double r : o.DEPs)
        mean += r / double(n);
    for (qsizetype i = 0; i < n; ++i) {
        sse += std::pow(o.DEPs[i] - fittedResponses[i], 2);
        sst += std::pow(o.DEPs[i] - mean, 2);
    }
    COMPARE_DOUBLE(o.rSquared, 1.0 - sse / (sst + 1e-10), 1e-10);
    // A straight line through three decades of a logistic fits poorly; the others fit well.
    if (type != SCLinear)
        QVERIFY2(o.rSquared > 0.95, qPrintable(QString::number(o.rSquared)));

    // CV and recovery of each group from the back-calculated standards.
    QCOMPARE(o.cv.size(), groups);
    QCOMPARE(o.recovery.size(), groups);
    for (int g = 0; g < groups; ++g) {
        double m = 0, ss = 0;
        for (int k = 0; k < perGroup; ++k)
            m += o.xCEs[g * perGroup + k];
        m /= perGroup;
        for (int k = 0; k < perGroup; ++k)
            ss += std::pow(o.xCEs[g * perGroup + k] - m, 2);
        COMPARE_DOUBLE(o.cv[g], std::sqrt(ss / (perGroup - 1)) * 100.0 / m, 1e-10);
        COMPARE_DOUBLE(o.recovery[g], m * 100.0 / (o.sortCs[g * perGroup] + 1e-10), 1e-12);
    }

    // The two-component blending does not determine the first non-blank concentration, so
    // there the blank takes part in the LLOQ search, the DE slope and the curve points.
    const bool twoComponent = type == SCTwoComp4PL || type == SCTwoComp5PL;
    const qsizetype firstNonblank = twoComponent ? 0 : perGroup;

    // The LLOQ is the concentration of the lowest group of the accepted run from the top.
    int g = groups - 1;
    auto accepted = [&](int k) { return o.cv[k] <= 20 && o.recovery[k] >= 80 && o.recovery[k] <= 120; };
    auto rejected = [&](int k) { return o.cv[k] > 20 || o.recovery[k] < 80 || o.recovery[k] > 120; };
    double lloq = -1;
    if (accepted(g)) {
        while (g > (twoComponent ? 0 : 1) && !rejected(g - 1) && accepted(g - 1))
            --g;
        lloq = o.sortCs[g * perGroup];
    }
    if (o.LOD > 0 && lloq > 0 && o.LOD > lloq)
        lloq = *std::find_if(o.sortCs.cbegin(), o.sortCs.cend(), [&](double c) { return c >= o.LOD; });
    QCOMPARE(o.LLOQ, lloq);

    // The DE slope of the standards from the first non-blank one up (the threshold is off).
    COMPARE_DOUBLE(o.slope, olsSlope(o.sortCs, o.sortedDEs, firstNonblank, n), 1e-9);

    // The curve points: 50 concentrations from the lowest standard's decade, read off the curve.
    QCOMPARE(o.points.size(), 50);
    QList<double> xs, ys;
    for (const QPointF& p : o.points)
        xs.append(p.x());
    const double first = o.sortCs[firstNonblank];
    const double e0 = std::floor(std::log10(first)), e1 = std::ceil(std::log10(o.sortCs.last()));
    for (int i = 0; i < 50; ++i) {
        const double x = type == SCLinear ? first + i * (1.15 * o.sortCs.last() - first) / 49.0
                                          : std::pow(10.0, e0 + i * (e1 - e0) / 49.0);
        COMPARE_DOUBLE(xs[i], i == 0 ? 0.75 * x : x, 1e-12);
    }
    QCOMPARE(m_qa.evaluateFittedModel(id, xs, ys), 0);
    for (int i = 0; i < 50; ++i)
        COMPARE_DOUBLE(o.points[i].y(), ys[i], 0.0);

    // The summary describes this curve.
    const CurveSummary summary = m_qa.m_summary;
    QCOMPARE(summary.rSquared, o.rSquared);
    QCOMPARE(summary.LLOQ, o.LLOQ);
    QCOMPARE(summary.LOD, o.LOD);
    QCOMPARE(summary.reservedType, 4);
    int typeCode = 0;
    QList<QList<double>> parameters;
    QCOMPARE(m_qa.getFittedCurveParameters(id, typeCode, parameters), 0);
    if (type == SCCubicSpline) {
        QCOMPARE(typeCode, 3);
        QCOMPARE(parameters.size(), 3);
        QCOMPARE(parameters[0].size(), 4);
    } else {
        QCOMPARE(typeCode, 1);
        QCOMPARE(parameters,
            (QList<QList<double>> {
                { 0.0, summary.top, summary.bottom, summary.EC50, summary.slope, summary.asymmetry } }));
    }

    // Back-calculated standards: the standards read back as samples of known concentration
    // (the two-component models back-calculate their standards their own way).
    if (type != SCTwoComp4PL && type != SCTwoComp5PL) {
        const Estimates e = estimate(m_qa, id, o.DEPs, o.DEPs, o.sortCs);
        QCOMPARE(e.result, 0);
        COMPARE_DOUBLE_VECTORS(e.xCEs, o.xCEs, 1e-12);
    }
    QVERIFY(m_qa.curves().value(id) != nullptr);
}

void TestFitStandardCurve::curvePointsFromTheLowestStandard()
{
    // With the fixed-ratio blending the first non-blank concentration is known: 0.5.
    const StandardSet s { { 900, 910, 300, 310, 50, 52 }, { 900, 910, 300, 310, 50, 52 },
        { 1000, 1000, 0.5, 0.5, 0, 0 }, { 2, 2, 2 } };
    const FitOutputs o = fit(m_qa, QStringLiteral("points"), s, SCUni4PL);
    QCOMPARE(o.result, 0);
    QCOMPARE(o.sortCs.first(), 0.001);
    COMPARE_DOUBLE(o.points.first().x(), 0.075, 1e-12);
    COMPARE_DOUBLE(o.points.last().x(), 1000.0, 1e-12);
}

void TestFitStandardCurve::linearCurvePoints()
{
    const StandardSet s { { 200, 210, 20, 21, 2, 2.2 }, { 200, 210, 20, 21, 2, 2.2 },
        { 100, 100, 10, 10, 1, 1 }, { 2, 2, 2 } };
    const FitOutputs o = fit(m_qa, QStringLiteral("linear points"), s, SCLinear, 5);
    QCOMPARE(o.result, 0);
    QList<double> xs;
    for (const QPointF& p : o.points)
        xs.append(p.x());
    COMPARE_DOUBLE_VECTORS(xs, (QList<double> { 0.75, 29.5, 58, 86.5, 115 }), 1e-12);
}

void TestFitStandardCurve::refitReplacesTheCurve()
{
    const StandardSet a = makeSet(eightGroupsWithBlank(), 2, [](double x) { return logistic4(x); });
    const StandardSet b
        = makeSet(eightGroupsWithBlank(), 2, [](double x) { return logistic4(x, 80, 20000, 30, 0.9); });
    QCOMPARE(fit(m_qa, QStringLiteral("twice"), a, SCUni4PL).result, 0);
    QCOMPARE(fit(m_qa, QStringLiteral("twice"), b, SCLinear).result, 0);
    QCOMPARE(m_qa.curves().count(QStringLiteral("twice")), 1);
    int typeCode = 0;
    QList<QList<double>> parameters;
    QCOMPARE(m_qa.getFittedCurveParameters(QStringLiteral("twice"), typeCode, parameters), 0);
    // The linear model reports its slope as top and 0 as EC50.
    QCOMPARE(parameters[0][3], 0.0);
}

void TestFitStandardCurve::unsupportedTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("7") << 7;
    QTest::newRow("competitive 16") << 16;
    QTest::newRow("competitive 17") << 17;
    QTest::newRow("competitive 18") << 18;
    QTest::newRow("competitive 19") << 19;
    QTest::newRow("0") << 0;
}

void TestFitStandardCurve::unsupportedTypes()
{
    QFETCH(int, type);
    const StandardSet s = makeSet(eightGroupsWithBlank(), 2, [](double x) { return logistic4(x); });
    const QString id = QStringLiteral("unsupported");
    QCOMPARE(fit(m_qa, id, s, SCUni4PL).result, 0);
    const CurveSummary before = m_qa.m_summary;
    FitOutputs o = fit(m_qa, id, s, SCTypes(type));
    QCOMPARE(o.result, -2);
    QCOMPARE(m_qa.lastFitFailure(), FitFailureCurveType);
    QCOMPARE(o.slope, 0.0);
    // The id is kept without a curve; the earlier curve is gone and the summary untouched.
    QVERIFY(m_qa.curves().contains(id));
    QVERIFY(m_qa.curves().value(id) == nullptr);
    QCOMPARE(m_qa.m_summary.rSquared, before.rSquared);
    QCOMPARE(estimate(m_qa, id, { 100 }, { 100 }, { -1 }).result, -2);
}

void TestFitStandardCurve::inconsistentStandards_data()
{
    QTest::addColumn<QList<double>>("DEs");
    QTest::addColumn<QList<double>>("EPs");
    QTest::addColumn<QList<double>>("concs");
    QTest::addColumn<QList<unsigned char>>("reps");

    QTest::newRow("no points") << QList<double> {} << QList<double> {} << QList<double> {}
                               << QList<unsigned char> {};
    QTest::newRow("counts short of the points")
        << QList<double> { 1, 2, 3, 4 } << QList<double> { 1, 2, 3, 4 } << QList<double> { 4, 3, 2, 1 }
        << QList<unsigned char> { 1, 1, 1 };
    QTest::newRow("counts beyond the points") << QList<double> { 1, 2, 3 } << QList<double> { 1, 2, 3 }
                                              << QList<double> { 3, 2, 1 } << QList<unsigned char> { 2, 2 };
    QTest::newRow("a group of no points") << QList<double> { 1, 2, 3 } << QList<double> { 1, 2, 3 }
                                          << QList<double> { 3, 2, 1 } << QList<unsigned char> { 2, 0, 1 };
    QTest::newRow("fewer EPs") << QList<double> { 1, 2, 3 } << QList<double> { 1, 2 }
                               << QList<double> { 3, 2, 1 } << QList<unsigned char> { 1, 1, 1 };
    QTest::newRow("fewer concentrations") << QList<double> { 1, 2, 3 } << QList<double> { 1, 2, 3 }
                                          << QList<double> { 3, 2 } << QList<unsigned char> { 1, 1, 1 };
}

void TestFitStandardCurve::inconsistentStandards()
{
    QFETCH(QList<double>, DEs);
    QFETCH(QList<double>, EPs);
    QFETCH(QList<double>, concs);
    QFETCH(QList<unsigned char>, reps);
    const FitOutputs o = fit(m_qa, QStringLiteral("inconsistent"), { DEs, EPs, concs, reps }, SCUni4PL);
    QCOMPARE(o.result, -1);
    QCOMPARE(m_qa.lastFitFailure(), FitFailureStandards);
    QCOMPARE(o.slope, 0.0);
    QCOMPARE(o.rSquared, -99.0); // untouched
    QVERIFY(m_qa.curves().contains(QStringLiteral("inconsistent")));
    QVERIFY(m_qa.curves().value(QStringLiteral("inconsistent")) == nullptr);
}

void TestFitStandardCurve::failedSplineIsNotUsable()
{
    // A blank group below zero gives the spline a standard deviation that is not a number: no fit.
    StandardSet s = makeSet(eightGroupsWithBlank(), 2, [](double x) { return logistic4(x); });
    s.DEs[14] = s.DEs[15] = s.EPs[14] = s.EPs[15] = -1.0;
    const QString id = QStringLiteral("failed spline");
    const FitOutputs o = fit(m_qa, id, s, SCCubicSpline);
    QCOMPARE(o.result, -1);
    QCOMPARE(m_qa.lastFitFailure(), FitFailureModel);
    QCOMPARE(o.slope, 0.0);
    QVERIFY(o.xCEs.isEmpty());
    QVERIFY(m_qa.curves().value(id) != nullptr); // kept, as every fitted object is
    // The summary describes the failed curve: no limits were computed.
    QCOMPARE(m_qa.m_summary.LOD, -1.0);
    QCOMPARE(m_qa.m_summary.LLOQ, -1.0);
    QCOMPARE(m_qa.m_summary.MDC, -1.0);

    int typeCode = 0;
    QList<QList<double>> parameters;
    QCOMPARE(m_qa.getFittedCurveParameters(id, typeCode, parameters), -1);

    const Estimates e = estimate(m_qa, id, { 500, 5000 }, { 500, 5000 }, { -1, -1 });
    QCOMPARE(e.result, -1);
    QCOMPARE(e.xCEs.size(), 2);
    QVERIFY(std::isnan(e.xCEs[0]) && std::isnan(e.xCEs[1]));
    QCOMPARE(e.fc, (QList<FittedConcFlag> { FitConcNoValue, FitConcNoValue }));

    QList<double> responses;
    QCOMPARE(m_qa.evaluateFittedModel(id, { 1.0, 10.0 }, responses), 0);
    QVERIFY(std::isnan(responses[0]) && std::isnan(responses[1]));
}

void TestFitStandardCurve::refusedStandards_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<double>>("concs");
    QTest::addColumn<QList<double>>("responses");
    QTest::addColumn<QList<unsigned char>>("reps");
    QTest::addColumn<int>("cause");

    // Groups from the highest concentration down, the blank last.
    const QList<double> levels { 1000, 1000, 100, 100, 10, 10, 0, 0 };
    const QList<double> rising { 900, 910, 300, 310, 40, 42, 0, 0 };
    const QList<unsigned char> pairs { 2, 2, 2, 2 };
    for (int type : fittedTypes()) {
        // Background-subtracted blanks of 0: every type weights them by a base of 0.
        QTest::newRow(qPrintable(QStringLiteral("type %1, blank of zeros").arg(type)))
            << type << levels << rising << pairs << int(FitFailureZeroWeighting);
        // One standard level and a blank: no curve can be placed through one level.
        QTest::newRow(qPrintable(QStringLiteral("type %1, one level").arg(type)))
            << type << QList<double> { 100, 100, 100, 100, 0, 0 }
            << QList<double> { 300, 310, 305, 300, 5, 6 } << QList<unsigned char> { 4, 2 }
            << int(FitFailureOneConcentration);
    }
    QTest::newRow("two wells at 0 only") << int(SCUni4PL) << QList<double> { 0, 0 } << QList<double> { 5, 6 }
                                         << QList<unsigned char> { 2 } << int(FitFailureNoConcentration);
    // Standards without expected concentrations, as serology exports give them.
    QTest::newRow("no concentration on any level")
        << int(SCUni4PL) << QList<double>(8, 0.0) << rising << pairs << int(FitFailureNoConcentration);
    QTest::newRow("a line through one concentration")
        << int(SCLinear) << QList<double> { 5, 5, 5, 5 } << QList<double> { 10, 11, 12, 13 }
        << QList<unsigned char> { 2, 2 } << int(FitFailureOneConcentration);
    // The group mean is 0 where one replicate is the other's negative.
    QTest::newRow("blank whose mean is 0")
        << int(SCUni5PL) << levels << QList<double> { 900, 910, 300, 310, 40, 42, 0.2, -0.2 } << pairs
        << int(FitFailureZeroWeighting);
    // The robust fit weights by the median: one zero of three is the median.
    QTest::newRow("robust, median 0")
        << int(SCRobust4PL) << QList<double> { 1000, 1000, 1000, 100, 100, 100, 0, 0, 0 }
        << QList<double> { 900, 910, 905, 300, 310, 305, 0, 0, 2 } << QList<unsigned char> { 3, 3, 3 }
        << int(FitFailureZeroWeighting);
}

void TestFitStandardCurve::refusedStandards()
{
    QFETCH(int, type);
    QFETCH(QList<double>, concs);
    QFETCH(QList<double>, responses);
    QFETCH(QList<unsigned char>, reps);
    QFETCH(int, cause);
    const QString id = QStringLiteral("refused");
    // A curve stored under the id before goes, and nothing takes its place.
    const StandardSet good = makeSet(eightGroupsWithBlank(), 2, [](double x) { return logistic4(x); });
    QCOMPARE(fit(m_qa, id, good, SCUni4PL).result, 0);
    const CurveSummary before = m_qa.m_summary;

    QCOMPARE(m_qa.lastFitFailure(), FitFailureNone);
    const FitOutputs o = fit(m_qa, id, { responses, responses, concs, reps }, SCTypes(type));
    QCOMPARE(o.result, -1);
    // The caller learns why, not only that it failed.
    QCOMPARE(int(m_qa.lastFitFailure()), cause);
    QCOMPARE(o.slope, 0.0);
    QCOMPARE(o.rSquared, -99.0); // untouched
    QCOMPARE(o.LLOQ, -99.0);
    QVERIFY(o.points.isEmpty());
    QVERIFY(m_qa.curves().value(id) == nullptr);
    QCOMPARE(m_qa.m_summary.top, before.top);
    QCOMPARE(estimate(m_qa, id, { 300 }, { 300 }, { -1 }).result, -2);
}

void TestFitStandardCurve::acceptedNearRefusal_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<double>>("responses");
    const QList<double> rising { 900, 910, 300, 310, 40, 42 };
    // One zero beside a positive replicate, or (squared weights) a blank slightly below zero,
    // still has a weighting base.
    for (int type : { int(SCUni4PL), int(SCRobust4PL), int(SCLinear) })
        QTest::newRow(qPrintable(QStringLiteral("type %1, one zero").arg(type)))
            << type << rising + QList<double> { 0.0, 0.5 };
    for (int type : { int(SCUni4PL), int(SCLinear) })
        QTest::newRow(qPrintable(QStringLiteral("type %1, blank below zero").arg(type)))
            << type << rising + QList<double> { -0.2, -0.1 };
}

void TestFitStandardCurve::acceptedNearRefusal()
{
    QFETCH(int, type);
    QFETCH(QList<double>, responses);
    const FitOutputs o = fit(m_qa, QStringLiteral("accepted"),
        { responses, responses, { 1000, 1000, 100, 100, 10, 10, 0, 0 }, { 2, 2, 2, 2 } }, SCTypes(type));
    QCOMPARE(o.result, 0);
    QCOMPARE(m_qa.lastFitFailure(), FitFailureNone);
    QVERIFY(m_qa.curves().value(QStringLiteral("accepted")) != nullptr);
}

void TestFitStandardCurve::lookupsOfMissingIds()
{
    const CurveSummary before = m_qa.m_summary;
    int typeCode = 77;
    QList<QList<double>> parameters { { 1.0 } };
    QCOMPARE(m_qa.getFittedCurveParameters(QStringLiteral("never fitted"), typeCode, parameters), -2);
    QCOMPARE(typeCode, 77);
    QList<double> responses { 1.0 };
    QCOMPARE(m_qa.evaluateFittedModel(QStringLiteral("never fitted"), { 1.0 }, responses), -2);
    QVERIFY(responses.isEmpty());

    Estimates e;
    e.xCEs = { 42.0 };
    e.result = m_qa.estimateConcentration(QStringLiteral("never fitted"), { 1 }, { 1 }, { -1 }, 0.05,
        e.blended, e.xCEs, e.intervals, e.fc, e.bc);
    QCOMPARE(e.result, -2);
    QCOMPARE(e.xCEs, QList<double> { 42.0 });
    QCOMPARE(m_qa.m_summary.rSquared, before.rSquared);
    QCOMPARE(m_qa.m_summary.LLOQ, before.LLOQ);

    // An empty concentration list gives an empty response list.
    const StandardSet s = makeSet(eightGroupsWithBlank(), 2, [](double x) { return logistic4(x); });
    QCOMPARE(fit(m_qa, QStringLiteral("empty eval"), s, SCUni4PL).result, 0);
    QCOMPARE(m_qa.evaluateFittedModel(QStringLiteral("empty eval"), {}, responses), 0);
    QVERIFY(responses.isEmpty());
}

QTEST_GUILESS_MAIN(TestFitStandardCurve)
#include "tst_fitstandardcurve.moc"
