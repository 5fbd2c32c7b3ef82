/*
 * Builds exponential, logarithm, root, tangent and error function from plain arithmetic, and a t
 * quantile on top of them. Most functions first reduce the argument to a small range, then
 * evaluate a continued fraction of fixed depth from its innermost term outward. tQuantileStep
 * passes through stages that each add one coefficient, and the last stage combines them with a
 * normal quantile from erfInvGiles. That inverse in turn refines a polynomial estimate with the
 * error function and exponential defined here.
 */
#include "Distributions.h"

#include <limits>

namespace {

// Serves both as the cutoff below which an argument counts as zero and as the stopping tolerance
// of the square root.
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kPi = 3.141592653589793;
constexpr double kE = 2.718281828459045;
constexpr double kLn10 = 2.302585092994046;
constexpr double kSqrtPi = 1.772453850905516;
constexpr double kSqrtHalfPi = 1.2533141373155003;
constexpr double kSqrt2 = 1.4142135623730951;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

inline double absValue(double x)
{
    return x < 0.0 ? -x : x;
}

inline bool isNaN(double x)
{
    return x != x;
}

// 1 / (1 - x / E2) with E_d = x / (d - 1) + 1 - (x / d) / E_(d+1), E_25 = 1: e^x for small |x|.
double expFraction(double x)
{
    double e = 1.0;
    for (int d = 24; d >= 2; --d)
        e = x / double(d - 1) + 1.0 - (x / double(d)) / e;
    return 1.0 / (1.0 - x / e);
}

// 2u / (1 - u^2 / M2) with M_d = (2d - 1) - d^2 u^2 / M_(d+1), M_25 = 49: ln((1 + u) / (1 - u)).
double atanhFraction(double u)
{
    const double u2 = u * u;
    double m = 49.0;
    for (int d = 24; d >= 2; --d)
        m = double(2 * d - 1) - double(d) * double(d) * u2 / m;
    return 2.0 * u / (1.0 - u2 / m);
}

// A digit of 1 takes the default, since ln 1 is 0. Ten is a real case: lnContinuedFraction(100)
// stops at c = 10 with exponent 1 and adds ln 10 twice.
double lnOfDigit(int k)
{
    switch (k) {
    case 2:
        return 0.6931471805599453;
    case 3:
        return 1.0986122886681098;
    case 4:
        return 1.3862943611198906;
    case 5:
        return 1.6094379124341003;
    case 6:
        return 1.791759469228055;
    case 7:
        return 1.9459101490553132;
    case 8:
        return 2.0794415416798357;
    case 9:
        return 2.1972245773362196;
    case 10:
        return 2.302585092994046;
    default:
        return 0.0;
    }
}

// The error function is odd, so a negative argument is mirrored; erfContinuedFraction picks its
// branch by x > 2.1 and expects x >= 0.
double erfSigned(double x)
{
    if (absValue(x) < kEpsilon)
        return 0.0;
    if (x < 0.0)
        return -erfContinuedFraction(-x);
    return erfContinuedFraction(x);
}

// Coefficients are ordered from the highest power down to the constant.
double hornerPoly(const double* coefficients, int count, double w)
{
    double p = coefficients[0];
    for (int i = 1; i < count; ++i)
        p = coefficients[i] + p * w;
    return p;
}

} // namespace

double powInteger(double x, std::int64_t n)
{
    switch (n) {
    case 0:
        return 1.0;
    case 1:
        return x;
    case 2:
        return x * x;
    case 3:
        return x * x * x;
    default:
        break;
    }
    if (n == std::numeric_limits<std::int64_t>::max())
        return kInf;
    // Has to come before the negation below, because the smallest 64-bit integer has no positive
    // counterpart.
    if (n == std::numeric_limits<std::int64_t>::min())
        return 0.0;
    if (n < 0)
        return 1.0 / powInteger(x, -n);
    // Binary powering: base runs through x, x^2, x^4, x^8, and result takes those whose bit is set
    // in n. For n = 13 it collects x, x^4 and x^8.
    double result = 1.0;
    double base = x;
    while (n > 0) {
        if (n & 1)
            result *= base;
        base *= base;
        n >>= 1;
    }
    return result;
}

