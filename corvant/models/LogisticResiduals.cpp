#include "LogisticResiduals.h"

#include "FitData.h"

#include <cmath>
#include <limits>

namespace {
// The largest z whose exponential is finite.
const double LargestLnU = std::log(std::numeric_limits<double>::max());
// Logarithms of EC50s and asymmetries stay within half of that range, so that the ratios of an EC50
// to the concentrations and the model's powers of them stay normal numbers as well.
const double LogarithmRange = 0.5 * LargestLnU;
// The curve's own evaluation, (1 + u)^a, rounds 1 + u, which costs f about a times the rounding
// error, and the span multiplies that: up to an asymmetry of 1e5 the rounding stays below 1e-11 of
// the span. Further on, where the objective only approaches a limit, a search finds values that
// the rounding makes low.
const double LargestLnAsymmetry = std::log(1e5);
} // namespace

LogisticResiduals::Layout LogisticResiduals::ec50(bool fiveParameters)
{
    const Half half { 2, 3, fiveParameters ? 4 : -1 };
    return { fiveParameters ? 5 : 4, 1, true, 1.0, true, half, half,
        -std::numeric_limits<double>::infinity() };
}

LogisticResiduals::Layout LogisticResiduals::standard(bool asymmetryFitted)
{
    // Five coordinates whatever the type; the fifth is the asymmetry only when it is fitted.
    const Half half { 2, 3, asymmetryFitted ? 4 : -1 };
    return { 5, 1, false, -1.0, false, half, half, -std::numeric_limits<double>::infinity() };
}

LogisticResiduals::Layout LogisticResiduals::competitive(bool fiveParameters)
{
    const Half half { 2, 1, fiveParameters ? 4 : -1 };
    return { fiveParameters ? 5 : 4, 3, false, -1.0, false, half, half,
        -std::numeric_limits<double>::infinity() };
}

LogisticResiduals::Layout LogisticResiduals::twoComponent(bool fiveParameters, double crossover)
{
    if (fiveParameters)
        return { 8, 1, true, 1.0, true, { 2, 3, 4 }, { 5, 6, 7 }, crossover };
    return { 6, 1, true, 1.0, true, { 2, 3, -1 }, { 4, 5, -1 }, crossover };
}

LogisticResiduals::LogisticResiduals(const Layout& layout, double lowestB)
    : m_layout(layout)
    , m_lowestB(lowestB)
    , m_x(FitData::concentrations.cbegin(), FitData::concentrations.cend())
    , m_logX(m_x.size())
    , m_free(size_t(layout.coordinates), false)
{
    for (size_t i = 0; i < m_x.size(); ++i)
        m_logX[i] = std::log(layout.shifted ? m_x[i] + 1e-10 : m_x[i]);
    m_free[0] = true;
    m_free[size_t(layout.other)] = true;
    for (const Half& h : { layout.below, layout.from }) {
        m_free[size_t(h.lnEC50)] = true;
        m_free[size_t(h.slope)] = true;
        if (h.asymmetry >= 0)
            m_free[size_t(h.asymmetry)] = true;
    }
}

bool LogisticResiduals::isLogarithm(int j) const
{
    for (const Half& h : { m_layout.below, m_layout.from })
        if (j == h.lnEC50 || j == h.asymmetry)
            return true;
    return false;
}

bool LogisticResiduals::isAsymmetry(int j) const
{
    return j >= 0 && (j == m_layout.below.asymmetry || j == m_layout.from.asymmetry);
}

double LogisticResiduals::lowerBound(int j) const
{
    if (j == 0)
        return 0.0;
    return isLogarithm(j) ? -LogarithmRange : -std::numeric_limits<double>::infinity();
}

double LogisticResiduals::upperBound(int j) const
{
    if (isAsymmetry(j))
        return LargestLnAsymmetry;
    return isLogarithm(j) ? LogarithmRange : std::numeric_limits<double>::infinity();
}

