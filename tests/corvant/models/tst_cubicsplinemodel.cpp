// The cubic spline model against a least-squares cubic spline computed here by another route
// (truncated-power basis, normal equations in extended precision) with the same knots and
// weights; its Hermite evaluation, its grid inverse, its reports and its failures.
#include "CurveFitCubicSpline.h"
#include "FuzzyCompare.h"
#include "ModelTestSupport.h"

#include <QTest>

#include <cmath>

using namespace ModelTest;

namespace {

// Weighted least-squares cubic spline with the given knots, over the clamped cubic B-spline
// basis built by the Cox-de Boor recursion; normal equations in extended precision.
class ReferenceSpline
{
public:
    ReferenceSpline(const Standards& s, const std::vector<double>& sd, const std::vector<double>& knots)
    {
        m_t.assign(3, knots.front());
        m_t.insert(m_t.end(), knots.begin(), knots.end());
        m_t.insert(m_t.end(), 3, knots.back());
        const size_t m = knots.size() + 2;
        std::vector<std::vector<long double>> a(m, std::vector<long double>(m + 1, 0.0L));
        for (qsizetype i = 0; i < s.concs.size(); ++i) {
            const std::vector<long double> f = basis(s.concs[i], 3);
            const long double w = 1.0L / ((long double)sd[size_t(i)] * sd[size_t(i)]);
            for (size_t r = 0; r < m; ++r) {
                for (size_t c = 0; c < m; ++c)
                    a[r][c] += w * f[r] * f[c];
                a[r][m] += w * f[r] * s.responses[i];
            }
        }
        for (size_t c = 0; c < m; ++c) {
            size_t piv = c;
            for (size_t r = c + 1; r < m; ++r)
                if (std::fabs(a[r][c]) > std::fabs(a[piv][c]))
                    piv = r;
            std::swap(a[c], a[piv]);
            for (size_t r = 0; r < m; ++r) {
                if (r == c)
                    continue;
                const long double k = a[r][c] / a[c][c];
                for (size_t j = c; j <= m; ++j)
                    a[r][j] -= k * a[c][j];
            }
        }
        for (size_t r = 0; r < m; ++r)
            m_coef.push_back(a[r][m] / a[r][r]);
    }

    double value(double x) const
    {
        const std::vector<long double> f = basis(x, 3);
        long double sum = 0.0L;
        for (size_t i = 0; i < m_coef.size(); ++i)
            sum += f[i] * m_coef[i];
        return double(sum);
    }
    // d/dx of sum c_i N_i,3 = sum 3 (c_i - c_{i-1}) / (t_{i+3} - t_i) N_i,2.
    double slope(double x) const
    {
        const std::vector<long double> f = basis(x, 2);
        long double sum = 0.0L;
        for (size_t i = 1; i < m_coef.size(); ++i) {
            const long double span = m_t[i + 3] - m_t[i];
            if (span > 0)
                sum += 3.0L * (m_coef[i] - m_coef[i - 1]) / span * f[i];
        }
        return double(sum);
    }

private:
    // All B-splines of the given degree at x; the last knot interval is closed on the right.
    std::vector<long double> basis(double x, int degree) const
    {
        const size_t nt = m_t.size();
        std::vector<long double> n(nt - 1, 0.0L);
        for (size_t i = 0; i + 1 < nt; ++i) {
            const bool lastInterval = m_t[i + 1] == m_t.back() && m_t[i] < m_t[i + 1];
            if (m_t[i] <= x && (x < m_t[i + 1] || (lastInterval && x <= m_t[i + 1])))
                n[i] = 1.0L;
        }
        for (int k = 1; k <= degree; ++k)
            for (size_t i = 0; i + k + 1 < nt; ++i) {
                long double v = 0.0L;
                if (m_t[i + k] > m_t[i])
                    v += (x - (long double)m_t[i]) / (m_t[i + k] - m_t[i]) * n[i];
                if (m_t[i + k + 1] > m_t[i + 1])
                    v += ((long double)m_t[i + k + 1] - x) / (m_t[i + k + 1] - m_t[i + 1]) * n[i + 1];
                n[i] = v;
            }
        // Function i spans knots t_i .. t_{i + degree + 1}; the cubic ones number nt - 4.
        n.resize(nt - 4);
        return n;
    }

