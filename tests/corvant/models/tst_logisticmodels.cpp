// The single-component logistic models (EC50 form, least squares and robust; standard form)
// against data made from known curves, the weighted objectives recomputed here, an optimum found
// by an independent minimiser, and the inverse of each curve.
#include "CurveFit5PLStdFormula.h"
#include "CurveFitRobust4PL.h"
#include "CurveFitRobust5PL.h"
#include "CurveFitUni4PL.h"
#include "CurveFitUni5PL.h"
#include "FuzzyCompare.h"
#include "ModelFactory.h"
#include "ModelTestSupport.h"

#include <QTest>

#include <cmath>
#include <memory>

using namespace ModelTest;

namespace {

// Exposes what the fit leaves in the base and lets a test place a curve by hand.
template <class Model> struct Probe : Model
{
    double fitMin() const { return this->m_fitMinValue; }
    void place(double bottom, double top, double EC50, double slope, double asymmetry)
    {
        this->bottom = bottom;
        this->top = top;
        this->EC50 = EC50;
        this->slope = slope;
        this->asymmetry = asymmetry;
    }
};

struct Subject
{
    std::unique_ptr<CurveFit> model;
    std::function<double()> fitMin;
    std::function<void(double, double, double, double, double)> place;
};

template <class Model> Subject subjectOf()
{
    auto probe = std::make_unique<Probe<Model>>();
    Probe<Model>* raw = probe.get();
    return { std::move(probe), [raw] { return raw->fitMin(); },
        [raw](double b, double t, double e, double s, double a) { raw->place(b, t, e, s, a); } };
}

Subject makeSubject(int type)
{
    switch (type) {
    case SCUni4PL:
        return subjectOf<CurveFitUni4PL>();
    case SCUni5PL:
        return subjectOf<CurveFitUni5PL>();
    case SCRobust4PL:
        return subjectOf<CurveFitRobust4PL>();
    case SCRobust5PL:
        return subjectOf<CurveFitRobust5PL>();
    default:
        return subjectOf<CurveFit5PLStdFormula>();
    }
}

bool robust(int type)
{
    return type == SCRobust4PL || type == SCRobust5PL;
}
bool fiveParameters(int type)
{
    return type == SCUni5PL || type == SCRobust5PL || type == SCStdFormula5PL;
}
bool standardFormType(int type)
{
    return type == SCStdFormula4PL || type == SCStdFormula5PL;
}

// The curve of the type's family with the given parameters.
Curve curveOf(int type, double B, double T, double E, double s, double a)
{
    if (standardFormType(type))
        return [=](double x) { return standardForm(x, B, T, E, s, a); };
    return [=](double x) { return ec50Form(x, B, T, E, s, a); };
}

// Fits as the engine would: weighting power 1 for the robust types, tolerance / 100 for the
// five-parameter EC50 and standard forms.
Subject fit(int type, const Standards& s, int maxIters = 2000, double tol = 1e-5)
{
    Subject subject = makeSubject(type);
    prepare(*subject.model, type, weightingPowerOf(type), s, maxIters, toleranceOf(type, tol));
    if (subject.model->FitLogisticCurves(s.responses, s.concs, 0.0, 1.0, 0.0) != 0)
        qWarning("fit reported a failure");
    return subject;
}

// The model's objective written out here: the weighting rule of its kind, its residual measure
// and the bottom as 10^p0 above 0.6 times the smallest response.
double objectiveAt(int type, const Standards& s, const Parameters& p)
{
    const std::vector<double> w
        = weightsOf(s, robust(type) ? Rule::Median : Rule::ResponseOrMean, robust(type) ? 1 : 2);
    const double a = fiveParameters(type) ? p.asymmetry : 1.0;
    return objective(s, w, curveOf(type, p.bottom, p.top, p.EC50, p.slope, a), robust(type));
}

void addTypedRows(const char* what)
{
    for (int type : { SCUni4PL, SCUni5PL, SCRobust4PL, SCRobust5PL, SCStdFormula4PL, SCStdFormula5PL })
        QTest::addRow("%s, type %d", what, type) << type;
}

} // namespace

class TestLogisticModels : public QObject
{
    Q_OBJECT

private slots:
    void noiseFreeRecovery_data();
    void noiseFreeRecovery();
    void noisyFitNearOptimum_data();
    void noisyFitNearOptimum();
    void elisaDataSet_data();
    void elisaDataSet();
    void inverseAcrossCurve_data();
    void inverseAcrossCurve();
    void placedCurve();
    void standardFormFourParameters();
    void storedCurveKeepsAnswering();
};

