/*
 * Decides whether doubles match and turns a mismatch into a test failure that shows the values.
 * The macros pass their operands to fuzzyEqual, directly or element by element through
 * firstMismatch, and call QFAIL on a difference. QFAIL returns from the function it stands in, so
 * a macro used in a helper ends that helper, not its caller.
 */
#pragma once
// NaN-aware fuzzy comparison of doubles and lists of doubles for Qt Test.
#include <QList>
#include <QString>
#include <QTest>
#include <cmath>
#include <vector>

namespace TestCompare {

// True when a and b agree to the relative tolerance rel (or to abs near zero);
// two NaNs are equal, as are two infinities of the same sign.
inline bool fuzzyEqual(double a, double b, double rel = 1e-9, double abs = 1e-12)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    // Without this branch an infinity would equal every finite number, since an infinite
    // difference is within rel times infinity.
    if (std::isinf(a) || std::isinf(b))
        return a == b;
    const double diff = std::fabs(a - b);
    // Scaling by the larger magnitude keeps the result the same when a and b are swapped. With the
    // defaults, 1000 and 1000.0000005 match: 5e-7 is within 1e-6.
    return diff <= abs || diff <= rel * std::max(std::fabs(a), std::fabs(b));
}

// An empty string means the lists match. Separate container types let a QList be compared with a
// std::vector.
template <typename A, typename B>
inline QString firstMismatch(const A& actual, const B& expected, double rel, double abs)
{
    // Checked first, as the loop indexes expected by the size of actual.
    if (qsizetype(actual.size()) != qsizetype(expected.size()))
        return QStringLiteral("size %1 != %2").arg(actual.size()).arg(expected.size());
    for (qsizetype i = 0; i < qsizetype(actual.size()); ++i)
        if (!fuzzyEqual(actual[i], expected[i], rel, abs))
            return QStringLiteral("at %1: %2 != %3")
                .arg(i)
                .arg(actual[i], 0, 'g', 17)
                .arg(expected[i], 0, 'g', 17);
    return QString();
}

} // namespace TestCompare

// The operands are evaluated once. The tiny absolute limit leaves the decision to rel: 1e-13 and
// 2e-13 differ here, though fuzzyEqual's default limit would accept them.
#define COMPARE_DOUBLE(actual, expected, rel)                                                                \
    do {                                                                                                     \
        const double a_ = (actual), e_ = (expected);                                                         \
        if (!TestCompare::fuzzyEqual(a_, e_, (rel), 1e-300))                                                 \
            QFAIL(qPrintable(QStringLiteral("%1 = %2, expected %3 (rel %4)")                                 \
                                 .arg(#actual)                                                               \
                                 .arg(a_, 0, 'g', 17)                                                        \
                                 .arg(e_, 0, 'g', 17)                                                        \
                                 .arg(rel)));                                                                \
    } while (0)

// With rel at zero, absTol alone sets the allowed difference, which suits an expected value of
// zero.
#define COMPARE_DOUBLE_ABS(actual, expected, absTol)                                                         \
    do {                                                                                                     \
        const double a_ = (actual), e_ = (expected);                                                         \
        if (!TestCompare::fuzzyEqual(a_, e_, 0.0, (absTol)))                                                 \
            QFAIL(qPrintable(QStringLiteral("%1 = %2, expected %3 (abs %4)")                                 \
                                 .arg(#actual)                                                               \
                                 .arg(a_, 0, 'g', 17)                                                        \
                                 .arg(e_, 0, 'g', 17)                                                        \
                                 .arg(absTol)));                                                             \
    } while (0)

// Both texts go into one arg call, so a percent sign in the expression is not taken for a
// placeholder.
#define COMPARE_DOUBLE_VECTORS(actual, expected, rel)                                                        \
    do {                                                                                                     \
        const QString m_ = TestCompare::firstMismatch((actual), (expected), (rel), 1e-300);                  \
        if (!m_.isEmpty())                                                                                   \
            QFAIL(qPrintable(QStringLiteral("%1: %2").arg(#actual, m_)));                                    \
    } while (0)
