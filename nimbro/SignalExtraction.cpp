/*
 * Measures the signal of one sample by counting events at several bin widths and merging the
 * counts into one number. For each scale the base bins are summed into wider ones, a background
 * level is estimated for them, and the detector counts events against that level. One reference
 * scale supplies the reported noise level, threshold, photons and positions, while every scale
 * that could be measured contributes to the signal. With three or more such scales the merge
 * weights up to three signals by a line fitted through them.
 */
#include "SignalExtraction.h"

#include "AlgConfig.h"
#include "DetectDeeps.h"
#include "NimbroLog.h"
#include "NoiseEst.h"
#include "Utils.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// The parameters are read through this pointer at each call, so they must outlive the object.
SignalExtraction::SignalExtraction(AnalysisParams* params)
    : m_analysisParams(params)
{
}

SignalExtraction::~SignalExtraction() = default;

// Returns 0 when the reference scale was measured and -1 otherwise. On -1 the signal may still
// hold a value merged from the other scales, the reference outputs stay at zero or empty, and
// referenceBins is not written.
int SignalExtraction::extractMultiscaleSignal(const QList<unsigned short>& sampleBins,
    const QList<int>& scales, unsigned short baseScale, double& signal, double& noiseLevel,
    double& eventThreshold, double& detectedEventPhotons, int& rawEvents, QList<int>& eventPositions,
    QList<unsigned short>* referenceBins)
{
    // Without a scale of 40 the second entry is the reference, so a list of one other scale has
    // none and the call returns -1.
    const qsizetype at40 = scales.indexOf(40);
    const qsizetype referenceIndex = at40 >= 0 ? at40 : 1;

    DetectDeeps counter(m_analysisParams);
    // The Poisson-trimmed background is one level for every bin: the counts are then compared
    // with it directly, with no list of levels as long as the sample.
    const AlgConfig* config = AlgConfig::instance();
    // Must match the choice of the Poisson-trimmed estimator in estimateBackground: the other
    // estimators give levels per bin, which would be lost if no list were passed.
    const bool uniformLevels = config && config->OndarNoiseEstimation && config->OndarBkgDistNoiseEst;
    QList<double> levels;
    QList<unsigned short> summed;
    Utils utils;

    // One entry per scale that could be measured.
    QList<int> keptScales;
    QList<double> scaleSignals;
    QList<double> noises;
    QList<double> photons;
    keptScales.reserve(scales.size());
    scaleSignals.reserve(scales.size());
    noises.reserve(scales.size());
    photons.reserve(scales.size());

    bool referenceKept = false;
    noiseLevel = 0.0;
    eventThreshold = 0.0;
    detectedEventPhotons = 0.0;
    rawEvents = 0;
    eventPositions.clear();

    int summedFactor = 0; // base bins per bin of summed
    for (qsizetype i = 0; i < scales.size(); ++i) {
        const int s = scales[i];
        // Whole division: with a base scale of 10, scale 40 gives 4 and scale 25 gives 2. A scale
        // below the base gives 0, which is raised to 1 so that the bins are used as they are.
        const int factor = qMax(baseScale > 0 ? s / int(baseScale) : 1, 1);
        // Saturating sums compose, so a coarser scale is summed from the previous one when it
        // is a multiple of it: fewer passes over the whole sample.
        QList<unsigned short> next;
        // With factors 1, 2, 4 and 6, the 2 and the 4 are each summed by 2 from the previous bins,
        // but 6 is no multiple of 4 and starts again from sampleBins. The first pass has
        // summedFactor 0 and starts there too.
        if (summedFactor > 0 && factor > summedFactor && factor % summedFactor == 0)
            utils.rebin(summed, factor / summedFactor, next);
        else
            utils.rebin(sampleBins, factor, next);
        summed = std::move(next);
        summedFactor = factor;

        double level = 0.0;
        double uniformLevel = 0.0;
        if (estimateBackground(summed, level, uniformLevels ? nullptr : &levels, &uniformLevel, s, baseScale)
            != 0) {
            // Too short for a background: its count would rest on another scale's levels.
            AlgLogger::write(AlgLogger::Critical,
                QStringLiteral("estimateBkgNoiseLevel failed at binsize scale=") + QString::number(s));
            // A skipped scale enters none of the four lists, which keeps their indexes aligned.
            // Its summed bins remain usable as the source of the next scale.
            continue;
        }
        double events = 0.0;
        double eventPhotons = 0.0;
        // Only the reference scale reports where its events are.
        QList<int> positions;
        // Both calls get the unblended background, as one number or as a list per bin, along with
        // the blended level. The list variant fills positions at each scale, and those of other
        // scales are dropped with the loop variable.
        if (uniformLevels)
            counter.DetectDEpAtLevel(summed, static_cast<unsigned short>(s), uniformLevel, level, events,
                eventPhotons, i == referenceIndex ? &positions : nullptr);
        else
            counter.DetectDEp(
                summed, static_cast<unsigned short>(s), levels, level, events, eventPhotons, positions);
        keptScales.append(s);
        noises.append(level);
        photons.append(eventPhotons);
        scaleSignals.append(events);

        // The index refers to scales, not to the kept lists, which are shorter once a scale is
        // skipped. The threshold and count are members of the shared counter, so they are read
        // before it handles the next scale.
        if (i == referenceIndex) {
            referenceKept = true;
            eventPositions = std::move(positions);
            eventThreshold = counter.m_eventThreshold;
            noiseLevel = level;
            detectedEventPhotons = eventPhotons;
            rawEvents = counter.m_eventCount;
            if (referenceBins)
                *referenceBins = summed;
        }
    }

    // Two measured scales give their mean, one gives its own count since first and last coincide,
    // and none leaves 0.
    signal = 0.0;
    if (scaleSignals.size() >= 3)
        combineTopScaleSignals(keptScales, scaleSignals, signal);
    else if (!scaleSignals.isEmpty())
        signal = (scaleSignals.first() + scaleSignals.last()) * 0.5;

    if (NimbroLog::enabled()) {
        QString m = QStringLiteral("extractMultiscaleSignal:\n scales [");
        for (int s : std::as_const(keptScales))
            m += QString::number(s) + QLatin1Char(' ');
        m += QStringLiteral("]\n signals [");
        for (double v : std::as_const(scaleSignals))
            m += NimbroLog::num(v) + QLatin1Char(' ');
        m += QStringLiteral("]\n noise [");
        for (double v : std::as_const(noises))
            m += NimbroLog::num(v) + QLatin1Char(' ');
        m += QStringLiteral("]\n sphotons [");
        for (double v : std::as_const(photons))
            m += NimbroLog::num(v) + QLatin1Char(' ');
        m += QStringLiteral("]\n photon_sig [");
        for (qsizetype i = 0; i < photons.size(); ++i)
            m += NimbroLog::num(photons[i] / scaleSignals[i]) + QLatin1Char(' ');
        m += QStringLiteral("]\nfinal signal=") + NimbroLog::num(signal) + QStringLiteral(" aveSig=")
            + NimbroLog::num(utils.mean(scaleSignals)) + QStringLiteral(" basescale=")
            + QString::number(baseScale) + QStringLiteral(" rawevent=") + QString::number(rawEvents)
            + QStringLiteral(" nl=") + NimbroLog::num(noiseLevel) + QStringLiteral(" phts/sig=")
            + NimbroLog::num(detectedEventPhotons / signal);
        AlgLogger::write(AlgLogger::Info, m);
    }
    return referenceKept ? 0 : -1;
}

