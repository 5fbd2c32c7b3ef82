/*
 * Tests a weighted least-squares cubic spline fit, the evaluation of a piecewise cubic from knot
 * values and slopes, and a scaled vector norm. Good fits are compared with referenceFit(), which
 * solves the same problem in another basis, and with a cubic the spline has to reproduce. Bad
 * inputs are checked by error number, by which outputs change and by the text printed to standard
 * output. The fits go through runDc2fit(), which sizes the work array, presets the outputs and
 * captures the report.
 */
#include "FuzzyCompare.h"
#include "SplineLeastSquares.h"
#include "StreamCapture.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Vec = std::vector<double>;

// ierr starts at -1, which is neither success (0) nor an error number expected here, and sigfac at
// 0, which errors() relies on to see that a failed fit leaves it alone. values and slopes hold one
// entry per knot.
struct SplineFit
{
    Vec values;
    Vec slopes;
    double sigfac = 0.0;
    int ierr = -1;
    QByteArray report;
};

// Calls DC2FIT with nw work rows of five doubles. By default nw is nb + 5, one above the least it
// accepts. prefill is what the outputs hold beforehand, so that a cleared output can be told from
// an untouched one. y has to be as long as x, and so has sd unless sd[0] is negative, when the
// rest is not read.
SplineFit runDc2fit(
    const Vec& x, const Vec& y, const Vec& sd, const Vec& knots, int nw = -1, double prefill = 0.0)
{
    const int nb = int(knots.size());
    if (nw < 0)
        nw = nb + 5;
    SplineFit fit;
    fit.values.assign(std::max(nb, 1), prefill);
    fit.slopes.assign(std::max(nb, 1), prefill);
    Vec work(size_t(std::max(nw, 1)) * 5, 0.0);
    StreamCapture out(stdout);
    DC2FIT(x.data(), y.data(), sd.data(), int(x.size()), knots.data(), nb, work.data(), nw, fit.values.data(),
        fit.slopes.data(), fit.sigfac, fit.ierr);
    fit.report = out.text();
    return fit;
}

