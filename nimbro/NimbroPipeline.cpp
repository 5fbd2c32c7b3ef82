/*
 * Turns the raw bins of a well into a signal with its noise, threshold, event record and
 * statistics. An entry point checks the well and picks the single-scale or the multiscale path;
 * the latter cleans the sample in prepareSample and extracts the signal in extractSample. The TS
 * variants are const, write to statistics passed in by the caller and can split the scan into time
 * windows, while their twins treat the well as a whole and write m_rawSignalStats. Sample lists
 * are passed by value and moved on, so a list handed over can be reworked in its own storage.
 */
#include "Nimbro.h"

#include "AlgConfig.h"
#include "NimbroLog.h"
#include "SignalExtraction.h"
#include "Utils.h"

#include <algorithm>
#include <limits>

namespace {

// Bin time in microseconds at which defects are reported and statistics are taken.
constexpr int kReportBinTime = 40;

// What a failed well carries as its signal: no value, never the previous window's.
constexpr double kNoResponse = std::numeric_limits<double>::quiet_NaN();

// The scale whose noise, threshold, photons and positions the extraction reports.
qsizetype referenceScaleIndex(const QList<int>& scales)
{
    // Without a 40 us scale the second one is used. That index can lie outside a list with one
    // scale, so the caller has to check it.
    const qsizetype at40 = scales.indexOf(kReportBinTime);
    return at40 >= 0 ? at40 : 1;
}

// Running field-by-field sums of the statistics of the time windows.
struct StatsSum
{
    double noiseLevel = 0.0, photonsPerEvent = 0.0, noiseStdDev = 0.0, snr = 0.0, meanLocalSnr = 0.0;
    double highLocalSnrPercent = 0.0, lowLocalSnrPercent = 0.0, defectRatio = 0.0, defectScore = 0.0;
    double slopeChange = 0.0, signalCv = 0.0, meanTimeBetweenEvents = 0.0, totalPhotonsPerSecond = 0.0;
    // Wider than the int fields they sum, so that many windows with high counts do not overflow.
    qint64 detectedEvents = 0, defectBins = 0, nearbyEvents = 0;
    bool highPhotonRate = false;

    void add(const RawSignalCharateristics& s)
    {
        noiseLevel += s.noiseLevel;
        photonsPerEvent += s.photonsPerEvent;
        noiseStdDev += s.noiseStdDev;
        snr += s.snr;
        meanLocalSnr += s.meanLocalSnr;
        highLocalSnrPercent += s.highLocalSnrPercent;
        lowLocalSnrPercent += s.lowLocalSnrPercent;
        defectRatio += s.defectRatio;
        defectScore += s.defectScore;
        slopeChange += s.slopeChange;
        signalCv += s.signalCv;
        meanTimeBetweenEvents += s.meanTimeBetweenEvents;
        totalPhotonsPerSecond += s.totalPhotonsPerSecond;
        detectedEvents += s.detectedEvents;
        defectBins += s.defectBins;
        nearbyEvents += s.nearbyEvents;
        // One window with a high photon rate marks the whole well.
        highPhotonRate = highPhotonRate || s.highPhotonRate;
    }

