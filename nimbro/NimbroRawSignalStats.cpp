/*
 * Turns photon-count bins, event positions and defect masks into the summary figures of a raw
 * signal: noise spread, photons per event, signal-to-noise ratio, photon rate, defect share and
 * event spacing. Three variants follow the same path: sum the bins, take their spread about a
 * given noise level, then hand both to a common fill step. They differ in which bins count and in
 * where the result goes: one writes to the caller's stats, the other two to m_rawSignalStats. The
 * event count must already be in those stats on entry, because the fill step divides by it.
 */
#include "Nimbro.h"

#include "AlgConfig.h"
#include "EventGaps.h"
#include "NimbroLog.h"
#include "Utils.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHighPhotonRate = 2.457e7;

// The spread about a given level: with fewer than two values the unnormalised sum of squares
// (0 with none, the single squared deviation with one), so no division by zero.
double spread(double sumOfSquares, qint64 count)
{
    return count > 1 ? std::sqrt(sumOfSquares / double(count - 1)) : sumOfSquares;
}

// A bin marked in a mask whose defect list has entries; beyond a mask's end it is unmarked.
bool markedDefect(const DetectedDefects& d, qsizetype i)
{
    return (!d.beadDefects.isEmpty() && i < d.beadMask.size() && d.beadMask[i] == 1)
        || (!d.phaseDefects.isEmpty() && i < d.phaseMask.size() && d.phaseMask[i] == 1);
}

// The fields every variant fills the same way from its sums; totalTime may be 0 when every
// bin was a defect, and then no rate is formed.
void fillSignalStats(RawSignalCharateristics& stats, quint64 sum, double s, double totalTime,
    double detectedEventPhotons, double noiseLevel)
{
    // With 20 seconds, detectedEventPhotons of 500 and 1000 events, p is 20 * 500 / 1000 = 10, and
    // a spread of 2 then gives an snr of 5. Without events p stays 0.
    double p = 0.0;
    if (stats.detectedEvents > 0)
        p = totalTime * detectedEventPhotons / double(stats.detectedEvents);
    stats.noiseLevel = noiseLevel;
    stats.noiseStdDev = s;
    stats.photonsPerEvent = p;
    // Only a positive spread writes snr; otherwise the field keeps the value it had on entry.
    if (s > 0.0)
        stats.snr = p / s;
    stats.totalPhotonsPerSecond = totalTime > 0.0 ? double(sum) / totalTime : 0.0;
    stats.highPhotonRate = stats.totalPhotonsPerSecond > kHighPhotonRate;
}

} // namespace

// Works on the caller's stats and leaves m_rawSignalStats alone, which is what lets it be const.
// The caller must have set detectedEvents and defectBins in stats beforehand, as both are read
// here and neither is computed.
int Nimbro::RovurIriRawSignalStatsTS(const QList<unsigned short>& bins, int binTime,
    double detectedEventPhotons, double noiseLevel, double eventThreshold, const DetectedDefects& defects,
    int groupCount, RawSignalCharateristics& stats, QList<int>& eventPositions) const
{
    Q_UNUSED(defects);
    quint64 sum = 0;
    double squares = 0.0;
    qint64 background = 0;
    for (unsigned short v : bins) {
        sum += v;
        // Only bins at or below the threshold feed the spread, so event peaks do not inflate the
        // noise. The sum above takes every bin, because the photon rate covers the whole signal.
        if (double(v) <= eventThreshold) {
            const double d = double(v) - noiseLevel;
            squares += d * d;
            ++background;
        }
    }
    const double s = spread(squares, background);
    // Bin time is in microseconds and the total in seconds: 1,000,000 bins of 20 make 20 seconds.
    const double totalTime = double(bins.size()) * double(binTime) / 1e6;
    fillSignalStats(stats, sum, s, totalTime, detectedEventPhotons, noiseLevel);
    stats.defectRatio = groupCount > 0 ? double(stats.defectBins) / double(groupCount) : 0.0;

    double meanGap = 0.0;
    int nearGaps = 0;
    int nearGapsOfLength = 0;
    ComputeTimeBetweenEventsStat(eventPositions, meanGap, nearGaps, nearGapsOfLength);
    stats.meanTimeBetweenEvents = meanGap;
    // The stats keep the count for one selected gap length; the count over all near gaps goes to
    // the log alone.
    stats.nearbyEvents = nearGapsOfLength;

    if (NimbroLog::enabled()) {
        AlgLogger::write(AlgLogger::Info,
            QStringLiteral("processRovurIriRawBinsTS NEW RAW stat: meanTBE=") + NimbroLog::num(meanGap)
                + QStringLiteral(", nearbyDEs=") + NimbroLog::num(nearGapsOfLength)
                + QStringLiteral(", allNearbyDEs=") + NimbroLog::num(nearGaps) + QStringLiteral(",tolEvents=")
                + NimbroLog::num(stats.detectedEvents) + QStringLiteral(",bins_num=")
                + NimbroLog::num(background) + QStringLiteral(",bkg_num=0,events_thres=")
                + NimbroLog::num(eventThreshold) + QStringLiteral(",deNum=")
                + NimbroLog::num(stats.detectedEvents) + QStringLiteral(",raw bintime=")
                + NimbroLog::num(binTime) + QStringLiteral(",welltime=") + NimbroLog::num(totalTime));
    }
    return 0;
}

