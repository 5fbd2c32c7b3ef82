// The straight-line model against the weighted least-squares line computed here by another
// formula, its degenerate inputs, its inverse and its reports.
#include "CurveFitLinear.h"
#include "FuzzyCompare.h"
#include "ModelTestSupport.h"

#include <QTest>

#include <cmath>

using namespace ModelTest;

namespace {

// Weighted least squares through centred sums, in extended precision.
void referenceLine(const Standards& s, double& slope, double& intercept)
{
    // The power 2 must equal the one handed to prepare() in closedFormLine; otherwise the two
    // lines would minimise different weighted sums.
    const std::vector<double> w = weightsOf(s, Rule::ResponseOrMean, 2);
    long double sw = 0, sx = 0, sy = 0;
    for (qsizetype i = 0; i < s.concs.size(); ++i) {
        sw += w[size_t(i)];
        sx += w[size_t(i)] * s.concs[i];
        sy += w[size_t(i)] * s.responses[i];
    }
    // Weighted means, not plain ones: the least-squares line passes through this point, which is
    // what makes the intercept formula below valid. A common scale in the weights cancels out.
    const long double mx = sx / sw, my = sy / sw;
    long double sxy = 0, sxx = 0;
    for (qsizetype i = 0; i < s.concs.size(); ++i) {
        sxy += w[size_t(i)] * (s.concs[i] - mx) * (s.responses[i] - my);
        sxx += w[size_t(i)] * (s.concs[i] - mx) * (s.concs[i] - mx);
    }
    // Needs at least two distinct concentrations, or sxx is 0. Rounding to double happens once, at
    // the end.
    slope = double(sxy / sxx);
    intercept = double(my - sxy / sxx * mx);
}

Standards fromLists(
    const QList<double>& concs, const QList<double>& responses, const QList<unsigned char>& reps)
{
    // The order is concentrations first, while FitLogisticCurves takes responses first. Both are
    // QList<double>, so a swap would compile unnoticed.
    return Standards { concs, responses, reps };
}

} // namespace

// Pairs of slots cover the fit against referenceLine and the inputs without a line; the last two
// slots use y = 2x + 1, whose answers can be written down directly.
class TestLinearModel : public QObject
{
    Q_OBJECT

private slots:
    void closedFormLine_data();
    void closedFormLine();
    void degenerateStandards_data();
    void degenerateStandards();
    void inverseAndReports();
    void curvePoints();
};

void TestLinearModel::closedFormLine_data()
{
    QTest::addColumn<QList<double>>("concs");
    QTest::addColumn<QList<double>>("responses");
    QTest::addColumn<QList<unsigned char>>("reps");

    // The points lie on y = 2x + 1, so any positive weights must give slope 2 and intercept 1.
    QTest::newRow("exact line") << QList<double> { 1, 2, 3 } << QList<double> { 3, 5, 7 }
                                << QList<unsigned char> { 1, 1, 1 };
    QTest::newRow("exact line, low responses")
        << QList<double> { 1, 1, 2, 2, 3, 3 } << QList<double> { 0.1, 0.1, 0.2, 0.2, 0.3, 0.3 }
        << QList<unsigned char> { 2, 2, 2 };
    // Responses below 0.3 take the group mean as weighting base, 0.3 itself does not.
    QTest::newRow("scatter around 0.3")
        << QList<double> { 1, 1, 2, 2, 4, 4, 8, 8 }
        << QList<double> { 0.05, 0.29, 0.3, 0.8, 1.1, 1.5, 3.2, 2.9 } << QList<unsigned char> { 2, 2, 2, 2 };
    // The middle group mixes both weighting cases: its mean is 0.45, which serves as base for 0.25
    // and 0.2, while 0.9 uses itself. The sizes 1 + 3 + 2 match the six wells.
    QTest::newRow("uneven groups") << QList<double> { 0.5, 1, 1, 1, 10, 10 }
                                   << QList<double> { 0.2, 0.25, 0.9, 0.2, 5, 6 }
                                   << QList<unsigned char> { 1, 3, 2 };
    // Before noise, this line stays below 0.3 up to a concentration of about 20.8, so low
    // standards are weighted by group mean and high ones by their own response.
    const Standards noisy = makeStandards(
        eightGroups(), 2, [](double x) { return 0.05 + 0.012 * x; }, 0.08, 7);
    QTest::newRow("8 groups, 8% noise") << noisy.concs << noisy.responses << noisy.reps;
}

