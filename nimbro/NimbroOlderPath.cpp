/*
 * Runs the single-scale analysis: dead time correction and rebinning, noise estimate, defect
 * search, a second estimate without the defects, then events and statistics. Each step relies on
 * the one before. The bin times in m_analysisParams and the results in m_rawSignalStats are
 * rewritten on the way, so two calls must not run on the same object at once.
 */
#include "Nimbro.h"

#include "AlgConfig.h"
#include "NimbroLog.h"
#include "Utils.h"

#include <cstdio>

// On entry cleanedBins must already hold the sample: without a dead time it is rebinned or
// returned as it stands.
void Nimbro::preprocessRawSampleBins(
    const QList<unsigned short>& sampleBins, QList<unsigned short>& cleanedBins, bool allowRebin)
{
    if (!m_analysisParams)
        return;
    if (m_analysisParams->DeadTimeInNanoSec > 0) {
        QList<unsigned short> corrected;
        CorrectDeadtime(sampleBins, corrected);
        cleanedBins = std::move(corrected);
    }
    if (!allowRebin)
        return;
    const AlgConfig* config = AlgConfig::instance();
    if (!config)
        return;
    const int target = config->AnalysisBinTime;
    const int acq = m_analysisParams->AcqBinTime;
    // The factor is rounded to the nearest whole number: a target of 40 over bins of 10 gives 4.
    if (config->RebinIfNeeded && CheckRebinAllowed(acq, target)) {
        const int factor = int(double(target) / double(acq) + 0.5);
        QList<unsigned short> rebinned;
        Utils().rebin(cleanedBins, factor, rebinned);
        cleanedBins = std::move(rebinned);
        // The record has to follow the new bin width, because workingParameters copies it for the
        // noise estimate and the detectors.
        m_analysisParams->AnalysisBinTime = target;
        updateAnalysisParameters();
    }
}

int Nimbro::processSpraxRawBins(const QList<unsigned short>& sampleBins, QList<unsigned short>& cleanedBins,
    double& noiseLevel, double& stdNoiseLevel, QList<double>& noiseLevels, double& detectedEvents,
    double& detectedEventPhotons, QList<int>& eventPositions, double& eventPhotons, double& threshold,
    QList<double>& thresholds, DetectedDefects& defects)
{
    if (!m_analysisParams)
        return -1;
    const int oldBinTime = m_analysisParams->AnalysisBinTime;
    const int oldAcqBinTime = m_analysisParams->AcqBinTime;
    const AlgConfig* config = AlgConfig::instance();
    // The configured bin time replaces both values before preprocessing reads them, and it stays
    // in the record after the call.
    if (config && config->QuillonAnalysisEnabled) {
        m_analysisParams->AnalysisBinTime = config->AnalysisBinTime;
        m_analysisParams->AcqBinTime = config->AnalysisBinTime;
        AlgLogger::write(AlgLogger::Info,
            QStringLiteral("processSpraxRawBins: bt=") + QString::number(oldBinTime) + QStringLiteral(" abt=")
                + QString::number(oldAcqBinTime) + QStringLiteral(", tot bins=")
                + QString::number(sampleBins.size()) + QStringLiteral(" new bt=")
                + QString::number(m_analysisParams->AnalysisBinTime) + QStringLiteral(" new abt=")
                + QString::number(m_analysisParams->AcqBinTime));
    }

    cleanedBins = sampleBins;
    preprocessRawSampleBins(sampleBins, cleanedBins, true);

    const int estimate = estimateNoiseLevel(cleanedBins, SampleBins, noiseLevel, stdNoiseLevel, noiseLevels);
    if (estimate != 0) {
        if (NimbroLog::enabled())
            AlgLogger::write(AlgLogger::Fatal, QStringLiteral("Failed to estimate noise level"));
        else
            fprintf(stderr, "Error: Failed to estimate noise level\n");
    } else {
        detectDefects(cleanedBins, noiseLevel, defects);
    }
    // Stored before the failure return, so the statistics do not keep the count of an earlier
    // sample.
    const int defectBins = GetNumDefects(defects);
    m_rawSignalStats.defectBins = defectBins;
    if (estimate != 0)
        return estimate;

    // The first estimate included the defect bins. This one overwrites the noise level and its
    // spread without them, before the events are counted against it.
    if (defectBins > 0) {
        const int again
            = estimateNoiseLevel(cleanedBins, SampleBins, defects, noiseLevel, stdNoiseLevel, noiseLevels);
        if (again != 0)
            return again;
    }
    detectMolecules(cleanedBins, defects, noiseLevels, noiseLevel, detectedEvents, detectedEventPhotons,
        eventPhotons, eventPositions, threshold, thresholds);
    // Comes last because it needs the photons and positions that the event detection has just
    // filled.
    QuillonRawSignalStats(cleanedBins, detectedEventPhotons, noiseLevel, eventPositions, defects);
    return 0;
}

// For callers that need neither the levels nor the thresholds as lists; both are dropped on
// return.
int Nimbro::processSpraxRawBins(const QList<unsigned short>& sampleBins, QList<unsigned short>& cleanedBins,
    double& noiseLevel, double& stdNoiseLevel, double& detectedEvents, double& detectedEventPhotons,
    QList<int>& eventPositions, double& eventPhotons, double& threshold, DetectedDefects& defects)
{
    QList<double> noiseLevels;
    QList<double> thresholds;
    return processSpraxRawBins(sampleBins, cleanedBins, noiseLevel, stdNoiseLevel, noiseLevels,
        detectedEvents, detectedEventPhotons, eventPositions, eventPhotons, threshold, thresholds, defects);
}