// The same fit by an independent route: weighted least squares over the truncated-power basis
// 1, u, u^2, u^3, (u - k)_+^3 (u the abscissa scaled to [0, 1]), through normal equations
// solved in extended precision.
SplineFit referenceFit(const Vec& x, const Vec& y, const Vec& sd, const Vec& knots)
{
    const size_t nb = knots.size();
    // A cubic has four coefficients and each of the nb - 2 inner knots adds one, so there are nb +
    // 2 unknowns: 7 for five knots. The points have to determine all of them, or a pivot below
    // becomes zero.
    const size_t m = nb + 2;
    const long double x0 = knots.front();
    const long double span = knots.back() - knots.front();
    // Fills f with the basis functions at xv and df with their derivatives. Scaling to [0, 1]
    // keeps the cubes of large abscissas, such as 1000, from swamping the other terms of the
    // normal matrix.
    auto basis = [&](long double xv, std::vector<long double>& f, std::vector<long double>& df) {
        const long double u = (xv - x0) / span;
        f.assign(m, 0.0L);
        df.assign(m, 0.0L);
        f[0] = 1.0L;
        f[1] = u;
        df[1] = 1.0L;
        f[2] = u * u;
        df[2] = 2.0L * u;
        f[3] = u * u * u;
        df[3] = 3.0L * u * u;
        // The end knots add no term, so the inner knots 1 to nb - 2 take the places 4 to nb + 1,
        // the last of the m entries. Left of its knot a term and its slope are zero.
        for (size_t i = 1; i + 1 < nb; ++i) {
            const long double k = (knots[i] - x0) / span;
            const long double d = u > k ? u - k : 0.0L;
            f[3 + i] = d * d * d;
            df[3 + i] = 3.0L * d * d;
        }
        for (auto& v : df)
            v /= span; // derivative with respect to x
    };

    std::vector<long double> a(m * m, 0.0L), rhs(m, 0.0L), f, df;
    for (size_t p = 0; p < x.size(); ++p) {
        // A negative first SD stands for one common SD of that magnitude. The weight is the
        // inverse SD and enters squared because it scales the residual.
        const long double w = sd[0] < 0 ? 1.0L / std::fabs(sd[0]) : 1.0L / sd[p];
        basis(x[p], f, df);
        for (size_t i = 0; i < m; ++i) {
            rhs[i] += w * w * f[i] * y[p];
            for (size_t j = 0; j < m; ++j)
                a[i * m + j] += w * w * f[i] * f[j];
        }
    }
    // Gaussian elimination with partial pivoting.
    std::vector<long double> c = rhs;
    for (size_t col = 0; col < m; ++col) {
        // The largest entry left in the column becomes the pivot, which limits the growth of
        // rounding errors; the right-hand side c has to follow the row swaps.
        size_t piv = col;
        for (size_t r = col + 1; r < m; ++r)
            if (std::fabs(a[r * m + col]) > std::fabs(a[piv * m + col]))
                piv = r;
        for (size_t j = 0; j < m; ++j)
            std::swap(a[col * m + j], a[piv * m + j]);
        std::swap(c[col], c[piv]);
        for (size_t r = col + 1; r < m; ++r) {
            const long double factor = a[r * m + col] / a[col * m + col];
            for (size_t j = col; j < m; ++j)
                a[r * m + j] -= factor * a[col * m + j];
            c[r] -= factor * c[col];
        }
    }
    for (size_t i = m; i-- > 0;) {
        long double s = c[i];
        for (size_t j = i + 1; j < m; ++j)
            s -= a[i * m + j] * c[j];
        c[i] = s / a[i * m + i];
    }

    SplineFit ref;
    auto eval = [&](long double xv, long double& value, long double& slope) {
        basis(xv, f, df);
        value = slope = 0.0L;
        for (size_t i = 0; i < m; ++i) {
            value += c[i] * f[i];
            slope += c[i] * df[i];
        }
    };
    for (double k : knots) {
        long double v, s;
        eval(k, v, s);
        ref.values.push_back(double(v));
        ref.slopes.push_back(double(s));
    }
    long double rss = 0.0L;
    for (size_t p = 0; p < x.size(); ++p) {
        long double v, s;
        eval(x[p], v, s);
        const long double w = sd[0] < 0 ? 1.0L / std::fabs(sd[0]) : 1.0L / sd[p];
        rss += (w * (y[p] - v)) * (w * (y[p] - v));
    }
    // The floor of 1 avoids a division by zero when points and unknowns are equal in number, as 4
    // points and 2 knots would be; 31 points and 5 knots give 31 - 7 = 24.
    const double dof = std::max(1.0, double(x.size()) - double(nb + 2));
    ref.sigfac = double(std::sqrt(rss)) / std::sqrt(dof);
    ref.ierr = 0;
    return ref;
}

// One cubic on the whole line is also a spline on any knots, so a fit has to return it with no
// residual beyond rounding. cubicSlope() is its derivative and has to change with it.
double cubic(double x)
{
    return 2.0 - x + 0.5 * x * x - 0.03 * x * x * x;
}

double cubicSlope(double x)
{
    return -1.0 + x - 0.09 * x * x;
}

QByteArray dollars()
{
    return QByteArray(72, '$');
}

} // namespace

class tst_SplineLeastSquares : public QObject
{
    Q_OBJECT
private slots:
    void agreesWithIndependentFit_data();
    void agreesWithIndependentFit();
    void reproducesCubic_data();
    void reproducesCubic();
    void errors_data();
    void errors();
    void errorReportLayout();
    void hermiteSpline();
    void scaledNormRanges_data();
    void scaledNormRanges();
};

