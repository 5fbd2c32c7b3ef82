/*
 * Divides each photon count x by 1 - f, where f is a power of x times the ratio of dead time to
 * bin width. A table serves counts below 256 and the formula the rest. Both arguments may be the
 * same list, as each count is read before its slot is written.
 */
#include "Nimbro.h"

#include "AlgConfig.h"
#include "NimbroLog.h"

#include <algorithm>
#include <cmath>

void Nimbro::CorrectDeadtime(const QList<unsigned short>& in, QList<unsigned short>& out) const
{
    const qsizetype n = in.size();
    // An early return leaves out as it was.
    if (n == 0 || !m_analysisParams || m_analysisParams->AnalysisBinTime < 1)
        return;
    const int binWidth = m_analysisParams->AnalysisBinTime;
    const AlgConfig* config = AlgConfig::instance();
    const double power = (config ? config->DeadTimeCorrExp : 0.0) + 1.0;
    const double totalTime = double(binWidth) * double(n) / 1e6;
    // Both times are in nanoseconds here: 20 ns in a 10 us bin gives 0.002. With an exponent of 1,
    // a count of 110 has f = 0.22 and becomes 110 / 0.78, cut to 141.
    const double fraction = double(m_analysisParams->DeadTimeInNanoSec) / (double(binWidth) * 1000.0);

    const auto corrected = [power, fraction](unsigned short count) -> unsigned short {
        const double x = count;
        double f = std::pow(x, power) * fraction;
        // The negated test also catches NaN. The cap keeps the divisor at 0.05 or more, so a count
        // grows at most twentyfold.
        if (!(f <= 0.95))
            f = 0.95;
        if (f < 0.0)
            f = 0.0;
        const double value = std::trunc(x / (1.0 - f));
        // Saturates, because converting a larger double to unsigned short is undefined.
        return value >= 65535.0 ? 65535 : static_cast<unsigned short>(value);
    };

    // Photon counts are mostly small and repeat, so the power of each small count is taken once.
    constexpr int tableSize = 256;
    unsigned short table[tableSize];
    for (int x = 0; x < tableSize; ++x)
        table[x] = corrected(static_cast<unsigned short>(x));

    // The list only grows; entries past n in a longer one stay.
    if (out.size() < n)
        out.resize(n);
    const unsigned short* src = in.constData();
    unsigned short* dst = out.data();
    quint64 sumBefore = 0;
    quint64 sumAfter = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned short x = src[i];
        const unsigned short c = x < tableSize ? table[x] : corrected(x);
        dst[i] = c;
        sumBefore += x;
        sumAfter += c;
    }

    if (NimbroLog::enabled()) {
        const double rateBefore = double(sumBefore) / totalTime;
        const double rateAfter = double(sumAfter) / totalTime;
        AlgLogger::write(AlgLogger::Info,
            QStringLiteral("DT: acq_bt=") + QString::number(binWidth) + QStringLiteral(", tts=")
                + NimbroLog::num(totalTime) + QStringLiteral(",pcr_bc=") + NimbroLog::num(rateBefore)
                + QStringLiteral(",pcr_ac=") + NimbroLog::num(rateAfter) + QStringLiteral(",corr ratio=")
                + NimbroLog::num(rateAfter / rateBefore));
    }
}
