#pragma once
// Order statistics of 16-bit counts. Photon counts span few distinct values, so counting
// them orders a sample in one pass; a sample with a wide range for its size is sorted
// instead. Either way every ascending index gives the element a sorted copy would give.

#include <QtGlobal>

#include <algorithm>
#include <utility>
#include <vector>

class CountOrder
{
public:
    CountOrder(const quint16* values, qint64 n)
    {
        m_count = n;
        if (n <= 0)
            return;
        quint16 top = 0;
        for (qint64 i = 0; i < n; ++i)
            top = std::max(top, values[i]);
        m_top = top;
        if (qint64(top) > 4 * n + 1024) {
            m_sorted.assign(values, values + n);
            std::sort(m_sorted.begin(), m_sorted.end());
            return;
        }
        // Counts mostly repeat a few values; four tallies keep the increments of one value
        // from waiting on each other.
        const size_t width = size_t(top) + 1;
        std::vector<qint64> tallies(4 * width, 0);
        qint64* t0 = tallies.data();
        qint64* t1 = t0 + width;
        qint64* t2 = t1 + width;
        qint64* t3 = t2 + width;
        qint64 i = 0;
        for (; i + 4 <= n; i += 4) {
            ++t0[values[i]];
            ++t1[values[i + 1]];
            ++t2[values[i + 2]];
            ++t3[values[i + 3]];
        }
        for (; i < n; ++i)
            ++t0[values[i]];
        m_cumulative.resize(width);
        qint64 running = 0;
        for (size_t v = 0; v < width; ++v) {
            running += t0[v] + t1[v] + t2[v] + t3[v];
            m_cumulative[v] = running;
        }
    }

    qint64 count() const { return m_count; }
    int maxValue() const { return m_top; }

    // Element at ascending index k, 0 <= k < count().
    int at(qint64 k) const
    {
        if (!m_sorted.empty())
            return m_sorted[size_t(k)];
        return int(std::upper_bound(m_cumulative.begin(), m_cumulative.end(), k) - m_cumulative.begin());
    }

    // Number of values at most v.
    qint64 countAtMost(double v) const
    {
        if (m_count == 0 || v < 0.0)
            return 0;
        if (v >= double(m_top))
            return m_count;
        if (!m_sorted.empty())
            return std::upper_bound(m_sorted.begin(), m_sorted.end(), quint16(v)) - m_sorted.begin();
        return m_cumulative[size_t(v)];
    }

    // Calls f(value, count) for every distinct value, in ascending order.
    template <typename F> void forEachValue(F f) const
    {
        if (!m_sorted.empty()) {
            for (size_t i = 0; i < m_sorted.size();) {
                size_t j = i;
                while (j < m_sorted.size() && m_sorted[j] == m_sorted[i])
                    ++j;
                f(int(m_sorted[i]), qint64(j - i));
                i = j;
            }
            return;
        }
        qint64 below = 0;
        for (size_t v = 0; v < m_cumulative.size(); ++v) {
            if (m_cumulative[v] != below)
                f(int(v), m_cumulative[v] - below);
            below = m_cumulative[v];
        }
    }

private:
    qint64 m_count = 0;
    int m_top = 0;
    std::vector<qint64> m_cumulative; // m_cumulative[v] = number of values <= v
    std::vector<quint16> m_sorted; // used instead when the range is wide for the sample
};

// Element at ascending index k of a multiset given as (value, count) pairs sorted by value.
inline double weightedElementAt(const std::vector<std::pair<double, qint64>>& sortedPairs, qint64 k)
{
    qint64 seen = 0;
    for (const auto& p : sortedPairs) {
        seen += p.second;
        if (k < seen)
            return p.first;
    }
    return sortedPairs.empty() ? 0.0 : sortedPairs.back().first;
}
