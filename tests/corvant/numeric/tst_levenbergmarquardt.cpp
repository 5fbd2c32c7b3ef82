/*
 * Runs a Levenberg-Marquardt minimiser on small models whose best point is known, for weighted
 * squares and weighted absolute deviations. A model supplies deviations (model minus data) and, on
 * request, their derivatives; descend() moves the start vector p in place and returns the value
 * reached. The cases include held coordinates, bounds, a distant start, outliers and a start where
 * the model is undefined.
 */
#include "LevenbergMarquardt.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace {

// d_i = a + b x_i - y_i: its weighted least squares solve the normal equations in closed form.
class Line : public LevenbergMarquardt::Model
{
public:
    Line(std::vector<double> x, std::vector<double> y)
        : m_x(std::move(x))
        , m_y(std::move(y))
    {
    }
    // The minimiser needs one deviation per point and, when jacobian is not null, a row of
    // derivatives per point: entry 2 * i + j belongs to point i and coordinate j. Line is linear,
    // so its derivatives do not depend on p.
    bool deviations(const double* p, double* d, double* jacobian) const override
    {
        for (size_t i = 0; i < m_x.size(); ++i) {
            d[i] = p[0] + p[1] * m_x[i] - m_y[i];
            if (jacobian) {
                jacobian[2 * i] = 1.0;
                jacobian[2 * i + 1] = m_x[i];
            }
        }
        return true;
    }

private:
    std::vector<double> m_x, m_y;
};

// Sums of weighted linear regression, for its closed form.
struct LineSums
{
    // The weighted normal equations are sw * a + sx * b = sy and sx * a + sxx * b = sxy, for
    // intercept a and slope b. slope() solves the pair and needs two distinct x of positive
    // weight, or it divides zero by zero.
    double sw = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    LineSums(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& w)
    {
        for (size_t i = 0; i < x.size(); ++i) {
            sw += w[i];
            sx += w[i] * x[i];
            sy += w[i] * y[i];
            sxx += w[i] * x[i] * x[i];
            sxy += w[i] * x[i] * y[i];
        }
    }
    double slope() const { return (sw * sxy - sx * sy) / (sw * sxx - sx * sx); }
    // The best intercept for a fixed slope comes from the first equation alone, and the best slope
    // for a fixed intercept from the second, because the derivative in the fixed coordinate no
    // longer has to vanish.
    double interceptGiven(double slope) const { return (sy - slope * sx) / sw; }
    double slopeGiven(double intercept) const { return (sxy - intercept * sx) / sxx; }
};

// A weighted line, whose optimum is near (0.96, 2.04).
const std::vector<double> lineX { 0, 1, 2, 3, 4, 5 }, lineY { 1.1, 2.9, 5.2, 6.8, 9.1, 11.3 };
const std::vector<double> lineW { 1, 2, 1, 0.5, 3, 1 };

// The line with its intercept and slope kept within bounds.
class BoundedLine : public Line
{
public:
    BoundedLine(
        std::vector<double> x, std::vector<double> y, std::vector<double> lower, std::vector<double> upper)
        : Line(std::move(x), std::move(y))
        , m_lower(std::move(lower))
        , m_upper(std::move(upper))
    {
    }
    // An infinite entry leaves that side open. Both vectors need an entry per coordinate, as j is
    // not checked.
    double lowerBound(int j) const override { return m_lower[size_t(j)]; }
    double upperBound(int j) const override { return m_upper[size_t(j)]; }

private:
    std::vector<double> m_lower, m_upper;
};

// d_i = A exp(-k x_i) - y_i, undefined (not finite) for k below -50.
class Decay : public LevenbergMarquardt::Model
{
public:
    Decay(std::vector<double> x, std::vector<double> y)
        : m_x(std::move(x))
        , m_y(std::move(y))
    {
    }
    // The false return comes before d or jacobian is written, so on failure both hold whatever the
    // caller left there. The derivatives are e for p[0] and -p[0] * x * e for p[1].
    bool deviations(const double* p, double* d, double* jacobian) const override
    {
        if (p[1] < -50.0)
            return false;
        for (size_t i = 0; i < m_x.size(); ++i) {
            const double e = std::exp(-p[1] * m_x[i]);
            d[i] = p[0] * e - m_y[i];
            if (jacobian) {
                jacobian[2 * i] = e;
                jacobian[2 * i + 1] = -p[0] * m_x[i] * e;
            }
        }
        return true;
    }

private:
    std::vector<double> m_x, m_y;
};

// d_i = c - y_i: the weighted median of y minimises the weighted sum of |d_i|.
class Constant : public LevenbergMarquardt::Model
{
public:
    explicit Constant(std::vector<double> y)
        : m_y(std::move(y))
    {
    }
    bool deviations(const double* p, double* d, double* jacobian) const override
    {
        for (size_t i = 0; i < m_y.size(); ++i) {
            d[i] = p[0] - m_y[i];
            if (jacobian)
                jacobian[i] = 1.0;
        }
        return true;
    }

private:
    std::vector<double> m_y;
};

} // namespace

