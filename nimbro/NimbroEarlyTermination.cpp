/*
 * Decides whether a well scan may stop before its full time, and replays a finished scan to find
 * where it would have stopped. After each further second of data the signal of all bins so far is
 * computed and added to a history; the scan stops on a high event count or once the recent signal
 * has settled. The caller must keep both history lists between calls, since they are the only
 * memory of earlier results. While the extraction runs, m_earlyTerminationActive switches
 * estimateNoiseLevel to its quartile estimate.
 */
#include "Nimbro.h"

#include "AlgConfig.h"
#include "NimbroLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Slope of signal against time over entries [from, from + count) of the history.
void windowTrend(const QList<double>& signalHistory, const QList<double>& times, qsizetype from,
    qsizetype count, double& slope, double& meanSignal)
{
    // A least-squares line through the points: signals 10, 12, 14 at times 2, 3, 4 give sxy = 4,
    // sxx = 2 and a slope of 2. The count must be at least 1, as it divides the sums.
    double sumSignal = 0.0;
    double sumTime = 0.0;
    for (qsizetype i = from; i < from + count; ++i) {
        sumSignal += signalHistory[i];
        sumTime += times[i];
    }
    meanSignal = sumSignal / double(count);
    const double meanTime = sumTime / double(count);
    double sxy = 0.0;
    double sxx = 0.0;
    for (qsizetype i = from; i < from + count; ++i) {
        const double dt = times[i] - meanTime;
        sxy += (signalHistory[i] - meanSignal) * dt;
        sxx += dt * dt;
    }
    // The small term keeps the slope finite when all times are equal.
    slope = sxy / (sxx + 1e-7);
}

} // namespace

// True means stop. False covers everything else: too little new data, a failed extraction or a
// signal that has not settled.
bool Nimbro::TerminateScanDataEarly(
    const QList<unsigned short>& bins, QList<double>& signalHistory, QList<double>& times)
{
    const AlgConfig* config = AlgConfig::instance();
    if (!config || !m_analysisParams)
        return false;
    const double elapsed = double(m_analysisParams->AcqBinTime) * double(bins.size()) / 1e6;
    const double last = times.isEmpty() ? 0.0 : times.last();
    // Less than one second since the last entry adds nothing, so frequent calls stay cheap.
    if (elapsed - last < 1.0)
        return false;

    const int stopEvents = config->TerminatingThresholdDetectedEvents;
    const int minimumEvents = config->MinimumDetectedEventsForAdaptiveET;
    const int points = config->DEsPerSecPtsForComputing;
    const double threshold = config->DEsPerSecCvOrSlopeChangeThres;
    // Each return below must clear this flag, or later noise estimates would stay on the quartile
    // route.
    m_earlyTerminationActive = true;

    double value = 0.0;
    int eventCount = 0;
    int result = 0;
    QList<unsigned short> cleanedBins;
    double noiseLevel = 0.0;
    double stdNoiseLevel = 0.0;
    QList<int> eventPositions;
    DetectedDefects defects;
    if (m_unifiedSigExtraction) {
        RawSignalCharateristics stats;
        int analysisBinTime = 0;
        double eventThreshold = 0.0;
        double detectedEventPhotons = 0.0;
        QList<int> extraListA;
        QList<int> extraListB;
        result = processRovurIriRawBinsWorkerTS(bins, cleanedBins, noiseLevel, stdNoiseLevel, analysisBinTime,
            value, eventThreshold, detectedEventPhotons, eventPositions, extraListA, extraListB, defects,
            stats);
        eventCount = stats.detectedEvents;
    } else {
        double detectedEventPhotons = 0.0;
        double eventPhotons = 0.0;
        double eventThreshold = 0.0;
        result = processSpraxRawBins(bins, cleanedBins, noiseLevel, stdNoiseLevel, value,
            detectedEventPhotons, eventPositions, eventPhotons, eventThreshold, defects);
        AlgLogger::write(AlgLogger::Warning,
            QStringLiteral("TerminateScanDataEarly: is using old Quillon extraction like."));
        eventCount = m_rawSignalStats.detectedEvents;
    }

    if (result != 0) {
        if (NimbroLog::enabled())
            AlgLogger::write(
                AlgLogger::Fatal, QStringLiteral("TerminateScanDataEarly failed to processSpraxRawBins"));
        else
            fprintf(stderr, "Error: TerminateScanDataEarly failed to processSpraxRawBins\n");
        m_earlyTerminationActive = false;
        return false;
    }

    // Appended only after a success. A failed attempt leaves the last time unchanged, so the next
    // call tries again at once.
    signalHistory.append(value);
    times.append(elapsed);

    // Enough events end the scan without a look at the trend, but not before 4 seconds.
    if (elapsed >= 4.0 && eventCount > stopEvents) {
        m_earlyTerminationActive = false;
        return true;
    }
    // A negative threshold turns the settling test off. The history has grown by now in either
    // case.
    if (threshold < 0.0 || eventCount < minimumEvents) {
        m_earlyTerminationActive = false;
        return false;
    }

    // With too few points in the history these values stand, and only a threshold above 1 can then
    // stop the scan.
    double change = 1e10;
    double cv = 1.0;
    bool decision = false;
    bool trendVeto = false;
    const qsizetype count = signalHistory.size();
    if (points >= 3 && points <= count) {
        double slopeA = 0.0, meanA = 0.0, slopeB = 0.0, meanB = 0.0;
        // The two windows are one entry apart: with 10 entries and 5 points, A covers entries 6 to
        // 9 and B entries 5 to 8.
        windowTrend(signalHistory, times, count - points + 1, points - 1, slopeA, meanA);
        windowTrend(signalHistory, times, count - points, points - 1, slopeB, meanB);
        change = std::fabs(slopeA - slopeB) / (meanA + 1e-7);

        double sum = 0.0;
        for (qsizetype i = count - points; i < count; ++i)
            sum += signalHistory[i];
        const double mean = sum / double(points);
        double squares = 0.0;
        for (qsizetype i = count - points; i < count; ++i)
            squares += (signalHistory[i] - mean) * (signalHistory[i] - mean);
        // The sample standard deviation relative to the mean: 98, 100 and 102 give 2 / 100 = 0.02.
        cv = std::sqrt(squares / double(points - 1)) / (mean + 1e-7);

        // A signal still rising, or falling ever faster, has not settled.
        trendVeto = slopeA > 0.0 || (slopeB < 0.0 && std::fabs(slopeA) < std::fabs(slopeB));
    }
    // Either measure below the threshold is enough.
    if (!trendVeto)
        decision = threshold > change || threshold > cv;

    m_rawSignalStats.slopeChange = change;
    m_rawSignalStats.signalCv = cv;
    m_earlyTerminationActive = false;
    return decision;
}

