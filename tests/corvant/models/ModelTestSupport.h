#pragma once
// Standard sets for the curve-model tests and an independent weighted objective with its own
// minimiser, so a model's fit can be judged against the optimum found by another route.

#include "CurveFit.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace ModelTest {

using Curve = std::function<double(double)>;

// Points in ascending order of concentration, replicate groups lying together.
struct Standards
{
    QList<double> concs;
    QList<double> responses;
    QList<unsigned char> reps;
};

// groupConcs ascending; every group gets `replicates` points of curve(conc), each multiplied by
// (1 + relNoise * a standard normal draw) from a generator seeded with `seed`.
inline Standards makeStandards(const QList<double>& groupConcs, int replicates, const Curve& curve,
    double relNoise = 0.0, unsigned seed = 12345)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    Standards s;
    for (double c : groupConcs) {
        for (int k = 0; k < replicates; ++k) {
            const double e = relNoise > 0.0 ? normal(gen) : 0.0;
            s.concs.append(c);
            s.responses.append(curve(c) * (1.0 + relNoise * e));
        }
        s.reps.append((unsigned char)replicates);
    }
    return s;
}

// 8 concentrations, a 1:3 dilution series from 1000 down.
inline QList<double> eightGroups()
{
    QList<double> c;
    double v = 1000.0;
    for (int i = 0; i < 8; ++i, v /= 3.0)
        c.prepend(v);
    return c;
}

// Hands the standards to a model as the engine does (the same responses as DE, EP and blend).
inline void prepare(
    CurveFit& model, int scType, int weightingPower, const Standards& s, int maxIters, double tol)
{
    model.init(weightingPower, scType, maxIters, tol);
    model.setStandardsData(s.responses, s.responses, s.responses, s.concs, s.reps);
}

// Mean or median of each point's replicate group.
inline std::vector<double> groupBases(const Standards& s, bool median)
{
    std::vector<double> out;
    qsizetype first = 0;
    for (unsigned char m : s.reps) {
        std::vector<double> g(s.responses.begin() + first, s.responses.begin() + first + m);
        double base = 0.0;
        if (median) {
            std::sort(g.begin(), g.end());
            base = m % 2 ? g[m / 2] : (g[m / 2 - 1] + g[m / 2]) / 2.0;
        } else {
            for (double v : g)
                base += v;
            base /= m;
        }
        out.insert(out.end(), m, base);
        first += m;
    }
    return out;
}

enum class Rule { ResponseOrMean, Mean, Median };

// The weight of every point: 1 / (base + 1e-10)^power.
inline std::vector<double> weightsOf(const Standards& s, Rule rule, int power)
{
    const std::vector<double> bases = groupBases(s, rule == Rule::Median);
    std::vector<double> w;
    for (qsizetype i = 0; i < s.responses.size(); ++i) {
        const double q
            = rule == Rule::ResponseOrMean && s.responses[i] >= 0.3 ? s.responses[i] : bases[size_t(i)];
        w.push_back(std::pow(q + 1e-10, -double(power)));
    }
    return w;
}

// Sum of w * residual^2 (or w * |residual| when absolute).
inline double objective(
    const Standards& s, const std::vector<double>& w, const Curve& curve, bool absolute = false)
{
    double sum = 0.0;
    for (qsizetype i = 0; i < s.concs.size(); ++i) {
        const double d = curve(s.concs[i]) - s.responses[i];
        sum += w[size_t(i)] * (absolute ? std::fabs(d) : d * d);
    }
    return sum;
}