    // The averages over n windows; all zero when n is 0.
    void averageInto(RawSignalCharateristics& s, int n) const
    {
        // Dividing by 1 when there are no windows leaves the untouched zeros as they are, without
        // a division by zero.
        const double d = n > 0 ? double(n) : 1.0;
        const qint64 i = n > 0 ? n : 1;
        s.noiseLevel = noiseLevel / d;
        s.photonsPerEvent = photonsPerEvent / d;
        s.noiseStdDev = noiseStdDev / d;
        s.snr = snr / d;
        s.meanLocalSnr = meanLocalSnr / d;
        s.highLocalSnrPercent = highLocalSnrPercent / d;
        s.lowLocalSnrPercent = lowLocalSnrPercent / d;
        s.defectRatio = defectRatio / d;
        s.defectScore = defectScore / d;
        s.slopeChange = slopeChange / d;
        s.signalCv = signalCv / d;
        s.meanTimeBetweenEvents = meanTimeBetweenEvents / d;
        s.totalPhotonsPerSecond = totalPhotonsPerSecond / d;
        // Integer division drops the fraction: 7 events in 2 windows give 3.
        s.detectedEvents = int(detectedEvents / i);
        s.defectBins = int(defectBins / i);
        s.nearbyEvents = int(nearbyEvents / i);
        s.highPhotonRate = highPhotonRate;
    }
};

// The event record of a well from the single-scale path; a failed well carries no response.
void reportOlderPath(QuillonExtractedDEEPs& deeps, int result, double events, double photonsOfEvents,
    double eventPhotons, double threshold)
{
    // NaN cannot be mistaken for a measured zero. The photons of the events and the threshold are
    // passed on even after a failure.
    deeps.detectedEvents = result == 0 ? events : kNoResponse;
    deeps.detectedEventPhotons = photonsOfEvents;
    deeps.eventPhotons = result == 0 ? eventPhotons : kNoResponse;
    deeps.threshold = threshold;
}

// The event record of a well from the multiscale path: the signal stands for both counts.
void reportMultiscalePath(QuillonExtractedDEEPs& deeps, double signal, double photonsOfEvents,
    double threshold, const QList<int>& eventPositions)
{
    // A failed well arrives with NaN as its signal, so both counts turn NaN here without a test of
    // the result.
    deeps.detectedEvents = signal;
    deeps.eventPhotons = signal;
    deeps.detectedEventPhotons = photonsOfEvents;
    deeps.threshold = threshold;
    deeps.eventPositions = eventPositions;
}

} // namespace

// Corrects the dead time, removes the defects and settles the scales for the extraction. It may
// rewrite scales, so the caller passes a list of its own; caller serves only as the name in the
// log lines.
int Nimbro::prepareSample(const char* caller, QList<unsigned short> sampleBins, int acqBinTime,
    QList<int>& scales, QList<unsigned short>& cleanedBins, unsigned short& baseScale,
    DetectedDefects& defects, RawSignalCharateristics& stats) const
{
    const AlgConfig* config = AlgConfig::instance();
    // Taken before the sample's storage becomes the cleaned bins.
    const qsizetype sampleSize = sampleBins.size();
    // Must come before the remainder below, which would divide by zero.
    if (acqBinTime < 1) {
        AlgLogger::write(AlgLogger::Critical,
            QLatin1String(caller) + QStringLiteral(": acquisition binsize=") + QString::number(acqBinTime)
                + QStringLiteral(" is not positive"));
        return -1;
    }
    if (scales.isEmpty()) {
        AlgLogger::write(AlgLogger::Critical,
            QLatin1String(caller) + QStringLiteral(": no extraction scales are configured"));
        return -1;
    }
    const int first = scales.first();
    // A scale can only be built from whole bins: a first scale of 20 fits bins of 10, but not bins
    // of 15 or 40.
    if (first >= acqBinTime && first % acqBinTime == 0) {
        baseScale = static_cast<unsigned short>(acqBinTime);
    } else {
        AlgLogger::write(AlgLogger::Critical,
            QLatin1String(caller) + QStringLiteral(": basescale=") + QString::number(first)
                + QStringLiteral(" is less than or not multiple of acquisition binsize=")
                + QString::number(acqBinTime)
                + QStringLiteral(". Set the default scales as the multiple of acquisition binsize"));
        baseScale = static_cast<unsigned short>(acqBinTime == 10 ? 20 : acqBinTime);
        // Scales that do not fit are replaced by multiples of the base scale and the analysis goes
        // on: a base of 20 with three scales gives 20, 40 and 60.
        for (qsizetype i = 0; i < scales.size(); ++i)
            scales[i] = int(baseScale) * int(i + 1);
    }

    // The input is shared, not copied, unless the dead time rewrites it; the correction and the
    // removal of the defect bins then work in one copy, or in the storage of bins handed over.
    QList<unsigned short> working = std::move(sampleBins);
    // Input and output are the same list, which CorrectDeadtime permits. It has to run before the
    // defect search, so that the detectors see corrected counts.
    if (m_analysisParams && m_analysisParams->DeadTimeInNanoSec > 0)
        CorrectDeadtime(working, working);

    int result = 0;
    int currentDefects = 0;
    // The mask route cuts whole 40 us groups out of the working list. The other route leaves that
    // list alone and appends the kept bins to cleanedBins.
    if (config && config->DetectMultiscaleDefect) {
        result = detectMultiscaleDefectMask(working, acqBinTime, kReportBinTime, defects);
        if (result == 0) {
            // The group must have the width the mask was made for: 40 us over bins of 10 us is 4
            // bins. The caller keeps acqBinTime at 40 or below, since a wider bin would make this
            // 0.
            keepUnmaskedGroups(working, defects, kReportBinTime / acqBinTime);
            // Moved only on success; after a failed detection cleanedBins stays as it came in.
            cleanedBins = std::move(working);
        }
        stats.defectBins = GetNumMSDefects(defects);
        stats.defectScore = defects.multiscaleDefectScore;
    } else {
        // Because this call appends, extractSample empties cleanedBins beforehand.
        result
            = detectDefectsForMultiscaleExtraction(working, acqBinTime, kReportBinTime, defects, cleanedBins);
        currentDefects = GetNumDefects(defects);
        stats.defectBins = currentDefects;
    }
    if (result != 0) {
        AlgLogger::write(AlgLogger::Critical,
            QStringLiteral("prepareSampleBinForMultiscaleExtraction: orig bins=")
                + QString::number(sampleSize) + QStringLiteral(" cur defects=")
                + QString::number(currentDefects) + QStringLiteral(" msd defects=")
                + QString::number(stats.defectBins) + QStringLiteral(" after defects removed, sample len=")
                + QString::number(cleanedBins.size()));
    }
    return result;
}

