/*
 * Small numeric helpers on count lists: averaging, summing bins into wider ones, and passing gaps
 * to the shared gap statistics through an accessor.
 */
#include "Utils.h"

#include "EventGaps.h"

double Utils::mean(const QList<double>& values)
{
    if (values.isEmpty())
        return 0.0;
    double sum = 0.0;
    for (double v : values)
        sum += v;
    return sum / double(values.size());
}

int Utils::rebin(const QList<unsigned short>& in, int factor, QList<unsigned short>& out)
{
    if (factor <= 1) {
        out = in;
        return 0;
    }
    const qsizetype groups = in.size() / factor;
    if (groups < 1)
        return 0;
    // Entries already in out stay in front of the new sums.
    const qsizetype start = out.size();
    out.resize(start + groups);
    unsigned short* dst = out.data() + start;
    const unsigned short* bins = in.constData();
    for (qsizetype g = 0; g < groups; ++g) {
        const unsigned short* group = bins + g * factor;
        quint64 sum = 0;
        for (int i = 0; i < factor; ++i)
            sum += group[i];
        // With factor 3, the bins 30000, 30000 and 10000 sum to 70000 and are stored as 65535.
        dst[g] = sum > 65535u ? 65535u : static_cast<unsigned short>(sum);
    }
    return 0;
}

int Utils::eventGapStatistics(const QList<int>& gaps, int limit, QList<int>& counts, double& mean)
{
    return EventGaps::statistics(
        gaps.size(), [&gaps](qsizetype i) { return gaps[i]; }, limit, counts, mean);
}
