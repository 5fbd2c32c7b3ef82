// Concentrations of samples read from stored curves: the inverse reproduces the response through
// the forward model across the curve, the regions below, inside and above the curve with their
// flags and limits, and the refusals.

#include "FitFixture.h"
#include "FuzzyCompare.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace FitFixture;

namespace {

// Fits one curve for each type in fittedTypes() and stores it in a shared engine object, then
// reads samples back from those curves by id. The tests after initTestCase do no fitting, so they
// depend on it having succeeded. Each estimate also rewrites the engine's summary, which is why
// the tests take limits and top from m_summary only after an estimate on the curve in question.
// Expected flags are worked out here from that summary and the returned concentration.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The order of the checks matters: a concentration below both limits reports the LOD, and NaN has
// to be caught first because it fails every comparison and would end as FitConcNone.
FittedConcFlag expectedFlag(const CurveSummary& curve, double conc)
{
    if (std::isnan(conc))
        return FitConcNoValue;
    if (curve.LOD > 0 && curve.LOD > conc)
        return FitConcBelowLOD;
    // A negative LLOQ flags any concentration that gets this far, so LLOQ -1 with 500 gives
    // FitConcBelowLLOQ, while an LLOQ of exactly 0 switches the check off.
    if (curve.LLOQ < 0 || (curve.LLOQ > 0 && curve.LLOQ > conc))
        return FitConcBelowLLOQ;
    // The comparison is strict, so a value held at the upper limit of exactly 1e7 is not above the
    // maximum.
    return conc > 1e7 ? FitConcAboveMax : FitConcNone;
}

} // namespace

class TestEstimateConcentration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void inverseReproducesResponse_data();
    void inverseReproducesResponse();
    void regions_data();
    void regions();
    void summaryFollowsTheCurveRead();
    void blendedListIsReplaced();
    void significanceHasNoEffect();
    void noSamples();
    void shortListsRefused();

private:
    QuantitativeAnalysis m_qa;
    QuantitativeAnalysisParams m_params;
};

void TestEstimateConcentration::initTestCase()
{
    QVERIFY(m_qa.initialize(QStringLiteral(TOVIRA_BIN_DIR "/alg_config.json"), &m_params, false));
    const StandardSet s = makeSet(eightGroupsWithBlank(), 2, [](double x) { return logistic4(x); });
    // The id is the type number as text, so "2", "4" and "5" in the later tests name curves stored
    // here.
    for (int type : fittedTypes())
        QCOMPARE(fit(m_qa, QString::number(type), s, SCTypes(type)).result, 0);
}

void TestEstimateConcentration::inverseReproducesResponse_data()
{
    QTest::addColumn<int>("type");
    for (int type : fittedTypes())
        if (type != SCCubicSpline) // read by a grid search, not an exact inverse
            QTest::newRow(qPrintable(QString::number(type))) << type;
}

void TestEstimateConcentration::inverseReproducesResponse()
{
    QFETCH(int, type);
    const QString id = QString::number(type);
    // Responses of the curve itself from the lowest to the highest standard, short of the top
    // part, read back as unknown samples.
    QList<double> xs, responses;
    // 41 points evenly spaced in log10, from 1000/729 (about 1.37) at i = 0 through about 37 at i
    // = 20 to 1000 at i = 40.
    for (int i = 0; i <= 40; ++i)
        xs.append(std::pow(10.0, std::log10(1000.0 / 729.0) + i * (3.0 - std::log10(1000.0 / 729.0)) / 40.0));
    QCOMPARE(m_qa.evaluateFittedModel(id, xs, responses), 0);
    estimate(m_qa, id, { 1.0 }, { 1.0 }, { -1.0 }); // the summary now describes this curve
    const CurveSummary curve = m_qa.m_summary;
    QList<double> inside;
    // The linear model is exempt because its top holds the slope, not a response limit. On a
    // rising curve the filter drops only the tail, so inside[i] still belongs to xs[i], which the
    // last comparison in the loop relies on.
    for (double r : responses)
        if (r < 0.9 * curve.top || type == SCLinear)
            inside.append(r);
    // Keeps the loop below from passing on a nearly empty list: at least 21 of the 41 points must
    // remain.
    QVERIFY(inside.size() > 20);

    const Estimates e = estimate(m_qa, id, inside, inside, QList<double>(inside.size(), -1.0));
    QCOMPARE(e.result, 0);
    QList<double> back;
    QCOMPARE(m_qa.evaluateFittedModel(id, e.xCEs, back), 0);
    for (qsizetype i = 0; i < inside.size(); ++i) {
        QCOMPARE(e.bc[i], BackCalcNone);
        // Compared with the blended response, not the input, because the two-component types
        // rescale DE before inverting.
        COMPARE_DOUBLE(back[i], e.blended[i], 1e-8);
        QCOMPARE(e.fc[i], expectedFlag(m_qa.m_summary, e.xCEs[i]));
        if (type != SCTwoComp4PL && type != SCTwoComp5PL) // those scale DE below the crossover
            COMPARE_DOUBLE(e.xCEs[i], xs[i], 1e-6);
    }
}

