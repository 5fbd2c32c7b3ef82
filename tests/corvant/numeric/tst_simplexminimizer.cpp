/*
 * Runs a simplex minimiser on objectives with known minima and on a constant one that records the
 * points it is asked for. Construction evaluates the starting simplex, minimize() iterates until
 * the relative spread of the values falls below a tolerance or the iteration limit is reached, and
 * result() gives the best point, its value, the spread and the count. restart() lays a new simplex
 * without resetting the count. The line about the limit goes to standard output, where
 * StreamCapture collects it.
 */
#include "FitData.h"
#include "FuzzyCompare.h"
#include "SimplexMinimizer.h"
#include "StreamCapture.h"

#include <QTest>

#include <cmath>
#include <vector>

namespace {

std::vector<std::vector<double>> g_calls; // points at which the objective was evaluated
// Length of the points recordingConstant receives: it gets a bare pointer without a size, so this
// has to match the minimiser's dimension before construction, which already evaluates.
int g_dimension = 2;

double shiftedRosenbrock(const double* p)
{
    const double a = p[1] - p[0] * p[0];
    const double b = 1.0 - p[0];
    return 100.0 * a * a + b * b + 3.0;
}

// Minimum 7.5 at (2, -1, 0.5): a quadratic bowl with cross terms.
double shiftedBowl(const double* p)
{
    // With the cross terms the form is still positive definite (leading minors 1, 1.75 and
    // 5.1875), so there is a single minimum.
    const double x = p[0] - 2.0, y = p[1] + 1.0, z = p[2] - 0.5;
    return 7.5 + x * x + 2.0 * y * y + 3.0 * z * z + x * y + 0.5 * y * z;
}

double recordingConstant(const double* p)
{
    g_calls.emplace_back(p, p + g_dimension);
    return 4.0;
}

double parabolaAtTen(const double* p)
{
    return (p[0] - 10.0) * (p[0] - 10.0);
}

} // namespace

class tst_SimplexMinimizer : public QObject
{
    Q_OBJECT
private slots:
    void reachesMinimum_data();
    void reachesMinimum();
    void startingSimplex();
    void constantObjectiveStopsAtOnce();
    void iterationLimitLine();
    void limitReportsBestOfLastIterationStart();
    void restartBuildsAroundPointAndCountsOn();
};

void tst_SimplexMinimizer::reachesMinimum_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QList<double>>("start");
    QTest::addColumn<QList<double>>("minimum");
    QTest::addColumn<double>("value");
    QTest::newRow("rosenbrock+3") << 0 << QList<double> { -1.2, 1.0 } << QList<double> { 1.0, 1.0 } << 3.0;
    QTest::newRow("bowl 7.5") << 1 << QList<double> { 0.0, 0.0, 0.0 } << QList<double> { 2.0, -1.0, 0.5 }
                              << 7.5;
}

void tst_SimplexMinimizer::reachesMinimum()
{
    QFETCH(int, which);
    QFETCH(QList<double>, start);
    QFETCH(QList<double>, minimum);
    QFETCH(double, value);

    SimplexMinimizer simplex(
        int(start.size()), start.constData(), which == 0 ? shiftedRosenbrock : shiftedBowl);
    StreamCapture out(stdout);
    QCOMPARE(simplex.minimize(1e-14, 20000), 0);
    // text() ends the capture, so what Qt Test prints from here on reaches the real output again.
    QVERIFY2(out.text().isEmpty(), "converged runs print nothing");

    double* best = nullptr;
    double spread = 0.0;
    int iterations = 0;
    const double fmin = simplex.result(best, spread, iterations);
    QVERIFY(iterations > 0 && iterations < 20000);
    QVERIFY(spread < 1e-14);
    // Near a minimum the value changes with the square of the distance, so the value is held to
    // 1e-10 while the point is allowed 1e-4.
    COMPARE_DOUBLE_ABS(fmin, value, 1e-10);
    for (int i = 0; i < minimum.size(); ++i)
        COMPARE_DOUBLE_ABS(best[i], minimum[i], 1e-4);
    // The result pairs the vertex with the value evaluated there.
    COMPARE_DOUBLE(fmin, which == 0 ? shiftedRosenbrock(best) : shiftedBowl(best), 0.0);
}

void tst_SimplexMinimizer::startingSimplex()
{
    g_calls.clear();
    g_dimension = 2;
    const double start[2] = { 0.0, 2.0 };
    SimplexMinimizer simplex(2, start, recordingConstant);
    QCOMPARE(g_calls.size(), size_t(3));
    // The inner parentheses keep the macro from splitting the braced list at its commas.
    QCOMPARE(g_calls[0], (std::vector<double> { 0.0, 2.0 }));
    QCOMPARE(g_calls[1], (std::vector<double> { 0.00025, 2.0 }));
    QCOMPARE(g_calls[2], (std::vector<double> { 0.0, 2.0 * 1.05 }));
}