// Here the spread covers every bin passed in, events included, and the measured time shrinks with
// each bin taken out beforehand. detectedEvents and defectBins must already stand in
// m_rawSignalStats.
int Nimbro::RovurIriRawSignalStats(const QList<unsigned short>& bins, double detectedEventPhotons,
    double noiseLevel, const DetectedDefects& defects, int groupCount)
{
    Q_UNUSED(defects);
    RawSignalCharateristics& stats = m_rawSignalStats;
    quint64 sum = 0;
    double squares = 0.0;
    for (unsigned short v : bins) {
        sum += v;
        const double d = double(v) - noiseLevel;
        squares += d * d;
    }
    // Every bin may have been removed as a defect: no division by zero then.
    const double s = spread(squares, bins.size());
    // Without analysis parameters the bin time is 0, so the total time, the photon rate and the
    // photons per event all come out as 0.
    const int binTime = m_analysisParams ? m_analysisParams->AnalysisBinTime : 0;
    const double totalTime = double(bins.size()) * double(binTime) / 1e6;
    fillSignalStats(stats, sum, s, totalTime, detectedEventPhotons, noiseLevel);
    stats.defectRatio = groupCount > 0 ? double(stats.defectBins) / double(groupCount) : 0.0;
    return 0;
}

// Takes the bins with the defects still in place and skips them by index, so the masks must line
// up with bins position by position. Time is counted from the usable bins alone, which keeps the
// rate from being diluted by skipped ones.
int Nimbro::QuillonRawSignalStats(const QList<unsigned short>& bins, double detectedEventPhotons,
    double noiseLevel, const QList<int>& eventPositions, const DetectedDefects& defects)
{
    RawSignalCharateristics& stats = m_rawSignalStats;
    quint64 sum = 0;
    double squares = 0.0;
    qint64 usable = 0;
    for (qsizetype i = 0; i < bins.size(); ++i) {
        if (markedDefect(defects, i))
            continue;
        const unsigned short v = bins[i];
        sum += v;
        const double d = double(v) - noiseLevel;
        squares += d * d;
        ++usable;
    }
    // Every bin may be a defect bin: no division by zero then.
    const double s = spread(squares, usable);
    const int binTime = m_analysisParams ? m_analysisParams->AnalysisBinTime : 0;
    const double totalTime = double(usable) * double(binTime) / 1e6;
    fillSignalStats(stats, sum, s, totalTime, detectedEventPhotons, noiseLevel);

    int defectBins = 0;
    if (!defects.beadDefects.isEmpty() || !defects.phaseDefects.isEmpty()) {
        // Both masks are tested at each index, so a bin marked in both counts once. The bead mask
        // sets the range when it has entries, otherwise the phase mask does.
        const qsizetype length
            = !defects.beadMask.isEmpty() ? defects.beadMask.size() : defects.phaseMask.size();
        for (qsizetype i = 0; i < length; ++i) {
            if (markedDefect(defects, i))
                ++defectBins;
        }
    }
    stats.defectBins = defectBins;
    // The ratio here is defect bins per detected event, unlike the other variants, which divide by
    // groupCount.
    if (stats.detectedEvents > 0)
        stats.defectRatio = double(defectBins) / double(stats.detectedEvents);

    return CalculateLocalSNR(bins, noiseLevel, eventPositions, defects);
}

