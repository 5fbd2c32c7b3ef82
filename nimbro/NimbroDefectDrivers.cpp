/*
 * Runs the defect detectors on a sample, builds the list of bins left once the defects are cut
 * out, and counts events. The detectors get a local parameter record, so the shared one is not
 * handed to them. Cleaned bins come either from a search that tests single bins or coarser groups,
 * or from a multiscale mask with one entry per group. The first route appends to the caller's list
 * in its normal course, so that list must be empty to end up with one sample; the mask route
 * replaces it.
 */
#include "Nimbro.h"

#include "AdjustSampleBins.h"
#include "AlgConfig.h"
#include "DetectDeeps.h"
#include "NimbroLog.h"
#include "NoiseEst.h"
#include "Utils.h"

#include <cstring>

namespace {

// Appends bins [from, from + count) of source to out in one copy.
void appendRun(
    QList<unsigned short>& out, const QList<unsigned short>& source, qsizetype from, qsizetype count)
{
    // Two defect groups in a row leave an empty run between them, which ends here. The caller must
    // keep from + count within source, as nothing below checks it.
    if (count <= 0)
        return;
    const qsizetype at = out.size();
    out.resize(at + count);
    std::memcpy(out.data() + at, source.constData() + from, size_t(count) * sizeof(unsigned short));
}

// Appends source to out; an empty out shares source's data instead of copying it.
void appendAll(QList<unsigned short>& out, const QList<unsigned short>& source, qsizetype count)
{
    if (out.isEmpty() && count == source.size())
        out = source;
    else
        appendRun(out, source, 0, count);
}

} // namespace

// Adds what the enabled detectors find to defects. The result is a status and not a count of
// defects; the noise level must be estimated beforehand from the same bins.
int Nimbro::detectDefects(
    const QList<unsigned short>& sampleBins, double noiseLevel, DetectedDefects& defects) const
{
    AnalysisParams params = workingParameters(500);
    DefectParams defectParams;
    AdjustSampleBins detector(&params, &defectParams);
    if (defectParams.DetectBead)
        detector.DetectBead(sampleBins, noiseLevel, defects);
    if (defectParams.DetectPhaseDist)
        detector.DetectPhaseDist(sampleBins, noiseLevel, defects);
    if (NimbroLog::enabled())
        AlgLogger::write(AlgLogger::Info,
            QStringLiteral("Detect num of beads: ") + QString::number(defects.beadDefects.size())
                + QStringLiteral(" and phase disturbances: ") + QString::number(defects.phaseDefects.size()));
    return 0;
}

// Takes the coarser route when defects are reported on wider bins than the sample has. Otherwise
// it estimates the noise on the bins themselves, searches them at that level and appends the bins
// that are no defects.
int Nimbro::detectDefectsForMultiscaleExtraction(const QList<unsigned short>& sampleBins, int sampleBintime,
    int defectReportBintime, DetectedDefects& defects, QList<unsigned short>& cleanedBins) const
{
    if (defectReportBintime > sampleBintime)
        return detectDefectsInRebinnedSample(
            sampleBins, sampleBintime, defectReportBintime, defects, cleanedBins);

    const AlgConfig* config = AlgConfig::instance();
    AnalysisParams params = workingParameters(config ? config->MinimumNumBins : 500);
    const NoiseEst estimator(&params);
    double estimate = 0.0;
    // Both estimators yield one overall estimate. The tracked one also fills a level per bin,
    // which is dropped here because the detectors take a single level.
    if (config && config->OndarNoiseEstimation) {
        double noiseSd = 0.0;
        estimator.estimateQuartileNoiseLevel(sampleBins, estimate, noiseSd);
    } else {
        QList<double> levels(sampleBins.size(), 0.0);
        estimator.estimateTrackedNoiseLevel(sampleBins, estimate, levels);
    }
    const double level = estimator.blendWithBaselineNoise(estimate);

    DefectParams defectParams;
    AdjustSampleBins detector(&params, &defectParams);
    if (defectParams.DetectBead)
        detector.DetectBrightBins(sampleBins, level, defects);
    if (defectParams.DetectPhaseDist)
        detector.DetectPhaseDist(sampleBins, level, defects);

    // Without defects the sample is passed on whole, which can share its storage instead of
    // testing and copying bin by bin.
    if (defects.beadDefects.isEmpty() && defects.phaseDefects.isEmpty()) {
        appendAll(cleanedBins, sampleBins, sampleBins.size());
    } else {
        cleanedBins.reserve(cleanedBins.size() + sampleBins.size());
        for (qsizetype i = 0; i < sampleBins.size(); ++i) {
            if (!isDefectBin(sampleBins, int(i), defects))
                cleanedBins.append(sampleBins[i]);
        }
    }

    if (NimbroLog::enabled())
        AlgLogger::write(AlgLogger::Info,
            QStringLiteral("detectDefectsForMultiscaleExtraction: detect num of bright bins: ")
                + QString::number(defects.beadDefects.size()) + QStringLiteral(" and phase disturbances: ")
                + QString::number(defects.phaseDefects.size()));
    return 0;
}

