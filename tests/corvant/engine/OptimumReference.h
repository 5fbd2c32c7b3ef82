#pragma once
// The optimum of a curve model's weighted objective found by another method than the library's:
// a multi-start Levenberg-Marquardt over the model written out here. It searches the curves the
// library can read concentrations from: the bottom at or above its bound (held there by an active
// set when a step would cross it) and the top above the bottom (through the logarithm of their
// distance), the EC50 through its logarithm. The weighted sum of absolute residuals is reached
// through smooth stand-ins tightened stage by stage. The library's simplex never enters it.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace OptimumReference {

// EC50: B + (T - B) / ((E / (x + 1e-10))^s + 1)^a; TwoComponent: the same with (E, s, a) of the
// first half below the crossover and of the second from it on; Standard: T + (B - T) / ((x / E)^s +
// 1)^a; Competitive: D + (A - D) / ((x / C)^S + 1)^G, with A in the place of B and D of T.
enum class Form { EC50, TwoComponent, Standard, Competitive };

// Curve parameters: 0 bottom (bounded below), 1 top, 2 ln E, 3 s, 4 a, 5 ln E of the second half,
// 6 its s, 7 its a.
using Full = std::array<double, 8>;

struct Problem
{
    Form form = Form::EC50;
    bool five = false; // the asymmetry is fitted (else held at 1)
    bool absolute = false; // sum of w * |residual| rather than w * residual^2
    double lowestB = 0.0; // the bottom stays at or above it
    double crossover = 0.0;
    std::vector<double> x, y, w;
    // The search stays in a wide box: the EC50s within 10^4 times beyond the concentrations, the top
    // at most 10^3 spans of the responses above the bottom, slopes within +-30 and asymmetries within
    // [0.01, 100]. A run that ends on its edge is running off towards a limit at infinity (a power
    // law, a step, a curve whose top or EC50 grows without end) rather than into a minimum. Set by box().
    double lnEMin = -1e300, lnEMax = 1e300, lnSpanMax = 1e300;
    static constexpr double SlopeMax = 30.0, AsymmetryMin = 0.01, AsymmetryMax = 100.0;

    void box()
    {
        double lo = 1e300, hi = -1e300;
        for (double xi : x)
            if (xi > 0.0) {
                lo = std::min(lo, std::log(xi));
                hi = std::max(hi, std::log(xi));
            }
        lnEMin = lo - std::log(1e4);
        lnEMax = hi + std::log(1e4);
        const auto [yMin, yMax] = std::minmax_element(y.cbegin(), y.cend());
        lnSpanMax = std::log(1e3 * std::max(*yMax - *yMin, 1e-12));
    }
    // Moves the search parameters z into the box.
    void clamp(std::array<double, 8>& z) const
    {
        z[1] = std::min(z[1], lnSpanMax);
        for (int h : { 2, 5 }) {
            z[h] = std::clamp(z[h], lnEMin, lnEMax);
            z[h + 1] = std::clamp(z[h + 1], -SlopeMax, SlopeMax);
            z[h + 2] = std::clamp(z[h + 2], AsymmetryMin, AsymmetryMax);
        }
    }
    // Whether the search parameters z lie on (or within a hair of) an edge of the box, counting only
    // the parameters the form fits.
    bool onEdge(const std::array<double, 8>& z) const
    {
        const auto near = [](double v, double edge, double hair) { return std::fabs(v - edge) <= hair; };
        if (near(z[1], lnSpanMax, 1e-3))
            return true;
        for (int h : { 2, 5 }) {
            if (h == 5 && form != Form::TwoComponent)
                break;
            if (near(z[h], lnEMin, 1e-3) || near(z[h], lnEMax, 1e-3)
                || std::fabs(z[h + 1]) >= SlopeMax * (1.0 - 1e-4))
                return true;
            if (five && (z[h + 2] <= AsymmetryMin * (1.0 + 1e-3) || z[h + 2] >= AsymmetryMax * (1.0 - 1e-4)))
                return true;
        }
        return false;
    }

