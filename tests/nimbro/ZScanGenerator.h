#pragma once
// Generated z-scans for the well-bottom tests: Poisson counts of a flat background with
// Gaussian bumps (the bottoms), from a fixed seed.

#include <QList>

#include <algorithm>
#include <cmath>
#include <random>

namespace ZScanGen {

struct Bump
{
    int position = 0;
    double amplitude = 0.0;
};

inline QList<unsigned short> make(
    int n, double background, const QList<Bump>& bumps, double sigma, unsigned seed)
{
    std::mt19937 gen(seed);
    QList<unsigned short> counts(n);
    for (int i = 0; i < n; ++i) {
        double rate = background;
        for (const Bump& b : bumps)
            rate += b.amplitude * std::exp(-std::pow(i - b.position, 2) / (2.0 * sigma * sigma));
        std::poisson_distribution<int> poisson(rate);
        counts[i] = (unsigned short)std::min(poisson(gen), 65535);
    }
    return counts;
}

} // namespace ZScanGen
