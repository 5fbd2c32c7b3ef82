#pragma once
// Counting of detected events (bins above a Poisson-style margin over the background) and of
// event photons, plus the event intervals and the local-statistics filter the defect
// detectors share.

#include "AnalysisParams.h"
#include "DetectedDefects.h"
#include "NimbroGlobal.h"

#include <QList>

class NIMBRO_EXPORT DetectDeeps
{
public:
    explicit DetectDeeps(AnalysisParams* params);
    virtual ~DetectDeeps();

    // Events against per-bin levels (levels[i] for bin i), all bins used; binTime in microseconds.
    int DetectDEp(const QList<unsigned short>& sampleBins, unsigned short binTime,
        const QList<double>& levels, double noiseLevel, double& detectedEvents, double& detectedEventPhotons,
        QList<int>& eventPositions);
    // The same against one level for every bin (DetectDEp with levels all equal to level), with
    // the positions only when eventPositions is given: a long sample needs no list per bin.
    int DetectDEpAtLevel(const QList<unsigned short>& sampleBins, unsigned short binTime, double level,
        double noiseLevel, double& detectedEvents, double& detectedEventPhotons, QList<int>* eventPositions);
    // Events and event photons against per-bin levels of the usable bins, defect bins skipped.
    int DetectDEpEPp(const QList<unsigned short>& sampleBins, const DetectedDefects& defects,
        const QList<double>& levels, double noiseLevel, double& detectedEvents, double& detectedEventPhotons,
        QList<int>& eventPositions, double& eventPhotons, QList<double>& thresholds);
    // Events and event photons against one fixed threshold, defect bins skipped.
    int DetectDEpEPpRovurIri(const QList<unsigned short>& sampleBins, const DetectedDefects& defects,
        double noiseLevel, double& detectedEvents, double& detectedEventPhotons, QList<int>& eventPositions,
        double& eventPhotons);
    int DetectEventIntervals(const QList<unsigned short>& sampleBins, double noiseLevel,
        QList<int>& positions, QList<int>& intervals);
    // Local-statistics smoothing over 2 * halfWidth + 1 values; a negative gainCoef selects the
    // adaptive gain v / (v + noiseVariance).
    int LFilter(
        const QList<int>& series, int halfWidth, double gainCoef, double noiseVariance, QList<double>& out);

    AnalysisParams* m_analysisParams = nullptr;
    int m_eventCount = 0; // events of the last count, before normalisation
    double m_levelOffset = 0.0; // margin over the per-bin level of the last count that used one
    double m_eventThreshold = 0.0; // noiseLevel + NumOfSigma * sqrt(noiseLevel) of the last call

private:
    // The bins above their level plus the margin: events, their photons and, when given, positions.
    template <typename LevelAt>
    void countAbove(const QList<unsigned short>& sampleBins, LevelAt levelAt, double& detectedEvents,
        double& detectedEventPhotons, QList<int>* eventPositions) const;
    // What every DEp count ends with: the raw count, the threshold, and the rates per normalised time.
    void finishCount(qsizetype bins, unsigned short binTime, double noiseLevel, double& detectedEvents,
        double& detectedEventPhotons);
    double normalisation(qint64 bins, double binTime) const;
    double levelMargin(double noiseLevel) const;
};

// True when index is a bin of sampleBins marked in a mask whose defect list has entries.
NIMBRO_EXPORT bool isDefectBin(
    const QList<unsigned short>& sampleBins, int index, const DetectedDefects& defects);
