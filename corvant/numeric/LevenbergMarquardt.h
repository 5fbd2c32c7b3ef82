#pragma once
// Levenberg-Marquardt descent of a weighted sum of squared deviations, or of absolute deviations
// through iteratively reweighted steps, for a model given with its Jacobian. Meant to finish a fit
// from a point near a minimum: it goes downhill only and stops at a stationary point, or on the
// bounds of the coordinates that the model sets. Deterministic.

#include <limits>
#include <vector>

class LevenbergMarquardt
{
public:
    // A model of m deviations d_i(p) = curve(x_i; p) - y_i over n parameters.
    class Model
    {
    public:
        virtual ~Model() = default;
        // Writes d (m values) and, unless jacobian is null, the m x n derivatives row by row
        // (jacobian[i * n + j] = d d_i / d p_j). False when a value is not finite.
        virtual bool deviations(const double* p, double* d, double* jacobian) const = 0;
        // The least and the greatest value of coordinate j; a step that would cross one stops on it.
        virtual double lowerBound(int /*j*/) const { return -std::numeric_limits<double>::infinity(); }
        virtual double upperBound(int /*j*/) const { return std::numeric_limits<double>::infinity(); }
    };

    enum class Norm {
        Squares, // sum of w_i d_i^2
        Absolute // sum of w_i |d_i|
    };

    // The first smoothing of absolute deviations: Wide from the largest deviation down by hundreds,
    // each coarse stage held to a few hundred steps; Tight from a tenth of the mean deviation down
    // by tens. They may end in different minima of the absolute sum.
    enum class Smoothing { Wide, Tight };

    // weights holds m values; the model and the weights must outlive the object.
    LevenbergMarquardt(const Model& model, int parameters, int points, const double* weights, Norm norm);

    // Moves the free coordinates of p downhill until the value stops falling; returns the value at
    // p, infinity when the model gives no finite value at the start (p then stays as it was).
    double descend(std::vector<double>& p, const std::vector<bool>& free, int maxIterations,
        Smoothing from = Smoothing::Wide);

    // Steps taken by the last descent.
    int iterations() const { return m_iterations; }

private:
    double valueOf(const double* d) const;
    // The value a stage descends: the squares, or the absolute values smoothed to sqrt(d^2 + e^2).
    double stageValue(const double* d, double smoothing) const;
    // Solves (A + lambda diag(D)) step = -g over the free coordinates; false when not positive definite.
    bool solve(double lambda, const std::vector<bool>& free);
    // Moves m_trial onto the coordinates' bounds where it crossed them.
    void clipTrial();

    const Model& m_model;
    const int m_n;
    const int m_m;
    const double* m_w;
    const Norm m_norm;
    int m_iterations = 0;
    // Work storage, sized once.
    std::vector<double> m_d, m_trialD, m_jacobian, m_trialJacobian, m_a, m_g, m_scale, m_step, m_chol,
        m_trial, m_v, m_vd, m_lower, m_upper;
    std::vector<bool> m_moving;
};