double expContinuedFraction(double x)
{
    if (absValue(x) < kEpsilon)
        return 1.0;
    if (absValue(x) < 2.0)
        return expFraction(x);
    // NaN fails both comparisons above and has to leave before the conversion to an integer, which
    // is undefined for it. The two limits that follow keep the conversion in range.
    if (isNaN(x))
        return x;
    if (x > 1e6)
        return kInf; // far beyond the double range; the integer power would only overflow slower
    if (x < -1e6)
        return 0.0;
    std::int64_t n = std::int64_t(x); // truncated towards zero
    const double remainder = x - double(n);
    // Rounds to the nearest integer so that the fraction sees at most 0.5 in size: 2.7 becomes n =
    // 3 and f = -0.3, and -2.7 becomes n = -3 and f = 0.3.
    if (absValue(remainder) > 0.5)
        n += x > 0.0 ? 1 : -1;
    const double f = x - double(n);
    return powInteger(kE, n) * expFraction(f);
}

double lnContinuedFraction(double x)
{
    if (x < 0.0 || isNaN(x))
        return kNaN;
    if (x < kEpsilon)
        return -kInf;
    if (absValue(x - 1.0) < kEpsilon)
        return 0.0;
    // Infinity has to return here, since dividing it by 10 in the loop below would never end.
    if (x == kInf)
        return kInf;
    // Near 1 the fraction is used directly. Through the decades 0.9 would become ln 9 - ln 10, a
    // small difference of larger numbers that loses digits.
    if (x >= 0.5 && x <= 1.5)
        return atanhFraction((x - 1.0) / (x + 1.0));
    double c = x;
    int exponent = 0;
    if (x < 1.0) {
        c = 10.0 * x;
        exponent = -1;
        while (c < 1.0) {
            c *= 10.0;
            --exponent;
        }
    } else if (x > 10.0) {
        c = x / 10.0;
        exponent = 1;
        while (c > 10.0) {
            c /= 10.0;
            ++exponent;
        }
    }
    // Splits x into digit, ratio and power of ten: 250 gives c = 2.5, k = 2, ratio 1.25 and
    // exponent 2, so the result is ln 1.25 + ln 2 + 2 ln 10. The ratio stays in [1, 2), which
    // keeps u below 1/3.
    const int k = int(c);
    const double ratio = c / double(k);
    const double u = (ratio - 1.0) / (ratio + 1.0);
    return atanhFraction(u) + lnOfDigit(k) + double(exponent) * kLn10;
}

double sqrtNewton(double a, double b)
{
    if (a < 0.0)
        return kNaN;
    if (absValue(a) < kEpsilon)
        return 0.0;
    if (absValue(1.0 - a) < kEpsilon)
        return a * b;
    // Infinity would never leave the scaling loop below.
    if (isNaN(a) || a == kInf)
        return a * b;
    // Each factor of 4 taken out of a puts a factor of 2 into b: 36 becomes 2.25 with b = 4, and
    // 1.5 * 4 = 6.
    while (a > 4.0) {
        a /= 4.0;
        b *= 2.0;
    }
    const double c = a / 2.0;
    if (absValue(c - a / c) / (c + 1.0) < kEpsilon)
        return c * b;
    double x = (a / c + c) / 2.0;
    // The step limit ends the iteration even if rounding keeps the residual from falling below the
    // tolerance.
    for (int step = 0; step < 100 && absValue(x - a / x) / (x + 1.0) >= kEpsilon; ++step)
        x = (a / x + x) / 2.0;
    return x * b;
}

double tanContinuedFraction(double x, int counter)
{
    // Tangent repeats every pi, so whole multiples are removed: 7 loses 2 pi and leaves about
    // 0.717. An argument still above pi once counter has reached 2 gives NaN.
    while (x > kPi) {
        if (counter >= 2)
            return kNaN;
        const double turns = double(std::int64_t(x / kPi));
        if (isNaN(turns) || absValue(x / kPi) > 9.0e18)
            return kNaN; // no double reduction is meaningful this far out
        x -= kPi * turns;
        ++counter;
    }
    // The fraction converges more slowly as x grows, hence the extra levels above 1.
    const int levels = x > 1.0 ? 35 : 25;
    const double x2 = x * x;
    double t = double(2 * levels - 1);
    for (int d = levels - 1; d >= 2; --d)
        t = double(2 * d - 1) - x2 / t;
    return x / (1.0 - x2 / t);
}

double erfContinuedFraction(double x)
{
    const double b = expContinuedFraction(-x * x) / kSqrtPi;
    // Above 2.1 the fraction yields the complement, which is subtracted from 1; up to 2.1 the
    // other fraction yields the error function itself.
    if (x > 2.1) {
        double k = 2.0 * x;
        for (int d = 59; d >= 2; --d)
            k = 2.0 * x + 2.0 * double(d) / k;
        return 1.0 - 2.0 * b / (2.0 * x + 2.0 / k);
    }
    const double x2 = x * x;
    double l = 119.0 - 2.0 * x2;
    for (int d = 59; d >= 2; --d)
        l = (double(2 * d - 1) - 2.0 * x2) + 4.0 * double(d) * x2 / l;
    return 2.0 * x * b / (4.0 * x2 / l + 1.0 - 2.0 * x2);
}