// Sums the bins into groups of the report width, searches the groups for defects and maps each
// defect group back to its original bins. The cleaned list therefore keeps the fine bin width
// while whole groups drop out.
int Nimbro::detectDefectsInRebinnedSample(const QList<unsigned short>& sampleBins, int sampleBintime,
    int defectReportBintime, DetectedDefects& defects, QList<unsigned short>& cleanedBins) const
{
    // Widths that cannot be regrouped are not an error: the sample passes through unchanged,
    // replacing the list, and defects stays as it was.
    if (!CheckRebinAllowed(sampleBintime, defectReportBintime)) {
        cleanedBins = sampleBins;
        return 0;
    }
    // Adding 0.5 rounds to the nearest whole factor: 40 over 10 gives 4.5, cut to 4.
    const int factor = int(double(defectReportBintime) / double(sampleBintime) + 0.5);
    QList<unsigned short> rebinned;
    Utils().rebin(sampleBins, factor, rebinned);

    double noiseLevel = 0.0;
    double stdNoiseLevel = 0.0;
    QList<double> levels;
    // The noise must come from the rebinned counts, since the detectors compare it with those and
    // not with the finer bins.
    const int result = estimateNoiseLevel(rebinned, SampleBins, noiseLevel, stdNoiseLevel, levels);
    // On failure no bins are appended, and the code goes back to the caller after the log line.
    if (result != 0) {
        AlgLogger::write(AlgLogger::Fatal,
            QStringLiteral("detectDefectsInRebinnedSample: Failed to estimate noise level"));
    } else {
        detectDefects(rebinned, noiseLevel, defects);
        const qsizetype groups = rebinned.size();
        if (defects.beadDefects.isEmpty() && defects.phaseDefects.isEmpty()) {
            // Only bins covered by a group are kept: 250 groups of 4 give 1000 bins, whatever
            // follows them in the sample.
            appendAll(cleanedBins, sampleBins, groups * factor);
        } else {
            // Runs of kept groups are copied whole.
            cleanedBins.reserve(cleanedBins.size() + groups * factor);
            qsizetype runStart = 0;
            // The extra pass at g == groups flushes the last run, and testing it first keeps
            // isDefectBin within the list. With 5 groups of 4 bins and a defect in group 2, bins 0
            // to 7 and then 12 to 19 are copied.
            for (qsizetype g = 0; g <= groups; ++g) {
                if (g == groups || isDefectBin(rebinned, int(g), defects)) {
                    appendRun(cleanedBins, sampleBins, runStart * factor, (g - runStart) * factor);
                    runStart = g + 1;
                }
            }
        }
    }

    if (NimbroLog::enabled())
        AlgLogger::write(AlgLogger::Info,
            QStringLiteral("detectDefectsInRebinnedSample: orig bins=") + QString::number(sampleBins.size())
                + QStringLiteral(", def-removed bins=") + QString::number(cleanedBins.size())
                + QStringLiteral(" rbFactor=") + QString::number(factor) + QStringLiteral(" sampleNL=")
                + NimbroLog::num(noiseLevel) + QStringLiteral(" bead defs=")
                + QString::number(defects.beadDefects.size()) + QStringLiteral(" phase defs=")
                + QString::number(defects.phaseDefects.size()));
    return result;
}

// Fills defects with the multiscale result and leaves the bins alone, so the caller can cut them
// in its own storage. Any failure code of the detector becomes -1.
int Nimbro::detectMultiscaleDefectMask(const QList<unsigned short>& sampleBins, int sampleBintime,
    int defectReportBintime, DetectedDefects& defects) const
{
    AnalysisParams params = m_analysisParams ? *m_analysisParams : AnalysisParams();
    DefectParams defectParams;
    AdjustSampleBins detector(&params, &defectParams);
    return detector.DetectMultiscaleDefects(sampleBins, sampleBintime, defects, defectReportBintime) != 0 ? -1
                                                                                                          : 0;
}

