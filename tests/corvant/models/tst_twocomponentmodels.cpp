// The two-component logistic models: recovery of both halves, the objective with group-mean
// weights recomputed here, the choice of half forwards (by concentration) and backwards (by
// response), and the standards form that sends responses beyond the ends to the end lines.
#include "CurveFit4PL.h"
#include "CurveFit5PL.h"
#include "CurveFitUni4PL.h"
#include "FuzzyCompare.h"
#include "ModelTestSupport.h"

#include <QTest>

#include <cmath>
#include <memory>

using namespace ModelTest;

namespace {

// The halves share the bottom B and top T and differ in EC50, slope and asymmetry. Values are
// given by position, so the field order matters to every initialiser.
struct Halves
{
    double B, T, eDE, sDE, aDE, eEP, sEP, aEP;
};

// The strict comparison gives x equal to Cm to the EP half, the same rule halves() checks on the
// models. The values are captured by copy, so the curve stays valid after h is gone.
Curve twoComponent(const Halves& h, double Cm)
{
    return [=](double x) {
        return Cm > x ? ec50Form(x, h.B, h.T, h.eDE, h.sDE, h.aDE)
                      : ec50Form(x, h.B, h.T, h.eEP, h.sEP, h.aEP);
    };
}

// Opens the protected minimum of the fit to the tests. The base depends on the template parameter,
// so the member is found only through this->.
template <class Model> struct Probe : Model
{
    double fitMin() const { return this->m_fitMinValue; }
};

// Callers see just a CurveFit, so the fitted minimum is handed out through a function instead.
// That function holds a plain pointer to the model and may be called only while the returned model
// lives. Any type other than SCTwoComp4PL gives the 5PL model.
std::unique_ptr<CurveFit> makeModel(int type, std::function<double()>* fitMin = nullptr)
{
    if (type == SCTwoComp4PL) {
        auto m = std::make_unique<Probe<CurveFit4PL>>();
        if (fitMin)
            *fitMin = [p = m.get()] { return p->fitMin(); };
        return m;
    }
    auto m = std::make_unique<Probe<CurveFit5PL>>();
    if (fitMin)
        *fitMin = [p = m.get()] { return p->fitMin(); };
    return m;
}

// Weighting power 2, tolerance 1e-5 and mRatio 0.8 are fixed here, and the tests count on the
// first and last of these. A failed fit only warns; the model is still returned and the caller's
// checks decide.
std::unique_ptr<CurveFit> fitTwoComponent(int type, const Standards& s, double Cm, double mDEP,
    int maxIters = 2000, std::function<double()>* fitMin = nullptr)
{
    std::unique_ptr<CurveFit> m = makeModel(type, fitMin);
    prepare(*m, type, 2, s, maxIters, 1e-5);
    if (m->FitLogisticCurves(s.responses, s.concs, Cm, 0.8, mDEP) != 0)
        qWarning("fit reported a failure");
    return m;
}

// The crossover at the third group of the dilution series, as the blending picks it.
double crossoverOf(const Standards& s)
{
    // Replicates lie next to each other, so this is the first entry of group 3, counted from zero:
    // index 6 with two replicates, 9 with three. The groups before it must have as many replicates
    // as the first.
    return s.concs[3 * s.reps[0]];
}

Halves halvesFor(int type)
{
    const bool five = type == SCTwoComp5PL;
    // EC50 (250 against 320) and slope (1 against 1.1) differ between the halves, so using the
    // wrong half changes the result. The 4PL keeps both asymmetries at 1.
    return { 4.0, 300.0, 250.0, 1.0, five ? 1.2 : 1.0, 320.0, 1.1, five ? 1.2 : 1.0 };
}

} // namespace

// The tests make their standards twice: a first set with zero responses supplies the
// concentrations, from which Cm follows, and the second takes its responses from a curve split at
// that Cm. The fitted model is then checked against that curve or against a calculation made here.
class TestTwoComponentModels : public QObject
{
    Q_OBJECT

private slots:
    void recovery_data();
    void recovery();
    void noisyObjective_data();
    void noisyObjective();
    void halves_data();
    void halves();
    void ownCrossoverAfterOtherFits();
    void standardsForm();
};

void TestTwoComponentModels::recovery_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("2C 4PL") << int(SCTwoComp4PL);
    QTest::newRow("2C 5PL") << int(SCTwoComp5PL);
}