    std::vector<int> freeIndices() const
    {
        if (form == Form::TwoComponent)
            return five ? std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7 } : std::vector<int> { 0, 1, 2, 3, 5, 6 };
        return five ? std::vector<int> { 0, 1, 2, 3, 4 } : std::vector<int> { 0, 1, 2, 3 };
    }

    double curve(const Full& p, double xi) const
    {
        switch (form) {
        case Form::EC50:
            return p[0] + (p[1] - p[0]) / std::pow(std::pow(std::exp(p[2]) / (xi + 1e-10), p[3]) + 1.0, p[4]);
        case Form::TwoComponent: {
            const int h = crossover > xi ? 2 : 5;
            return p[0]
                + (p[1] - p[0]) / std::pow(std::pow(std::exp(p[h]) / (xi + 1e-10), p[h + 1]) + 1.0, p[h + 2]);
        }
        case Form::Standard:
        case Form::Competitive:
            return p[1] + (p[0] - p[1]) / std::pow(std::pow(xi / std::exp(p[2]), p[3]) + 1.0, p[4]);
        }
        return 0.0;
    }

    // The same curve through exponentials and logarithms, for the search; lx holds ln(x + 1e-10),
    // lxs ln x.
    double fastCurve(const Full& p, size_t i) const
    {
        const auto fraction = [](double lnU, double a) {
            if (lnU > 700.0)
                return a == 0.0 ? 1.0 : 0.0;
            return std::exp(-a * std::log1p(std::exp(lnU)));
        };
        switch (form) {
        case Form::EC50:
            return p[0] + (p[1] - p[0]) * fraction(p[3] == 0.0 ? 0.0 : p[3] * (p[2] - lx[i]), p[4]);
        case Form::TwoComponent: {
            const int h = crossover > x[i] ? 2 : 5;
            return p[0]
                + (p[1] - p[0]) * fraction(p[h + 1] == 0.0 ? 0.0 : p[h + 1] * (p[h] - lx[i]), p[h + 2]);
        }
        case Form::Standard:
        case Form::Competitive:
            return p[1] + (p[0] - p[1]) * fraction(p[3] == 0.0 ? 0.0 : p[3] * (lxs[i] - p[2]), p[4]);
        }
        return 0.0;
    }
    std::vector<double> lx, lxs;
    void takeLogs()
    {
        lx.resize(x.size());
        lxs.resize(x.size());
        for (size_t i = 0; i < x.size(); ++i) {
            lx[i] = std::log(x[i] + 1e-10);
            lxs[i] = std::log(x[i]);
        }
    }

    // The objective the library minimises, at the curve parameters.
    double objective(const Full& p) const
    {
        double sum = 0.0;
        for (size_t i = 0; i < x.size(); ++i) {
            const double d = curve(p, x[i]) - y[i];
            sum += w[i] * (absolute ? std::fabs(d) : d * d);
        }
        return std::isnan(sum) ? std::numeric_limits<double>::infinity() : sum;
    }
};

// The search runs on z: z[0] the bottom, z[1] ln(top - bottom), the rest as the curve parameters.
inline Full curveOf(const Full& z)
{
    Full p = z;
    p[1] = z[0] + std::exp(z[1]);
    return p;
}

// Levenberg-Marquardt on the residuals sqrt(w) * d (or sqrt(w) * (d^2 + eps^2)^(1/4) when eps > 0)
// from z, with the bottom kept at or above lowestB.
inline void levenbergMarquardt(const Problem& pr, Full& z, double eps)
{
    const std::vector<int> idx = pr.freeIndices();
    const size_t n = idx.size(), m = pr.x.size();
    auto residuals = [&](const Full& q, std::vector<double>& r) {
        const Full p = curveOf(q);
        double F = 0.0;
        for (size_t i = 0; i < m; ++i) {
            const double d = pr.fastCurve(p, i) - pr.y[i];
            const double sw = std::sqrt(pr.w[i]);
            r[i] = eps > 0.0 ? sw * std::sqrt(std::sqrt(d * d + eps * eps)) : sw * d;
            F += r[i] * r[i];
        }
        return std::isfinite(F) ? F : std::numeric_limits<double>::infinity();
    };
    std::vector<double> r(m), rt(m), J(m * n), A(n * n), g(n), M(n * n), s(n);
    double F = residuals(z, r);
    if (!std::isfinite(F))
        return;
    double lambda = 1e-3;
    int quiet = 0;
    for (int iter = 0; iter < 400 && quiet < 3; ++iter) {
        for (size_t j = 0; j < n; ++j) {
            Full q = z;
            const double h = 1e-7 * std::max(std::fabs(z[idx[j]]), 1e-3);
            q[idx[j]] += h;
            residuals(q, rt);
            for (size_t i = 0; i < m; ++i)
                J[i * n + j] = (rt[i] - r[i]) / h;
        }
        std::fill(A.begin(), A.end(), 0.0);
        std::fill(g.begin(), g.end(), 0.0);
        for (size_t i = 0; i < m; ++i)
            for (size_t j = 0; j < n; ++j) {
                g[j] += J[i * n + j] * r[i];
                for (size_t k = 0; k < n; ++k)
                    A[j * n + k] += J[i * n + j] * J[i * n + k];
            }
        bool accepted = false;
        while (!accepted && lambda < 1e16) {
            // With the bottom free first; held at its bound when the step would cross it.
            for (int pass = 0; pass < 2 && !accepted; ++pass) {
                const bool hold = pass == 1;
                M = A;
                for (size_t j = 0; j < n; ++j) {
                    M[j * n + j] += lambda * (A[j * n + j] + 1e-12);
                    s[j] = -g[j];
                }
                if (hold) {
                    // The bottom moves onto its bound; the others solve with that move given.
                    const double d0 = pr.lowestB - z[0];
                    for (size_t k = 1; k < n; ++k)
                        s[k] -= M[k * n] * d0;
                    for (size_t k = 0; k < n; ++k)
                        M[k] = M[k * n] = 0.0;
                    M[0] = 1.0;
                    s[0] = d0;
                }
                // Gaussian elimination with partial pivoting.
                bool singular = false;
                for (size_t c = 0; c < n && !singular; ++c) {
                    size_t piv = c;
                    for (size_t rr = c + 1; rr < n; ++rr)
                        if (std::fabs(M[rr * n + c]) > std::fabs(M[piv * n + c]))
                            piv = rr;
                    if (!(std::fabs(M[piv * n + c]) > 0.0)) {
                        singular = true;
                        break;
                    }
                    for (size_t k = 0; k < n; ++k)
                        std::swap(M[c * n + k], M[piv * n + k]);
                    std::swap(s[c], s[piv]);
                    for (size_t rr = c + 1; rr < n; ++rr) {
                        const double f = M[rr * n + c] / M[c * n + c];
                        for (size_t k = c; k < n; ++k)
                            M[rr * n + k] -= f * M[c * n + k];
                        s[rr] -= f * s[c];
                    }
                }
                if (singular)
                    continue;
                for (size_t c = n; c-- > 0;) {
                    for (size_t k = c + 1; k < n; ++k)
                        s[c] -= M[c * n + k] * s[k];
                    s[c] /= M[c * n + c];
                }
                Full q = z;
                for (size_t j = 0; j < n; ++j)
                    q[idx[j]] += s[j];
                if (hold)
                    q[0] = pr.lowestB;
                else if (q[0] < pr.lowestB)
                    continue;
                pr.clamp(q);
                const double Fq = residuals(q, rt);
                if (Fq < F) {
                    quiet = (F - Fq) <= 1e-13 * F ? quiet + 1 : 0;
                    z = q;
                    F = Fq;
                    r.swap(rt);
                    accepted = true;
                }
            }
            if (accepted)
                lambda = std::max(lambda / 3.0, 1e-12);
            else
                lambda *= 4.0;
        }
        if (!accepted)
            break;
    }
}

