#pragma once
// Multiscale signal extraction: the cleaned counts of one sample are summed to several bin
// widths, events are counted at each against that width's background, and the rates of three
// scales are combined into the well's signal. The 40 us scale is the reference for the noise
// level, threshold, photons and event positions.

#include "AnalysisParams.h"
#include "NimbroGlobal.h"

#include <QList>

class NIMBRO_EXPORT SignalExtraction
{
public:
    explicit SignalExtraction(AnalysisParams* params);
    virtual ~SignalExtraction();

    // Scales whose summed sample is too short for a background estimate are left out. -1 when
    // the reference scale is among them (or missing): its outputs then stay 0 and empty.
    // referenceBins, when given, receives the summed sample of the reference scale.
    int extractMultiscaleSignal(const QList<unsigned short>& sampleBins, const QList<int>& scales,
        unsigned short baseScale, double& signal, double& noiseLevel, double& eventThreshold,
        double& detectedEventPhotons, int& rawEvents, QList<int>& eventPositions,
        QList<unsigned short>* referenceBins = nullptr);
    // -1 when the sample is shorter than the configured MinimumNumBins; levels then unchanged.
    int estimateBkgNoiseLevel(const QList<unsigned short>& sampleBins, double& noiseLevel,
        QList<double>& levels, int scaleBinTime, int acqBinTime);
    int combineTopScaleSignals(const QList<int>& scales, const QList<double>& scaleSignals, double& signal);
    int extractSampleSignal(const QList<unsigned short>& sampleBins, double& noiseLevel, double& noiseSd);

protected:
    // estimateBkgNoiseLevel with the per-bin levels into levels when given; with none, the
    // estimator must give one level for every bin (the Poisson-trimmed one), which goes to
    // uniformLevel, so that no list of a double per bin is made.
    int estimateBackground(const QList<unsigned short>& sampleBins, double& noiseLevel, QList<double>* levels,
        double* uniformLevel, int scaleBinTime, int acqBinTime);

    AnalysisParams* m_analysisParams = nullptr;
};