bool LogisticResiduals::toRefined(const std::vector<double>& p, std::vector<double>& q) const
{
    q = p;
    q[0] = std::pow(10.0, p[0]);
    for (const Half& h : { m_layout.below, m_layout.from })
        for (int j : { h.lnEC50, h.asymmetry }) {
            if (j < 0)
                continue;
            const double v = p[size_t(j)];
            if (!(v > 0.0) || !std::isfinite(v))
                return false;
            q[size_t(j)] = std::log(v);
        }
    return std::isfinite(q[0]);
}

void LogisticResiduals::fromRefined(const std::vector<double>& q, std::vector<double>& p) const
{
    p = q;
    p[0] = q[0] > 0.0 ? std::log10(q[0]) : std::log10(std::numeric_limits<double>::min());
    for (const Half& h : { m_layout.below, m_layout.from })
        for (int j : { h.lnEC50, h.asymmetry })
            if (j >= 0)
                p[size_t(j)] = std::exp(q[size_t(j)]);
}

bool LogisticResiduals::deviations(const double* q, double* d, double* jacobian) const
{
    const Layout& L = m_layout;
    const int n = L.coordinates;
    const double bottom = q[0] + m_lowestB;
    const double other = q[L.other];
    const double low = L.bottomFirst ? bottom : other;
    const double span = (L.bottomFirst ? other : bottom) - low;
    const double asymmetryBelow = L.below.asymmetry >= 0 ? std::exp(q[L.below.asymmetry]) : 1.0;
    const double asymmetryFrom = L.from.asymmetry >= 0 ? std::exp(q[L.from.asymmetry]) : 1.0;
    const double* y = FitData::responses.constData();
    for (size_t i = 0; i < m_x.size(); ++i) {
        const bool below = L.crossover > m_x[i];
        const Half& h = below ? L.below : L.from;
        const double lnE = q[h.lnEC50];
        const double s = q[h.slope];
        const double a = below ? asymmetryBelow : asymmetryFrom;
        const double t = L.sign * (lnE - m_logX[i]);
        // z = ln u; (x / EC50)^0 is 1 even at x = 0.
        const double z = s == 0.0 ? 0.0 : s * t;
        double* row = jacobian ? jacobian + i * size_t(n) : nullptr;
        if (row)
            for (int j = 0; j < n; ++j)
                row[j] = 0.0;
        // The models' objectives take u itself, which overflows beyond this: the curve is then on
        // its asymptote for them, and so it is here, lest the descent find values they cannot tell.
        if (z > LargestLnU) {
            d[i] = low - y[i];
            if (!std::isfinite(d[i]))
                return false;
            if (row) {
                row[0] = L.bottomFirst ? 1.0 : 0.0;
                row[L.other] = L.bottomFirst ? 0.0 : 1.0;
            }
            continue;
        }
        // u / (1 + u), 1 / (1 + u) and ln(1 + u) through one exponential that cannot overflow; the
        // symmetric curve needs no logarithm.
        const double e = std::exp(-std::fabs(z));
        const double onePlus = 1.0 + e;
        const double share = z > 0.0 ? 1.0 / onePlus : e / onePlus;
        double softplus = 0.0, f = 0.0;
        if (h.asymmetry < 0) {
            f = z > 0.0 ? e / onePlus : 1.0 / onePlus;
        } else {
            softplus = z > 0.0 ? z + std::log1p(e) : std::log(onePlus);
            f = std::exp(-a * softplus);
        }
        d[i] = low + span * f - y[i];
        if (!std::isfinite(d[i]))
            return false;
        if (!row)
            continue;
        row[0] = L.bottomFirst ? 1.0 - f : f;
        row[L.other] = L.bottomFirst ? f : 1.0 - f;
        // Where u is 0 or infinite (x = 0 in the forms without the shift) the curve stands on
        // its asymptote and does not move with the EC50, slope or asymmetry.
        if (std::isfinite(t)) {
            const double dz = -a * f * share * span;
            row[h.lnEC50] = dz * s * L.sign;
            row[h.slope] = dz * t;
            // By the logarithm of the asymmetry.
            if (h.asymmetry >= 0)
                row[h.asymmetry] = -span * a * f * softplus;
        }
        for (int j = 0; j < n; ++j)
            if (!std::isfinite(row[j]))
                return false;
    }
    return true;
}