void tst_SplineLeastSquares::agreesWithIndependentFit_data()
{
    QTest::addColumn<QList<double>>("x");
    QTest::addColumn<QList<double>>("y");
    QTest::addColumn<QList<double>>("sd");
    QTest::addColumn<QList<double>>("knots");
    QTest::addColumn<int>("nw");

    {
        QList<double> x, y, sd;
        for (int i = 0; i <= 30; ++i) { // x = 5 lies on an inner knot
            const double xv = i / 3.0;
            x << xv;
            // The small fast cosine is a part the spline cannot follow, so sigfac is well away
            // from zero and a relative comparison of it has meaning.
            y << std::sin(xv) + 0.1 * std::cos(7.0 * xv);
            sd << 0.1 + 0.02 * xv;
        }
        QTest::newRow("sine, per-point SD") << x << y << sd << QList<double> { 0, 2.5, 5, 7.5, 10 } << 10;
        QList<double> common(sd.size(), 0.0);
        common[0] = -0.5; // one SD for all; the zeros are never read
        QTest::newRow("sine, common SD") << x << y << common << QList<double> { 0, 2.5, 5, 7.5, 10 } << 10;
        QTest::newRow("sine, uneven knots") << x << y << sd << QList<double> { 0, 1, 4.2, 6, 9.9, 10 } << 11;
    }
    {
        // A standard curve: duplicates at each concentration, SD the square root of the response.
        QList<double> x, y, sd;
        // Repeated abscissas are allowed, as x need not increase strictly; the offsets -5 and 7
        // separate the duplicates. The 14 points against 6 unknowns leave 8 degrees of freedom.
        for (double c : { 1.0, 3.0, 10.0, 30.0, 100.0, 300.0, 1000.0 }) {
            for (int r = 0; r < 2; ++r) {
                const double resp = 50.0 + 9000.0 / (1.0 + std::pow(120.0 / c, 1.1)) + (r ? 7.0 : -5.0);
                x << c;
                y << resp;
                sd << std::sqrt(resp);
            }
        }
        QTest::newRow("standard curve") << x << y << sd << QList<double> { 1, 30, 300, 1000 } << 9;
    }
    {
        // Many more points than work rows: the rows are triangularised block by block.
        QList<double> x, y, sd;
        for (int i = 0; i < 200; ++i) {
            const double xv = i / 199.0;
            x << xv;
            y << std::exp(xv) + 0.01 * std::sin(37.0 * xv);
            sd << 1.0 + (i % 3) * 0.1;
        }
        QTest::newRow("200 points, 9 rows") << x << y << sd << QList<double> { 0, 0.3, 0.55, 1 } << 9;
        // Eight rows are the least for four knots (nb + 4); the result must not depend on how the
        // points are split into blocks.
        QTest::newRow("200 points, 8 rows") << x << y << sd << QList<double> { 0, 0.3, 0.55, 1 } << 8;
    }
}

void tst_SplineLeastSquares::agreesWithIndependentFit()
{
    QFETCH(QList<double>, x);
    QFETCH(QList<double>, y);
    QFETCH(QList<double>, sd);
    QFETCH(QList<double>, knots);
    QFETCH(int, nw);
    const Vec vx(x.begin(), x.end()), vy(y.begin(), y.end()), vsd(sd.begin(), sd.end()),
        vk(knots.begin(), knots.end());

    const SplineFit fit = runDc2fit(vx, vy, vsd, vk, nw);
    QCOMPARE(fit.ierr, 0);
    QVERIFY(fit.report.isEmpty());
    const SplineFit ref = referenceFit(vx, vy, vsd, vk);
    COMPARE_DOUBLE_VECTORS(fit.values, ref.values, 1e-8);
    COMPARE_DOUBLE_VECTORS(fit.slopes, ref.slopes, 1e-7);
    COMPARE_DOUBLE(fit.sigfac, ref.sigfac, 1e-7);
}

void tst_SplineLeastSquares::reproducesCubic_data()
{
    QTest::addColumn<QList<double>>("knots");
    QTest::addColumn<int>("points");
    // Four knots mean 6 unknowns, so 6 points determine the fit with nothing to spare, as 4 points
    // do in the last row; the 40 points leave 33 over.
    QTest::newRow("4 knots, 6 points") << QList<double> { 0, 2, 3, 10 } << 6;
    QTest::newRow("5 knots, 40 points") << QList<double> { 0, 1, 2, 7, 10 } << 40;
    QTest::newRow("2 knots, 4 points") << QList<double> { 0, 10 } << 4;
}

