/*
 * Builds the parameter record that the estimators and detectors work from, and estimates a
 * sample's background level and its spread. One of three estimators gives the raw estimate and a
 * level per bin; the spread is taken around that estimate, which is then blended with the baseline
 * noise. A second overload leaves out the defect bins first and so has to follow the defect
 * search.
 */
#include "Nimbro.h"

#include "AlgConfig.h"
#include "DetectDeeps.h"
#include "NimbroLog.h"
#include "NoiseEst.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Returns a fresh record, so a caller can pass it on without touching m_analysisParams. Values
// whose source is absent keep the defaults of AnalysisParams.
AnalysisParams Nimbro::workingParameters(int minimumBins) const
{
    AnalysisParams p;
    p.AcqBinTime = 10;
    if (m_analysisParams) {
        p.AnalysisBinTime = m_analysisParams->AnalysisBinTime;
        p.BaselineNoise = m_analysisParams->BaselineNoise;
        p.NormalizeWellScanTimeInSeconds = m_analysisParams->NormalizeWellScanTimeInSeconds;
    }
    if (const AlgConfig* config = AlgConfig::instance()) {
        p.NumOfSigma = config->NumOfSigma;
        p.SampleNoiseWeight = config->SampleNoiseWeight;
        p.DeadTimeInNanoSec = config->DeadTimeInNanoSec;
    }
    p.MinimumNumBins = minimumBins;
    p.SimulatedEarlyTerminationEnabled = false;
    p.reservedFlag = false;
    p.reservedCoef = 2.5;
    p.reservedLimitA = 20;
    p.reservedLimitB = 20;
    return p;
}

int Nimbro::estimateNoiseLevel(const QList<unsigned short>& sampleBins, SampleType type, double& noiseLevel,
    double& stdNoiseLevel, QList<double>& noiseLevels) const
{
    Q_UNUSED(type);
    noiseLevel = 0.0;
    stdNoiseLevel = 0.0;
    const AlgConfig* config = AlgConfig::instance();
    const int minimumBins
        = config ? config->MinimumNumBins : (m_analysisParams ? m_analysisParams->MinimumNumBins : 0);
    const qsizetype n = sampleBins.size();
    // A short sample fails with -2 and both noise outputs at zero. A sample of exactly the minimum
    // passes.
    if (n < minimumBins) {
        const QString message = QStringLiteral("Sample bins of ") + QString::number(n)
            + QStringLiteral(" is less than minimum bins: ") + QString::number(minimumBins);
        printf("%s\n", message.toUtf8().constData());
        AlgLogger::write(AlgLogger::Critical, message);
        return -2;
    }

    const AnalysisParams params = workingParameters(minimumBins);
    const NoiseEst estimator(&params);
    if (noiseLevels.size() < n)
        noiseLevels.resize(n, 0.0);

    double estimate = 0.0;
    double noiseSd = 0.0;
    // This estimate has no level per bin, so every entry gets the same value and the spread below
    // comes out as 0.
    if (m_earlyTerminationActive) {
        estimator.estimateQuartileNoiseLevel(sampleBins, estimate, noiseSd);
        std::fill(noiseLevels.begin(), noiseLevels.end(), estimate);
    } else if (config && config->OndarSignalDetection && config->OndarNoiseEstimation) {
        estimator.estimateDistributionNoiseLevel(sampleBins, estimate, noiseSd, noiseLevels);
    } else {
        estimator.estimateTrackedNoiseLevel(sampleBins, estimate, noiseLevels);
    }

    // The spread covers the levels of this sample only: a longer list may still hold the levels
    // of an earlier, larger sample.
    if (n > 0) {
        double squares = 0.0;
        for (qsizetype i = 0; i < n; ++i) {
            const double d = noiseLevels[i] - estimate;
            squares += d * d;
        }
        // Divides by n and not n - 1: levels 2 and 4 around an estimate of 3 give 1.
        stdNoiseLevel = std::sqrt(squares / double(n));
    }
    // Blended last, so that the spread above refers to the raw estimate.
    noiseLevel = estimator.blendWithBaselineNoise(estimate);

    AlgLogger::write(AlgLogger::Info,
        QStringLiteral("Sample bintime: ") + QString::number(params.AnalysisBinTime)
            + QStringLiteral(", bins: ") + QString::number(n) + QStringLiteral(", NoiseLevel: ")
            + NimbroLog::num(noiseLevel) + QStringLiteral(" StdNL: ") + NimbroLog::num(stdNoiseLevel));
    return 0;
}

int Nimbro::estimateNoiseLevel(const QList<unsigned short>& sampleBins, SampleType type,
    const DetectedDefects& defects, double& noiseLevel, double& stdNoiseLevel,
    QList<double>& noiseLevels) const
{
    // Without defects no filtered copy is needed.
    if (defects.beadDefects.isEmpty() && defects.phaseDefects.isEmpty())
        return estimateNoiseLevel(sampleBins, type, noiseLevel, stdNoiseLevel, noiseLevels);
    QList<unsigned short> usable;
    usable.reserve(sampleBins.size());
    for (qsizetype i = 0; i < sampleBins.size(); ++i) {
        if (!isDefectBin(sampleBins, int(i), defects))
            usable.append(sampleBins[i]);
    }
    // The minimum length now applies to the kept bins, so a sample with many defects can fail here
    // although it passed before.
    return estimateNoiseLevel(usable, type, noiseLevel, stdNoiseLevel, noiseLevels);
}