// Rates each event by its mean height above the noise level over the event bin and its two
// neighbours, divided by the sample deviation of up to 21 bins around it. Both windows are cut at
// the ends of the signal and leave out defect bins.
int Nimbro::CalculateLocalSNR(const QList<unsigned short>& bins, double noiseLevel,
    const QList<int>& eventPositions, const DetectedDefects& defects)
{
    RawSignalCharateristics& stats = m_rawSignalStats;
    stats.meanLocalSnr = 0.0;
    stats.highLocalSnrPercent = 0.0;
    stats.lowLocalSnrPercent = 0.0;
    const qsizetype n = bins.size();
    QList<double> ratios(eventPositions.size(), 0.0);

    for (qsizetype k = 0; k < eventPositions.size(); ++k) {
        const qsizetype e = eventPositions[k];
        double peakSum = 0.0;
        int peakCount = 0;
        for (qsizetype i = std::max<qsizetype>(e - 1, 0); i <= std::min<qsizetype>(e + 1, n - 1); ++i) {
            if (markedDefect(defects, i))
                continue;
            peakSum += double(bins[i]) - noiseLevel;
            ++peakCount;
        }
        const double peak = peakCount > 0 ? peakSum / peakCount : 0.0;

        double sumD = 0.0;
        double sumD2 = 0.0;
        int count = 0;
        // With 21 usable bins at the noise level except the event bin, 9 above it, the peak is 9 /
        // 3 = 3, the variance (81 - 81 / 21) / 20 = 3.86, the deviation 1.96 and the ratio about
        // 1.53.
        for (qsizetype i = std::max<qsizetype>(e - 10, 0); i <= std::min<qsizetype>(e + 10, n - 1); ++i) {
            if (markedDefect(defects, i))
                continue;
            const double d = double(bins[i]) - noiseLevel;
            sumD += d;
            sumD2 += d * d;
            ++count;
        }
        double sd = 0.0;
        if (count > 1)
            sd = std::sqrt((sumD2 - sumD * sumD / count) / (count - 1));
        // A flat window, or one with fewer than two usable bins, leaves the ratio at 0, which
        // later counts as low. A variance rounded below zero gives NaN, which fails this test too.
        if (sd > 0.0)
            ratios[k] = peak / (sd + 1e-7);
    }

    if (!ratios.isEmpty()) {
        double sum = 0.0;
        for (double r : std::as_const(ratios))
            sum += r;
        stats.meanLocalSnr = sum / double(ratios.size());
    }
    if (stats.detectedEvents > 0) {
        // Ratios from 1 up to but not including 2 fall in neither class, so the two percentages
        // need not add up to 100.
        const auto high = std::count_if(ratios.cbegin(), ratios.cend(), [](double r) { return r >= 2.0; });
        const auto low = std::count_if(ratios.cbegin(), ratios.cend(), [](double r) { return r < 1.0; });
        stats.highLocalSnrPercent = 100.0 * double(high) / double(stats.detectedEvents);
        stats.lowLocalSnrPercent = 100.0 * double(low) / double(stats.detectedEvents);
    }
    return 0;
}

// Derives gap figures from neighbouring positions; fewer than two events leave all three outputs
// at 0.
int Nimbro::ComputeTimeBetweenEventsStat(
    QList<int>& eventPositions, double& meanGap, int& nearGaps, int& nearGapsOfLength) const
{
    int limit = 3;
    int selector = 1;
    if (const AlgConfig* config = AlgConfig::instance()) {
        limit = config->CountsForTBEsMax;
        // The selector is the slot of counts to report: 1 or 0 by configuration, and 1 when there
        // is no configuration.
        selector = config->TimeBetweenEventsOn ? 1 : 0;
    }
    meanGap = 0.0;
    nearGaps = 0;
    nearGapsOfLength = 0;
    QList<int> counts;
    if (eventPositions.size() > 1) {
        const int* p = eventPositions.constData();
        // n positions have n - 1 gaps, so the last index read is p[n - 1].
        EventGaps::statistics(
            eventPositions.size() - 1, [p](qsizetype i) { return p[i + 1] - p[i]; }, limit, counts, meanGap);
    }
    for (int c : std::as_const(counts))
        nearGaps += c;
    // A limit of 1 with selector 1 has no such slot, and the result stays 0.
    if (selector < limit && !counts.isEmpty())
        nearGapsOfLength = counts[selector];
    return 0;
}