void TestEstimateConcentration::regions_data()
{
    QTest::addColumn<double>("response");
    QTest::addColumn<bool>("ofTop"); // response as a fraction of the curve's top
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("bcFlag");
    // NaN can stand for "any value" because the rows whose result really is NaN are recognised by
    // their response instead.
    QTest::addColumn<double>("conc"); // NaN: any value inside the limits

    QTest::newRow("inside the curve") << 5000.0 << false << -1.0 << int(BackCalcNone) << NaN;
    QTest::newRow("below the curve, on the underflow line's lower limit")
        << -1e6 << false << -1.0 << int(BackCalcBelowCurve) << 1e-5;
    QTest::newRow("below the curve") << 1.0 << false << -1.0 << int(BackCalcBelowCurve) << NaN;
    QTest::newRow("near the top, unknown: the overflow line")
        << 0.95 << true << -1.0 << int(BackCalcNearTopExtrapolated) << NaN;
    QTest::newRow("above the top") << 1.2 << true << -1.0 << int(BackCalcAboveCurve) << NaN;
    QTest::newRow("far above the top: the upper limit")
        << 1e12 << false << -1.0 << int(BackCalcAboveCurve) << 1e7;
    QTest::newRow("response not a number") << NaN << false << -1.0 << int(BackCalcNone) << NaN;
    QTest::newRow("response not a number, known sample") << NaN << false << 100.0 << int(BackCalcNone) << NaN;
}

void TestEstimateConcentration::regions()
{
    QFETCH(double, response);
    QFETCH(bool, ofTop);
    QFETCH(double, expected);
    QFETCH(int, bcFlag);
    QFETCH(double, conc);

    int typeCode = 0;
    QList<QList<double>> parameters;
    QCOMPARE(m_qa.getFittedCurveParameters(QStringLiteral("4"), typeCode, parameters), 0);
    // The top is known only from the fit, so the row carries a fraction: 1.2 becomes 1.2 times the
    // fitted top.
    if (ofTop)
        response *= parameters[0][1];
    const Estimates e = estimate(m_qa, QStringLiteral("4"), { response }, { response }, { expected });
    QCOMPARE(e.result, 0);
    const CurveSummary curve = m_qa.m_summary;
    QCOMPARE(curve.top, parameters[0][1]);
    QCOMPARE(int(e.bc[0]), bcFlag);
    // Must return here, since a NaN concentration would fail the range check below. The missing
    // value shows only in the concentration flag; the back-calculation flag stays BackCalcNone.
    if (std::isnan(response)) {
        QVERIFY(std::isnan(e.xCEs[0]));
        QCOMPARE(e.fc[0], FitConcNoValue);
        return;
    }
    if (!std::isnan(conc))
        QCOMPARE(e.xCEs[0], conc);
    // Both bounds are inclusive because the two extreme rows land exactly on them.
    QVERIFY(e.xCEs[0] >= 1e-5 && e.xCEs[0] <= 1e7);
    QCOMPARE(e.fc[0], expectedFlag(curve, e.xCEs[0]));
    // Only results inside the curve come from inverting the model; the underflow and overflow
    // lines do not lie on it, so they are not read back.
    if (bcFlag == BackCalcNone) {
        QList<double> back;
        m_qa.evaluateFittedModel(QStringLiteral("4"), e.xCEs, back);
        COMPARE_DOUBLE(back[0], response, 1e-8);
    }
}

