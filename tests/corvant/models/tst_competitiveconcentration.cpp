// Concentrations read from competitive (falling) curves: inside the curve, beyond its top and
// bottom through the lines of the end standard groups (recomputed here), the limits standing in
// when a line cannot be formed, and the two flags of every sample.
#include "CurveFitCIALogistic.h"
#include "CurveFitLinear.h"
#include "FuzzyCompare.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

struct Probe : CurveFitCIALogistic
{
    void place(double bottom, double top, double EC50, double slope, double asymmetry = 1.0)
    {
        this->bottom = bottom;
        this->top = top;
        this->EC50 = EC50;
        this->slope = slope;
        this->asymmetry = asymmetry;
    }
    void limits(double lod, double lloq)
    {
        m_xLOD = lod;
        m_xLLOQ = lloq;
    }
};

// Six groups of uneven size in ascending concentration, falling responses.
const QList<double> Concs { 1, 1, 3, 3, 3, 10, 10, 30, 30, 100, 100, 100, 300, 300 };
const QList<double> Responses { 98, 96, 90, 91, 89, 75, 77, 20, 22, 10, 11, 9, 6, 6.5 };
const QList<unsigned char> Reps { 2, 3, 2, 2, 3, 2 };

// Curve placed by hand: bottom 5, top 96, EC50 20, slope -1.2.
constexpr double Bottom = 5, Top = 96, EC50 = 20, Slope = -1.2;

void setUp(Probe& curve, const QList<double>& concs = Concs, const QList<double>& responses = Responses,
    const QList<unsigned char>& reps = Reps)
{
    curve.init(2, SCCIALogistic4PL, 2000, 1e-5);
    curve.setStandardsData(responses, responses, responses, concs, reps);
    curve.place(Bottom, Top, EC50, Slope);
}

// Ordinary least squares over points [from, to) of the lists.
void line(const QList<double>& x, const QList<double>& y, int from, int to, double& intercept, double& slope)
{
    double sx = 0, sy = 0;
    for (int i = from; i < to; ++i) {
        sx += x[i];
        sy += y[i];
    }
    const double n = to - from, mx = sx / n, my = sy / n;
    double sxy = 0, sxx = 0;
    for (int i = from; i < to; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
    }
    slope = sxy / sxx;
    intercept = my - slope * mx;
}

// The falling curve solved for x, written out here.
double inverse(double r)
{
    return EC50 * std::pow((Bottom - Top) / (r - Top) - 1.0, 1.0 / Slope);
}

// Line estimates through the three lowest groups (points 0..6) and the three highest (7..13).
double lowLine(double r)
{
    double b = 0, m = 0;
    line(Concs, Responses, 0, 7, b, m);
    return (r - b) / m;
}
double highLine(double r)
{
    double b = 0, m = 0;
    line(Concs, Responses, 7, 14, b, m);
    return (r - b) / m;
}

struct Outputs
{
    QList<double> xCEs;
    QList<std::pair<double, double>> intervals;
    QList<FittedConcFlag> fc;
    QList<BackCalcFlag> bc;
};

Outputs estimate(CurveFit& curve, const QList<double>& responses, const QList<double>& expected = {})
{
    Outputs out;
    const QList<double> expectedConcs = expected.isEmpty() ? QList<double>(responses.size(), -1.0) : expected;
    curve.ConcentrationByFittedCurveCIA(
        responses, expectedConcs, 0.05, out.xCEs, out.intervals, out.fc, out.bc);
    return out;
}

} // namespace

class tst_CompetitiveConcentration : public QObject
{
    Q_OBJECT
private slots:
    void sampleForm_data();
    void sampleForm();
    void intervalsAndInsideReadings();
    void tooFewGroupsGiveTheLimits_data();
    void tooFewGroupsGiveTheLimits();
    void inverseCurveHasNoInside();
    void expectedConcentrationsChangeNothing();
    void standardsFormMatchesSampleForm();
    void straightLineCurve();
};

