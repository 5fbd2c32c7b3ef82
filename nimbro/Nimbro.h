#pragma once
// The processing class of library Nimbro: turns the photon-count bins of a well scan into
// signal values, noise, events, scan defects and raw-signal statistics.

#include "AnalysisParams.h"
#include "DetectedDefects.h"
#include "NimbroGlobal.h"
#include "QuillonExtractedDEEPs.h"
#include "RawSignalCharateristics.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

class AlgConfig;
class AlgLogger;

// What kind of bins a noise estimate is given; callers pass SampleBins.
enum SampleType { SampleBins = 1 };

class NIMBRO_EXPORT Nimbro
{
public:
    Nimbro();
    // Copies use the same parameter record and share the block registry; the registry's
    // blocks are freed once, when the last object that shares it goes.
    Nimbro(const Nimbro& other) = default;
    Nimbro& operator=(const Nimbro& other) = default;
    virtual ~Nimbro();

    // Binds the object to the algorithm configuration at configPath and to params, once.
    bool initialize(QString configPath, AnalysisParams* params, bool logging);

    AnalysisParams* getAnalysisParameters() const { return m_analysisParams; }
    bool getUnifiedSigExtraction() const { return m_unifiedSigExtraction; }
    AlgConfig* GetAlgConfig() const;
    AlgLogger* GetAlgLogger() const;

    void updateAnalysisParameters() { }
    void updateAnalysisParameters(int seconds);
    void cleanUp();

    bool CheckRebinAllowed(int binTime, int targetTime) const;
    // Appends the sums of consecutive groups of targetTime / binTime bins to out; a sum above
    // 65535 is stored as 65535. -1 when targetTime is no whole multiple of binTime.
    int groupSampleBins(
        const QList<unsigned short>& bins, int binTime, int targetTime, QList<unsigned short>& out) const;
    int GetNumDefects(const DetectedDefects& defects) const;
    int GetNumMSDefects(const DetectedDefects& defects) const
    {
        return int(defects.multiscaleDefects.size());
    }

    // The background level of a sample (blended with the baseline noise), the spread of the
    // per-bin levels about the unblended estimate, and the per-bin levels; -2 when the sample is
    // shorter than the configured MinimumNumBins.
    int estimateNoiseLevel(const QList<unsigned short>& sampleBins, SampleType type, double& noiseLevel,
        double& stdNoiseLevel, QList<double>& noiseLevels) const;
    // The same over the bins that are not defect bins.
    int estimateNoiseLevel(const QList<unsigned short>& sampleBins, SampleType type,
        const DetectedDefects& defects, double& noiseLevel, double& stdNoiseLevel,
        QList<double>& noiseLevels) const;

    // Undoes the detector's dead-time loss bin by bin into out (sized to in when shorter);
    // a corrected count above 65535 is stored as 65535.
    void CorrectDeadtime(const QList<unsigned short>& in, QList<unsigned short>& out) const;

    // Scan-defect detection on a sample at a given noise level: beads and phase disturbances as
    // the configuration switches them on. Returns 0.
    int detectDefects(
        const QList<unsigned short>& sampleBins, double noiseLevel, DetectedDefects& defects) const;

    // Detected events and event photons of a sample; stores the raw event count in the object's
    // statistics, so it serves single callers only. Returns 0.
    int detectMolecules(const QList<unsigned short>& sampleBins, const DetectedDefects& defects,
        const QList<double>& noiseLevels, double noiseLevel, double& detectedEvents,
        double& detectedEventPhotons, double& eventPhotons, QList<int>& eventPositions, double& threshold,
        QList<double>& thresholds);

    // The single-scale path: dead time, optional rebinning, noise, defects, noise without the
    // defect bins, events and statistics. Writes the bound parameter record and the object's
    // statistics: single callers only.
    int processSpraxRawBins(const QList<unsigned short>& sampleBins, QList<unsigned short>& cleanedBins,
        double& noiseLevel, double& stdNoiseLevel, QList<double>& noiseLevels, double& detectedEvents,
        double& detectedEventPhotons, QList<int>& eventPositions, double& eventPhotons, double& threshold,
        QList<double>& thresholds, DetectedDefects& defects);
    int processSpraxRawBins(const QList<unsigned short>& sampleBins, QList<unsigned short>& cleanedBins,
        double& noiseLevel, double& stdNoiseLevel, double& detectedEvents, double& detectedEventPhotons,
        QList<int>& eventPositions, double& eventPhotons, double& threshold, DetectedDefects& defects);
    void preprocessRawSampleBins(
        const QList<unsigned short>& sampleBins, QList<unsigned short>& cleanedBins, bool allowRebin);

