// The competitive-assay logistic models (least squares and robust, four and five parameters):
// start values, the falling curve and its inverse, the weighting of low responses, and fits
// judged against the optimum of the weighted objective found here by an independent minimiser.
#include "CurveFitCIALogistic.h"
#include "CurveFitCIARobustLogistic.h"
#include "FuzzyCompare.h"
#include "ModelTestSupport.h"

#include <QTest>

#include <algorithm>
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

bool isRobust(int type)
{
    return type == SCCIARobustLogistic4PL || type == SCCIARobustLogistic5PL;
}
bool isFiveParameter(int type)
{
    return type == SCCIALogistic5PL || type == SCCIARobustLogistic5PL;
}

// Written out here rather than taken from the library.
double falling(double x, double A, double D, double C, double S, double G)
{
    return D + (A - D) / std::pow(std::pow(x / C, S) + 1.0, G);
}

// The response itself from 0.3 up, below it the group mean (least squares) or median (robust).
std::vector<double> competitiveWeights(const Standards& s, bool robust)
{
    const std::vector<double> bases = groupBases(s, robust);
    const double power = robust ? 1.0 : 2.0;
    std::vector<double> w;
    for (qsizetype i = 0; i < s.responses.size(); ++i) {
        const double q = s.responses[i] >= 0.3 ? s.responses[i] : bases[size_t(i)];
        w.push_back(std::pow(q + 1e-10, -power));
    }
    return w;
}

struct Fit
{
    Parameters p;
    double fitMin = 0.0;
};

Fit fitModel(int type, const Standards& s, double Cm = 0.0, double mRatio = 0.0, double mDEP = 0.0)
{
    Fit out;
    auto run = [&](auto probe) {
        prepare(*probe, type, isRobust(type) ? 1 : 2, s, 2000, 1e-5);
        probe->FitLogisticCurves(s.responses, s.concs, Cm, mRatio, mDEP);
        out.p = parametersOf(*probe);
        out.fitMin = probe->fitMin();
    };
    if (isRobust(type))
        run(std::make_unique<Probe<CurveFitCIARobustLogistic>>());
    else
        run(std::make_unique<Probe<CurveFitCIALogistic>>());
    return out;
}

} // namespace

class tst_CiaLogistic : public QObject
{
    Q_OBJECT
private slots:
    void startValues();
    void startEC50_data();
    void startEC50();
    void curveAndInverse_data();
    void curveAndInverse();
    void inverseOutsideTheRange();
    void fitReachesTheOptimum_data();
    void fitReachesTheOptimum();
    void reportsTheCrossoverGiven();
};

void tst_CiaLogistic::startValues()
{
    double top = 0, bottom = 0, lowestB = 0, p0 = 0;
    estimateCompetitiveStart({ 80, 40, 20, 10 }, top, bottom, lowestB, p0);
    QCOMPARE(top, 80.0);
    QCOMPARE(bottom, 10.0);
    COMPARE_DOUBLE(lowestB, 6.0, 1e-15);
    COMPARE_DOUBLE(p0, std::log10(4.0), 1e-15);

    // Responses all below 0: the largest of them is the top, not 0.
    estimateCompetitiveStart({ -5, -2, -9 }, top, bottom, lowestB, p0);
    QCOMPARE(top, -2.0);
    QCOMPARE(bottom, -9.0);
    COMPARE_DOUBLE(lowestB, -5.4, 1e-15);
    COMPARE_DOUBLE(p0, std::log10(0.3), 1e-15);
}