// Writes only to what the caller passes in, so wells on different threads need separate output
// arguments.
int Nimbro::prepareSampleBinForMultiscaleExtractionTS(const QList<unsigned short>& sampleBins, int acqBinTime,
    QList<int>& scales, QList<unsigned short>& cleanedBins, unsigned short& baseScale,
    DetectedDefects& defects, RawSignalCharateristics& stats) const
{
    return prepareSample("prepareSampleBinForMultiscaleExtractionTS", sampleBins, acqBinTime, scales,
        cleanedBins, baseScale, defects, stats);
}

// Not const, because the defect count and score go into m_rawSignalStats.
int Nimbro::prepareSampleBinForMultiscaleExtraction(const QList<unsigned short>& sampleBins, int acqBinTime,
    QList<int>& scales, QList<unsigned short>& cleanedBins, unsigned short& baseScale,
    DetectedDefects& defects)
{
    return prepareSample("prepareSampleBinForMultiscaleExtraction", sampleBins, acqBinTime, scales,
        cleanedBins, baseScale, defects, m_rawSignalStats);
}

// Returns 1 (not an error) when the single-caller twin estimated the noise on one scale only.
int Nimbro::extractSample(bool threadSafe, QList<unsigned short> sampleBins,
    QList<unsigned short>& cleanedBins, double& noiseLevel, double& stdNoiseLevel, int& analysisBinTime,
    double& signal, double& eventThreshold, double& detectedEventPhotons, QList<int>& eventPositions,
    DetectedDefects& defects, RawSignalCharateristics& stats, QList<unsigned short>& statisticsBins,
    int& groupCount) const
{
    // Read here because the list is moved into prepareSample further down and its size is needed
    // after that.
    const qsizetype sampleSize = sampleBins.size();
    const QString name
        = threadSafe ? QStringLiteral("processRovurIriRawBinsTS") : QStringLiteral("processRovurIriRawBins");
    const AlgConfig* config = AlgConfig::instance();
    if (!config || !m_analysisParams) {
        AlgLogger::write(AlgLogger::Critical, name + QStringLiteral(": the object is not initialized"));
        return -1;
    }
    // The two variants take the bin width from different fields, so both fields matter to anyone
    // who changes how the record is filled.
    const int acq = threadSafe ? m_analysisParams->AcqBinTime : m_analysisParams->AnalysisBinTime;
    AlgLogger::write(AlgLogger::Info,
        name + QStringLiteral(": acquisition binsize=") + QString::number(acq) + QStringLiteral(", tot bins=")
            + QString::number(sampleBins.size()));
    // Bins wider than the 40 us report grid cannot be grouped onto it, and 0 would divide by zero.
    if (acq < 1 || acq > kReportBinTime) {
        AlgLogger::write(AlgLogger::Critical,
            name + QStringLiteral(": acquisition binsize=") + QString::number(acq)
                + QStringLiteral(" is outside 1 to 40 microseconds"));
        return -1;
    }

    // A copy, since prepareSample may replace the scales and the configuration must keep its own.
    QList<int> scales = config->MultiscaleExtractionScales;
    unsigned short baseScale = 10;
    // Each sample is analysed on its own bins only.
    cleanedBins.clear();
    const int prepared = prepareSample(
        threadSafe ? "prepareSampleBinForMultiscaleExtractionTS" : "prepareSampleBinForMultiscaleExtraction",
        std::move(sampleBins), acq, scales, cleanedBins, baseScale, defects, stats);
    // Set before the check, so that a failed preparation also reports a bin time.
    analysisBinTime = m_analysisParams->AnalysisBinTime;
    if (prepared != 0)
        return prepared;

    AnalysisParams params = workingParameters(config->MinimumNumBins);
    SignalExtraction extraction(&params);
    // Groups are counted on the sample before the defects were cut out: 1000003 bins of 10 us make
    // 250000 groups of 4. The statistics thus get the full length next to the shortened bins.
    const int k = kReportBinTime / acq;
    groupCount = int(sampleSize / k);

    // With multiscale extraction switched off, only the noise is estimated and signal is not
    // written. The thread-safe variant refuses this mode.
    if (!config->MultiscaleSignalExtraction) {
        if (threadSafe) {
            AlgLogger::write(AlgLogger::Critical,
                QStringLiteral("processRovurIriRawBinsTS is not enabled for old Quillon extraction."));
            return -1;
        }
        analysisBinTime = 0;
        extraction.extractSampleSignal(cleanedBins, noiseLevel, stdNoiseLevel);
        return 1;
    }

    int rawEvents = 0;
    QList<unsigned short> referenceBins;
    // The summed bins of the reference scale are requested only for the thread-safe statistics;
    // the twin passes null and later hands over the cleaned bins instead.
    const int extracted = extraction.extractMultiscaleSignal(cleanedBins, scales, baseScale, signal,
        noiseLevel, eventThreshold, detectedEventPhotons, rawEvents, eventPositions,
        threadSafe ? &referenceBins : nullptr);
    // Stored ahead of the result check, so the statistics do not keep the count of an earlier
    // sample when the extraction fails.
    stats.detectedEvents = rawEvents;
    analysisBinTime = kReportBinTime;
    if (extracted != 0) {
        AlgLogger::write(AlgLogger::Critical,
            name + QStringLiteral(": the reference scale of the extraction is too short"));
        return extracted;
    }

    if (threadSafe) {
        // The extraction has summed the reference scale already; reuse it when it is the 40 us grid.
        const qsizetype reference = referenceScaleIndex(scales);
        // The index is tested first because the fallback scale may not exist. A scale of 40 over a
        // base of 10 gives 4, which equals k for bins of 10 us, so those bins can be moved instead
        // of summed again.
        if (reference < scales.size() && scales[reference] / int(baseScale) == k)
            statisticsBins = std::move(referenceBins);
        else
            Utils().rebin(cleanedBins, k, statisticsBins);
    }
    return 0;
}