int SignalExtraction::estimateBkgNoiseLevel(const QList<unsigned short>& sampleBins, double& noiseLevel,
    QList<double>& levels, int scaleBinTime, int acqBinTime)
{
    return estimateBackground(sampleBins, noiseLevel, &levels, nullptr, scaleBinTime, acqBinTime);
}

// Either output pointer may be null: levels asks for a level per bin, uniformLevel for the single
// level. The two bin times only go into the log.
int SignalExtraction::estimateBackground(const QList<unsigned short>& sampleBins, double& noiseLevel,
    QList<double>* levels, double* uniformLevel, int scaleBinTime, int acqBinTime)
{
    noiseLevel = 0.0;
    const AlgConfig* config = AlgConfig::instance();
    const int minimumBins = config ? config->MinimumNumBins : m_analysisParams->MinimumNumBins;
    const qsizetype n = sampleBins.size();
    // An empty sample has no background whatever the configured minimum.
    if (n < minimumBins || n == 0) {
        const QString message = QStringLiteral("Sample bins of ") + QString::number(n)
            + QStringLiteral(" is less than minimum bins: ") + QString::number(minimumBins);
        printf("%s\n", message.toUtf8().constData());
        AlgLogger::write(AlgLogger::Critical, message);
        return -1;
    }

    const NoiseEst estimator(m_analysisParams);
    QList<double> none;
    QList<double>& perBin = levels ? *levels : none;
    // Callers reuse one list across scales, so its length is set to this sample's bin count each
    // time.
    perBin.resize(levels ? n : 0);
    double level = 0.0;
    double noiseSd = 0.0;
    const bool ondarNoise = config && config->OndarNoiseEstimation;
    if (!ondarNoise)
        estimator.estimateTrackedNoiseLevel(sampleBins, level, perBin);
    else if (config->OndarBkgDistNoiseEst)
        estimator.estimatePoissonTrimmedNoiseLevel(sampleBins, level, noiseSd, perBin);
    else
        estimator.estimateDistributionNoiseLevel(sampleBins, level, noiseSd, perBin);
    // Taken before the blend with the baseline noise, so it can differ from noiseLevel.
    if (uniformLevel)
        *uniformLevel = level;
    noiseLevel = estimator.blendWithBaselineNoise(level);

    if (NimbroLog::enabled())
        AlgLogger::write(AlgLogger::Info,
            QStringLiteral("SignalExtraction::estimateBkgNoiseLevel: bins: ") + QString::number(n)
                + QStringLiteral(", NoiseLevel: ") + NimbroLog::num(noiseLevel) + QStringLiteral(",scale_bt=")
                + QString::number(scaleBinTime) + QStringLiteral(", acq_bt=") + QString::number(acqBinTime));
    return 0;
}