class tst_LevenbergMarquardt : public QObject
{
    Q_OBJECT
private slots:
    void weightedLineMeetsNormalEquations();
    void decayFromAFarStart();
    void heldCoordinateStays();
    void boundStopsTheDescent_data();
    void boundStopsTheDescent();
    void absoluteReachesWeightedMedian_data();
    void absoluteReachesWeightedMedian();
    void undefinedStartLeavesPoint();
};

void tst_LevenbergMarquardt::weightedLineMeetsNormalEquations()
{
    const std::vector<double>&x = lineX, &y = lineY, &w = lineW;
    // Closed form of weighted linear regression.
    const LineSums sums(x, y, w);
    const double b = sums.slope();
    const double a = sums.interceptGiven(b);

    Line line(x, y);
    LevenbergMarquardt lm(line, 2, int(x.size()), w.data(), LevenbergMarquardt::Norm::Squares);
    std::vector<double> p { -40.0, 17.0 };
    // The value is the plain weighted sum of squares, without a factor of one half, as the sum
    // built below shows.
    const double value = lm.descend(p, { true, true }, 100);
    QVERIFY(std::fabs(p[0] - a) < 1e-9);
    QVERIFY(std::fabs(p[1] - b) < 1e-9);
    double expected = 0;
    for (size_t i = 0; i < x.size(); ++i)
        expected += w[i] * std::pow(a + b * x[i] - y[i], 2);
    QVERIFY(std::fabs(value - expected) <= 1e-12 * expected);
    QVERIFY(lm.iterations() > 0);
}

void tst_LevenbergMarquardt::decayFromAFarStart()
{
    // Exact data of 3 exp(-0.7 x): the minimum is 0 at (3, 0.7).
    std::vector<double> x, y;
    for (int i = 0; i < 10; ++i) {
        x.push_back(0.5 * i);
        y.push_back(3.0 * std::exp(-0.7 * 0.5 * i));
    }
    const std::vector<double> w(x.size(), 1.0);
    Decay decay(x, y);
    LevenbergMarquardt lm(decay, 2, int(x.size()), w.data(), LevenbergMarquardt::Norm::Squares);
    std::vector<double> p { 0.5, 5.0 };
    const double value = lm.descend(p, { true, true }, 200);
    QVERIFY(value < 1e-20);
    QVERIFY(std::fabs(p[0] - 3.0) < 1e-8);
    QVERIFY(std::fabs(p[1] - 0.7) < 1e-8);
}

void tst_LevenbergMarquardt::heldCoordinateStays()
{
    const std::vector<double> x { 0, 1, 2, 3 }, y { 2, 4, 6, 8 };
    const std::vector<double> w(x.size(), 1.0);
    Line line(x, y);
    LevenbergMarquardt lm(line, 2, int(x.size()), w.data(), LevenbergMarquardt::Norm::Squares);
    // The intercept held at 1: the best slope is sum x (y - 1) / sum x^2 = 34 / 14.
    std::vector<double> p { 1.0, 0.0 };
    // A false flag holds its coordinate. Left free, the line would reach (0, 2), so a moved
    // intercept would show. The sums are 0 + 3 + 10 + 21 = 34 and 14, a slope of about 2.4286.
    lm.descend(p, { false, true }, 100);
    QCOMPARE(p[0], 1.0);
    QVERIFY(std::fabs(p[1] - 34.0 / 14.0) < 1e-10);
}

void tst_LevenbergMarquardt::boundStopsTheDescent_data()
{
    // With a coordinate held on a bound, the other one is the closed-form optimum given it.
    const LineSums sums(lineX, lineY, lineW);
    const double slope = sums.slope();
    const double inf = std::numeric_limits<double>::infinity();

    QTest::addColumn<std::vector<double>>("lower");
    QTest::addColumn<std::vector<double>>("upper");
    QTest::addColumn<double>("intercept");
    QTest::addColumn<double>("slope");
    // slopeGiven(3.0) is (192.1 - 3 * 22.5) / 83.5, about 1.492; interceptGiven(1.5) in the next
    // row is (54.1 - 1.5 * 22.5) / 8.5, about 2.394.
    QTest::newRow("intercept on its lower bound")
        << std::vector<double> { 3, -inf } << std::vector<double> { inf, inf } << 3.0 << sums.slopeGiven(3.0);
    QTest::newRow("slope on its upper bound")
        << std::vector<double> { -inf, -inf } << std::vector<double> { inf, 1.5 } << sums.interceptGiven(1.5)
        << 1.5;
    // Given the other on its bound, each would cross its own.
    QVERIFY(sums.interceptGiven(1.4) < 3.0 && sums.slopeGiven(3.0) > 1.4);
    // Neither bound can be left: at slope 1.4 the best intercept is about 2.66, under 3, and at
    // intercept 3 the best slope is about 1.49, over 1.4.
    QTest::newRow("both on their bounds")
        << std::vector<double> { 3, -inf } << std::vector<double> { inf, 1.4 } << 3.0 << 1.4;
    QTest::newRow("bounds away from the optimum")
        << std::vector<double> { -5, -5 } << std::vector<double> { 5, 5 } << sums.interceptGiven(slope)
        << slope;
}