// Handles one sample without splitting it, sharing the caller's bins. The two extra lists are part
// of the signature only and are not filled.
int Nimbro::processRovurIriRawBinsTS(const QList<unsigned short>& sampleBins,
    QList<unsigned short>& cleanedBins, double& noiseLevel, double& stdNoiseLevel, int& analysisBinTime,
    double& signal, double& eventThreshold, double& detectedEventPhotons, QList<int>& eventPositions,
    QList<int>& extraListA, QList<int>& extraListB, DetectedDefects& defects,
    RawSignalCharateristics& stats) const
{
    Q_UNUSED(extraListA);
    Q_UNUSED(extraListB);
    return processSampleTS(sampleBins, cleanedBins, noiseLevel, stdNoiseLevel, analysisBinTime, signal,
        eventThreshold, detectedEventPhotons, eventPositions, defects, stats);
}

// Extracts the signal, then derives the statistics from the 40 us bins. A failed extraction
// returns before that step, leaving stats filled only in part.
int Nimbro::processSampleTS(QList<unsigned short> sampleBins, QList<unsigned short>& cleanedBins,
    double& noiseLevel, double& stdNoiseLevel, int& analysisBinTime, double& signal, double& eventThreshold,
    double& detectedEventPhotons, QList<int>& eventPositions, DetectedDefects& defects,
    RawSignalCharateristics& stats) const
{
    QList<unsigned short> bins40;
    int groupCount = 0;
    const int result
        = extractSample(true, std::move(sampleBins), cleanedBins, noiseLevel, stdNoiseLevel, analysisBinTime,
            signal, eventThreshold, detectedEventPhotons, eventPositions, defects, stats, bins40, groupCount);
    if (result != 0)
        return result;
    // Needs the photons, noise level and threshold of the extraction, so it cannot run earlier.
    RovurIriRawSignalStatsTS(bins40, kReportBinTime, detectedEventPhotons, noiseLevel, eventThreshold,
        defects, groupCount, stats, eventPositions);
    return 0;
}