void TestLinearModel::closedFormLine()
{
    QFETCH(QList<double>, concs);
    QFETCH(QList<double>, responses);
    QFETCH(QList<unsigned char>, reps);
    const Standards s = fromLists(concs, responses, reps);
    double slope = 0, intercept = 0;
    referenceLine(s, slope, intercept);

    CurveFitLinear model;
    prepare(model, SCLinear, 2, s, 2000, 1e-5);
    // The last three arguments do not influence the line; inverseAndReports shows that they are
    // handed back as given.
    QCOMPARE(model.FitLogisticCurves(responses, concs, 1.5, 2.5, 3.5), 0);
    const Parameters p = parametersOf(model);
    // The linear model reuses the logistic fields: top holds the slope and bottom the intercept.
    COMPARE_DOUBLE(p.top, slope, 1e-9);
    // An absolute tolerance is needed because the second row has a true intercept of 0, where a
    // relative one would leave no room for rounding.
    COMPARE_DOUBLE_ABS(p.bottom, intercept, 1e-9 * (std::fabs(intercept) + std::fabs(slope)));
    QCOMPARE(p.EC50, 0.0);
    QCOMPARE(p.slope, 0.0);
    QCOMPARE(p.asymmetry, 0.0);
}

void TestLinearModel::degenerateStandards_data()
{
    QTest::addColumn<QList<double>>("concs");
    QTest::addColumn<QList<double>>("responses");
    QTest::addColumn<QList<unsigned char>>("reps");

    QTest::newRow("no points") << QList<double> {} << QList<double> {} << QList<unsigned char> {};
    QTest::newRow("one point") << QList<double> { 2 } << QList<double> { 4 } << QList<unsigned char> { 1 };
    QTest::newRow("one concentration")
        << QList<double> { 3, 3, 3, 3 } << QList<double> { 1, 2, 3, 4 } << QList<unsigned char> { 2, 2 };
    // 0.1 has no exact binary form, so sums over it can leave a tiny nonzero spread in place of 0.
    // The fit must still refuse, not divide by that remainder.
    QTest::newRow("one concentration, awkward value")
        << QList<double> { 0.1, 0.1, 0.1 } << QList<double> { 0.7, 0.9, 1.3 } << QList<unsigned char> { 3 };
}

void TestLinearModel::degenerateStandards()
{
    QFETCH(QList<double>, concs);
    QFETCH(QList<double>, responses);
    QFETCH(QList<unsigned char>, reps);
    CurveFitLinear model;
    prepare(model, SCLinear, 2, fromLists(concs, responses, reps), 2000, 1e-5);
    QCOMPARE(model.FitLogisticCurves(responses, concs, 0, 0, 0), -1);
    // No number may come out of a line that does not exist.
    const Parameters p = parametersOf(model);
    QVERIFY(std::isnan(p.top));
    QVERIFY(std::isnan(p.bottom));
    // Starts as an ordinary number, so the NaN below has to come from the call.
    double conc = 0;
    model.ConcentrationByFittedCurve(1.0, conc);
    QVERIFY(std::isnan(conc));
}