void tst_CompetitiveConcentration::sampleForm_data()
{
    QTest::addColumn<double>("response");
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("bc");
    QTest::addColumn<int>("fc");

    // LOD 0.5 and LLOQ 2 throughout.
    QTest::newRow("inside") << 50.0 << inverse(50.0) << int(BackCalcNone) << int(FitConcNone);
    QTest::newRow("inside below LLOQ") << 93.0 << inverse(93.0) << int(BackCalcNone) << int(FitConcBelowLLOQ);
    QTest::newRow("at top, low line")
        << Top << lowLine(Top) << int(BackCalcAboveCurve) << int(FitConcBelowLLOQ);
    QTest::newRow("above top, low line")
        << 96.5 << lowLine(96.5) << int(BackCalcAboveCurve) << int(FitConcBelowLLOQ);
    QTest::newRow("far above top, below range")
        << 120.0 << 1e-5 << int(BackCalcAboveCurve) << int(FitConcBelowLOD);
    QTest::newRow("at bottom, high line")
        << Bottom << highLine(Bottom) << int(BackCalcBelowCurve) << int(FitConcNone);
    QTest::newRow("below bottom, high line")
        << -20.0 << highLine(-20.0) << int(BackCalcBelowCurve) << int(FitConcNone);
    // The line's estimate lies beyond 1e7: the limit stands in, and the flag marks it as one.
    QTest::newRow("far below bottom, over range")
        << -1e6 << 1e7 << int(BackCalcBelowCurve) << int(FitConcAboveMax);
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN()
                                  << std::numeric_limits<double>::quiet_NaN() << int(BackCalcBelowCurve)
                                  << int(FitConcNoValue);
}

void tst_CompetitiveConcentration::sampleForm()
{
    QFETCH(double, response);
    QFETCH(double, expected);
    QFETCH(int, bc);
    QFETCH(int, fc);
    QVERIFY(highLine(-20.0) < 1e7 && lowLine(96.5) > 1e-5); // the rows above rely on these

    Probe curve;
    setUp(curve);
    curve.limits(0.5, 2.0);
    const Outputs out = estimate(curve, { response });
    QCOMPARE(out.xCEs.size(), 1);
    COMPARE_DOUBLE(out.xCEs[0], expected, 1e-6);
    QCOMPARE(int(out.bc[0]), bc);
    QCOMPARE(int(out.fc[0]), fc);
}

void tst_CompetitiveConcentration::intervalsAndInsideReadings()
{
    Probe curve;
    setUp(curve);
    curve.limits(2.0, 5.0);
    const QList<double> responses { 94.0, 90.0, 40.0 };
    const Outputs out = estimate(curve, responses);
    QCOMPARE(out.intervals.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const double v = responses[i];
        COMPARE_DOUBLE(out.xCEs[i], inverse(v), 1e-9);
        // v + sqrt(v) lies above the top for 94 and 90: the curve's own lower limit then.
        COMPARE_DOUBLE(out.intervals[i].first, inverse(v - std::sqrt(v)), 1e-9);
        const double upper = v + std::sqrt(v) >= Top ? 1e-5 : inverse(v + std::sqrt(v));
        COMPARE_DOUBLE(out.intervals[i].second, upper, 1e-9);
        QCOMPARE(out.bc[i], BackCalcNone);
    }
    // The concentrations rise as the responses fall; the flags follow LOD 2 and LLOQ 5.
    QVERIFY(out.xCEs[0] < 2.0 && out.xCEs[1] > 2.0 && out.xCEs[1] < 5.0 && out.xCEs[2] > 5.0);
    QCOMPARE(out.fc, (QList<FittedConcFlag> { FitConcBelowLOD, FitConcBelowLLOQ, FitConcNone }));
}

void tst_CompetitiveConcentration::tooFewGroupsGiveTheLimits_data()
{
    QTest::addColumn<double>("lod");
    QTest::addColumn<double>("lloq");
    QTest::addColumn<int>("fcAbove"); // flag of the 1e-5 stand-in
    QTest::newRow("LOD and LLOQ") << 0.5 << 2.0 << int(FitConcBelowLOD);
    QTest::newRow("no LLOQ") << -1.0 << -1.0 << int(FitConcBelowLLOQ);
}