// The twin for a single caller: the statistics land in m_rawSignalStats, so two calls on one
// object must not overlap.
int Nimbro::processRovurIriRawBins(const QList<unsigned short>& sampleBins,
    QList<unsigned short>& cleanedBins, double& noiseLevel, double& stdNoiseLevel, int& analysisBinTime,
    double& signal, double& eventThreshold, double& detectedEventPhotons, QList<int>& eventPositions,
    QList<int>& extraListA, QList<int>& extraListB, DetectedDefects& defects)
{
    Q_UNUSED(extraListA);
    Q_UNUSED(extraListB);
    QList<unsigned short> unused;
    int groupCount = 0;
    const int result = extractSample(false, sampleBins, cleanedBins, noiseLevel, stdNoiseLevel,
        analysisBinTime, signal, eventThreshold, detectedEventPhotons, eventPositions, defects,
        m_rawSignalStats, unused, groupCount);
    // Tests for a negative code, because 1 still leads on to the statistics.
    if (result < 0)
        return result;
    // Gets the cleaned bins at their own width, unlike the TS variant, which passes 40 us bins.
    RovurIriRawSignalStats(cleanedBins, detectedEventPhotons, noiseLevel, defects, groupCount);
    return 0;
}

int Nimbro::processRovurIriRawBinsWorkerTS(const QList<unsigned short>& sampleBins,
    QList<unsigned short>& cleanedBins, double& noiseLevel, double& stdNoiseLevel, int& analysisBinTime,
    double& signal, double& eventThreshold, double& detectedEventPhotons, QList<int>& eventPositions,
    QList<int>& extraListA, QList<int>& extraListB, DetectedDefects& defects,
    RawSignalCharateristics& stats) const
{
    return processWindowsTS(sampleBins, cleanedBins, noiseLevel, stdNoiseLevel, analysisBinTime, signal,
        eventThreshold, detectedEventPhotons, eventPositions, extraListA, extraListB, defects, stats);
}