void tst_SplineLeastSquares::reproducesCubic()
{
    QFETCH(QList<double>, knots);
    QFETCH(int, points);
    Vec x, y, sd;
    for (int i = 0; i < points; ++i) {
        // Multiplying before dividing makes the last x exactly 10, the last knot: a value above it
        // would be rejected with error 500.
        const double xv = 10.0 * i / (points - 1);
        x.push_back(xv);
        y.push_back(cubic(xv));
        sd.push_back(0.5 + 0.1 * i);
    }
    const Vec vk(knots.begin(), knots.end());
    const SplineFit fit = runDc2fit(x, y, sd, vk);
    QCOMPARE(fit.ierr, 0);
    for (size_t i = 0; i < vk.size(); ++i) {
        COMPARE_DOUBLE_ABS(fit.values[i], cubic(vk[i]), 1e-10);
        COMPARE_DOUBLE_ABS(fit.slopes[i], cubicSlope(vk[i]), 1e-10);
    }
    COMPARE_DOUBLE_ABS(fit.sigfac, 0.0, 1e-10);
}

void tst_SplineLeastSquares::errors_data()
{
    QTest::addColumn<QList<double>>("x");
    QTest::addColumn<QList<double>>("sd");
    QTest::addColumn<QList<double>>("knots");
    QTest::addColumn<int>("nw");
    QTest::addColumn<int>("ierr");
    // Whether a failed fit sets the knot values and slopes to zero; the rows for a bad SD (1100
    // and 1200) expect them untouched.
    QTest::addColumn<bool>("knotsCleared");
    QTest::addColumn<QStringList>("lines");

    // Six points are the fewest for four knots, and they span the knots k4 exactly, so with 9 work
    // rows this base input is valid and a row can break a single requirement. Indexes in the
    // reports count from 1.
    const QList<double> six { 0, 1, 2, 3, 4, 5 };
    const QList<double> ones(6, 1.0);
    const QList<double> k4 { 0, 2, 4, 5 };
    QTest::newRow("100") << QList<double> { 0, 1, 2, 3, 4 } << QList<double>(5, 1.0) << k4 << 9 << 100 << true
                         << QStringList { "REPORTS ERROR NO.  100", "Require NB .ge. 2 and NXY .ge. NB+2 ",
                                "   NB =     4", "   NXY =     5" };
    QTest::newRow("100 one knot") << six << ones << QList<double> { 0 } << 9 << 100 << true
                                  << QStringList { "   NB =     1" };
    QTest::newRow("200") << six << ones << QList<double> { 0, 2, 2, 5 } << 9 << 200 << true
                         << QStringList { "Require knots, B(I), to be strictly increasing.", "   I =     2",
                                "  B(I)  = 2 ", "  B(I+1)  = 2 " };
    QTest::newRow("300") << six << ones << k4 << 7 << 300 << true
                         << QStringList { "Require NW .ge. NB+4", "   NW =     7", "   NB =     4" };
    QTest::newRow("1100") << six << QList<double> { 0, 1, 1, 1, 1, 1 } << k4 << 9 << 1100 << false
                          << QStringList { "REPORTS ERROR NO. 1100", "Require SD(1) .ne. Zero \n $$$" };
    // A NaN compares false with both > 0 and < 0, so it has to be rejected like a zero.
    QTest::newRow("1100 NaN") << six << QList<double> { qQNaN(), 1, 1, 1, 1, 1 } << k4 << 9 << 1100 << false
                              << QStringList { "NO. 1100" };
    QTest::newRow("400") << QList<double> { 0, 1, 0.5, 3, 4, 5 } << ones << k4 << 9 << 400 << true
                         << QStringList { "Require abcissas, X(I), to be nondecreasing.", "   I =     3",
                                "  X(I-1)  = 1 ", "  X(I)  = 0.5 " };
    QTest::newRow("500 left") << QList<double> { -1, 1, 2, 3, 4, 5 } << ones << k4 << 9 << 500 << true
                              << QStringList { "Require B(1) .LE. X(1) and B(NB) .ge. XI(NXY)",
                                     "  B(1)  = 0 ", "  X(1)  = -1 ", "  B(NB)  = 5 ", "  X(NXY)  = 5 " };
    QTest::newRow("500 right") << QList<double> { 0, 1, 2, 3, 4, 6 } << ones << k4 << 9 << 500 << true
                               << QStringList { "  X(NXY)  = 6 " };
    QTest::newRow("1200") << six << QList<double> { 0.5, 1, 0, 1, 1, 1 } << k4 << 9 << 1200 << false
                          << QStringList { "With SD(1) > 0  require all SD(I) > 0.", "  SD(1)  = 0.5 ",
                                 "   I =     3", "  SD(I)  = 0 " };
    // No point in the first interval leaves its unknown uncovered.
    QTest::newRow("803") << QList<double> { 2.5, 2.6, 3, 3.5, 4.5, 4.8 } << ones << k4 << 9 << 803 << true
                         << QStringList { "SUBPROGRAM DBACC REPORTS ERROR NO.    3",
                                "With JT .gt. min(JTPREV+NB,IR) problem will be singular.", "   JT =     2",
                                "   JTPREV =     1", "SUBPROGRAM DC2FIT REPORTS ERROR NO.  803",
                                "Error detected in subroutine DBACC" };
    // No point in the last interval leaves the last unknown undetermined.
    QTest::newRow("1000") << QList<double> { 0, 0.5, 1, 1.5, 2, 3, 3.5, 4 } << QList<double>(8, 1.0) << k4
                          << 9 << 1000 << true
                          << QStringList { "SUBPROGRAM DBSOL REPORTS ERROR NO.    6", "Singular matrix",
                                 "   MODE =     1", "   Index of zero diag elt =     6",
                                 "Singularity noted in DBSOL." };
}