void tst_SimplexMinimizer::constantObjectiveStopsAtOnce()
{
    g_calls.clear();
    g_dimension = 2;
    const double start[2] = { 1.5, -3.0 };
    SimplexMinimizer simplex(2, start, recordingConstant);
    // The spread of equal values is 0, below even 1e-300, so the run stops before iterating. A
    // tolerance of 0 cannot be met, as the test is strict; restartBuildsAroundPointAndCountsOn()
    // uses that to run to the limit.
    QCOMPARE(simplex.minimize(1e-300, 100), 0);
    QCOMPARE(g_calls.size(), size_t(3)); // no iteration evaluated anything
    double* best = nullptr;
    double spread = -1.0;
    int iterations = -1;
    QCOMPARE(simplex.result(best, spread, iterations), 4.0);
    QCOMPARE(iterations, 0);
    QCOMPARE(spread, 0.0);
    QCOMPARE(best[0], 1.5);
    QCOMPARE(best[1], -3.0);
}

void tst_SimplexMinimizer::iterationLimitLine()
{
    const double start[2] = { -1.2, 1.0 };
    SimplexMinimizer simplex(2, start, shiftedRosenbrock);
    StreamCapture out(stdout);
    // Reaching the limit still returns 0, so the caller learns of it from the printed line and the
    // count.
    QCOMPARE(simplex.minimize(0.0, 37), 0);
    QCOMPARE(out.text(), QByteArray("Reaching the allowed number of iterations: 37\n"));
    double* best = nullptr;
    double spread = 0.0;
    int iterations = 0;
    simplex.result(best, spread, iterations);
    QCOMPARE(iterations, 37);
}

void tst_SimplexMinimizer::limitReportsBestOfLastIterationStart()
{
    // Vertices 1 (81) and 1.05 (80.1025); the one iteration reflects to 1.1 and expands to 1.2
    // (77.44), which replaces vertex 0, yet the vertex best at the iteration's start is reported.
    const double start[1] = { 1.0 };
    SimplexMinimizer simplex(1, start, parabolaAtTen);
    StreamCapture out(stdout);
    simplex.minimize(1e-12, 1);
    QCOMPARE(out.text(), QByteArray("Reaching the allowed number of iterations: 1\n"));
    double* best = nullptr;
    double spread = 0.0;
    int iterations = 0;
    const double value = simplex.result(best, spread, iterations);
    COMPARE_DOUBLE(best[0], 1.05, 1e-15);
    COMPARE_DOUBLE(value, (1.05 - 10.0) * (1.05 - 10.0), 1e-15);
    // The spread also dates from the start of the iteration: 2 * 0.8975 / 161.1025, about 0.01114.
    // The tiny term keeps the denominator from zero when both values are 0.
    COMPARE_DOUBLE(spread, 2.0 * (81.0 - value) / (81.0 + value + 2.220446049250313e-16), 1e-14);
    QCOMPARE(iterations, 1);
}

void tst_SimplexMinimizer::restartBuildsAroundPointAndCountsOn()
{
    // A restart lays the constructor's simplex around the given point (5 % steps, 0.00025 for a
    // zero coordinate) and the next run counts on from the iterations done, up to its limit.
    g_dimension = 2;
    g_calls.clear();
    const double start[] = { 3.0, -1.0 };
    SimplexMinimizer simplex(2, start, recordingConstant);
    StreamCapture out(stdout);
    simplex.minimize(0.0, 4);
    const double around[] = { 0.0, 2.0 };
    g_calls.clear();
    simplex.restart(around);
    QCOMPARE(g_calls.size(), size_t(3));
    QCOMPARE(g_calls[0], (std::vector<double> { 0.0, 2.0 }));
    QCOMPARE(g_calls[1], (std::vector<double> { 0.00025, 2.0 }));
    // 2.1 is the same double as 2.0 * 1.05, because doubling is exact, so the exact comparison
    // holds.
    QCOMPARE(g_calls[2], (std::vector<double> { 0.0, 2.1 }));
    // The limit includes the four iterations already done, so this run makes three more.
    simplex.minimize(0.0, 7);
    double* best = nullptr;
    double spread = -1.0;
    int iterations = 0;
    QCOMPARE(simplex.result(best, spread, iterations), 4.0);
    QCOMPARE(iterations, 7);
    // The limit line names the whole count, once for each run that reached its limit.
    const QString text = QString::fromUtf8(out.text());
    QVERIFY(text.contains(QStringLiteral("Reaching the allowed number of iterations: 4\n")));
    QVERIFY(text.contains(QStringLiteral("Reaching the allowed number of iterations: 7\n")));

    // A restart from the best point of a converged run converges again where it was.
    const double bowlStart[] = { 0.0, 0.0, 0.0 };
    SimplexMinimizer bowl(3, bowlStart, shiftedBowl);
    bowl.minimize(1e-14, 5000);
    double first = bowl.result(best, spread, iterations);
    // Copied because best refers to storage the test does not own, and restart() rebuilds the
    // simplex.
    const std::vector<double> found(best, best + 3);
    bowl.restart(found.data());
    bowl.minimize(1e-14, 10000);
    // Saved here because the next result() call overwrites iterations.
    const int before = iterations;
    QVERIFY(bowl.result(best, spread, iterations) <= first);
    QVERIFY(iterations > before);
    COMPARE_DOUBLE(best[0], 2.0, 1e-5);
    COMPARE_DOUBLE(best[1], -1.0, 1e-5);
    COMPARE_DOUBLE(best[2], 0.5, 1e-5);
}

QTEST_GUILESS_MAIN(tst_SimplexMinimizer)
#include "tst_simplexminimizer.moc"