// Feeds the scan to TerminateScanDataEarly in steps of one second, starting with the first two. A
// scan shorter than that reports its full length and no stop.
bool Nimbro::SimulateEarlyTerminationOfWellScan(
    const QList<unsigned short>& bins, int& stopBin, double& stopTime)
{
    const int acq = m_analysisParams ? m_analysisParams->AcqBinTime : 0;
    const double wellTime = double(acq) * double(bins.size()) / 1e6;
    stopBin = int(bins.size());
    stopTime = wellTime;
    if (acq < 1 || wellTime < 2.0)
        return false;

    // At 10 us per bin, a second is 100000 bins and the first block 200000.
    const qsizetype perSecond = 1000000 / acq;
    const qsizetype first = qsizetype(2000000.0 / double(acq));
    QList<unsigned short> replayed = bins.mid(0, first);
    replayed.reserve(bins.size());
    QList<double> signalHistory;
    QList<double> times;
    bool decision = false;
    // Here t is the time replayed in seconds: t = 2 tests the first block alone, and t = 3 appends
    // the bins from 200000 on at 10 us.
    for (int t = 2;; ++t) {
        if (t > 2) {
            const qsizetype from = first + qsizetype(t - 3) * perSecond;
            if (from < bins.size()) {
                const qsizetype count = std::min(perSecond, bins.size() - from);
                const qsizetype at = replayed.size();
                replayed.resize(at + count);
                std::copy_n(bins.constData() + from, count, replayed.data() + at);
            }
        }
        decision = TerminateScanDataEarly(replayed, signalHistory, times);
        stopBin = int(qsizetype(t - 2) * perSecond + first);
        // Stays at the last evaluated time if the final step added no entry.
        if (!times.isEmpty())
            stopTime = times.last();
        // Ends when no further whole second fits: a well of 5.5 s is tested at 2, 3, 4 and 5 s.
        if (decision || double(t + 1) > wellTime)
            break;
    }
    return decision;
}