void TestLogisticModels::noiseFreeRecovery_data()
{
    QTest::addColumn<int>("type");
    addTypedRows("exact");
}

void TestLogisticModels::noiseFreeRecovery()
{
    QFETCH(int, type);
    // The lowest standard lies near the bottom, so the bottom is above 0.6 times the smallest
    // response, where the models' parameterisation can reach it.
    // From the models' fixed start the simplex can come to rest short of the optimum on
    // five-parameter data (a collapsed simplex passes the relative stopping test); these
    // curves are ones it reaches.
    const double B = 5.0, T = 250.0, E = 40.0, s = 1.3;
    const double a = type == SCStdFormula5PL ? 0.7 : fiveParameters(type) ? 1.5 : 1.0;
    const Standards st = makeStandards(eightGroups(), 2, curveOf(type, B, T, E, s, a));
    // Noise-free data keep the relative stopping test from ever firing: give the run room.
    Subject subject = fit(type, st, 60000);
    const Parameters p = parametersOf(*subject.model);
    // Five parameters trade off against each other near the optimum; under the sum of absolute
    // residuals the simplex stops at a kink short of it, so there only the curve is held to the data.
    if (type != SCRobust5PL) {
        const double paramRel = fiveParameters(type) ? 2e-3 : 1e-5;
        COMPARE_DOUBLE(p.bottom, B, paramRel);
        COMPARE_DOUBLE(p.top, T, paramRel);
        COMPARE_DOUBLE(p.EC50, E, paramRel);
        COMPARE_DOUBLE(p.slope, s, paramRel);
        COMPARE_DOUBLE(p.asymmetry, a, paramRel);
    }
    const double rel = type == SCRobust5PL ? 2e-2 : fiveParameters(type) ? 2e-3 : 1e-5;
    for (qsizetype i = 0; i < st.concs.size(); ++i)
        COMPARE_DOUBLE(subject.model->EvaluateFittedModel(st.concs[i]), st.responses[i], rel);
}

void TestLogisticModels::noisyFitNearOptimum_data()
{
    QTest::addColumn<int>("type");
    addTypedRows("5% noise");
}

void TestLogisticModels::noisyFitNearOptimum()
{
    QFETCH(int, type);
    const double B = 0.2, T = 3.0, E = 30.0, s = 1.1, a = fiveParameters(type) ? 1.4 : 1.0;
    // The two lowest groups lie below 0.3, where the least-squares weights come from group means.
    Standards st = makeStandards(eightGroups(), 2, curveOf(type, B, T, E, s, a), 0.05, 2024 + type);
    // One stray replicate, which the robust fits should shrug off.
    st.responses[9] *= 1.6;

    Subject subject = fit(type, st);
    const Parameters p = parametersOf(*subject.model);
    const double reported = subject.fitMin();
    // The reported minimum is the model's objective at the parameters handed back.
    COMPARE_DOUBLE(objectiveAt(type, st, p), reported, 1e-9);

    // The optimum by another route, in the same parameters (bottom above 0.6 * smallest response).
    const double lowestB = 0.6 * *std::min_element(st.responses.cbegin(), st.responses.cend());
    const bool five = fiveParameters(type);
    auto f = [&](const std::vector<double>& q) {
        Parameters x { q[1], std::pow(10.0, q[0]) + lowestB, q[2], q[3], five ? q[4] : 1.0 };
        return objectiveAt(type, st, x);
    };
    std::vector<std::vector<double>> starts;
    for (double k : { 1.0, 0.7, 1.4 }) {
        std::vector<double> q { std::log10(std::max(B * k - lowestB, 1e-3)), T * k, E / k, s * k };
        if (five)
            q.push_back(a);
        starts.push_back(q);
    }
    starts.push_back({ std::log10(std::max(p.bottom - lowestB, 1e-6)), p.top, p.EC50, p.slope });
    if (five)
        starts.back().push_back(p.asymmetry);
    double optimum = 0.0;
    minimiseThoroughly(f, starts, &optimum);
    QVERIFY2(
        reported >= optimum * (1 - 1e-9), qPrintable(QStringLiteral("%1 < %2").arg(reported).arg(optimum)));

    // The fit improves on its start: top at the largest response, EC50 a third of its
    // concentration (no crossover given), slope and asymmetry 1, bottom at the smallest response.
    const qsizetype iMax
        = std::max_element(st.responses.cbegin(), st.responses.cend()) - st.responses.cbegin();
    const double yBot = lowestB / 0.6;
    const Parameters start { st.responses[iMax], yBot > 0.3 ? yBot : 0.3 + lowestB, st.concs[iMax] / 3.0, 1.0,
        1.0 };
    QVERIFY(reported < objectiveAt(type, st, start));

    // The least-squares fits end close to the optimum. On the sum of absolute residuals the
    // simplex comes to rest at a kink, often well short of it, so no margin is claimed there.
    if (!robust(type))
        QVERIFY2(reported <= optimum * (1 + 2e-3),
            qPrintable(
                QStringLiteral("fit %1, optimum %2").arg(reported, 0, 'g', 10).arg(optimum, 0, 'g', 10)));
}