double erfInvGiles(double a)
{
    static const double central[] = { 2.81022636e-08, 3.43273939e-07, -3.5233877e-06, -4.39150654e-06,
        0.00021858087, -0.00125372503, -0.00417768164, 0.246640727, 1.50140941 };
    static const double tail[] = { -0.000200214257, 0.000100950558, 0.00134934322, -0.00367342844,
        0.00573950773, -0.0076224613, 0.00943887047, 1.00167406, 2.83297682 };
    // The product form of 1 - a^2 keeps its digits when a is close to 1 or -1. The tail polynomial
    // takes over at w = 5, where the size of a is about 0.9966.
    double w = -lnContinuedFraction((1.0 - a) * (1.0 + a));
    double p;
    if (w < 5.0) {
        w -= 2.5;
        p = hornerPoly(central, 9, w);
    } else {
        w = sqrtNewton(w, 1.0) - 3.0;
        p = hornerPoly(tail, 9, w);
    }
    const double x0 = p * a;
    double x = x0;
    double previousStart = x0; // the value the previous pass started from
    for (int pass = 1; pass <= 55; ++pass) {
        // The exponential lags behind x by one pass, so the first two passes both take it at x0.
        const double e = expContinuedFraction(-previousStart * previousStart);
        const double s = (erfSigned(x) - a) / e;
        double damp = 1.0 + x * s;
        // The clamp limits the correction to at most 1.25 times s.
        damp = damp < 0.8 ? 0.8 : (damp > 1.2 ? 1.2 : damp);
        previousStart = x;
        x = x - s / damp;
    }
    return x;
}

namespace {

// Every coefficient depends on the earlier ones, so the order is fixed: n = 10 gives A = 1 / 9.5,
// then B = 4332, then C and D. Entering at a later stage would start from zeros, and 48 / (A * A)
// would divide by zero.
double tQuantileStage(int stage, double P, double n, double A, double B, double C, double D)
{
    switch (stage) {
    case 0:
        return tQuantileStage(1, P, n, 1.0 / (n - 0.5), 0.0, 0.0, 0.0);
    case 1:
        return tQuantileStage(2, P, n, A, 48.0 / (A * A), 0.0, 0.0);
    case 2:
        return tQuantileStage(3, P, n, A, B, ((20700.0 * A / B - 98.0) * A - 16.0) * A + 96.36, 0.0);
    case 3:
        return tQuantileStage(
            4, P, n, A, B, C, ((94.5 / (B + C) - 3.0) / B + 1.0) * sqrtNewton(A, 1.0) * kSqrtHalfPi * n);
    default:
        break;
    }
    const double Y = expContinuedFraction(lnContinuedFraction(P * D) * 2.0 / n);
    // For P = 1.95 and n = 10, Y is about 1.51 against a threshold of 0.155. The negated
    // comparison also sends a NaN in Y out here.
    if (!(Y > 0.05 + A))
        return kNaN; // small-sample branch: not needed for the probabilities this library uses
    // The argument reduces to P - 1, so P = 1.95 gives the normal quantile 1.96.
    const double x = erfInvGiles(P * 0.5 * 2.0 - 1.0) * kSqrt2;
    double c = C;
    if (n < 5.0)
        c = C + (n - 4.5) * 0.3 * (x + 0.6);
    c = (((x * 0.05 * D - 5.0) * x - 7.0) * x - 2.0) * x + B + c;
    double y = x * x;
    y = (((((0.4 * y + 6.3) * y + 36.0) * y + 94.5) / c - y - 3.0) / B + 1.0) * x;
    y = A * y * y;
    // For small y, subtracting 1 from the exponential would cancel digits, so its series is summed
    // up to y^4 / 24 instead.
    if (y > 0.1)
        y = expContinuedFraction(y) - 1.0;
    else
        y = ((y + 4.0) * y + 12.0) * y * y / 24.0 + y;
    return sqrtNewton(y * n, 1.0);
}

} // namespace

double tQuantileStep(int stage, double P, double n)
{
    return tQuantileStage(stage, P, n, 0.0, 0.0, 0.0, 0.0);
}