    // The multiscale pipeline over time windows of TemporalAnalysisResolution seconds (the whole
    // scan when 0), one sample, and the single-caller twin that keeps the statistics in the object.
    // The thread-safe ones write only their arguments.
    int processRovurIriRawBinsWorkerTS(const QList<unsigned short>& sampleBins,
        QList<unsigned short>& cleanedBins, double& noiseLevel, double& stdNoiseLevel, int& analysisBinTime,
        double& signal, double& eventThreshold, double& detectedEventPhotons, QList<int>& eventPositions,
        QList<int>& extraListA, QList<int>& extraListB, DetectedDefects& defects,
        RawSignalCharateristics& stats) const;
    int processRovurIriRawBinsTS(const QList<unsigned short>& sampleBins, QList<unsigned short>& cleanedBins,
        double& noiseLevel, double& stdNoiseLevel, int& analysisBinTime, double& signal,
        double& eventThreshold, double& detectedEventPhotons, QList<int>& eventPositions,
        QList<int>& extraListA, QList<int>& extraListB, DetectedDefects& defects,
        RawSignalCharateristics& stats) const;
    int processRovurIriRawBins(const QList<unsigned short>& sampleBins, QList<unsigned short>& cleanedBins,
        double& noiseLevel, double& stdNoiseLevel, int& analysisBinTime, double& signal,
        double& eventThreshold, double& detectedEventPhotons, QList<int>& eventPositions,
        QList<int>& extraListA, QList<int>& extraListB, DetectedDefects& defects);

    // The per-well entry points. The TS one may run on many threads at once on one object;
    // the other keeps the statistics in the object.
    int extractSignalRovurIriWellTS(const QList<unsigned short>& sampleBins,
        QList<unsigned short>& cleanedBins, double& noiseLevel, double& stdNoiseLevel, int& analysisBinTime,
        double& signal, QList<int>& eventPositions, DetectedDefects& defects, QuillonExtractedDEEPs& deeps,
        RawSignalCharateristics& stats) const;
    // The same for a caller that hands its bins over: their storage becomes the corrected and then
    // the cleaned bins instead of being copied, so a long scan is held once less. The results are
    // those of the call above; sampleBins is left empty or unchanged.
    int extractSignalRovurIriWellTS(QList<unsigned short>&& sampleBins, QList<unsigned short>& cleanedBins,
        double& noiseLevel, double& stdNoiseLevel, int& analysisBinTime, double& signal,
        QList<int>& eventPositions, DetectedDefects& defects, QuillonExtractedDEEPs& deeps,
        RawSignalCharateristics& stats) const;
    int extractSignalRovurIriWell(const QList<unsigned short>& sampleBins, QList<unsigned short>& cleanedBins,
        double& noiseLevel, double& stdNoiseLevel, int& analysisBinTime, double& signal,
        QList<int>& eventPositions, DetectedDefects& defects, QuillonExtractedDEEPs& deeps);

    // Adaptive early termination: whether a scan of the bins so far may stop, with the caller's
    // history of (signal, elapsed seconds); and its replay over a recorded scan.
    bool TerminateScanDataEarly(
        const QList<unsigned short>& bins, QList<double>& signalHistory, QList<double>& times);
    bool SimulateEarlyTerminationOfWellScan(
        const QList<unsigned short>& bins, int& stopBin, double& stopTime);

    // A photon-count file of the older instrument: its counts into bins, and the event threshold
    // and event photons of the older path's stages on them; out1, out2 and out3 are not written,
    // noiseList and events come back empty. 0 done; -1 unreadable; -3 no ".pbc" in the path;
    // -21 no start marker; the noise estimate's failure (the counts still in bins). Single callers only.
    int processQuillonRawFile(const QString& path, QList<unsigned short>& bins, double& out1,
        QList<double>& noiseList, double& threshold, double& out2, double& detectedEventPhotons,
        QList<int>& events, double& out3);

protected:
    int prepareSampleBinForMultiscaleExtractionTS(const QList<unsigned short>& sampleBins, int acqBinTime,
        QList<int>& scales, QList<unsigned short>& cleanedBins, unsigned short& baseScale,
        DetectedDefects& defects, RawSignalCharateristics& stats) const;
    int prepareSampleBinForMultiscaleExtraction(const QList<unsigned short>& sampleBins, int acqBinTime,
        QList<int>& scales, QList<unsigned short>& cleanedBins, unsigned short& baseScale,
        DetectedDefects& defects);
    int detectDefectsForMultiscaleExtraction(const QList<unsigned short>& sampleBins, int sampleBintime,
        int defectReportBintime, DetectedDefects& defects, QList<unsigned short>& cleanedBins) const;
    int detectDefectsInRebinnedSample(const QList<unsigned short>& sampleBins, int sampleBintime,
        int defectReportBintime, DetectedDefects& defects, QList<unsigned short>& cleanedBins) const;
    int detectMultiscaleDefects(const QList<unsigned short>& sampleBins, int sampleBintime,
        int defectReportBintime, DetectedDefects& defects, QList<unsigned short>& cleanedBins) const;