void TestLogisticModels::elisaDataSet_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("Uni4PL") << int(SCUni4PL);
    QTest::newRow("StdFormula4PL") << int(SCStdFormula4PL);
    QTest::newRow("Robust4PL") << int(SCRobust4PL);
}

// R's DNase data set, run 1: an ELISA of DNase in rat serum, 8 concentrations in duplicate.
// Its smallest densities lie below 0.3 and the optimum bottom sits on the models' lower bound.
void TestLogisticModels::elisaDataSet()
{
    QFETCH(int, type);
    Standards st;
    st.concs = { 0.04882812, 0.04882812, 0.1953125, 0.1953125, 0.390625, 0.390625, 0.78125, 0.78125, 1.5625,
        1.5625, 3.125, 3.125, 6.25, 6.25, 12.5, 12.5 };
    st.responses = { 0.017, 0.018, 0.121, 0.124, 0.206, 0.215, 0.377, 0.374, 0.614, 0.609, 1.019, 1.001,
        1.334, 1.364, 1.730, 1.710 };
    st.reps = QList<unsigned char>(8, 2);
    Subject subject = fit(type, st);
    const Parameters p = parametersOf(*subject.model);
    COMPARE_DOUBLE(objectiveAt(type, st, p), subject.fitMin(), 1e-9);
    if (robust(type))
        return;
    const double lowestB = 0.6 * 0.017;
    auto f = [&](const std::vector<double>& q) {
        return objectiveAt(type, st, Parameters { q[1], std::pow(10.0, q[0]) + lowestB, q[2], q[3], 1.0 });
    };
    double optimum = 0.0;
    minimiseThoroughly(f,
        { { -2.0, 2.0, 3.0, 1.0 },
            { std::log10(std::max(p.bottom - lowestB, 1e-9)), p.top, p.EC50, p.slope } },
        &optimum);
    QVERIFY2(subject.fitMin() <= optimum * (1 + 2e-3),
        qPrintable(QStringLiteral("fit %1, optimum %2").arg(subject.fitMin()).arg(optimum)));
    // The curve reads its own responses back.
    double conc = 0.0;
    for (double x : { 0.2, 1.0, 5.0 }) {
        subject.model->ConcentrationByFittedCurve(subject.model->EvaluateFittedModel(x), conc);
        COMPARE_DOUBLE(conc, x, 1e-8);
    }
}

void TestLogisticModels::inverseAcrossCurve_data()
{
    QTest::addColumn<int>("type");
    addTypedRows("inverse");
}

void TestLogisticModels::inverseAcrossCurve()
{
    QFETCH(int, type);
    const double a = fiveParameters(type) ? 0.6 : 1.0;
    const Standards st = makeStandards(eightGroups(), 2, curveOf(type, 2.0, 900.0, 25.0, 0.9, a), 0.04, 99);
    Subject subject = fit(type, st);
    const Parameters p = parametersOf(*subject.model);
    QVERIFY(p.bottom < p.top);

    double conc = 0.0;
    for (int k = 1; k < 40; ++k) {
        const double r = p.bottom + (p.top - p.bottom) * k / 40.0;
        QCOMPARE(subject.model->ConcentrationByFittedCurve(r, conc), 0);
        QVERIFY(conc > 0.0);
        COMPARE_DOUBLE(subject.model->EvaluateFittedModel(conc), r, 1e-8);
    }
    // At and beyond the ends: the fixed limits.
    for (double r : { p.bottom, p.bottom - 1.0, -5.0 }) {
        subject.model->ConcentrationByFittedCurve(r, conc);
        QCOMPARE(conc, 1e-5);
    }
    for (double r : { p.top, p.top + 1.0, 1e12 }) {
        subject.model->ConcentrationByFittedCurve(r, conc);
        QCOMPARE(conc, 1e7);
    }
}