void tst_SplineLeastSquares::errors()
{
    QFETCH(QList<double>, x);
    QFETCH(QList<double>, sd);
    QFETCH(QList<double>, knots);
    QFETCH(int, nw);
    QFETCH(int, ierr);
    QFETCH(bool, knotsCleared);
    QFETCH(QStringList, lines);
    Vec vx(x.begin(), x.end()), vsd(sd.begin(), sd.end()), vk(knots.begin(), knots.end());
    Vec vy(vx.size());
    for (size_t i = 0; i < vy.size(); ++i)
        vy[i] = 1.0 + vx[i];

    // Preset to 42, the outputs show afterwards whether they were cleared or left alone.
    const SplineFit fit = runDc2fit(vx, vy, vsd, vk, nw, 42.0);
    QCOMPARE(fit.ierr, ierr);
    QCOMPARE(fit.sigfac, 0.0); // written only on success
    for (const QString& line : lines)
        QVERIFY2(fit.report.contains(line.toUtf8()), qPrintable(line + " not in:\n" + fit.report));
    QVERIFY(fit.report.endsWith(" " + dollars() + "\n \n"));
    const double expected = knotsCleared ? 0.0 : 42.0;
    for (size_t i = 0; i < vk.size(); ++i) {
        QCOMPARE(fit.values[i], expected);
        QCOMPARE(fit.slopes[i], expected);
    }
}

void tst_SplineLeastSquares::errorReportLayout()
{
    const Vec x { 0, 1, 2, 3, 4, 5 }, y(6, 1.0), sd(6, 1.0), knots { 0, 2, 4, 5 };
    const SplineFit fit = runDc2fit(x, y, sd, knots, 6);
    QCOMPARE(fit.ierr, 300);
    // The error number is right-aligned in five places and the other integers in six, and some
    // lines carry leading or trailing blanks that count in this exact comparison.
    const QByteArray expected = " \n " + dollars() + "\n SUBPROGRAM DC2FIT REPORTS ERROR NO.  300\n"
        + "Require NW .ge. NB+4 \n" + "   NW =     6\n" + "   NB =     4\n" + " " + dollars() + "\n \n";
    QCOMPARE(fit.report, expected);
}

