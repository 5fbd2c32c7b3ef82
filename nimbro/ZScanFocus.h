#pragma once
// Outer and inner bottom of a microplate well in a z-scan (photon counts per bin while the
// focus moves through the bottom): both are peaks of the rebinned, smoothed count profile,
// found by wavelet ridges and chosen by thresholds from the peaks' own statistics and optional
// position hints.

#include "NimbroGlobal.h"

#include <QList>

class Nimbro;
struct IdentifiedPeaks;

// The settings of one call after validation.
struct NIMBRO_EXPORT ZScanParam
{
    int ReBinFactor = 1; // raw counts per rebinned sample
    int FilterWS = 1; // moving-average window setting
    double SNRThrCoe = 1.0;
    double SigStrThr = 2.0;
    int OuterBottomHint = 0; // raw samples, 0 for none
    int BottomThicknessHint = 0; // raw samples, 0 for none
};

// Owned and initialised by the caller; a call writes only what it determines.
struct NIMBRO_EXPORT WellZScanOutput
{
    int OuterBottom = 0; // raw samples
    int OuterBottomRefined = 0; // largest count within 5 samples of OuterBottom
    int OuterBottomAmp = 0;
    double OuterBottomSNR = 0.0;
    int OuterBottomScale = 0;
    int InnerBottom = 0;
    int InnerBottomRefined = 0;
    int InnerBottomAmp = 0;
    double InnerBottomSNR = 0.0;
    int InnerBottomScale = 0;
    QList<int> PeakPositions; // raw samples; a call appends
    QList<double> PeakSNRs; // a call replaces
};

class NIMBRO_EXPORT ZScanFocus
{
public:
    explicit ZScanFocus(Nimbro* nimbro);
    ZScanFocus(const ZScanFocus& other) = default;
    ZScanFocus& operator=(const ZScanFocus& other) = default;
    virtual ~ZScanFocus();

    // 0 done; -1 no peak selected; -2 fewer than 5 rebinned samples; -20 the refined inner
    // bottom is brighter than the outer one by more than the counts' standard deviation.
    int detectWellBottoms(const QList<unsigned short>& zscan, int binTime, WellZScanOutput& out);

protected:
    // Sums groups of reBinFactor counts and smooths them with a centred moving average over
    // 2 * (windowSetting / 2) + 1 samples, ends repeated; profile is allocated with new[]
    // and released by the caller. Returns the profile's length.
    int ReBinFilterData(
        const QList<unsigned short>& zscan, int reBinFactor, int windowSetting, double*& profile);
    int DetermineThresValues(
        QList<double>& snrs, QList<int>& positions, ZScanParam param, double& lower, double& upper);
    int MatchWellBottoms(
        const double* profile, int m, const IdentifiedPeaks& peaks, ZScanParam param, WellZScanOutput& out);
    int LocateOuterWellBottom(QList<int> lowPositions, QList<double> lowSNRs, QList<int> highPositions,
        QList<double> highSNRs, int hint);
    int LocateInnerWellBottom(QList<int> lowPositions, QList<double> lowSNRs, QList<int> highPositions,
        QList<double> highSNRs, int outer, int hint);
    int LocalSearchMaxTimeDomain(const QList<unsigned short>& zscan, int halfWindow, WellZScanOutput& out);

private:
    Nimbro* m_nimbro = nullptr; // not owned
};