    int RovurIriRawSignalStatsTS(const QList<unsigned short>& bins, int binTime, double detectedEventPhotons,
        double noiseLevel, double eventThreshold, const DetectedDefects& defects, int groupCount,
        RawSignalCharateristics& stats, QList<int>& eventPositions) const;
    int RovurIriRawSignalStats(const QList<unsigned short>& bins, double detectedEventPhotons,
        double noiseLevel, const DetectedDefects& defects, int groupCount);
    int QuillonRawSignalStats(const QList<unsigned short>& bins, double detectedEventPhotons,
        double noiseLevel, const QList<int>& eventPositions, const DetectedDefects& defects);
    int CalculateLocalSNR(const QList<unsigned short>& bins, double noiseLevel,
        const QList<int>& eventPositions, const DetectedDefects& defects);
    int ComputeTimeBetweenEventsStat(
        QList<int>& eventPositions, double& meanGap, int& nearGaps, int& nearGapsOfLength) const;

    // The settings record a stage builds for its workers: the caller's bin time, baseline noise
    // and normalisation, the configuration's sigma multiple, weight and dead time.
    AnalysisParams workingParameters(int minimumBins) const;

    // Registry of heap blocks (allocated with malloc) by name; no operation adds entries.
    using BlockRegistry = QMap<QString, void*>;

private:
    // What the two variants of the pipeline share: the preparation under the caller's name, and
    // one sample up to its statistics bins (the cleaned bins summed to 40 us) and group count.
    // The sample is taken by value: bins handed over (moved in) are worked on in their own storage;
    // bins still shared with the caller are copied when they are first written, and the caller's
    // stay as they are.
    int prepareSample(const char* caller, QList<unsigned short> sampleBins, int acqBinTime,
        QList<int>& scales, QList<unsigned short>& cleanedBins, unsigned short& baseScale,
        DetectedDefects& defects, RawSignalCharateristics& stats) const;
    int extractSample(bool threadSafe, QList<unsigned short> sampleBins, QList<unsigned short>& cleanedBins,
        double& noiseLevel, double& stdNoiseLevel, int& analysisBinTime, double& signal,
        double& eventThreshold, double& detectedEventPhotons, QList<int>& eventPositions,
        DetectedDefects& defects, RawSignalCharateristics& stats, QList<unsigned short>& statisticsBins,
        int& groupCount) const;
    int processSampleTS(QList<unsigned short> sampleBins, QList<unsigned short>& cleanedBins,
        double& noiseLevel, double& stdNoiseLevel, int& analysisBinTime, double& signal,
        double& eventThreshold, double& detectedEventPhotons, QList<int>& eventPositions,
        DetectedDefects& defects, RawSignalCharateristics& stats) const;
    int processWindowsTS(QList<unsigned short> sampleBins, QList<unsigned short>& cleanedBins,
        double& noiseLevel, double& stdNoiseLevel, int& analysisBinTime, double& signal,
        double& eventThreshold, double& detectedEventPhotons, QList<int>& eventPositions,
        QList<int>& extraListA, QList<int>& extraListB, DetectedDefects& defects,
        RawSignalCharateristics& stats) const;
    int extractWellTS(QList<unsigned short> sampleBins, QList<unsigned short>& cleanedBins,
        double& noiseLevel, double& stdNoiseLevel, int& analysisBinTime, double& signal,
        QList<int>& eventPositions, DetectedDefects& defects, QuillonExtractedDEEPs& deeps,
        RawSignalCharateristics& stats) const;
    // The multiscale defect detector alone: the mask and list in defects, no bins removed.
    int detectMultiscaleDefectMask(const QList<unsigned short>& sampleBins, int sampleBintime,
        int defectReportBintime, DetectedDefects& defects) const;
    // Keeps the whole groups of groupBins bins that the multiscale mask does not mark, in order, in
    // the list's own storage; the bins after the last whole group go.
    static void keepUnmaskedGroups(
        QList<unsigned short>& bins, const DetectedDefects& defects, int groupBins);

protected:
    AnalysisParams* m_analysisParams = nullptr;
    RawSignalCharateristics m_rawSignalStats;
    std::shared_ptr<BlockRegistry> m_objectMap;
    bool m_initialized = false;
    bool m_unifiedSigExtraction = false;
    bool m_earlyTerminationActive = false;
};
