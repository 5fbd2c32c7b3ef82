/*
 * Minimizes a function of n parameters without derivatives by moving a simplex of n + 1 vertices
 * downhill. The constructor or restart builds and evaluates the simplex, minimize replaces its
 * worst vertex or shrinks it step by step, and result reads what minimize recorded. Coordinates
 * and values sit in two parallel arrays, so a vertex that moves must have its value stored in the
 * same step.
 */
#include "SimplexMinimizer.h"

#include <cmath>
#include <cstdio>

namespace {
// Double precision machine epsilon; it keeps the spread's denominator above zero when both values
// are 0.
constexpr double kEpsilon = 2.220446049250313e-16;
}

SimplexMinimizer::SimplexMinimizer(int n, const double* start, ObjectiveFunction objective)
    : m_n(n < 0 ? 0 : n)
    , m_vertices(std::size_t(m_n + 1) * std::size_t(m_n))
    , m_values(std::size_t(m_n + 1))
    , m_objective(objective)
{
    buildSimplex(start);
}

// Vertex 0 is the start itself; vertex j differs from it in coordinate j - 1 alone, so the n edges
// span the space.
void SimplexMinimizer::buildSimplex(const double* start)
{
    for (int j = 0; j <= m_n; ++j) {
        double* v = vertex(j);
        for (int i = 0; i < m_n; ++i)
            v[i] = start[i];
        if (j > 0) {
            double& c = v[j - 1];
            // Scaling would leave a zero coordinate where it is and make the simplex flat, so zero
            // gets a fixed offset; 2.0 becomes 2.1.
            c = (c == 0.0) ? 0.00025 : c * 1.05;
        }
        m_values[j] = m_objective(v);
    }
}

void SimplexMinimizer::restart(const double* start)
{
    // start may point at a vertex of this simplex.
    const std::vector<double> copy(start, start + m_n);
    // Without the copy, a start inside m_vertices could be shifted by its own 5% step and then
    // copied into later vertices.
    buildSimplex(copy.data());
    m_bestIndex = 0;
}

int SimplexMinimizer::minimize(double tolerance, int maxIterations)
{
    // A limit below 1 would never be reached by the counter.
    if (maxIterations < 1)
        maxIterations = 1;
    const int n = m_n;
    std::vector<double> centroid(n), reflected(n), expanded(n), contracted(n);

    // After a restart the count goes on from the iterations already done.
    for (int i = m_iterations;;) {
        int best = 0;
        int worst = 0;
        for (int j = 1; j <= n; ++j) {
            if (m_values[j] < m_values[best])
                best = j;
            if (m_values[j] > m_values[worst])
                worst = j;
        }
        int second = -1;
        for (int j = 0; j <= n; ++j) {
            if (j == worst)
                continue;
            if (second < 0 || m_values[j] > m_values[second])
                second = j;
        }
        if (second < 0)
            second = worst; // a simplex of one vertex (n = 0)

        const double vBest = m_values[best];
        const double vWorst = m_values[worst];
        // Relative gap between worst and best: values 1.0 and 1.2 give 2 * 0.2 / 2.2, about 0.18.
        // Equal values give 0, which still needs a tolerance above 0 to stop.
        const double spread = 2.0 * (vWorst - vBest) / (std::fabs(vWorst) + std::fabs(vBest) + kEpsilon);
        if (tolerance > spread) {
            m_spread = spread;
            m_bestIndex = best;
            m_iterations = i;
            return 0;
        }

        for (int k = 0; k < n; ++k)
            centroid[k] = 0.0;
        for (int j = 0; j <= n; ++j) {
            if (j == worst)
                continue;
            const double* v = vertex(j);
            for (int k = 0; k < n; ++k)
                centroid[k] += v[k];
        }
        for (int k = 0; k < n; ++k)
            centroid[k] /= double(n);

        double* w = vertex(worst);
        // With centroid 1 and worst 3 in one coordinate, the reflection lands on -1 and the
        // expansion below on -5.
        for (int k = 0; k < n; ++k)
            reflected[k] = centroid[k] + m_reflection * (centroid[k] - w[k]);
        const double fr = m_objective(reflected.data());

        auto replaceWorst = [&](const std::vector<double>& p, double value) {
            for (int k = 0; k < n; ++k)
                w[k] = p[k];
            m_values[worst] = value;
        };

        if (fr < vBest) {
            // The expansion steps from the reflected point, not from the centroid.
            for (int k = 0; k < n; ++k)
                expanded[k] = reflected[k] + m_expansion * (reflected[k] - centroid[k]);
            const double fe = m_objective(expanded.data());
            if (fe < fr)
                replaceWorst(expanded, fe);
            else
                replaceWorst(reflected, fr);
        } else if (fr < m_values[second]) {
            replaceWorst(reflected, fr);
        } else {
            // w points into the simplex, so accepting the reflection first changes the
            // contraction: from centroid 1 and worst 3 it tries 0 after acceptance, 2 otherwise.
            if (fr < m_values[worst])
                replaceWorst(reflected, fr);
            for (int k = 0; k < n; ++k)
                contracted[k] = centroid[k] + m_contraction * (w[k] - centroid[k]);
            const double fk = m_objective(contracted.data());
            if (fk < m_values[worst]) {
                replaceWorst(contracted, fk);
            } else {
                // No trial beat the worst value, so the other vertices move halfway to the best
                // one, costing n evaluations; the best keeps its place and value.
                const double* b = vertex(best);
                for (int j = 0; j <= n; ++j) {
                    if (j == best)
                        continue;
                    double* v = vertex(j);
                    for (int k = 0; k < n; ++k)
                        v[k] = b[k] + m_shrink * (v[k] - b[k]);
                    m_values[j] = m_objective(v);
                }
            }
        }

        ++i;
        if (i >= maxIterations) {
            std::printf("Reaching the allowed number of iterations: %d\n", i);
            std::fflush(stdout);
            // The spread and best index were measured before the step just taken.
            m_spread = spread;
            m_bestIndex = best;
            m_iterations = maxIterations;
            return 0;
        }
    }
}

double SimplexMinimizer::result(double*& bestVertex, double& spread, int& iterations)
{
    bestVertex = vertex(m_bestIndex);
    spread = m_spread;
    iterations = m_iterations;
    return m_values[m_bestIndex];
}
