#pragma once
// Helpers of the curve operations shared by all models: the walk over standard groups and the
// log lines. Internal to the library.

#include "AlgLogger.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace CurveFitSupport {

// General format with six significant digits, as every number of the log lines.
inline QString num(double v)
{
    return QString::number(v, 'g', 6);
}

// Consecutive replicate groups over a list of wells: group g holds the next counts[g] wells.
// Ranges are clipped to the wells that exist, so counts that do not add up never read past the
// lists; a group left without wells has a mean and a first value that are not numbers.
class GroupLayout
{
public:
    GroupLayout(const QList<unsigned char>& counts, qsizetype wells)
        : m_counts(counts)
        , m_wells(wells)
    {
        m_starts.reserve(size_t(counts.size()) + 1);
        qsizetype start = 0;
        for (unsigned char c : counts) {
            m_starts.push_back(start);
            start += c;
        }
        m_starts.push_back(start);
    }

    int count() const { return int(m_counts.size()); }
    // The group's count as given, whether or not its wells exist.
    int size(int g) const { return g >= 0 && g < count() ? int(m_counts[g]) : 0; }
    // Wells of the groups before g (clipped to the wells that exist).
    qsizetype wellsBefore(int g) const
    {
        return std::min(m_starts[size_t(std::clamp(g, 0, count()))], m_wells);
    }
    qsizetype begin(int g) const { return wellsBefore(g); }
    qsizetype end(int g) const
    {
        return g < count() ? std::min(m_starts[size_t(g)] + m_counts[g], m_wells) : m_wells;
    }

    double firstValue(int g, const QList<double>& values) const
    {
        const qsizetype i = begin(g);
        return i < end(g) && i < values.size() ? values[i] : std::numeric_limits<double>::quiet_NaN();
    }
    double lastValue(int g, const QList<double>& values) const
    {
        const qsizetype i = std::min(end(g), values.size()) - 1;
        return i >= begin(g) ? values[i] : std::numeric_limits<double>::quiet_NaN();
    }
    double mean(int g, const QList<double>& values) const
    {
        const qsizetype b = begin(g), e = std::min(end(g), values.size());
        double sum = 0.0;
        for (qsizetype i = b; i < e; ++i)
            sum += values[i];
        return sum / double(e - b); // 0 / 0 for a group without wells
    }
    // Sample standard deviation (divisor count - 1); 0 for a single well.
    double sd(int g, const QList<double>& values) const
    {
        const qsizetype b = begin(g), e = std::min(end(g), values.size());
        if (e - b <= 0)
            return std::numeric_limits<double>::quiet_NaN();
        if (e - b == 1)
            return 0.0;
        const double m = mean(g, values);
        double ss = 0.0;
        for (qsizetype i = b; i < e; ++i)
            ss += (values[i] - m) * (values[i] - m);
        return std::sqrt(ss / double(e - b - 1));
    }
    // True when the counts cover exactly the wells.
    bool linesUp() const { return m_starts.back() == m_wells; }

private:
    const QList<unsigned char>& m_counts;
    qsizetype m_wells;
    std::vector<qsizetype> m_starts;
};

} // namespace CurveFitSupport
