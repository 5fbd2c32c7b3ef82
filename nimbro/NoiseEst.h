#pragma once
// Estimators of the background level of a sample of photon counts: the count per bin where
// no detected event lies. Lives on one driver's stack for one sample.

#include "AnalysisParams.h"
#include "NimbroGlobal.h"

#include <QList>

class NIMBRO_EXPORT NoiseEst
{
public:
    explicit NoiseEst(const AnalysisParams* params);
    virtual ~NoiseEst();

    // (1 - w) * BaselineNoise + w * level when BaselineNoise > 0 and 0 <= w <= 1, else level.
    double blendWithBaselineNoise(double level) const;

    int estimateQuartileNoiseLevel(const QList<quint16>& bins, double& level, double& noiseSd) const;
    int estimateTrackedNoiseLevel(
        const QList<quint16>& bins, double& level, QList<double>& perBinLevels) const;
    int estimateDistributionNoiseLevel(
        const QList<quint16>& bins, double& level, double& noiseSd, QList<double>& perBinLevels) const;
    int estimatePoissonTrimmedNoiseLevel(
        const QList<quint16>& bins, double& level, double& noiseSd, QList<double>& perBinLevels) const;
    int estimateNoiseLevelIteratively(const QList<quint16>& bins, double& noiseLevel, double& noiseSd) const;

    // Smallest count whose cumulative probability (from one count up) exceeds p.
    int calculateInvPoissonCDF(double lambda, double p, int& k) const;
    int fineSearchInvPoissonCDF(double lambda, double p, double pLow, int kLow, int kHigh, int& k) const;

    // Sum of the Poisson probabilities of 1 to k counts; the probability of 0 counts is left out.
    static double poissonCumulative(double lambda, int k);

protected:
    void trackBaseline(const QList<quint16>& bins, double& level, QList<double>& perBinLevels) const;
    int collectBinsBelowThreshold(
        const QList<quint16>& bins, double level, double nSigma, QList<quint16>& kept) const;

    const AnalysisParams* m_analysisParams = nullptr;
    double m_irqMultiple = -1.0;
};