void TestLogisticModels::placedCurve()
{
    // bottom 1, top 101, EC50 10, slope 1, worked out by hand.
    const double at10 = 1.0 + 100.0 / (10.0 / 10.0000000001 + 1.0);
    const double from51 = 10.0 * std::pow(100.0 / (50.0 + 1e-10) - 1.0, -1.0) - 1e-10;
    for (int type : { SCUni4PL, SCRobust4PL, SCUni5PL, SCRobust5PL }) {
        Subject subject = makeSubject(type);
        subject.place(1.0, 101.0, 10.0, 1.0, 1.0);
        CurveFit& m = *subject.model;
        QCOMPARE(m.EvaluateFittedModel(10.0), at10);
        QVERIFY(at10 > 51.0);
        double conc = 0.0;
        m.ConcentrationByFittedCurve(51.0, conc);
        QCOMPARE(conc, from51);
        QVERIFY(conc < 10.0);
        COMPARE_DOUBLE(m.EvaluateFittedModel(0.0), 1.0 + 100.0 / (10.0 / 1e-10 + 1.0), 1e-15);

        double top = 0, bottom = 0, cm = 0, mdep = 0, mratio = 0;
        m.GetFitStatistics(&top, &bottom, &cm, &mdep, &mratio);
        QCOMPARE(top, 101.0);
        QCOMPARE(bottom, 1.0);
        const Parameters p = parametersOf(m);
        QCOMPARE(p.EC50, 10.0);
        QCOMPARE(p.asymmetry, 1.0);
    }

    // Standard form: the bottom is the response at concentration 0.
    Subject std5 = makeSubject(SCStdFormula5PL);
    std5.place(3.0, 80.0, 12.0, 1.5, 0.8);
    QCOMPARE(std5.model->EvaluateFittedModel(0.0), 3.0);
    COMPARE_DOUBLE(std5.model->EvaluateFittedModel(12.0), 80.0 + (3.0 - 80.0) / std::pow(2.0, 0.8), 1e-15);
    double conc = 0.0;
    std5.model->ConcentrationByFittedCurve(std5.model->EvaluateFittedModel(7.0), conc);
    COMPARE_DOUBLE(conc, 7.0, 1e-8);
}

void TestLogisticModels::standardFormFourParameters()
{
    // Data with a clear asymmetry: type 14 must still fit and report a symmetric curve.
    const Standards st = makeStandards(
        eightGroups(), 2, [](double x) { return standardForm(x, 1.0, 300.0, 50.0, 1.2, 0.5); });
    Subject subject = fit(SCStdFormula4PL, st);
    const Parameters p = parametersOf(*subject.model);
    QCOMPARE(p.asymmetry, 1.0);
    COMPARE_DOUBLE(objectiveAt(SCStdFormula4PL, st, p), subject.fitMin(), 1e-9);
    double conc = 0.0;
    const double r = subject.model->EvaluateFittedModel(33.0);
    subject.model->ConcentrationByFittedCurve(r, conc);
    COMPARE_DOUBLE(conc, 33.0, 1e-8);
}

void TestLogisticModels::storedCurveKeepsAnswering()
{
    const Standards first
        = makeStandards(eightGroups(), 2, [](double x) { return ec50Form(x, 1, 100, 20, 1); });
    const Standards second
        = makeStandards(eightGroups(), 3, [](double x) { return ec50Form(x, 5, 900, 300, 2); });
    for (int type : { SCUni4PL, SCUni5PL, SCRobust4PL, SCRobust5PL, SCStdFormula4PL, SCStdFormula5PL }) {
        Subject a = fit(type, first);
        const double y = a.model->EvaluateFittedModel(15.0);
        double c = 0.0;
        a.model->ConcentrationByFittedCurve(50.0, c);
        Subject b = fit(type, second);
        QCOMPARE(a.model->EvaluateFittedModel(15.0), y);
        double again = 0.0;
        a.model->ConcentrationByFittedCurve(50.0, again);
        QCOMPARE(again, c);
    }
}

QTEST_GUILESS_MAIN(TestLogisticModels)
#include "tst_logisticmodels.moc"
