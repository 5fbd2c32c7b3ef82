#pragma once
// Nelder-Mead downhill simplex over a plain objective function.

#include <vector>

// The objective reads the data of the running fit from FitData and its model's statics.
using ObjectiveFunction = double (*)(const double* parameters);

class SimplexMinimizer
{
public:
    // Builds the starting simplex around start and evaluates its n + 1 vertices.
    SimplexMinimizer(int n, const double* start, ObjectiveFunction objective);
    ~SimplexMinimizer() = default;
    SimplexMinimizer(const SimplexMinimizer&) = delete;
    SimplexMinimizer& operator=(const SimplexMinimizer&) = delete;

    // Iterates until the relative spread of the vertex values falls below tolerance or
    // maxIterations have been done (then a line goes to standard output). Always returns 0.
    int minimize(double tolerance, int maxIterations);

    // Objective value of the recorded best vertex; bestVertex points into this object's storage.
    double result(double*& bestVertex, double& spread, int& iterations);

    // Builds a fresh starting simplex around start, as the constructor does, and keeps the
    // iterations done so far: a later minimize counts on from them towards its limit.
    void restart(const double* start);

private:
    double* vertex(int j) { return m_vertices.data() + std::size_t(j) * std::size_t(m_n); }
    void buildSimplex(const double* start);

    int m_n;
    std::vector<double> m_vertices; // n + 1 vertices of n coordinates, one after the other
    std::vector<double> m_values; // objective value of each vertex
    ObjectiveFunction m_objective;
    int m_bestIndex = 0;
    int m_iterations = 0;
    double m_spread = 0.0;
    const double m_reflection = 1.0;
    const double m_expansion = 2.0;
    const double m_contraction = 0.5;
    const double m_shrink = 0.5;
};
