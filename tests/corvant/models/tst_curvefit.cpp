/*
 * Checks what the CurveFit base class does around its virtual calls, using a small logistic
 * subclass whose numbers are known in advance. The base methods that collect parameters, evaluate
 * points or fill a summary call back into that subclass, so the expected values follow from its
 * four constants. No fit is run: results a fit would leave behind are written straight into the
 * base's members, and the getters are read afterwards. Each test builds its own curve, but two
 * things outlive a test: FitData::weightingPower, which init changes for all models, and the
 * destructor count g_destroyed.
 */
#include "CurveFit.h"
#include "FitData.h"
#include "FuzzyCompare.h"

#include <QTest>

#include <cmath>

namespace {

// Goes up for stack objects in the other tests too, so a test that reads it must reset it first.
int g_destroyed = 0;

// A four-parameter logistic with fixed parameters: just enough model to drive the base class.
class FixedLogistic : public CurveFit
{
public:
    // The span from bottom to top is 990, so the response at a concentration of 50 is 10 + 990 / 2
    // = 505.
    double top = 1000.0, bottom = 10.0, ec50 = 50.0, slope = 1.2;

    // The override on the destructor makes this class fail to compile if the destructor of
    // CurveFit stops being virtual.
    ~FixedLogistic() override { ++g_destroyed; }
    int FitLogisticCurves(const QList<double>&, const QList<double>&, double, double, double) override
    {
        return 0;
    }
    int ConcentrationByFittedCurve(double response, double& conc) override
    {
        conc = ec50 * std::pow((top - bottom) / (response - bottom) - 1.0, 1.0 / slope);
        return 0;
    }
    double EvaluateFittedModel(double conc) override
    {
        // At conc == ec50 the power is 1 whatever the slope. A conc of 0 makes the quotient
        // infinite, so the result falls to bottom instead of failing.
        return bottom + (top - bottom) / (1.0 + std::pow(ec50 / conc, slope));
    }
    void GetFitStatistics(double* t, double* b, double* cm, double* mDEP, double* mRatio) override
    {
        *t = top;
        *b = bottom;
        *cm = *mDEP = *mRatio = 0.0;
    }
    void GetModelParameters(double* t, double* b, double* e, double* s, double* asymmetry) override
    {
        *t = top;
        *b = bottom;
        *e = ec50;
        *s = slope;
        *asymmetry = 1.0;
    }

    // Results that the limit and goodness steps would set.
    void setResults(double lod, double lloq, double mdc, double rsq, double sd)
    {
        m_xLOD = lod;
        m_xLLOQ = lloq;
        m_xMDC = mdc;
        m_RSquared = rsq;
        m_residualSD = sd;
    }
    int type() const { return m_scType; }
    double tolerance() const { return tol; }
    int iterationLimit() const { return maxIters; }
    QuantitativeAnalysisParams* params() const { return m_params; }
};

} // namespace

class tst_CurveFit : public QObject
{
    Q_OBJECT
private slots:
    void initSetsSharedWeighting();
    void fittedCurveParameters_data();
    void fittedCurveParameters();
    void evaluateCurvePoints();
    void standardsDataGivesDEResponses();
    void curveSummary();
    void startingValuesOfANewCurve();
    void destroyedThroughBase();
};

void tst_CurveFit::initSetsSharedWeighting()
{
    FixedLogistic a, b;
    QuantitativeAnalysisParams params;
    // The arguments are, in order, weighting power, curve type, iteration limit and tolerance, as
    // the four checks below show. All differ, so a mix-up inside init would be noticed.
    QCOMPARE(a.init(1, SCRobust4PL, 2500, 1e-7), 0);
    QCOMPARE(FitData::weightingPower, 1);
    QCOMPARE(a.type(), int(SCRobust4PL));
    QCOMPARE(a.tolerance(), 1e-7);
    QCOMPARE(a.iterationLimit(), 2500);
    // The last init of any model decides the weighting for all.
    QCOMPARE(b.init(2, SCUni4PL, 2000, 1e-5), 0);
    QCOMPARE(FitData::weightingPower, 2);
    // The model keeps the address and not a copy, so the object must live as long as the model may
    // read it.
    a.setParams(&params);
    QCOMPARE(a.params(), &params);
}

void tst_CurveFit::fittedCurveParameters_data()
{
    QTest::addColumn<QList<QList<double>>>("handedIn");
    QTest::addColumn<QList<double>>("expected");
    // The expected list has six entries: a leading value that the call does not compute, then top,
    // bottom, EC50, slope and asymmetry. With nothing handed in, the leading value is 0.
    QTest::newRow("empty") << QList<QList<double>> {} << QList<double> { 0.0, 1000, 10, 50, 1.2, 1.0 };
    // The first inner list is empty here, so there is no leading value to keep and 0 is expected
    // again.
    QTest::newRow("three lists cut to one")
        << QList<QList<double>> { {}, { 1, 2 }, { 3 } } << QList<double> { 0.0, 1000, 10, 50, 1.2, 1.0 };
    // The first value of a list handed in stays; the rest is replaced.
    QTest::newRow("list with values")
        << QList<QList<double>> { { 7, 8, 9 }, { 1 } } << QList<double> { 7.0, 1000, 10, 50, 1.2, 1.0 };
}