void tst_LevenbergMarquardt::boundStopsTheDescent()
{
    QFETCH(std::vector<double>, lower);
    QFETCH(std::vector<double>, upper);
    QFETCH(double, intercept);
    QFETCH(double, slope);
    const std::vector<double>&x = lineX, &y = lineY, &w = lineW;
    BoundedLine line(x, y, lower, upper);
    LevenbergMarquardt lm(line, 2, int(x.size()), w.data(), LevenbergMarquardt::Norm::Squares);
    // From a start beyond the bounds of some rows: the first step lands on them.
    for (const std::vector<double>& start :
        { std::vector<double> { -40.0, 17.0 }, std::vector<double> { 4.0, 1.0 } }) {
        // (-40, 17) lies outside the bounds of all four rows and (4, 1) inside them, and both have
        // to end at the same point. descend() changes p, hence the copy.
        std::vector<double> p = start;
        const double value = lm.descend(p, { true, true }, 100);
        QVERIFY2(std::fabs(p[0] - intercept) < 1e-9, qPrintable(QString::number(p[0], 'g', 17)));
        QVERIFY2(std::fabs(p[1] - slope) < 1e-9, qPrintable(QString::number(p[1], 'g', 17)));
        // There is no tolerance here: a coordinate on its bound may not pass it even by rounding.
        for (size_t j = 0; j < 2; ++j)
            QVERIFY(p[j] >= lower[j] && p[j] <= upper[j]);
        double expected = 0;
        for (size_t i = 0; i < x.size(); ++i)
            expected += w[i] * std::pow(intercept + slope * x[i] - y[i], 2);
        QVERIFY(std::fabs(value - expected) <= 1e-12 * expected);
    }
}

void tst_LevenbergMarquardt::absoluteReachesWeightedMedian_data()
{
    QTest::addColumn<std::vector<double>>("y");
    QTest::addColumn<std::vector<double>>("w");
    QTest::addColumn<double>("median");
    QTest::newRow("odd, equal weights")
        << std::vector<double> { 5, 1, 9, 3, 100 } << std::vector<double> { 1, 1, 1, 1, 1 } << 5.0;
    // The weight of 7 outweighs the rest together.
    QTest::newRow("one heavy point") << std::vector<double> { 1, 2, 7, 30 }
                                     << std::vector<double> { 1, 1, 5, 1 } << 7.0;
    // The middle value is 10.5, while the mean is about 200008: squares would follow the outlier,
    // absolute deviations do not.
    QTest::newRow("outlier far off") << std::vector<double> { 10, 10.5, 11, 1e6, 9 }
                                     << std::vector<double> { 1, 1, 1, 1, 1 } << 10.5;
}

void tst_LevenbergMarquardt::absoluteReachesWeightedMedian()
{
    QFETCH(std::vector<double>, y);
    QFETCH(std::vector<double>, w);
    QFETCH(double, median);
    Constant constant(y);
    LevenbergMarquardt lm(constant, 1, int(y.size()), w.data(), LevenbergMarquardt::Norm::Absolute);
    // No point gives a smaller sum than the median, 105 in the first row, so the value is checked
    // from above only.
    double atMedian = 0;
    for (size_t i = 0; i < y.size(); ++i)
        atMedian += w[i] * std::fabs(median - y[i]);
    // The minimum sits at a kink on a data point, where the derivative jumps. Both smoothings
    // therefore get some room: 1e-6 relative in value and 1e-3 * (1 + |median|) in position, 0.006
    // for a median of 5.
    for (auto smoothing : { LevenbergMarquardt::Smoothing::Wide, LevenbergMarquardt::Smoothing::Tight }) {
        std::vector<double> p { 0.0 };
        const double value = lm.descend(p, { true }, 400, smoothing);
        QVERIFY2(value <= atMedian * (1.0 + 1e-6), qPrintable(QString::number(value, 'g', 12)));
        QVERIFY2(
            std::fabs(p[0] - median) < 1e-3 * (1.0 + std::fabs(median)), qPrintable(QString::number(p[0])));
    }
}

void tst_LevenbergMarquardt::undefinedStartLeavesPoint()
{
    const std::vector<double> x { 0, 1 }, y { 1, 2 }, w { 1, 1 };
    Decay decay(x, y);
    LevenbergMarquardt lm(decay, 2, 2, w.data(), LevenbergMarquardt::Norm::Squares);
    // -60 is below the limit of -50 in Decay, so deviations() fails at the start; descend() then
    // reports infinity and must leave p as it was.
    std::vector<double> p { 1.0, -60.0 };
    QCOMPARE(lm.descend(p, { true, true }, 50), std::numeric_limits<double>::infinity());
    QCOMPARE(p, (std::vector<double> { 1.0, -60.0 }));
}

QTEST_GUILESS_MAIN(tst_LevenbergMarquardt)
#include "tst_levenbergmarquardt.moc"
