#pragma once
// The statistics of the gaps between consecutive events, over gaps handed out one at a time, so
// that the gaps of a long scan need no list of their own.

#include <QList>
#include <QtGlobal>

namespace EventGaps {

// Over `count` gaps, gapAt(i) the i-th: -1 with nothing written when there are fewer than two;
// else mean is their average and counts (when limit >= 1) holds, for each length 1 to limit,
// how many gaps have it.
template <typename GapAt>
int statistics(qsizetype count, GapAt gapAt, int limit, QList<int>& counts, double& mean)
{
    if (count < 2)
        return -1;
    double sum = 0.0;
    for (qsizetype i = 0; i < count; ++i)
        sum += double(gapAt(i));
    mean = sum / double(count);
    counts.clear();
    if (limit >= 1) {
        counts.fill(0, limit);
        for (qsizetype i = 0; i < count; ++i) {
            const int g = gapAt(i);
            if (g >= 1 && g <= limit)
                ++counts[g - 1];
        }
    }
    return 0;
}

} // namespace EventGaps
