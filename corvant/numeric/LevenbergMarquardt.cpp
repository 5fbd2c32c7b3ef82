#include "LevenbergMarquardt.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// A step that lowers the value by less than this share of it counts as no progress; near an ill-
// conditioned minimum the steps shrink by a steady ratio, so what remains is a few times this.
constexpr double Stationary = 1e-9;
// Damping beyond which no downhill step is left.
constexpr double MaxDamping = 1e20;
// Steps of a coarse smoothing stage at most.
constexpr int CoarseStageSteps = 400;
} // namespace

LevenbergMarquardt::LevenbergMarquardt(
    const Model& model, int parameters, int points, const double* weights, Norm norm)
    : m_model(model)
    , m_n(std::max(parameters, 0))
    , m_m(std::max(points, 0))
    , m_w(weights)
    , m_norm(norm)
    , m_d(size_t(m_m))
    , m_trialD(size_t(m_m))
    , m_jacobian(size_t(m_m) * size_t(m_n))
    , m_trialJacobian(size_t(m_m) * size_t(m_n))
    , m_a(size_t(m_n) * size_t(m_n))
    , m_g(size_t(m_n))
    , m_scale(size_t(m_n))
    , m_step(size_t(m_n))
    , m_chol(size_t(m_n) * size_t(m_n))
    , m_trial(size_t(m_n))
    , m_v(size_t(m_m))
    , m_vd(size_t(m_m))
    , m_lower(size_t(m_n))
    , m_upper(size_t(m_n))
    , m_moving(size_t(m_n))
{
    for (int j = 0; j < m_n; ++j) {
        m_lower[size_t(j)] = model.lowerBound(j);
        m_upper[size_t(j)] = model.upperBound(j);
    }
}

void LevenbergMarquardt::clipTrial()
{
    for (int j = 0; j < m_n; ++j)
        m_trial[size_t(j)] = std::clamp(m_trial[size_t(j)], m_lower[size_t(j)], m_upper[size_t(j)]);
}

double LevenbergMarquardt::valueOf(const double* d) const
{
    double sum = 0.0;
    if (m_norm == Norm::Squares)
        for (int i = 0; i < m_m; ++i)
            sum += m_w[i] * (d[i] * d[i]);
    else
        for (int i = 0; i < m_m; ++i)
            sum += m_w[i] * std::fabs(d[i]);
    return sum;
}

bool LevenbergMarquardt::solve(double lambda, const std::vector<bool>& free)
{
    const int n = m_n;
    // Cholesky factor of A + lambda diag(D) over the free coordinates; a fixed one gets a unit row.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c <= r; ++c) {
            double s = free[size_t(r)] && free[size_t(c)] ? m_a[size_t(r * n + c)] : (r == c ? 1.0 : 0.0);
            if (r == c && free[size_t(r)])
                s += lambda * m_scale[size_t(r)];
            for (int k = 0; k < c; ++k)
                s -= m_chol[size_t(r * n + k)] * m_chol[size_t(c * n + k)];
            if (r == c) {
                if (!(s > 0.0))
                    return false;
                m_chol[size_t(r * n + r)] = std::sqrt(s);
            } else {
                m_chol[size_t(r * n + c)] = s / m_chol[size_t(c * n + c)];
            }
        }
    for (int r = 0; r < n; ++r) {
        double s = free[size_t(r)] ? -m_g[size_t(r)] : 0.0;
        for (int k = 0; k < r; ++k)
            s -= m_chol[size_t(r * n + k)] * m_step[size_t(k)];
        m_step[size_t(r)] = s / m_chol[size_t(r * n + r)];
    }
    for (int r = n; r-- > 0;) {
        double s = m_step[size_t(r)];
        for (int k = r + 1; k < n; ++k)
            s -= m_chol[size_t(k * n + r)] * m_step[size_t(k)];
        m_step[size_t(r)] = s / m_chol[size_t(r * n + r)];
    }
    for (int r = 0; r < n; ++r)
        if (!std::isfinite(m_step[size_t(r)]))
            return false;
    return true;
}

double LevenbergMarquardt::stageValue(const double* d, double smoothing) const
{
    if (m_norm == Norm::Squares)
        return valueOf(d);
    double sum = 0.0;
    const double e2 = smoothing * smoothing;
    for (int i = 0; i < m_m; ++i)
        sum += m_w[i] * std::sqrt(d[i] * d[i] + e2);
    return sum;
}