// Merges the signals of up to three scales into a weighted mean, with weights proportional to a
// line fitted through signal against scale. Below five scales the first three are used in list
// order. From five on, the three largest signals are used.
int SignalExtraction::combineTopScaleSignals(
    const QList<int>& scales, const QList<double>& scaleSignals, double& signal)
{
    const qsizetype m = qMin(scales.size(), scaleSignals.size());
    QList<double> x;
    QList<double> y;
    if (m < 5) {
        for (qsizetype k = 0; k < qMin<qsizetype>(m, 3); ++k) {
            x.append(scales[k]);
            y.append(scaleSignals[k]);
        }
    } else {
        const std::vector<double> values(scaleSignals.cbegin(), scaleSignals.cbegin() + m);
        const std::vector<size_t> order = argsortAscending(values);
        // The order is ascending, so the last three entries are the largest signals; they are then
        // put back in scale order. Scales 10, 20, 30, 40, 50 with signals 5, 9, 7, 8, 6 keep 20,
        // 30, 40 with 9, 7, 8.
        size_t top[3] = { order[size_t(m) - 3], order[size_t(m) - 2], order[size_t(m) - 1] };
        std::sort(top, top + 3,
            [&scales](size_t a, size_t b) { return scales[qsizetype(a)] < scales[qsizetype(b)]; });
        for (size_t k : top) {
            x.append(scales[qsizetype(k)]);
            y.append(scaleSignals[qsizetype(k)]);
        }
    }

    Utils utils;
    double intercept = 0.0;
    double slope = 0.0;
    utils.linearFit(x, y, intercept, slope);

    const qsizetype points = x.size();
    double z[3] = { 0.0, 0.0, 0.0 };
    double running = 0.0;
    for (qsizetype k = 0; k < points; ++k) {
        z[k] = intercept + slope * x[k];
        running += z[k];
        // Only logs; a negative fitted value still enters the total and the weights.
        if ((z[k] < 0.0 || running <= 0.0) && NimbroLog::enabled())
            AlgLogger::write(AlgLogger::Info,
                QStringLiteral("Linear LS gives negative signal: ") + QStringLiteral(" topLSSig=")
                    + NimbroLog::num(z[k]) + QStringLiteral(" tol_ls=") + NimbroLog::num(running));
    }
    const double total = running;
    signal = 0.0;
    // Fitted values 8.5, 8 and 7.5 total 24, so signals 9, 7 and 8 give (76.5 + 56 + 60) / 24,
    // about 8.02. A total of zero or less cannot serve as a divisor for weights, so the plain mean
    // is taken instead.
    for (qsizetype k = 0; k < points; ++k)
        signal += (total > 0.0 ? z[k] / total : 1.0 / double(points)) * y[k];

    if (NimbroLog::enabled()) {
        QString m = QStringLiteral(" topScale,sig\n");
        for (qsizetype k = 0; k < points; ++k)
            m += NimbroLog::num(x[k]) + QLatin1Char(',') + NimbroLog::num(y[k]) + QLatin1Char(' ');
        m += QStringLiteral("\nslope: ") + NimbroLog::num(slope) + QStringLiteral(" intercept: ")
            + NimbroLog::num(intercept) + QStringLiteral("\n LS sig, weight\n");
        for (qsizetype k = 0; k < points; ++k)
            m += NimbroLog::num(z[k]) + QLatin1Char(',') + NimbroLog::num(z[k] / total) + QLatin1Char(' ');
        AlgLogger::write(AlgLogger::Info, m);
    }
    return 0;
}

// Works on the bins as given, without summing or blending with the baseline, and passes on the
// estimator's status.
int SignalExtraction::extractSampleSignal(
    const QList<unsigned short>& sampleBins, double& noiseLevel, double& noiseSd)
{
    const NoiseEst estimator(m_analysisParams);
    return estimator.estimateNoiseLevelIteratively(sampleBins, noiseLevel, noiseSd);
}
