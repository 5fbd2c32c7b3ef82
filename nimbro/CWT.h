#pragma once
// Peaks of a one-dimensional signal by a continuous wavelet transform (Mexican hat): local
// maxima of every scale are chained from the largest scale index down into ridges, and the
// strong, long and inner ridges become peaks. Scales are addressed by their index in the
// caller's list.

#include "NimbroGlobal.h"

#include <QList>

// One chain of local maxima across scales; the last position is the ridge's peak.
struct NIMBRO_EXPORT Ridge
{
    QList<int> ScaleIndices; // falling, in the order of linking
    QList<int> Positions; // parallel to ScaleIndices
    int Gap = 0; // scales since the last link without a continuation
};

struct NIMBRO_EXPORT RidgePeakInfo
{
    double Amplitude = 0.0; // largest |coefficient| over the allowed scales of the ridge
    int StartScaleIndex = 0;
    int PeakScaleIndex = 0; // where Amplitude was found
    double Noise = 0.0; // at the ridge's peak position
};

// The selected peaks (first four lists, parallel, in ridge order) and every ridge's peak.
struct NIMBRO_EXPORT IdentifiedPeaks
{
    QList<int> Positions;
    QList<double> SNRs;
    QList<int> ScaleIndices;
    QList<double> Amplitudes;
    QList<int> RidgePeakPositions;
};

// rows[s][0 .. n-1] = the transform of data at scales[s] (sample spacing dt). Returns 0.
NIMBRO_EXPORT int ForwardCWT1D(
    const double* data, int n, double dt, const double* scales, int nScales, double** rows);
// masks[s] (n entries) marks the local maxima of rows[s]. Returns 0.
NIMBRO_EXPORT int FindLocalMaxima(
    double** rows, int n, const double* scales, int nScales, QList<QList<int>>& masks);
// Marks in mask (n entries) the maxima of row found block by block in windows of `window`
// samples, keeping the larger of two marks closer than a window. Returns 0.
NIMBRO_EXPORT int FindLocalMaximaInRow(const double* row, int n, int window, QList<int>& mask);
// Chains the marks of masks into ridges (ridges empty on entry). Returns 0.
NIMBRO_EXPORT int ChainLocaMax2Ridges(
    const QList<QList<int>>& masks, const double* scales, int nScales, QList<Ridge>& ridges);
NIMBRO_EXPORT int IdentifyPeaks(double** rows, int n, const QList<Ridge>& ridges, double snrThreshold,
    int minStartScaleIndex, QList<int> allowedScaleIndices, int nearWindow, IdentifiedPeaks& peaks);
// One SNR per ridge: its Amplitude over the 95th percentile of |rows[0]| within halfWindow
// of its peak position; sets each Noise.
NIMBRO_EXPORT QList<double> ComputePeakSNR(
    double** rows, int n, const QList<int>& peakPositions, int halfWindow, QList<RidgePeakInfo>& infos);
// The values common to both lists, each once per matched pair, ascending.
NIMBRO_EXPORT QList<int> IntersectSortedIndices(QList<int> a, QList<int> b);