void tst_CiaLogistic::startEC50_data()
{
    QTest::addColumn<QList<double>>("concs");
    QTest::addColumn<QList<double>>("responses");
    QTest::addColumn<double>("target");
    QTest::addColumn<double>("expected");

    // The straight line through the decimal logarithms, computed by hand:
    // X = 0, 1, 2, 3; Y = log10(80, 40, 20, 10); m = Sxy / (Sxx + 1e-7) with Sxx = 5.
    {
        const double Y[] = { std::log10(80.0), std::log10(40.0), std::log10(20.0), std::log10(10.0) };
        const double yMean = (Y[0] + Y[1] + Y[2] + Y[3]) / 4.0;
        const double sxy
            = -1.5 * (Y[0] - yMean) - 0.5 * (Y[1] - yMean) + 0.5 * (Y[2] - yMean) + 1.5 * (Y[3] - yMean);
        const double m = sxy / (5.0 + 1e-7);
        const double b = yMean - m * 1.5;
        QTest::newRow("line") << QList<double> { 1, 10, 100, 1000 } << QList<double> { 80, 40, 20, 10 }
                              << 45.0 << std::pow(10.0, (std::log10(45.0) - b) / m);
    }
    // A flat line: the first point whose response is nearest (here all at distance 0).
    QTest::newRow("flat") << QList<double> { 3, 30, 300, 3000, 30000 } << QList<double> { 7, 7, 7, 7, 7 }
                          << 7.0 << 3.0;
    // A zero concentration enters as 1e-5 and a response of 0 as 0.3.
    {
        const double X[] = { -5.0, 1.0, 2.0 };
        const double Y[] = { std::log10(0.3), std::log10(5.0), 0.0 };
        const double xMean = (X[0] + X[1] + X[2]) / 3.0, yMean = (Y[0] + Y[1] + Y[2]) / 3.0;
        double sxy = 0, sxx = 0;
        for (int i = 0; i < 3; ++i) {
            sxy += (X[i] - xMean) * (Y[i] - yMean);
            sxx += (X[i] - xMean) * (X[i] - xMean);
        }
        const double m = sxy / (sxx + 1e-7), b = yMean - m * xMean;
        QTest::newRow("zeros") << QList<double> { 0, 10, 100 } << QList<double> { 0, 5, 1 } << 2.0
                               << std::pow(10.0, (std::log10(2.0) - b) / m);
    }
}

void tst_CiaLogistic::startEC50()
{
    QFETCH(QList<double>, concs);
    QFETCH(QList<double>, responses);
    QFETCH(double, target);
    QFETCH(double, expected);
    COMPARE_DOUBLE(estimateCompetitiveEC50(responses, concs, target), expected, 1e-9);
    if (QByteArray(QTest::currentDataTag()) == "line")
        COMPARE_DOUBLE(expected, 6.762, 1e-3);
}

void tst_CiaLogistic::curveAndInverse_data()
{
    QTest::addColumn<double>("asymmetry");
    QTest::newRow("four parameters") << 1.0;
    QTest::newRow("asymmetric") << 0.65;
}

void tst_CiaLogistic::curveAndInverse()
{
    QFETCH(double, asymmetry);
    Probe<CurveFitCIALogistic> model;
    model.init(2, asymmetry == 1.0 ? SCCIALogistic4PL : SCCIALogistic5PL, 2000, 1e-5);
    model.place(10, 100, 50, -1, asymmetry);
    if (asymmetry == 1.0)
        COMPARE_DOUBLE(model.EvaluateFittedModel(50), 55.0, 1e-15);
    for (double x : { 0.3, 4.0, 50.0, 700.0, 9000.0 }) {
        const double y = model.EvaluateFittedModel(x);
        COMPARE_DOUBLE(y, falling(x, 10, 100, 50, -1, asymmetry), 1e-14);
        double back = 0;
        QCOMPARE(model.ConcentrationByFittedCurve(y, back), 0);
        COMPARE_DOUBLE(back, x, 1e-8);
    }
    // At concentration 0 a falling curve gives its top.
    COMPARE_DOUBLE(model.EvaluateFittedModel(0.0), 100.0, 1e-15);
}

void tst_CiaLogistic::inverseOutsideTheRange()
{
    Probe<CurveFitCIARobustLogistic> model;
    model.init(1, SCCIARobustLogistic4PL, 2000, 1e-5);
    model.place(10, 100, 50, -1, 1);
    double conc = 0;
    for (double r : { 100.0, 150.0 }) {
        model.ConcentrationByFittedCurve(r, conc);
        QCOMPARE(conc, 1e-5);
    }
    for (double r : { 10.0, 2.0, -1.0 }) {
        model.ConcentrationByFittedCurve(r, conc);
        QCOMPARE(conc, 1e7);
    }
}

void tst_CiaLogistic::fitReachesTheOptimum_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("trueAsymmetry");
    QTest::newRow("least squares 4") << int(SCCIALogistic4PL) << 1.0;
    QTest::newRow("least squares 5") << int(SCCIALogistic5PL) << 0.7;
    QTest::newRow("robust 4") << int(SCCIARobustLogistic4PL) << 1.0;
    QTest::newRow("robust 5") << int(SCCIARobustLogistic5PL) << 0.7;
}