    std::vector<double> m_t;
    std::vector<long double> m_coef;
};

// The piecewise cubic of the knot values and slopes, each end interval's cubic continued.
double hermite(const QList<double>& xk, const QList<double>& yk, const QList<double>& ypk, double x)
{
    qsizetype i = 0;
    while (i + 2 < xk.size() && x > xk[i + 1])
        ++i;
    const double h = xk[i + 1] - xk[i], t = (x - xk[i]) / h;
    return (1 + 2 * t) * (1 - t) * (1 - t) * yk[i] + t * t * (3 - 2 * t) * yk[i + 1]
        + h * t * (1 - t) * (1 - t) * ypk[i] + h * t * t * (t - 1) * ypk[i + 1];
}

// Square root of the response from 0.3 up, of the group mean below.
std::vector<double> standardDeviations(const Standards& s)
{
    const std::vector<double> means = groupBases(s, false);
    std::vector<double> sd;
    for (qsizetype i = 0; i < s.responses.size(); ++i)
        sd.push_back(std::sqrt(s.responses[i] >= 0.3 ? s.responses[i] : means[size_t(i)]));
    return sd;
}

struct Probe : CurveFitCubicSpline
{
    int fit(const Standards& s)
    {
        prepare(*this, SCCubicSpline, 2, s, 2000, 1e-5);
        return FitLogisticCurves(s.responses, s.concs, 1.0, 2.0, 3.0);
    }
    QList<double> x() const { return m_xKnots; }
    QList<double> y() const { return m_yKnots; }
    QList<double> yp() const { return m_ypKnots; }
};

QList<double> series(int groups, double from = 0.5, double factor = 2.5)
{
    QList<double> c;
    for (int i = 0; i < groups; ++i, from *= factor)
        c.append(from);
    return c;
}

double sigmoid(double x)
{
    return ec50Form(x, 0.15, 60.0, 40.0, 1.1);
}

} // namespace

class TestCubicSplineModel : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithReference_data();
    void agreesWithReference();
    void inverse();
    void reports();
    void failedFit_data();
    void failedFit();
};

void TestCubicSplineModel::agreesWithReference_data()
{
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("replicates");
    QTest::addColumn<double>("noise");
    QTest::addColumn<QList<int>>("knotGroups");

    // Inner knots at the first wells of groups G/3 and 2G/3; low responses take the group mean.
    QTest::newRow("6 groups x 2") << 6 << 2 << 0.05 << QList<int> { 0, 2, 4 };
    QTest::newRow("8 groups x 2") << 8 << 2 << 0.05 << QList<int> { 0, 2, 4 };
    QTest::newRow("9 groups x 3") << 9 << 3 << 0.03 << QList<int> { 0, 3, 6 };
    QTest::newRow("12 groups x 1") << 12 << 1 << 0.02 << QList<int> { 0, 4, 8 };
    QTest::newRow("8 groups, exact") << 8 << 2 << 0.0 << QList<int> { 0, 2, 4 };
}

void TestCubicSplineModel::agreesWithReference()
{
    QFETCH(int, groups);
    QFETCH(int, replicates);
    QFETCH(double, noise);
    QFETCH(QList<int>, knotGroups);
    const Standards s = makeStandards(series(groups), replicates, sigmoid, noise, 77 + groups);
    Probe model;
    QCOMPARE(model.fit(s), 0);

    std::vector<double> knots;
    for (int g : knotGroups)
        knots.push_back(s.concs[g * replicates]);
    knots.push_back(s.concs.last());
    QCOMPARE(model.x(), QList<double>(knots.cbegin(), knots.cend()));

    const ReferenceSpline ref(s, standardDeviations(s), knots);
    const double scale = *std::max_element(s.responses.cbegin(), s.responses.cend());
    for (size_t k = 0; k < knots.size(); ++k) {
        COMPARE_DOUBLE_ABS(model.y()[qsizetype(k)], ref.value(knots[k]), 1e-8 * scale);
        COMPARE_DOUBLE_ABS(model.yp()[qsizetype(k)], ref.slope(knots[k]), 1e-8 * scale);
        QCOMPARE(model.EvaluateFittedModel(knots[k]), model.y()[qsizetype(k)]);
    }
    // Between the knots the Hermite form is the fitted cubic itself.
    for (int i = 0; i <= 200; ++i) {
        const double x = knots.front() + (knots.back() - knots.front()) * i / 200.0;
        COMPARE_DOUBLE_ABS(model.EvaluateFittedModel(x), ref.value(x), 1e-8 * scale);
    }
    // Beyond the outer knots a straight line along the end slope.
    const double last = knots.back(), first = knots.front();
    COMPARE_DOUBLE(
        model.EvaluateFittedModel(last * 3), model.y().last() + 2 * last * model.yp().last(), 1e-12);
    COMPARE_DOUBLE_ABS(
        model.EvaluateFittedModel(first / 2), model.y()[0] - first / 2 * model.yp()[0], 1e-12 * scale);
}