// Compacts bins in place by dropping the masked groups. An incomplete group at the end goes too,
// with or without defects, so the result is a multiple of groupBins, which must be at least 1.
void Nimbro::keepUnmaskedGroups(QList<unsigned short>& bins, const DetectedDefects& defects, int groupBins)
{
    const qsizetype groups = bins.size() / groupBins;
    if (defects.multiscaleDefects.isEmpty()) {
        if (bins.size() != groups * groupBins)
            bins.resize(groups * groupBins);
        return;
    }
    // Runs of kept groups move down whole; the first run is where it belongs already.
    const QList<uchar>& mask = defects.multiscaleMask;
    // Taking the writable pointer detaches a shared list first, so another list with the same data
    // keeps its bins.
    unsigned short* data = bins.data();
    qsizetype kept = 0;
    qsizetype runStart = 0;
    for (qsizetype g = 0; g <= groups; ++g) {
        // Groups beyond the end of the mask are kept, as are those whose entry is anything but 1.
        if (g == groups || (g < mask.size() && mask[g] == 1)) {
            const qsizetype count = (g - runStart) * groupBins;
            // Source and target can overlap, hence memmove. With 5 groups of 4 bins and group 1
            // masked, bins 8 to 19 move to 4 to 15 and 16 bins remain.
            if (count > 0 && kept != runStart * groupBins)
                std::memmove(
                    data + kept, data + runStart * groupBins, size_t(count) * sizeof(unsigned short));
            kept += count;
            runStart = g + 1;
        }
    }
    bins.resize(kept);
}

// Leaves the input intact by compacting a copy. When the detector fails, cleanedBins is not
// written.
int Nimbro::detectMultiscaleDefects(const QList<unsigned short>& sampleBins, int sampleBintime,
    int defectReportBintime, DetectedDefects& defects, QList<unsigned short>& cleanedBins) const
{
    if (detectMultiscaleDefectMask(sampleBins, sampleBintime, defectReportBintime, defects) != 0)
        return -1;
    cleanedBins = sampleBins;
    keepUnmaskedGroups(cleanedBins, defects, defectReportBintime / sampleBintime);

    const int k = defectReportBintime / sampleBintime;
    if (NimbroLog::enabled())
        AlgLogger::write(AlgLogger::Info,
            QStringLiteral("detectMultiscaleDefects:: orig bins: ") + QString::number(sampleBins.size())
                + QStringLiteral(", cleaned bins: ") + QString::number(cleanedBins.size())
                + QStringLiteral(", removed bins: ") + QString::number(sampleBins.size() - cleanedBins.size())
                + QStringLiteral(" report rbfactor: ") + QString::number(k));
    return 0;
}

// Counts events with one of two detectors picked by the configuration. It is not const because the
// raw event count goes into m_rawSignalStats.
int Nimbro::detectMolecules(const QList<unsigned short>& sampleBins, const DetectedDefects& defects,
    const QList<double>& noiseLevels, double noiseLevel, double& detectedEvents, double& detectedEventPhotons,
    double& eventPhotons, QList<int>& eventPositions, double& threshold, QList<double>& thresholds)
{
    AnalysisParams params = workingParameters(500);
    DetectDeeps counter(&params);
    const AlgConfig* config = AlgConfig::instance();
    // This detector works from the single noise level: noiseLevels is not used and thresholds is
    // not filled.
    if (config && config->OndarSignalDetection)
        counter.DetectDEpEPpRovurIri(sampleBins, defects, noiseLevel, detectedEvents, detectedEventPhotons,
            eventPositions, eventPhotons);
    else
        counter.DetectDEpEPp(sampleBins, defects, noiseLevels, noiseLevel, detectedEvents,
            detectedEventPhotons, eventPositions, eventPhotons, thresholds);
    // The counter holds the threshold as a result of its run, so it is read after the detection.
    threshold = counter.m_eventThreshold;
    if (NimbroLog::enabled())
        AlgLogger::write(AlgLogger::Info,
            QStringLiteral(" DEs: ") + NimbroLog::num(detectedEvents) + QStringLiteral(" de_phs: ")
                + NimbroLog::num(detectedEventPhotons) + QStringLiteral(" EPs: ")
                + NimbroLog::num(eventPhotons) + QStringLiteral(" thre: ") + NimbroLog::num(threshold)
                + QStringLiteral(" fixedOffset: ") + NimbroLog::num(counter.m_levelOffset));
    // TerminateScanDataEarly takes its event count from this field when it runs the single-scale
    // path.
    m_rawSignalStats.detectedEvents = counter.m_eventCount;
    return 0;
}