void tst_CiaLogistic::fitReachesTheOptimum()
{
    QFETCH(int, type);
    QFETCH(double, trueAsymmetry);
    const bool robust = isRobust(type), five = isFiveParameter(type);

    // The highest group lies below 0.3, so its points are weighted by their group's mean or median.
    const double A = 0.15, D = 40, C = 20, S = -1.5;
    const Standards s = makeStandards(
        eightGroups(), 3, [&](double x) { return falling(x, A, D, C, S, trueAsymmetry); }, 0.03, 777);
    QVERIFY(s.responses.last() < 0.3);

    const Fit fit = fitModel(type, s);
    const std::vector<double> w = competitiveWeights(s, robust);
    auto objectiveAt = [&](double a, double d, double c, double sl, double g) {
        return objective(
            s, w, [&](double x) { return falling(x, a, d, c, sl, g); }, robust);
    };
    const double libraryValue
        = objectiveAt(fit.p.bottom, fit.p.top, fit.p.EC50, fit.p.slope, fit.p.asymmetry);
    // The minimum the model reports is its objective at the parameters it reports.
    COMPARE_DOUBLE(fit.fitMin, libraryValue, 1e-9);
    if (!five)
        QCOMPARE(fit.p.asymmetry, 1.0);

    // The bottom stays above 0.6 times the smallest response, as the model parameterises it; the
    // fit may reach the bound itself, where 10^p0 no longer adds to it.
    double smallest = s.responses.first();
    for (double r : s.responses)
        smallest = std::min(smallest, r);
    const double lowestB = 0.6 * smallest;
    auto f = [&](const std::vector<double>& v) {
        if (v[0] < lowestB || v[2] <= 0.0)
            return 1e300;
        return objectiveAt(v[0], v[1], v[2], v[3], five ? v[4] : 1.0);
    };
    std::vector<std::vector<double>> starts;
    for (double k : { 1.0, 0.7, 1.4 }) {
        std::vector<double> start { std::max(A * k, lowestB * 1.01), D * k, C / k, S * k };
        if (five)
            start.push_back(trueAsymmetry * k);
        starts.push_back(start);
    }
    {
        std::vector<double> fromLibrary { fit.p.bottom, fit.p.top, fit.p.EC50, fit.p.slope };
        if (five)
            fromLibrary.push_back(fit.p.asymmetry);
        starts.push_back(fromLibrary);
    }
    double best = 0;
    const std::vector<double> optimum = minimiseThoroughly(f, starts, &best);
    QVERIFY2(libraryValue >= best * (1.0 - 1e-9),
        qPrintable(QStringLiteral("%1 < %2").arg(libraryValue).arg(best)));

    // The fit improves on its start: top and bottom at the extreme responses, slope -1, and
    // the EC50 from the line through the logarithms.
    const double largest = *std::max_element(s.responses.cbegin(), s.responses.cend());
    const double startBottom = smallest > 0.3 ? smallest : 0.3 + lowestB;
    const double startValue = objectiveAt(startBottom, largest,
        estimateCompetitiveEC50(s.responses, s.concs, (largest + smallest) / 2.0), -1.0, 1.0);
    QVERIFY(libraryValue < startValue);

    // A single simplex run on the sum of absolute residuals comes to rest at a kink, often short
    // of the optimum, so a margin is held only to the least-squares fits.
    if (!robust) {
        QVERIFY2(libraryValue <= best * (1.0 + (five ? 2e-3 : 1e-4)),
            qPrintable(QStringLiteral("library %1, optimum %2")
                           .arg(libraryValue, 0, 'g', 12)
                           .arg(best, 0, 'g', 12)));
        COMPARE_DOUBLE(fit.p.top, optimum[1], five ? 2e-2 : 2e-3);
        COMPARE_DOUBLE(fit.p.EC50, optimum[2], five ? 5e-2 : 1e-2);
        COMPARE_DOUBLE(fit.p.slope, optimum[3], five ? 5e-2 : 1e-2);
    }
    QVERIFY(fit.p.slope < 0);
}

void tst_CiaLogistic::reportsTheCrossoverGiven()
{
    const Standards s
        = makeStandards(eightGroups(), 2, [](double x) { return falling(x, 1, 30, 10, -1, 1); });
    Probe<CurveFitCIALogistic> model;
    prepare(model, SCCIALogistic4PL, 2, s, 2000, 1e-5);
    model.FitLogisticCurves(s.responses, s.concs, 1.5, 2.5, 3.5);
    double top = 0, bottom = 0, cm = 0, mdep = 0, mratio = 0;
    model.GetFitStatistics(&top, &bottom, &cm, &mdep, &mratio);
    const Parameters p = parametersOf(model);
    QCOMPARE(top, p.top);
    QCOMPARE(bottom, p.bottom);
    QCOMPARE(cm, 1.5);
    QCOMPARE(mdep, 3.5);
    QCOMPARE(mratio, 2.5);
}

QTEST_GUILESS_MAIN(tst_CiaLogistic)
#include "tst_cialogistic.moc"