// The lowest objective reached from every start (curve parameters, top above bottom) at a point
// inside the box, whose curve goes to best; escaped receives the lowest value of the runs that ended
// on its edge, running off towards a limit at infinity (infinity for none).
inline double optimum(
    Problem pr, const std::vector<Full>& starts, Full* best = nullptr, double* escaped = nullptr)
{
    pr.takeLogs();
    const double yMin = *std::min_element(pr.y.cbegin(), pr.y.cend());
    const double yMax = *std::max_element(pr.y.cbegin(), pr.y.cend());
    const double scale = std::max(std::fabs(yMax - yMin), 1e-12);
    double lowest = std::numeric_limits<double>::infinity();
    if (escaped)
        *escaped = std::numeric_limits<double>::infinity();
    const auto keep = [&](const Full& z) {
        const double v = pr.objective(curveOf(z));
        if (pr.onEdge(z)) {
            if (escaped)
                *escaped = std::min(*escaped, v);
            return;
        }
        if (v < lowest) {
            lowest = v;
            if (best)
                *best = curveOf(z);
        }
    };
    for (const Full& start : starts) {
        Full z = start;
        z[0] = std::max(start[0], pr.lowestB + 1e-6 * scale);
        z[1] = std::log(std::max(start[1] - z[0], 1e-6 * scale));
        pr.clamp(z);
        if (!pr.absolute) {
            levenbergMarquardt(pr, z, 0.0);
            keep(z);
            continue;
        }
        // The sum of absolute residuals through smooth stand-ins that approach it.
        for (double eps = 1e-2 * scale; eps > 1e-9 * scale; eps /= 100.0) {
            levenbergMarquardt(pr, z, eps);
            keep(z);
        }
    }
    return lowest;
}

// Starts spread over the data: bottom and top at the extreme responses, EC50s across the
// concentrations, slopes of either sign (a positive slope rises from the bottom to the top in
// every form), and asymmetries below, at and above 1.
inline std::vector<Full> startsFor(const Problem& pr)
{
    std::vector<double> logs;
    for (double xi : pr.x)
        if (xi > 0.0)
            logs.push_back(std::log(xi));
    const double lo = logs.empty() ? 0.0 : *std::min_element(logs.cbegin(), logs.cend());
    const double hi = logs.empty() ? 0.0 : *std::max_element(logs.cbegin(), logs.cend());
    const double yMin = *std::min_element(pr.y.cbegin(), pr.y.cend());
    const double yMax = *std::max_element(pr.y.cbegin(), pr.y.cend());
    std::vector<Full> starts;
    const std::vector<double> asym
        = pr.five ? std::vector<double> { 0.5, 1.0, 2.0 } : std::vector<double> { 1.0 };
    for (double f : { 0.25, 0.5, 0.75 })
        for (double s : { -1.0, 1.0 })
            for (double a : asym) {
                const double lnE = lo + f * (hi - lo);
                starts.push_back(Full { yMin, yMax, lnE, s, a, lnE, s, a });
            }
    return starts;
}

} // namespace OptimumReference