double LevenbergMarquardt::descend(
    std::vector<double>& p, const std::vector<bool>& free, int maxIterations, Smoothing from)
{
    const int n = m_n, m = m_m;
    m_iterations = 0;
    if (int(p.size()) != n || int(free.size()) != n
        || !m_model.deviations(p.data(), m_d.data(), m_jacobian.data()))
        return std::numeric_limits<double>::infinity();
    if (!std::isfinite(valueOf(m_d.data())))
        return std::numeric_limits<double>::infinity();

    // Absolute deviations are reached through sqrt(d^2 + e^2), whose minimum tends to theirs as e
    // falls: stage by stage from a tenth of the mean deviation down to a billionth of it. Each step
    // solves the least-squares problem weighted by w_i / sqrt(d_i^2 + e^2), which lies above the
    // smoothed sum and touches it at the current point, so a step that lowers it lowers the sum.
    double smoothing = 0.0, finest = 0.0;
    if (m_norm == Norm::Absolute) {
        double weight = 0.0;
        for (int i = 0; i < m; ++i)
            weight += m_w[i];
        const double mean = valueOf(m_d.data()) / std::max(weight, 1e-300);
        if (!(mean > 0.0))
            return valueOf(m_d.data());
        double largest = 0.0;
        for (int i = 0; i < m; ++i)
            largest = std::max(largest, std::fabs(m_d[size_t(i)]));
        smoothing = from == Smoothing::Wide ? largest : 0.1 * mean;
        finest = 1e-9 * mean;
    }
    std::fill(m_scale.begin(), m_scale.end(), 0.0);
    std::vector<bool>& moving = m_moving;

    for (;;) {
        double value = stageValue(m_d.data(), smoothing);
        double lambda = 1e-3;
        double growth = 2.0;
        int quiet = 0;
        // A coarse stage only leads the way to the finer ones: its minimum may lie at infinity.
        const int stageEnd = m_norm == Norm::Absolute && from == Smoothing::Wide && smoothing > finest
            ? std::min(maxIterations, m_iterations + CoarseStageSteps)
            : maxIterations;
        while (m_iterations < stageEnd && quiet < 2) {
            // The weight of each term in the gradient, w or w / sqrt(d^2 + e^2), times its deviation,
            // and in the curvature: w for squares, w e^2 / (d^2 + e^2)^(3/2) for the smoothed
            // absolute values.
            const double e2 = smoothing * smoothing;
            for (int i = 0; i < m; ++i) {
                const double di = m_d[size_t(i)];
                const double v = m_norm == Norm::Squares ? m_w[i] : m_w[i] / std::sqrt(di * di + e2);
                m_vd[size_t(i)] = v * di;
                m_v[size_t(i)] = m_norm == Norm::Squares ? v : v * e2 / (di * di + e2);
            }
            // Normal equations, column by column of the Jacobian; the rows of the coordinates that
            // do not move are left out when solving.
            const double* jacobian = m_jacobian.data();
            for (int j = 0; j < n; ++j) {
                double g = 0.0;
                for (int i = 0; i < m; ++i)
                    g += m_vd[size_t(i)] * jacobian[size_t(i * n + j)];
                m_g[size_t(j)] = g;
                for (int k = 0; k <= j; ++k) {
                    double a = 0.0;
                    for (int i = 0; i < m; ++i)
                        a += m_v[size_t(i)] * jacobian[size_t(i * n + j)] * jacobian[size_t(i * n + k)];
                    m_a[size_t(j * n + k)] = m_a[size_t(k * n + j)] = a;
                }
            }
            bool any = false;
            for (int j = 0; j < n; ++j) {
                const double diagonal = m_a[size_t(j * n + j)];
                // A coordinate the deviations do not depend on here stays where it is, and so does
                // one on a bound that the descent would push across it.
                const bool held = (p[size_t(j)] <= m_lower[size_t(j)] && m_g[size_t(j)] > 0.0)
                    || (p[size_t(j)] >= m_upper[size_t(j)] && m_g[size_t(j)] < 0.0);
                moving[size_t(j)] = free[size_t(j)] && diagonal > 0.0 && std::isfinite(diagonal) && !held;
                m_scale[size_t(j)] = std::max(m_scale[size_t(j)], diagonal);
                any = any || moving[size_t(j)];
            }
            if (!any)
                break;

            bool accepted = false;
            while (!accepted && lambda < MaxDamping) {
                if (!solve(lambda, moving)) {
                    lambda *= growth;
                    growth *= 2.0;
                    continue;
                }
                for (int j = 0; j < n; ++j)
                    m_trial[size_t(j)] = p[size_t(j)] + m_step[size_t(j)];
                clipTrial();
                for (int j = 0; j < n; ++j)
                    m_step[size_t(j)] = m_trial[size_t(j)] - p[size_t(j)];
                // The derivatives come with the deviations, ready for the next step when this one is taken.
                const bool finite
                    = m_model.deviations(m_trial.data(), m_trialD.data(), m_trialJacobian.data());
                const double trialValue = finite ? stageValue(m_trialD.data(), smoothing)
                                                 : std::numeric_limits<double>::infinity();
                if (!(trialValue < value)) {
                    lambda *= growth;
                    growth *= 2.0;
                    continue;
                }
                // The reduction the quadratic model foresaw: -2 step.g - step.A.step for squares,
                // half of it for the smoothed absolute values.
                double predicted = 0.0;
                for (int j = 0; j < n; ++j) {
                    double as = 0.0;
                    for (int k = 0; k < n; ++k)
                        as += m_a[size_t(j * n + k)] * m_step[size_t(k)];
                    predicted -= m_step[size_t(j)] * (2.0 * m_g[size_t(j)] + as);
                }
                if (m_norm == Norm::Absolute)
                    predicted *= 0.5;
                const double gain = predicted > 0.0 ? (value - trialValue) / predicted : 0.5;
                const double t = 2.0 * gain - 1.0;
                lambda *= std::max(1.0 / 3.0, 1.0 - t * t * t);
                growth = 2.0;
                quiet = value - trialValue <= Stationary * value ? quiet + 1 : 0;
                value = trialValue;
                p.swap(m_trial);
                m_d.swap(m_trialD);
                m_jacobian.swap(m_trialJacobian);
                accepted = true;
            }
            ++m_iterations;
            if (!accepted)
                break;
        }
        if (m_norm == Norm::Squares || smoothing <= finest || m_iterations >= maxIterations)
            break;
        smoothing *= from == Smoothing::Wide ? 0.01 : 0.1;
    }
    return valueOf(m_d.data());
}