// Splits the scan into windows of equal length, analyses each on its own and returns the averages.
// A configured resolution below 1 means one analysis of the whole scan.
int Nimbro::processWindowsTS(QList<unsigned short> sampleBins, QList<unsigned short>& cleanedBins,
    double& noiseLevel, double& stdNoiseLevel, int& analysisBinTime, double& signal, double& eventThreshold,
    double& detectedEventPhotons, QList<int>& eventPositions, QList<int>& extraListA, QList<int>& extraListB,
    DetectedDefects& defects, RawSignalCharateristics& stats) const
{
    const AlgConfig* config = AlgConfig::instance();
    const int temporal = config ? config->TemporalAnalysisResolution : 0;
    if (temporal < 1) {
        // One sample: a scan handed over is worked on in its own storage. Windows are copies anyway.
        const int result = processSampleTS(std::move(sampleBins), cleanedBins, noiseLevel, stdNoiseLevel,
            analysisBinTime, signal, eventThreshold, detectedEventPhotons, eventPositions, defects, stats);
        if (result != 0)
            signal = kNoResponse;
        return result;
    }

    const int acq = m_analysisParams ? m_analysisParams->AcqBinTime : 0;
    // Checked before the divisions by acq below. The upper limit keeps at least one bin in a 40 us
    // group.
    if (acq < 1 || acq > kReportBinTime) {
        AlgLogger::write(AlgLogger::Critical,
            QStringLiteral("processRovurIriRawBinsWorkerTS: AcqBinTime=") + QString::number(acq)
                + QStringLiteral(" is outside 1 to 40 microseconds"));
        signal = kNoResponse;
        return -1;
    }
    const qsizetype n = sampleBins.size();
    const qint64 wellSeconds = qint64(acq) * qint64(n) / 1000000;
    // At 10 us and a resolution of 5, a window has 100000 * 5 = 500000 bins.
    const qint64 windowLength = qint64(1000000 / acq) * qint64(temporal);
    // The shortest window: 0.1 s, and enough 40 us groups for a background estimate, so that a
    // short trailing window is left out instead of failing the well.
    const qint64 minimumBins
        = std::max<qint64>(100000 / acq, qint64(config->MinimumNumBins) * (kReportBinTime / acq));

    const auto windowLine = [&](qint64 start) {
        return QStringLiteral("cur_bin=") + QString::number(start) + QStringLiteral(" WellTimeInSeconds=")
            + QString::number(wellSeconds) + QStringLiteral(" AcqBinTime=") + QString::number(acq)
            + QStringLiteral(" temporalRes=") + QString::number(temporal);
    };

    double sumSignal = 0.0, sumThreshold = 0.0, sumPhotons = 0.0, sumNoise = 0.0, sumStdNoise = 0.0;
    StatsSum statsSum;
    int windows = 0;
    qint64 start = 0;
    while (start < n) {
        const qint64 length = std::min<qint64>(windowLength, n - start);
        // With 10 us bins and a configured minimum of 500, the limit is the larger of 10000 and
        // 500 * 4 = 2000. A scan of 1005000 bins in windows of 500000 thus leaves out its last
        // 5000.
        if (length < minimumBins)
            break;
        // When one window covers the scan, the list is shared instead of copied.
        const QList<unsigned short> window = length == n ? sampleBins : sampleBins.mid(start, length);
        // The output arguments are reused by each window, so cleanedBins holds the bins of the
        // last one on return. The values to be averaged must be added up before the next pass
        // overwrites them.
        const int result = processRovurIriRawBinsTS(window, cleanedBins, noiseLevel, stdNoiseLevel,
            analysisBinTime, signal, eventThreshold, detectedEventPhotons, eventPositions, extraListA,
            extraListB, defects, stats);
        // One failed window fails the well. The sums so far are dropped, and the noise and
        // threshold are not averaged.
        if (result != 0) {
            AlgLogger::write(AlgLogger::Critical,
                QStringLiteral("processRovurIriRawBinsWorkerTS: failed at ") + windowLine(start));
            signal = kNoResponse;
            return result;
        }
        sumSignal += signal;
        sumThreshold += eventThreshold;
        sumPhotons += detectedEventPhotons;
        sumNoise += noiseLevel;
        sumStdNoise += stdNoiseLevel;
        statsSum.add(stats);
        ++windows;
        // Advances by the full length even after a shorter last window, which ends the loop.
        start += windowLength;
    }

    // Windows count equally whatever their length: signals of 10 and 14 give 12, even if the
    // second window was cut short.
    const double d = windows > 0 ? double(windows) : 1.0;
    // A scan without one window of sufficient length yields zeros and still returns 0, whereas a
    // failure yields NaN.
    signal = windows > 0 ? sumSignal / d : 0.0;
    eventThreshold = windows > 0 ? sumThreshold / d : 0.0;
    detectedEventPhotons = windows > 0 ? sumPhotons / d : 0.0;
    noiseLevel = windows > 0 ? sumNoise / d : 0.0;
    stdNoiseLevel = windows > 0 ? sumStdNoise / d : 0.0;
    // Replaces the statistics of the last window with the averages over the windows.
    statsSum.averageInto(stats, windows);

    AlgLogger::write(AlgLogger::Critical,
        QStringLiteral("processRovurIriRawBinsWorkerTS: Finished ") + windowLine(start)
            + QStringLiteral(" numSamples=") + QString::number(windows) + QStringLiteral(" bins_per_sample=")
            + QString::number(windowLength) + QStringLiteral(" min_bins_analysis=")
            + QString::number(minimumBins));
    return 0;
}