void TestTwoComponentModels::recovery()
{
    QFETCH(int, type);
    Standards st = makeStandards(eightGroups(), 2, [](double) { return 0.0; });
    const double Cm = crossoverOf(st);
    const Halves h = halvesFor(type);
    st = makeStandards(eightGroups(), 2, twoComponent(h, Cm));
    std::unique_ptr<CurveFit> m = fitTwoComponent(type, st, Cm, 50.0, 100000);
    // Eight coordinates: the simplex comes to rest a little short of the exact curve.
    const double rel = type == SCTwoComp4PL ? 1e-6 : 1e-2;
    // The points cover both halves, so this also checks the EP half, whose own parameters are not
    // compared below.
    for (qsizetype i = 0; i < st.concs.size(); ++i)
        COMPARE_DOUBLE(m->EvaluateFittedModel(st.concs[i]), st.responses[i], rel);
    // The 5PL is held to its curve only, because a simplex that stops early can leave the single
    // parameters further off.
    if (type == SCTwoComp4PL) {
        const Parameters p = parametersOf(*m);
        COMPARE_DOUBLE(p.top, h.T, 1e-5);
        COMPARE_DOUBLE(p.bottom, h.B, 1e-5);
        COMPARE_DOUBLE(p.EC50, h.eDE, 1e-5);
        COMPARE_DOUBLE(p.slope, h.sDE, 1e-5);
    }
}

void TestTwoComponentModels::noisyObjective_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("2C 4PL") << int(SCTwoComp4PL);
    QTest::newRow("2C 5PL") << int(SCTwoComp5PL);
}

void TestTwoComponentModels::noisyObjective()
{
    QFETCH(int, type);
    Standards st = makeStandards(eightGroups(), 3, [](double) { return 0.0; });
    const double Cm = crossoverOf(st);
    const Halves h = halvesFor(type);
    st = makeStandards(eightGroups(), 3, twoComponent(h, Cm), 0.06, 31 + type);
    std::function<double()> fitMin;
    // fitMin points into m, so it is called only while m is in scope.
    std::unique_ptr<CurveFit> m = fitTwoComponent(type, st, Cm, 50.0, 2000, &fitMin);

    // Every point weighted by its group mean, whatever its own response.
    const std::vector<double> w = weightsOf(st, Rule::Mean, 2);
    const Parameters p = parametersOf(*m);
    auto at = [&](double x) { return m->EvaluateFittedModel(x); };
    // Agreement shows that the stored minimum belongs to the parameters the model finally kept,
    // not to an earlier step of the search.
    COMPARE_DOUBLE(objective(st, w, at), fitMin(), 1e-9);
    // The fit must also beat a crude curve that takes the first and last responses as its ends and
    // zero for both EC50s.
    QVERIFY(fitMin()
        < objective(st, w, twoComponent({ st.responses[0], st.responses.last(), 0, 1, 1, 0, 1, 1 }, Cm)));
    QVERIFY(p.bottom < p.top);
}

void TestTwoComponentModels::halves_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("2C 4PL") << int(SCTwoComp4PL);
    QTest::newRow("2C 5PL") << int(SCTwoComp5PL);
}

void TestTwoComponentModels::halves()
{
    QFETCH(int, type);
    Standards st = makeStandards(eightGroups(), 2, [](double) { return 0.0; });
    const double Cm = crossoverOf(st);
    st = makeStandards(eightGroups(), 2, twoComponent(halvesFor(type), Cm), 0.03, 5);
    // The mean of the two replicates at Cm, so the concentration and response crossovers refer to
    // the same standard.
    const double mDEP = 0.5 * (st.responses[6] + st.responses[7]);
    std::unique_ptr<CurveFit> m = fitTwoComponent(type, st, Cm, mDEP);

    double top = 0, bottom = 0, cm = 0, mdep = 0, mratio = 0;
    m->GetFitStatistics(&top, &bottom, &cm, &mdep, &mratio);
    // The crossovers and the ratio must come back as they were passed in; 0.8 is the constant in
    // fitTwoComponent.
    QCOMPARE(cm, Cm);
    QCOMPARE(mdep, mDEP);
    QCOMPARE(mratio, 0.8);
    const Parameters p = parametersOf(*m);
    QCOMPARE(p.top, top);
    QCOMPARE(p.bottom, bottom);
    // With asymmetry 1 the same five-parameter ec50Form serves for both types below.
    if (type == SCTwoComp4PL)
        QCOMPARE(p.asymmetry, 1.0);

    // Forwards the halves meet at Cm: the DE half just below, the EP half at Cm itself. The
    // reported EC50, slope and asymmetry are the DE half's.
    const double below = std::nextafter(Cm, 0.0);
    COMPARE_DOUBLE(
        m->EvaluateFittedModel(below), ec50Form(below, p.bottom, p.top, p.EC50, p.slope, p.asymmetry), 1e-14);
    QVERIFY(m->EvaluateFittedModel(Cm) != ec50Form(Cm, p.bottom, p.top, p.EC50, p.slope, p.asymmetry));

    // Backwards the response decides: below mDEP the DE half, from mDEP on the EP half.
    double conc = 0.0;
    // k runs from 1 to 29, which keeps r strictly between the ends, where the fixed limits would
    // be returned instead.
    for (int k = 1; k < 30; ++k) {
        const double r = p.bottom + (p.top - p.bottom) * k / 30.0;
        m->ConcentrationByFittedCurve(r, conc);
        // Below mDEP the concentration is put back into the DE curve and must give r again. Above
        // it the reported parameters are of no use, so only a positive result is asked for.
        if (r < mDEP)
            COMPARE_DOUBLE(ec50Form(conc, p.bottom, p.top, p.EC50, p.slope, p.asymmetry), r, 1e-8);
        else
            QVERIFY(conc > 0.0);
    }
    m->ConcentrationByFittedCurve(mDEP, conc);
    // At exactly mDEP the EP half must answer, so putting its concentration into the DE curve has
    // to miss mDEP.
    QVERIFY(std::fabs(ec50Form(conc, p.bottom, p.top, p.EC50, p.slope, p.asymmetry) - mDEP) > 1e-6 * mDEP);
    // Responses at the ends: the fixed limits.
    m->ConcentrationByFittedCurve(p.bottom, conc);
    QCOMPARE(conc, 1e-5);
    m->ConcentrationByFittedCurve(p.top, conc);
    QCOMPARE(conc, 1e7);
}