void TestEstimateConcentration::summaryFollowsTheCurveRead()
{
    estimate(m_qa, QStringLiteral("2"), { 100 }, { 100 }, { -1 });
    const CurveSummary linear = m_qa.m_summary;
    // Reading another curve in between shows that the summary is replaced, and the second read of
    // "2" that it is restored from the stored curve.
    estimate(m_qa, QStringLiteral("5"), { 100 }, { 100 }, { -1 });
    QVERIFY(m_qa.m_summary.asymmetry != linear.asymmetry);
    estimate(m_qa, QStringLiteral("2"), { 100 }, { 100 }, { -1 });
    QCOMPARE(m_qa.m_summary.top, linear.top);
    QCOMPARE(m_qa.m_summary.bottom, linear.bottom);
    QCOMPARE(m_qa.m_summary.EC50, 0.0);
}

void TestEstimateConcentration::blendedListIsReplaced()
{
    Estimates e;
    // Three old values against two samples: appending would leave five entries and overwriting in
    // place three, so only a real replacement gives two.
    e.blended = { 1, 2, 3 };
    e.result = m_qa.estimateConcentration(QStringLiteral("4"), { 100, 200 }, { 100, 200 }, { -1, -1 }, 0.05,
        e.blended, e.xCEs, e.intervals, e.fc, e.bc);
    QCOMPARE(e.result, 0);
    QCOMPARE(e.blended, (QList<double> { 100, 200 }));
    QCOMPARE(e.xCEs.size(), 2);
}

void TestEstimateConcentration::significanceHasNoEffect()
{
    const QList<double> r { 20, 300, 5000, 28000, 50000 };
    // Mixes unknown samples (-1) with known ones at 1 and 1000, so both kinds are compared under
    // the two significance values.
    const QList<double> expected { -1, 1, -1, 1000, -1 };
    Estimates a, b;
    a.result = m_qa.estimateConcentration(
        QStringLiteral("5"), r, r, expected, 0.05, a.blended, a.xCEs, a.intervals, a.fc, a.bc);
    b.result = m_qa.estimateConcentration(
        QStringLiteral("5"), r, r, expected, 0.9, b.blended, b.xCEs, b.intervals, b.fc, b.bc);
    QCOMPARE(a.xCEs, b.xCEs);
    QCOMPARE(a.intervals, b.intervals);
    QCOMPARE(a.fc, b.fc);
    QCOMPARE(a.bc, b.bc);
}

void TestEstimateConcentration::noSamples()
{
    // An empty request counts as success with empty outputs, not as a refusal.
    const Estimates e = estimate(m_qa, QStringLiteral("4"), {}, {}, {});
    QCOMPARE(e.result, 0);
    QVERIFY(
        e.blended.isEmpty() && e.xCEs.isEmpty() && e.intervals.isEmpty() && e.fc.isEmpty() && e.bc.isEmpty());
    const Estimates direct = estimate(m_qa, QStringLiteral("2"), {}, {}, {});
    QCOMPARE(direct.result, 0);
    QVERIFY(direct.xCEs.isEmpty());
}

void TestEstimateConcentration::shortListsRefused()
{
    // Each call shortens a different list, first the second response list, then the expected
    // concentrations; either mismatch must return -1.
    QCOMPARE(estimate(m_qa, QStringLiteral("4"), { 100, 200 }, { 100 }, { -1, -1 }).result, -1);
    QCOMPARE(estimate(m_qa, QStringLiteral("2"), { 100, 200 }, { 100, 200 }, { -1 }).result, -1);
}

QTEST_GUILESS_MAIN(TestEstimateConcentration)
#include "tst_estimateconcentration.moc"