// Copying the argument only shares its data, so the caller's bins stay intact: the first write
// detaches.
int Nimbro::extractSignalRovurIriWellTS(const QList<unsigned short>& sampleBins,
    QList<unsigned short>& cleanedBins, double& noiseLevel, double& stdNoiseLevel, int& analysisBinTime,
    double& signal, QList<int>& eventPositions, DetectedDefects& defects, QuillonExtractedDEEPs& deeps,
    RawSignalCharateristics& stats) const
{
    return extractWellTS(sampleBins, cleanedBins, noiseLevel, stdNoiseLevel, analysisBinTime, signal,
        eventPositions, defects, deeps, stats);
}

// Takes the bins over. If no other list shares them, the dead time correction and the removal of
// masked groups need no second copy of the scan.
int Nimbro::extractSignalRovurIriWellTS(QList<unsigned short>&& sampleBins,
    QList<unsigned short>& cleanedBins, double& noiseLevel, double& stdNoiseLevel, int& analysisBinTime,
    double& signal, QList<int>& eventPositions, DetectedDefects& defects, QuillonExtractedDEEPs& deeps,
    RawSignalCharateristics& stats) const
{
    return extractWellTS(std::move(sampleBins), cleanedBins, noiseLevel, stdNoiseLevel, analysisBinTime,
        signal, eventPositions, defects, deeps, stats);
}

