#pragma once
// Standard sets for the search tests: logistic responses at dilution levels, highest
// concentration first and the blank last, with a reproducible replicate scatter.

#include <QList>

#include <cmath>
#include <cstdint>
#include <random>

struct StandardSet
{
    QList<double> resps;
    QList<double> concs;
    QList<unsigned char> reps;

    int firstOf(int group) const
    {
        int start = 0;
        for (int g = 0; g < group; ++g)
            start += reps[g];
        return start;
    }
};

// Rising (or, with rising false, falling) four-parameter logistic with an asymmetry exponent.
inline double logisticResponse(
    double conc, bool rising, double asymmetry = 1.0, double ec50 = 200.0, double hill = 1.0)
{
    const double low = 100.0, high = 50000.0;
    if (conc <= 0)
        return rising ? low : high;
    const double rise = 1.0 / std::pow(1.0 + std::pow(ec50 / conc, hill), asymmetry);
    return rising ? low + (high - low) * rise : high - (high - low) * rise;
}

// Relative scatter in [-spread, spread], the same for every run with the same seed.
class Scatter
{
public:
    explicit Scatter(uint32_t seed)
        : m_state(seed * 2654435761u + 1u)
    {
    }
    double next(double spread)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return spread * (2.0 * double(m_state >> 8) / double(1u << 24) - 1.0);
    }

private:
    uint32_t m_state;
};

// Groups at levels (highest first, 0 for the blank), reps[g] replicates each.
inline StandardSet logisticSet(const QList<double>& levels, const QList<unsigned char>& reps, bool rising,
    uint32_t seed = 1, double spread = 0.015, double asymmetry = 1.0, double ec50 = 200.0, double hill = 1.0)
{
    StandardSet set;
    set.reps = reps;
    Scatter scatter(seed);
    for (int g = 0; g < levels.size(); ++g) {
        const double y = logisticResponse(levels[g], rising, asymmetry, ec50, hill);
        for (int r = 0; r < reps[g]; ++r) {
            set.concs.append(levels[g]);
            set.resps.append(y * (1.0 + scatter.next(spread)));
        }
    }
    return set;
}

// Eight groups of three: seven standards in threefold steps and the blank.
inline StandardSet eightByThree(bool rising, uint32_t seed = 1)
{
    return logisticSet(
        { 3000, 1000, 333.3, 111.1, 37.04, 12.35, 4.115, 0 }, { 3, 3, 3, 3, 3, 3, 3, 3 }, rising, seed);
}

// The levels of eightByThree(true) and of fallingEightByThree, highest first.
inline const QList<double>& risingLevels();
inline const QList<double>& fallingLevels();

inline const QList<double>& risingLevels()
{
    static const QList<double> levels { 3000, 1000, 333.3, 111.1, 37.04, 12.35, 4.115, 0 };
    return levels;
}
inline const QList<double>& fallingLevels()
{
    static const QList<double> levels { 10000, 2500, 625, 156, 39, 9.8, 2.4, 0 };
    return levels;
}

// Eight groups of three falling with the concentration, the blank last.
inline StandardSet fallingEightByThree(uint32_t seed = 1)
{
    return logisticSet(fallingLevels(), { 3, 3, 3, 3, 3, 3, 3, 3 }, false, seed, 0.005, 1.0, 20.0, 1.0);
}

// Eight groups of three falling from 3 to a true bottom of 0.3 (EC50 20), 2 % normal scatter, the
// blank last: the bottom lies close to the bound of the fitted bottom.
inline StandardSet fallingToLowBottom(uint32_t seed = 17)
{
    StandardSet set;
    set.reps = { 3, 3, 3, 3, 3, 3, 3, 3 };
    std::mt19937 gen(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    for (double conc : fallingLevels())
        for (int r = 0; r < 3; ++r) {
            set.concs.append(conc);
            set.resps.append((3.0 - 2.7 * conc / (conc + 20.0)) * (1.0 + 0.02 * normal(gen)));
        }
    return set;
}

// The same set without the given input points, groups shrunk accordingly.
inline StandardSet without(const StandardSet& set, QList<int> removed)
{
    StandardSet out;
    int index = 0;
    for (unsigned char count : set.reps) {
        unsigned char kept = 0;
        for (int r = 0; r < count; ++r, ++index) {
            if (removed.contains(index))
                continue;
            out.resps.append(set.resps[index]);
            out.concs.append(set.concs[index]);
            ++kept;
        }
        out.reps.append(kept);
    }
    return out;
}

// The set with one response scaled: a planted outlier.
inline StandardSet planted(StandardSet set, int index, double factor)
{
    set.resps[index] *= factor;
    return set;
}