void TestCubicSplineModel::inverse()
{
    const Standards s = makeStandards(series(8), 2, sigmoid, 0.0);
    Probe model;
    QCOMPARE(model.fit(s), 0);
    const QList<double> xk = model.x(), yk = model.y(), ypk = model.yp();
    QVERIFY(std::is_sorted(yk.cbegin(), yk.cend()));

    double conc = -1;
    for (int i = 0; i <= 60; ++i) {
        const double y = yk.first() + (yk.last() - yk.first()) * i / 60.0;
        QCOMPARE(model.ConcentrationByFittedCurve(y, conc), 0);
        // The first knot interval whose end responses enclose y; over its decades a grid of 100
        // concentrations, and the one whose spline response lies nearest y (the first on ties).
        int k = 0;
        while (!(yk[k] <= y && y <= yk[k + 1]))
            ++k;
        const double e0 = std::floor(std::log10(xk[k])), e1 = std::ceil(std::log10(xk[k + 1]));
        double expected = 0.0, nearest = 1e8;
        for (int g = 0; g < 100; ++g) {
            const double x = std::pow(10.0, e0 + g * (e1 - e0) / 99.0);
            const double d = std::fabs(hermite(xk, yk, ypk, x) - y);
            if (d < nearest) {
                nearest = d;
                expected = x;
            }
        }
        COMPARE_DOUBLE(conc, expected, 1e-12);
    }
    // Where the spline rises through its first interval the grid point reads the response back
    // to within half a grid step.
    const double step = (std::ceil(std::log10(xk[1])) - std::floor(std::log10(xk[0]))) / 99.0;
    for (double x : { 0.7, 1.0, 2.0 }) {
        model.ConcentrationByFittedCurve(model.EvaluateFittedModel(x), conc);
        QVERIFY2(std::fabs(std::log10(conc / x)) <= step / 2 + 1e-12, qPrintable(QString::number(conc)));
    }
    // Outside the knot responses: straight lines along the end slopes.
    QCOMPARE(model.ConcentrationByFittedCurve(yk.last() + 5.0, conc), 0);
    COMPARE_DOUBLE(conc, xk.last() + 5.0 / ypk.last(), 1e-12);
    model.ConcentrationByFittedCurve(yk.first() - 0.01, conc);
    COMPARE_DOUBLE(conc, xk.first() - 0.01 / ypk.first(), 1e-12);
}

void TestCubicSplineModel::reports()
{
    const Standards s = makeStandards(series(8), 2, sigmoid, 0.02);
    Probe model;
    QCOMPARE(model.fit(s), 0);
    const Parameters p = parametersOf(model);
    QCOMPARE(p.top, model.y()[1]);
    QCOMPARE(p.bottom, model.y()[2]);
    QCOMPARE(p.EC50, model.yp()[1]);
    QCOMPARE(p.slope, model.yp()[2]);
    QCOMPARE(p.asymmetry, (model.x()[1] + model.x()[2]) / 2);
    double v[5];
    model.GetFitStatistics(&v[0], &v[1], &v[2], &v[3], &v[4]);
    QCOMPARE(v[0], p.top);
    QCOMPARE(v[4], p.asymmetry);

    int count = 0;
    QList<QList<double>> lists { { -1.0 } };
    QCOMPARE(model.GetFittedCurveParameters(count, lists), 0);
    QCOMPARE(count, 3);
    QCOMPARE(lists.size(), 3);
    QCOMPARE(lists[0], QList<double> { -1.0 } + model.x());
    QCOMPARE(lists[1], model.y());
    QCOMPARE(lists[2], model.yp());
}

void TestCubicSplineModel::failedFit_data()
{
    QTest::addColumn<QList<double>>("responses");
    QTest::addColumn<int>("groups");

    const QList<double> good { 0.2, 0.25, 0.5, 0.6, 1.5, 1.4, 5, 5.5, 20, 21, 40, 41, 55, 56, 60, 58 };
    QTest::newRow("5 groups") << good.mid(0, 10) << 5;
    QList<double> blank = good;
    blank[0] = blank[1] = 0.0;
    QTest::newRow("blank group of zeros") << blank << 8;
    QList<double> negative = good;
    negative[2] = 0.2;
    negative[3] = -0.9; // the group mean is negative: no standard deviation
    QTest::newRow("negative group mean") << negative << 8;
    QList<double> nan = good;
    nan[5] = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("NaN response") << nan << 8;
}

void TestCubicSplineModel::failedFit()
{
    QFETCH(QList<double>, responses);
    QFETCH(int, groups);
    Standards s;
    s.concs = series(groups);
    QList<double> concs;
    for (double c : std::as_const(s.concs))
        concs << c << c;
    s.concs = concs;
    s.responses = responses;
    s.reps = QList<unsigned char>(groups, 2);

    Probe model;
    QCOMPARE(model.fit(s), -1);
    // Nothing readable as if the curve were fitted.
    QVERIFY(std::isnan(model.EvaluateFittedModel(5.0)));
    double conc = 0;
    QCOMPARE(model.ConcentrationByFittedCurve(10.0, conc), -1);
    QVERIFY(std::isnan(conc));
    const Parameters p = parametersOf(model);
    QVERIFY(std::isnan(p.top) && std::isnan(p.bottom) && std::isnan(p.asymmetry));
    int count = -5;
    QList<QList<double>> lists;
    QCOMPARE(model.GetFittedCurveParameters(count, lists), -1);
    QCOMPARE(count, -5);
    QVERIFY(lists.isEmpty());
    QList<QPointF> points { { 1.0, 0.0 } };
    model.EvaluateCurvePoints(points);
    QVERIFY(std::isnan(points[0].y()));
}

QTEST_GUILESS_MAIN(TestCubicSplineModel)
#include "tst_cubicsplinemodel.moc"
