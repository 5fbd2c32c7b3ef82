/*
 * Checks routines for square root, logarithm, exponential, integer power, tangent, error function
 * and a Student t quantile against the standard library, closed forms and tabulated values. Where
 * a test has a _data slot, Qt Test runs that slot first and then the test once per row, read
 * through QFETCH; the other tests loop over inputs of their own. The tests share no state, so
 * their order does not matter.
 */
#include "Distributions.h"
#include "FuzzyCompare.h"

#include <QTest>

#include <cmath>
#include <limits>

class tst_Distributions : public QObject
{
    Q_OBJECT
private slots:
    void tQuantileTable_data();
    void tQuantileTable();
    void lowDegreesOfFreedom();
    void sqrtNewtonValues_data();
    void sqrtNewtonValues();
    void lnValues_data();
    void lnValues();
    void expValues_data();
    void expValues();
    void powIntegerValues_data();
    void powIntegerValues();
    void tanAgainstLibrary();
    void erfAgainstLibrary();
    void erfInvRoundTrip();
};

void tst_Distributions::tQuantileTable_data()
{
    QTest::addColumn<double>("n");
    QTest::addColumn<double>("quantile");
    // Hill's approximation of the 0.975 quantile.
    const double n[] = { 3, 4, 5, 6, 8, 10, 15, 20, 30, 60, 120 };
    // These are the approximation's own values, not exact quantiles: for n = 3 the exact one is
    // 3.18245, against 3.18742 here, so an exact table would fail.
    const double q[] = { 3.18742, 2.77699, 2.57069, 2.44694, 2.30601, 2.22814, 2.13145, 2.08596, 2.04227,
        2.00030, 1.97993 };
    for (int i = 0; i < 11; ++i)
        QTest::newRow(qPrintable(QStringLiteral("n=%1").arg(n[i]))) << n[i] << q[i];
}

void tst_Distributions::tQuantileTable()
{
    QFETCH(double, n);
    QFETCH(double, quantile);
    COMPARE_DOUBLE_ABS(tQuantileStep(0, 1.95, n), quantile, 5e-6);
}

void tst_Distributions::lowDegreesOfFreedom()
{
    // One degree of freedom: tan(pi/2 * 0.95); two: 0.95 / sqrt(0.04875).
    COMPARE_DOUBLE(tanContinuedFraction(1.4922565104551517, 0), 12.706204736174696, 1e-14);
    // With two degrees of freedom t = p / sqrt((1 - p^2) / 2), and p = 0.95 puts (1 - 0.9025) / 2
    // = 0.04875 under the root.
    COMPARE_DOUBLE(0.95 / sqrtNewton(0.04875000000000004, 1), 4.302652729749462, 1e-15);
    // The normal 0.975 quantile behind Hill's formula (the continued-fraction error function
    // is good to a few 1e-15 here, which the inverse magnifies about sixfold).
    COMPARE_DOUBLE_ABS(erfInvGiles(0.95) * 1.4142135623730951, 1.959963984540054, 5e-14);
}

void tst_Distributions::sqrtNewtonValues_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("expected");
    QTest::newRow("16") << 16.0 << 1.0 << 4.0;
    QTest::newRow("0") << 0.0 << 1.0 << 0.0;
    QTest::newRow("-1") << -1.0 << 1.0 << qQNaN();
    QTest::newRow("1") << 1.0 << 1.0 << 1.0;
    QTest::newRow("2") << 2.0 << 1.0 << std::sqrt(2.0);
    QTest::newRow("1e10") << 1e10 << 1.0 << 1e5;
    QTest::newRow("0.04875") << 0.04875 << 1.0 << std::sqrt(0.04875);
    // The second argument multiplies the root: 2 * sqrt(3), not sqrt(3 * 2).
    QTest::newRow("3 x 2") << 3.0 << 2.0 << 2.0 * std::sqrt(3.0);
    QTest::newRow("inf") << qInf() << 1.0 << qInf();
}

void tst_Distributions::sqrtNewtonValues()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, expected);
    COMPARE_DOUBLE(sqrtNewton(a, b), expected, 4e-16);
}

void tst_Distributions::lnValues_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");
    QTest::newRow("1") << 1.0 << 0.0;
    QTest::newRow("0") << 0.0 << -qInf();
    QTest::newRow("-1") << -1.0 << qQNaN();
    QTest::newRow("0.3") << 0.3 << std::log(3.0) - std::log(10.0);
    QTest::newRow("NaN") << qQNaN() << qQNaN();
    QTest::newRow("inf") << qInf() << qInf();
    for (double x : { 1e-12, 0.0031, 0.5, 0.75, 1.5, 1.51, 2.0, 7.3, 10.0, 10.5, 99.0, 12345.678, 3.5e250 })
        QTest::newRow(qPrintable(QString::number(x))) << x << std::log(x);
}