void tst_SplineLeastSquares::hermiteSpline()
{
    // Knot values and slopes of a cubic make the piecewise cubic that cubic everywhere,
    // beyond the end knots included.
    const Vec knots { 1, 2.5, 4, 7, 8 };
    Vec values, slopes;
    for (double k : knots) {
        values.push_back(cubic(k));
        slopes.push_back(cubicSlope(k));
    }
    Vec xs { -3, 0, 1, 1.7, 2.5, 3.9, 4, 4.0001, 6.5, 7, 7.9, 8, 9.5, 14 };
    std::reverse(xs.begin() + 3, xs.end()); // visit the intervals out of order
    // After this the order is 8, 7.9, 7, 6.5, 4.0001, 4, 3.9, 2.5, 1.7, -3, 0, 1, 14, 9.5: down
    // through the knots, then jumps below the first and beyond the last, so a result must not
    // depend on the interval used before.
    std::rotate(xs.begin(), xs.begin() + 5, xs.end());
    for (double xv : xs)
        COMPARE_DOUBLE_ABS(
            evaluateHermiteSpline(xv, int(knots.size()), knots.data(), values.data(), slopes.data()),
            cubic(xv), 1e-10);
    // At a knot the value is exactly the knot's value.
    for (size_t i = 0; i < knots.size(); ++i)
        QCOMPARE(
            evaluateHermiteSpline(knots[i], int(knots.size()), knots.data(), values.data(), slopes.data()),
            values[i]);
    // A point on an inner knot is taken from the interval on its left: there t = 1 for knot 4.
    const Vec jumpSlopes { 0, 0, 0, 100, 0 };
    // The interval [2.5, 4] rises from 0 to 1 with zero slopes at both ends, so t = 1 gives 3 - 2
    // = 1 exactly. The slope of 100 belongs to knot 7, outside that interval.
    const Vec flat { 0, 0, 1, 1, 1 };
    COMPARE_DOUBLE_ABS(evaluateHermiteSpline(4.0, 5, knots.data(), flat.data(), jumpSlopes.data()), 1.0, 0.0);
}

void tst_SplineLeastSquares::scaledNormRanges_data()
{
    QTest::addColumn<QList<double>>("x");
    QTest::addColumn<double>("expected");
    QTest::newRow("3-4-5") << QList<double> { 3, -4 } << 5.0;
    QTest::newRow("huge") << QList<double> { 3e100, 4e100 } << 5e100;
    QTest::newRow("tiny") << QList<double> { 3e-100, -4e-100 } << 5e-100;
    // Next to 1e120 the squares 1 and 1e-600 vanish, the latter below the smallest double, so the
    // norm is the largest entry.
    QTest::newRow("mixed") << QList<double> { 1e60, 1.0, 1e-300 } << 1e60;
    // Neither size can be ignored at a tolerance of 1e-15: 2e-40 is about 0.2 % of 9e-38.
    QTest::newRow("small and mid") << QList<double> { 1e-20, 1e-20, 3e-19 } << std::sqrt(2e-40 + 9e-38);
    // With a count of 0 no element may be read.
    QTest::newRow("empty") << QList<double> {} << 0.0;
    QTest::newRow("zeros") << QList<double> { 0, 0 } << 0.0;
}

void tst_SplineLeastSquares::scaledNormRanges()
{
    QFETCH(QList<double>, x);
    QFETCH(double, expected);
    COMPARE_DOUBLE(scaledNorm(int(x.size()), x.constData()), expected, 1e-15);
}

QTEST_GUILESS_MAIN(tst_SplineLeastSquares)
#include "tst_splineleastsquares.moc"