void tst_CurveFit::fittedCurveParameters()
{
    QFETCH(QList<QList<double>>, handedIn);
    QFETCH(QList<double>, expected);
    FixedLogistic curve;
    // A start value that differs from the expected 1 proves that the call writes the code.
    int typeCode = -5;
    QCOMPARE(curve.GetFittedCurveParameters(typeCode, handedIn), 0);
    QCOMPARE(typeCode, 1);
    QCOMPARE(handedIn.size(), 1);
    COMPARE_DOUBLE_VECTORS(handedIn.first(), expected, 0.0);
}

void tst_CurveFit::evaluateCurvePoints()
{
    FixedLogistic curve;
    QList<QPointF> none;
    QCOMPARE(curve.EvaluateCurvePoints(none), 0);
    QVERIFY(none.isEmpty());

    // The y values handed in are arbitrary and must be overwritten, while x must stay. The
    // quotients 50 / 5 = 10 and 50 / 500 = 0.1 are the bases of the powers expected below.
    QList<QPointF> points { { 5.0, -1.0 }, { 50.0, 0.0 }, { 500.0, 3.0 } };
    QCOMPARE(curve.EvaluateCurvePoints(points), 0);
    QCOMPARE(points.size(), 3);
    QCOMPARE(points[0].x(), 5.0);
    COMPARE_DOUBLE(points[0].y(), 10.0 + 990.0 / (1.0 + std::pow(10.0, 1.2)), 1e-15);
    COMPARE_DOUBLE(points[1].y(), 505.0, 1e-15); // half way at the EC50
    COMPARE_DOUBLE(points[2].y(), 10.0 + 990.0 / (1.0 + std::pow(0.1, 1.2)), 1e-15);
}

void tst_CurveFit::standardsDataGivesDEResponses()
{
    FixedLogistic curve;
    // The three response lists differ, so returning EP or DEP responses in place of the DE ones
    // would fail.
    const QList<double> des { 1, 2, 3 }, eps { 10, 20, 30 }, deps { 1.5, 2.5, 3.5 }, concs { 0, 1, 10 };
    const QList<unsigned char> reps { 1, 2 };
    QCOMPARE(curve.setStandardsData(des, eps, deps, concs, reps), 0);
    // The 99 must be gone afterwards: the getter replaces what the list held and does not append
    // to it.
    QList<double> responses { 99 }, concentrations;
    QList<unsigned char> counts;
    QCOMPARE(curve.getStandardsData(responses, concentrations, counts), 0);
    QCOMPARE(responses, des);
    QCOMPARE(concentrations, concs);
    QCOMPARE(counts, reps);
}

void tst_CurveFit::curveSummary()
{
    FixedLogistic curve;
    // Five different values, so that two swapped fields in the summary would show.
    curve.setResults(0.5, 2.0, 0.25, 0.998, 12.5);
    CurveSummary summary;
    summary.reservedType = 77;
    curve.GetCurveSummary(summary);
    QCOMPARE(summary.top, 1000.0);
    QCOMPARE(summary.bottom, 10.0);
    QCOMPARE(summary.EC50, 50.0);
    QCOMPARE(summary.slope, 1.2);
    QCOMPARE(summary.asymmetry, 1.0);
    QCOMPARE(summary.rSquared, 0.998);
    QCOMPARE(summary.fitStdError, 12.5);
    QCOMPARE(summary.LOD, 0.5);
    QCOMPARE(summary.LLOQ, 2.0);
    QCOMPARE(summary.MDC, 0.25);
    QCOMPARE(summary.reservedType, 77); // never written
}

void tst_CurveFit::startingValuesOfANewCurve()
{
    // A fit that fails early still hands its curve to GetCurveSummary.
    FixedLogistic curve;
    CurveSummary summary;
    curve.GetCurveSummary(summary);
    // The three limits start at -1, whereas R squared and the standard error start at 0.
    QCOMPARE(summary.LOD, -1.0);
    QCOMPARE(summary.LLOQ, -1.0);
    QCOMPARE(summary.MDC, -1.0);
    QCOMPARE(summary.rSquared, 0.0);
    QCOMPARE(summary.fitStdError, 0.0);
    QCOMPARE(curve.params(), nullptr);
}

void tst_CurveFit::destroyedThroughBase()
{
    g_destroyed = 0;
    CurveFit* curve = new FixedLogistic;
    // Deleting through the base pointer must run the derived destructor exactly once.
    delete curve;
    QCOMPARE(g_destroyed, 1);
}

QTEST_GUILESS_MAIN(tst_CurveFit)
#include "tst_curvefit.moc"