void tst_CompetitiveConcentration::tooFewGroupsGiveTheLimits()
{
    QFETCH(double, lod);
    QFETCH(double, lloq);
    QFETCH(int, fcAbove);
    Probe curve;
    setUp(curve, Concs.mid(0, 7), Responses.mid(0, 7), Reps.mid(0, 3));
    curve.limits(lod, lloq);
    const Outputs out = estimate(curve, { Top, 200.0, Bottom, 1.0 });
    QCOMPARE(out.xCEs, (QList<double> { 1e-5, 1e-5, 1e7, 1e7 }));
    QCOMPARE(out.bc,
        (QList<BackCalcFlag> {
            BackCalcAboveCurve, BackCalcAboveCurve, BackCalcBelowCurve, BackCalcBelowCurve }));
    // The 1e7 stand-in is a limit, never a reading, whatever the LLOQ.
    QCOMPARE(int(out.fc[0]), fcAbove);
    QCOMPARE(out.fc[2], FitConcAboveMax);
    QCOMPARE(out.fc[3], FitConcAboveMax);

    double conc = 0;
    QCOMPARE(curve.ConcentrationByOverflowMeasurementCIA(Top, conc), -1);
    QCOMPARE(conc, 1e-5);
    QCOMPARE(curve.ConcentrationByUnderflowMeasurementCIA(Bottom, conc), -1);
    QCOMPARE(conc, 1e-5);
}

void tst_CompetitiveConcentration::inverseCurveHasNoInside()
{
    // A bottom above the top leaves no response inside: at or above the top the low line, all
    // others the high line.
    Probe curve;
    setUp(curve);
    curve.place(60, 40, EC50, Slope);
    const Outputs out = estimate(curve, { 8.0, 40.0, 50.0, 70.0 });
    QCOMPARE(out.bc,
        (QList<BackCalcFlag> {
            BackCalcBelowCurve, BackCalcAboveCurve, BackCalcAboveCurve, BackCalcAboveCurve }));
    COMPARE_DOUBLE(out.xCEs[0], highLine(8.0), 1e-6);
}

void tst_CompetitiveConcentration::expectedConcentrationsChangeNothing()
{
    Probe curve;
    setUp(curve);
    const QList<double> responses { 99.0, 96.0, 60.0, 5.0, 1.0 };
    const Outputs a = estimate(curve, responses, { -1, -1, -1, -1, -1 });
    const Outputs b = estimate(curve, responses, { 300, 1, 10, 1000, 0 });
    QCOMPARE(a.xCEs, b.xCEs);
    QCOMPARE(a.fc, b.fc);
    QCOMPARE(a.bc, b.bc);
    QVERIFY(!a.bc.contains(BackCalcNearTopExtrapolated));
}

void tst_CompetitiveConcentration::standardsFormMatchesSampleForm()
{
    Probe curve;
    setUp(curve);
    const QList<double> responses { 120.0, 96.0, 93.0, 50.0, 5.0, -3.0 };
    QList<double> standards { 7, 7 }; // resized, not appended to
    QCOMPARE(curve.ConcentrationByFittedCurveCIA(responses, standards), 0);
    QCOMPARE(standards, estimate(curve, responses).xCEs);
}

void tst_CompetitiveConcentration::straightLineCurve()
{
    // y = 2 + 3x exactly: read straight off the line, no end lines, intervals (0, 0), flag 0.
    const QList<double> concs { 0.5, 1, 2, 4, 8 };
    QList<double> responses;
    for (double c : concs)
        responses << 2 + 3 * c;
    CurveFitLinear curve;
    curve.init(2, SCLinear, 2000, 1e-5);
    curve.setStandardsData(responses, responses, responses, concs, QList<unsigned char>(5, 1));
    QCOMPARE(curve.FitLogisticCurves(responses, concs, 0, 0, 0), 0);

    const QList<double> samples { 1.0, 8.0, 50.0 };
    const Outputs out = estimate(curve, samples);
    QList<double> standards;
    curve.ConcentrationByFittedCurveCIA(samples, standards);
    for (int i = 0; i < samples.size(); ++i) {
        COMPARE_DOUBLE(out.xCEs[i], (samples[i] - 2) / 3, 1e-6);
        COMPARE_DOUBLE(standards[i], (samples[i] - 2) / 3, 1e-6);
        QCOMPARE(out.intervals[i], (std::pair<double, double>(0.0, 0.0)));
        QCOMPARE(out.bc[i], BackCalcNone);
    }
}

QTEST_GUILESS_MAIN(tst_CompetitiveConcentration)
#include "tst_competitiveconcentration.moc"