void tst_Distributions::lnValues()
{
    QFETCH(double, x);
    QFETCH(double, expected);
    COMPARE_DOUBLE(lnContinuedFraction(x), expected, 2e-15);
}

void tst_Distributions::expValues_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");
    // The true exponential differs from 1 by about |x|, at most 2e-16 in these two rows, well
    // inside the tolerance of 2e-15.
    QTest::newRow("tiny") << 1e-17 << 1.0;
    QTest::newRow("-tiny") << -2e-16 << 1.0;
    QTest::newRow("5.5") << 5.5 << 244.69193226422036;
    for (double x :
        { -700.0, -30.2, -5.5, -2.0, -1.9, -0.3, 0.001, 1.0, 1.99, 2.0, 2.6, 17.49, 100.0, 700.0 })
        QTest::newRow(qPrintable(QString::number(x))) << x << std::exp(x);
}

void tst_Distributions::expValues()
{
    QFETCH(double, x);
    QFETCH(double, expected);
    // Rounding in the integer power grows with |x|.
    COMPARE_DOUBLE(expContinuedFraction(x), expected, 2e-15 * std::max(1.0, std::fabs(x)));
}

void tst_Distributions::powIntegerValues_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<qint64>("n");
    QTest::addColumn<double>("expected");
    QTest::newRow("2^-2") << 2.0 << qint64(-2) << 0.25;
    QTest::newRow("2^0") << 2.0 << qint64(0) << 1.0;
    QTest::newRow("3^3") << 3.0 << qint64(3) << 27.0;
    QTest::newRow("2^10") << 2.0 << qint64(10) << 1024.0;
    QTest::newRow("1.5^7") << 1.5 << qint64(7) << 17.0859375;
    QTest::newRow("2^-11") << 2.0 << qint64(-11) << 1.0 / 2048.0;
    QTest::newRow("max") << 0.5 << std::numeric_limits<qint64>::max() << qInf();
    // The magnitude of the smallest qint64 does not fit in qint64, so this exponent cannot be
    // handled by flipping its sign.
    QTest::newRow("min") << 2.0 << std::numeric_limits<qint64>::min() << 0.0;
}

void tst_Distributions::powIntegerValues()
{
    QFETCH(double, x);
    QFETCH(qint64, n);
    QFETCH(double, expected);
    QCOMPARE(powInteger(x, n), expected);
}

void tst_Distributions::tanAgainstLibrary()
{
    // The tolerance is absolute up to |tan x| = 1 and relative above: tan(1.55) is about 48, which
    // allows 4.8e-11. The second argument counts reductions already made, so starting at 2 leaves
    // none for 10.0.
    for (double x : { -1.2, -0.3, 0.0, 0.1, 0.9, 1.0, 1.3, 1.55, 2.0, 3.0, 3.5, 7.0, 100.0 })
        COMPARE_DOUBLE_ABS(
            tanContinuedFraction(x, 0), std::tan(x), 1e-12 * std::max(1.0, std::fabs(std::tan(x))));
    // Two reductions are allowed; a third gives NaN.
    QVERIFY(std::isnan(tanContinuedFraction(10.0, 2)));
}

void tst_Distributions::erfAgainstLibrary()
{
    // About 1e-13; the series form loses a little more to cancellation just below its switch at 2.1.
    for (int i = 0; i <= 120; ++i) {
        // Computing x from i keeps rounding from piling up, so the wider tolerance covers just
        // 1.85 to 2.1, where i runs from 37 to 42.
        const double x = i * 0.05;
        COMPARE_DOUBLE_ABS(erfContinuedFraction(x), std::erf(x), x > 1.8 && x <= 2.1 ? 4e-13 : 1e-13);
    }
}

void tst_Distributions::erfInvRoundTrip()
{
    // The result goes through std::erf and not erfContinuedFraction, so an error common to the two
    // routines under test cannot cancel. At 0.99999 erf has a slope of about 6.5e-5, so 2e-13 here
    // allows about 3e-9 in the inverse.
    for (double a : { -0.999, -0.9, -0.5, -0.01, 0.001, 0.3, 0.7, 0.95, 0.99, 0.99999 })
        COMPARE_DOUBLE_ABS(std::erf(erfInvGiles(a)), a, 2e-13);
}

QTEST_GUILESS_MAIN(tst_Distributions)
#include "tst_distributions.moc"