int Nimbro::extractWellTS(QList<unsigned short> sampleBins, QList<unsigned short>& cleanedBins,
    double& noiseLevel, double& stdNoiseLevel, int& analysisBinTime, double& signal,
    QList<int>& eventPositions, DetectedDefects& defects, QuillonExtractedDEEPs& deeps,
    RawSignalCharateristics& stats) const
{
    // Rejected before anything is written, so deeps and the other outputs keep their values and
    // the return code must be checked.
    if (sampleBins.isEmpty() || !m_initialized || !m_analysisParams
        || m_analysisParams->AnalysisBinTime < 1) {
        AlgLogger::write(
            AlgLogger::Critical, QStringLiteral("extractSignalRovurIriWellTS was passed with bad data."));
        return -1;
    }

    if (!m_unifiedSigExtraction) {
        // The single-scale path writes its parameter record and statistics: give it private
        // ones, so that concurrent wells share nothing that is written.
        Nimbro own(*this);
        AnalysisParams params = *m_analysisParams;
        // The copied object still points to the shared record until this line, so it has to
        // precede the processing call.
        own.m_analysisParams = &params;
        own.m_rawSignalStats = RawSignalCharateristics();
        double events = 0.0, eventPhotonsOfEvents = 0.0, eventPhotons = 0.0, threshold = 0.0;
        // The results of this path go into deeps, with the noise levels and thresholds as lists;
        // signal, eventPositions and stats stay as passed in.
        const int result = own.processSpraxRawBins(sampleBins, cleanedBins, noiseLevel, stdNoiseLevel,
            deeps.noiseLevels, events, eventPhotonsOfEvents, deeps.eventPositions, eventPhotons, threshold,
            deeps.eventValues, defects);
        reportOlderPath(deeps, result, events, eventPhotonsOfEvents, eventPhotons, threshold);
        AlgLogger::write(AlgLogger::Warning,
            QStringLiteral(
                "extractSignalRovurIriWellTS: is using old Quillon extraction like for Ostrel data."));
        return result;
    }

    // Zero remains if the processing fails before it knows the bin time.
    analysisBinTime = 0;
    double eventThreshold = 0.0;
    double detectedEventPhotons = 0.0;
    QList<int> extraListA;
    QList<int> extraListB;
    const int result = processWindowsTS(std::move(sampleBins), cleanedBins, noiseLevel, stdNoiseLevel,
        analysisBinTime, signal, eventThreshold, detectedEventPhotons, eventPositions, extraListA, extraListB,
        defects, stats);
    // Filled after a failure as well. The processing has set signal to NaN by then, and the record
    // takes it over.
    reportMultiscalePath(deeps, signal, detectedEventPhotons, eventThreshold, eventPositions);
    return result;
}

// The variant for a single caller, which analyses the well as one sample whatever the temporal
// resolution. Its statistics are left in m_rawSignalStats.
int Nimbro::extractSignalRovurIriWell(const QList<unsigned short>& sampleBins,
    QList<unsigned short>& cleanedBins, double& noiseLevel, double& stdNoiseLevel, int& analysisBinTime,
    double& signal, QList<int>& eventPositions, DetectedDefects& defects, QuillonExtractedDEEPs& deeps)
{
    if (sampleBins.isEmpty() || !m_initialized || !m_analysisParams
        || m_analysisParams->AnalysisBinTime < 1) {
        AlgLogger::write(
            AlgLogger::Critical, QStringLiteral("extractSignalRovurIriWell was passed with bad data."));
        return -1;
    }

    if (!m_unifiedSigExtraction) {
        double events = 0.0, eventPhotonsOfEvents = 0.0, eventPhotons = 0.0, threshold = 0.0;
        // Runs on this object itself, so the bin times of its parameter record can change with the
        // call.
        const int result = processSpraxRawBins(sampleBins, cleanedBins, noiseLevel, stdNoiseLevel,
            deeps.noiseLevels, events, eventPhotonsOfEvents, deeps.eventPositions, eventPhotons, threshold,
            deeps.eventValues, defects);
        reportOlderPath(deeps, result, events, eventPhotonsOfEvents, eventPhotons, threshold);
        return result;
    }

    analysisBinTime = 0;
    double eventThreshold = 0.0;
    double detectedEventPhotons = 0.0;
    QList<int> extraListA;
    QList<int> extraListB;
    const int result
        = processRovurIriRawBins(sampleBins, cleanedBins, noiseLevel, stdNoiseLevel, analysisBinTime, signal,
            eventThreshold, detectedEventPhotons, eventPositions, extraListA, extraListB, defects);
    // Has to happen before the record is filled, or deeps would carry the signal of an earlier
    // well.
    if (result != 0)
        signal = kNoResponse;
    reportMultiscalePath(deeps, signal, detectedEventPhotons, eventThreshold, eventPositions);
    return result;
}