void TestLinearModel::inverseAndReports()
{
    const QList<double> concs { 1, 2, 3 };
    const QList<double> responses { 3, 5, 7 };
    CurveFitLinear model;
    prepare(model, SCLinear, 2, fromLists(concs, responses, { 1, 1, 1 }), 2000, 1e-5);
    QCOMPARE(model.FitLogisticCurves(responses, concs, 1.5, 2.5, 3.5), 0);

    double conc = -1;
    QCOMPARE(model.ConcentrationByFittedCurve(5.0, conc), 0);
    // The inverse divides by slope + 1e-10. That shifts the result from 2 by about 1e-10, well
    // above the tolerance, so the expected value must contain the same term.
    COMPARE_DOUBLE(conc, 4.0 / (2.0 + 1e-10), 1e-12);
    // No limits on either side.
    QCOMPARE(model.ConcentrationByFittedCurve(-99.0, conc), 0);
    COMPARE_DOUBLE(conc, -100.0 / (2.0 + 1e-10), 1e-12);
    // The tolerance grows with x to absorb that shift: at 1e6 the inverse is off by about 5e-5
    // while 1e-3 is allowed. The 1 keeps it above zero at x = 0.
    for (double x : { -5.0, 0.0, 0.5, 2.0, 1e6 }) {
        COMPARE_DOUBLE_ABS(model.EvaluateFittedModel(x), 2.0 * x + 1.0, 1e-9 * (1 + std::fabs(x)));
        model.ConcentrationByFittedCurve(2.0 * x + 1.0, conc);
        COMPARE_DOUBLE_ABS(conc, x, 1e-9 * (1 + std::fabs(x)));
    }

    double top = 0, bottom = 0, cm = 0, mdep = 0, mratio = 0;
    model.GetFitStatistics(&top, &bottom, &cm, &mdep, &mratio);
    COMPARE_DOUBLE(top, 2.0, 1e-12);
    COMPARE_DOUBLE(bottom, 1.0, 1e-12);
    // The fit received 1.5, 2.5, 3.5, but the statistics return the third value before the second.
    // Three different numbers make a mix-up visible.
    QCOMPARE(cm, 1.5);
    QCOMPARE(mdep, 3.5);
    QCOMPARE(mratio, 2.5);

    CurveSummary summary;
    // A marker that GetCurveSummary must leave alone while it fills the other fields.
    summary.reservedType = 77;
    model.GetCurveSummary(summary);
    COMPARE_DOUBLE(summary.top, 2.0, 1e-12);
    COMPARE_DOUBLE(summary.bottom, 1.0, 1e-12);
    QCOMPARE(summary.EC50, 0.0);
    QCOMPARE(summary.slope, 0.0);
    QCOMPARE(summary.asymmetry, 0.0);
    QCOMPARE(summary.reservedType, 77);

    int type = 0;
    // Starts with leftover rows to show that the list is cut to one row, which is then resized to
    // six entries.
    QList<QList<double>> params { { 9, 9 }, { 8 }, { 7 } };
    QCOMPARE(model.GetFittedCurveParameters(type, params), 0);
    QCOMPARE(type, 1);
    QCOMPARE(params.size(), 1);
    QCOMPARE(params[0].size(), 6);
    // Entry 0 keeps the caller's 9; the method writes from entry 1, where the slope goes.
    QCOMPARE(params[0][0], 9.0);
    COMPARE_DOUBLE(params[0][1], 2.0, 1e-12);
}

void TestLinearModel::curvePoints()
{
    const QList<double> concs { 1, 2, 3 };
    const QList<double> responses { 3, 5, 7 };
    CurveFitLinear model;
    prepare(model, SCLinear, 2, fromLists(concs, responses, { 1, 1, 1 }), 2000, 1e-5);
    model.FitLogisticCurves(responses, concs, 0, 0, 0);
    QList<QPointF> none;
    // An empty list counts as success and must stay empty.
    QCOMPARE(model.EvaluateCurvePoints(none), 0);
    QVERIFY(none.isEmpty());
    // The points are filled in place: x is input and stays as it was, y is overwritten. 2 * 0.75 +
    // 1 gives 2.5 and 2 * 10 + 1 gives 21.
    QList<QPointF> points { { 0.75, 0 }, { 10, 0 } };
    QCOMPARE(model.EvaluateCurvePoints(points), 0);
    QCOMPARE(points[0].x(), 0.75);
    COMPARE_DOUBLE(points[0].y(), 2.5, 1e-12);
    COMPARE_DOUBLE(points[1].y(), 21.0, 1e-12);
}

// The class with Q_OBJECT lives in a source file, so the generated .moc has to be included after
// it for the program to link.
QTEST_GUILESS_MAIN(TestLinearModel)
#include "tst_linearmodel.moc"