// A plain Nelder-Mead run (adaptive coefficients, simplex-size stop), restarted from its best
// point until a restart no longer improves, from every start given. Deliberately unlike the
// library's minimiser; slow and thorough.
inline std::vector<double> minimiseThoroughly(const std::function<double(const std::vector<double>&)>& f,
    const std::vector<std::vector<double>>& starts, double* bestValue)
{
    const size_t n = starts.front().size();
    const double alpha = 1.0, gamma = 1.0 + 2.0 / double(n), rho = 0.75 - 1.0 / (2.0 * double(n)),
                 sigma = 1.0 - 1.0 / double(n);
    std::vector<double> best = starts.front();
    double fbest = std::numeric_limits<double>::infinity();
    for (const std::vector<double>& start : starts) {
        std::vector<double> x0 = start;
        double f0 = f(x0);
        for (int restart = 0; restart < 60; ++restart) {
            std::vector<std::vector<double>> v(n + 1, x0);
            std::vector<double> fv(n + 1);
            for (size_t j = 0; j < n; ++j)
                v[j + 1][j] = x0[j] != 0.0 ? x0[j] * 1.1 : 0.01;
            for (size_t j = 0; j <= n; ++j)
                fv[j] = f(v[j]);
            for (int it = 0; it < 20000; ++it) {
                std::vector<size_t> idx(n + 1);
                for (size_t j = 0; j <= n; ++j)
                    idx[j] = j;
                std::sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return fv[a] < fv[b]; });
                const size_t lo = idx[0], hi = idx[n], nh = idx[n - 1];
                double size = 0.0;
                for (size_t j = 0; j <= n; ++j)
                    for (size_t k = 0; k < n; ++k)
                        size = std::max(size, std::fabs(v[j][k] - v[lo][k]) / (std::fabs(v[lo][k]) + 1e-12));
                if (size < 1e-13)
                    break;
                std::vector<double> c(n, 0.0);
                for (size_t j = 0; j <= n; ++j)
                    if (j != hi)
                        for (size_t k = 0; k < n; ++k)
                            c[k] += v[j][k] / double(n);
                auto along = [&](double t) {
                    std::vector<double> p(n);
                    for (size_t k = 0; k < n; ++k)
                        p[k] = c[k] + t * (v[hi][k] - c[k]);
                    return p;
                };
                const std::vector<double> r = along(-alpha);
                const double fr = f(r);
                if (fr < fv[lo]) {
                    const std::vector<double> e = along(-alpha * gamma);
                    const double fe = f(e);
                    if (fe < fr) {
                        v[hi] = e;
                        fv[hi] = fe;
                    } else {
                        v[hi] = r;
                        fv[hi] = fr;
                    }
                } else if (fr < fv[nh]) {
                    v[hi] = r;
                    fv[hi] = fr;
                } else {
                    const bool outside = fr < fv[hi];
                    const std::vector<double> k = along(outside ? -alpha * rho : rho);
                    const double fk = f(k);
                    if (fk < (outside ? fr : fv[hi])) {
                        v[hi] = k;
                        fv[hi] = fk;
                    } else {
                        for (size_t j = 0; j <= n; ++j)
                            if (j != lo) {
                                for (size_t m = 0; m < n; ++m)
                                    v[j][m] = v[lo][m] + sigma * (v[j][m] - v[lo][m]);
                                fv[j] = f(v[j]);
                            }
                    }
                }
            }
            const size_t lo = size_t(std::min_element(fv.begin(), fv.end()) - fv.begin());
            const bool improved = fv[lo] < f0 * (1.0 - 1e-13);
            if (fv[lo] <= f0) {
                x0 = v[lo];
                f0 = fv[lo];
            }
            if (!improved)
                break;
        }
        if (f0 < fbest) {
            fbest = f0;
            best = x0;
        }
    }
    if (bestValue)
        *bestValue = fbest;
    return best;
}

// The five values of a model's parameter report.
struct Parameters
{
    double top = 0.0, bottom = 0.0, EC50 = 0.0, slope = 0.0, asymmetry = 0.0;
};
inline Parameters parametersOf(CurveFit& model)
{
    Parameters p;
    model.GetModelParameters(&p.top, &p.bottom, &p.EC50, &p.slope, &p.asymmetry);
    return p;
}

// The curve families written out independently of the library.
inline double ec50Form(double x, double B, double T, double E, double s, double a = 1.0)
{
    return B + (T - B) / std::pow(std::pow(E / (x + 1e-10), s) + 1.0, a);
}
inline double standardForm(double x, double B, double T, double E, double s, double a = 1.0)
{
    return T + (B - T) / std::pow(std::pow(x / E, s) + 1.0, a);
}

} // namespace ModelTest
