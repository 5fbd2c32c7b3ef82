#pragma once
// Curves for the similarity tests: power-law standards stored straight into the curve map, and an
// independent parallel-line analysis (ordinary least squares on the log-log scale, Fieller limits).

#include "CurveFitCIALogistic.h"
#include "QuantitativeAnalysisProbe.h"

#include <QList>

#include <cmath>
#include <random>
#include <vector>

namespace SimilarityFixture {

class Engine : public QuantitativeAnalysisProbe
{
public:
    using QuantitativeAnalysis::CalculateVarianceOfEstimators;
    using QuantitativeAnalysis::FindConfIntervalSlopeDiff;
    using QuantitativeAnalysis::SelectLinearRange;
};

// Standards as a curve keeps them: ascending concentration, groups lying together.
struct Standards
{
    QList<double> concs;
    QList<double> responses;
    QList<unsigned char> reps;
};

// groups groups of `replicates` points at concentrations lowest * 2^g, responses a * x^b times
// (1 + relNoise * normal) from a seeded generator; every concentration divided by `shift`.
inline Standards powerLaw(int groups, int replicates, double a, double b, double relNoise, unsigned seed,
    double shift = 1.0, double lowest = 1.0)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    Standards s;
    for (int g = 0; g < groups; ++g) {
        const double x = lowest * std::pow(2.0, g);
        for (int k = 0; k < replicates; ++k) {
            s.concs << x / shift;
            s.responses << a * std::pow(x, b) * (1.0 + relNoise * normal(gen));
        }
        s.reps << (unsigned char)replicates;
    }
    return s;
}

// Stores the standards under id as a curve of the given competitive type, without a fit: the
// similarity test reads only the standards and the type.
inline void store(Engine& qa, const QString& id, const Standards& s, int type = SCCIALogistic4PL)
{
    auto* curve = new CurveFitCIALogistic;
    curve->init(2, type, 2000, 1e-5);
    curve->setStandardsData(s.responses, s.responses, s.responses, s.concs, s.reps);
    qa.curves().insert(id, curve); // destroys a curve stored there before
}

struct Line
{
    double a0 = 0, a1 = 0; // intercept, slope
    double varA0 = 0, varA1 = 0; // from (X'X)^-1 s^2
    double covariance = 0;
    int n = 0;
};

// Ordinary least squares through the normal equations.
inline Line ols(const std::vector<double>& x, const std::vector<double>& y)
{
    Line l;
    l.n = int(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    const double det = l.n * sxx - sx * sx;
    l.a1 = (l.n * sxy - sx * sy) / det;
    l.a0 = (sxx * sy - sx * sxy) / det;
    double rss = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double r = y[i] - l.a0 - l.a1 * x[i];
        rss += r * r;
    }
    const double s2 = rss / (l.n - 2);
    l.varA0 = s2 * sxx / det;
    l.varA1 = s2 * l.n / det;
    l.covariance = -s2 * sx / det;
    return l;
}

// Two-sided 95 % Student-t quantiles (the 0.975 quantile) for even degrees of freedom 4 .. 40.
inline double t975(int df)
{
    static const double table[] = { 2.776445, 2.446912, 2.306004, 2.228139, 2.178813, 2.144787, 2.119905,
        2.100922, 2.085963, 2.073873, 2.063899, 2.055529, 2.048407, 2.042272, 2.036933, 2.032245, 2.028094,
        2.024394, 2.021075 };
    return df >= 4 && df <= 40 && df % 2 == 0 ? table[(df - 4) / 2] : NAN;
}

struct Potency
{
    double rp = 0, lower = 0, upper = 0;
};

// Relative potency of test against reference from their log-log lines, with Fieller limits for
// the ratio (test intercept - reference intercept) / reference slope.
inline Potency fieller(const Line& ref, const Line& test)
{
    Potency p;
    const double theta1 = test.a0 - ref.a0, theta2 = ref.a1;
    p.rp = std::exp(theta1 / theta2);
    const double t = t975(ref.n + test.n - 2);
    const double v11 = ref.varA0 + test.varA0, v22 = ref.varA1, v12 = v22 * theta1 / theta2;
    const double t2 = t * t;
    const double f0 = theta1 * theta1 - t2 * v11, f1 = theta2 * theta1 - t2 * v12,
                 f2 = theta2 * theta2 - t2 * v22;
    const double D = f1 * f1 - f0 * f2;
    p.lower = std::exp((f1 - std::sqrt(D)) / f2);
    p.upper = std::exp((f1 + std::sqrt(D)) / f2);
    return p;
}

// ln concentration and ln response of the points of groups [first, end) of s.
inline void logPoints(const Standards& s, int first, int end, std::vector<double>& x, std::vector<double>& y)
{
    int at = 0;
    for (int g = 0; g < s.reps.size(); ++g) {
        for (int k = 0; k < s.reps[g]; ++k, ++at)
            if (g >= first && g < end) {
                x.push_back(std::log(s.concs[at]));
                y.push_back(std::log(s.responses[at]));
            }
    }
}

} // namespace SimilarityFixture