void TestTwoComponentModels::ownCrossoverAfterOtherFits()
{
    Standards st = makeStandards(eightGroups(), 2, [](double) { return 0.0; });
    const double Cm = crossoverOf(st);
    st = makeStandards(eightGroups(), 2, twoComponent(halvesFor(SCTwoComp4PL), Cm));
    std::unique_ptr<CurveFit> m = fitTwoComponent(SCTwoComp4PL, st, Cm, 50.0);
    QList<QPointF> before;
    for (double x : eightGroups())
        before.append({ x, 0.0 });
    before.append({ Cm, 0.0 });
    // Copied before the first evaluation, so both lists start with the same concentrations and
    // zero responses.
    QList<QPointF> after = before;
    m->EvaluateCurvePoints(before);

    // Another curve fitted with a different crossover must not move this one.
    CurveFitUni4PL other;
    prepare(other, SCUni4PL, 2, st, 2000, 1e-5);
    // If the crossover were shared between models, a value of 1000 would move points from Cm up to
    // 1000 into the DE half. The second fit, split at the first concentration, would instead move
    // points below Cm into the EP half.
    other.FitLogisticCurves(st.responses, st.concs, 1000.0, 1.0, 0.0);
    std::unique_ptr<CurveFit> second = fitTwoComponent(SCTwoComp4PL, st, st.concs[0], 50.0);
    m->EvaluateCurvePoints(after);
    QCOMPARE(after, before);
}

void TestTwoComponentModels::standardsForm()
{
    Standards st = makeStandards(eightGroups(), 2, [](double) { return 0.0; });
    const double Cm = crossoverOf(st);
    st = makeStandards(eightGroups(), 2, twoComponent(halvesFor(SCTwoComp5PL), Cm), 0.03, 8);
    for (int type : { SCTwoComp4PL, SCTwoComp5PL }) {
        std::unique_ptr<CurveFit> m = fitTwoComponent(type, st, Cm, 50.0);
        const Parameters p = parametersOf(*m);
        // Covers below, at and above both ends, and both halves between them. The curve behind the
        // data runs from 4 to 300, so its midpoint 152 lies above mDEP 50 and 40 lies below it.
        const QList<double> responses { p.bottom - 1.0, p.bottom, 0.5 * (p.bottom + p.top), 40.0, p.top,
            p.top * 2 };
        // Starts with one stale entry, so the call has to overwrite it and grow the list to six.
        QList<double> concs { -7.0 };
        QCOMPARE(m->ConcentrationByFittedCurve(responses, concs), 0);
        QCOMPARE(concs.size(), responses.size());
        for (qsizetype i = 0; i < responses.size(); ++i) {
            const double r = responses[i];
            double expected = 0.0;
            if (r <= p.bottom) {
                // The end line is tried first, and the fixed limit applies only when it reports
                // failure. A response equal to the bottom or top counts as beyond the end.
                if (m->ConcentrationByUnderflowMeasurement(r, expected) != 0)
                    expected = 1e-5;
            } else if (r >= p.top) {
                if (m->ConcentrationByOverflowMeasurement(r, expected) != 0)
                    expected = 1e7;
            } else {
                // Between the ends the list form must agree with the single-value form, including
                // its choice of half.
                m->ConcentrationByFittedCurve(r, expected);
            }
            QCOMPARE(concs[i], expected);
        }
        // A longer list keeps its tail.
        QList<double> longer(10, 3.0);
        m->ConcentrationByFittedCurve(responses, longer);
        QCOMPARE(longer.size(), 10);
        QCOMPARE(longer[9], 3.0);
    }
}

QTEST_GUILESS_MAIN(TestTwoComponentModels)
#include "tst_twocomponentmodels.moc"
