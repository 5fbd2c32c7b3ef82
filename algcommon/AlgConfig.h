#pragma once
// Process-wide algorithm configuration of a library: one signed JSON file, read once.

#include "DefectSettings.h"

#include <QList>
#include <QString>

// The "Defect Parameters" keys that the detectors take are the fields of DefectSettings.
class AlgConfig : public DefectSettings
{
public:
    // The instance, created and loaded from path on the first successful call;
    // afterwards path is ignored. Null when the load fails (a later call retries).
    static AlgConfig* getInstance(const QString& path);
    // The instance or null.
    static AlgConfig* instance();

    AlgConfig() = default;

    // Reads path and the signature file beside it; false when either is missing,
    // the signature does not match or the text is not a usable configuration.
    bool loadConfigFile(const QString& path);
    // True when signature is the digest of text with the built-in salt.
    static bool checkSignature(const QString& text, const QString& signature);

    // Top level
    QString Version;
    QString LogFile;

    // "Analysis Parameters"
    int MinimumNumBins = 0;
    int AnalysisBinTime = 0;
    bool RebinIfNeeded = false;
    double BaselineNoise = 0.0;
    double SampleNoiseWeight = 0.0;
    double NumOfSigma = 0.0;
    bool OndarSignalDetection = false;
    int NormalizeWellScanTimeInSeconds = 0;
    bool BSDForDE = false;
    double BSDThreshCoef = 0.0;

    // "More Analysis Controls"
    int DeadTimeInNanoSec = 0;
    double DeadTimeCorrExp = 0.0;
    bool TimeBetweenEventsOn = false;
    bool TBE_ExponentialFitOn = false;
    int TBE_HistBins = 0;
    int CountsForTBEsMax = 0; // "Counts_For_TBEs<="
    int DEs_For_Threshold = 0;
    bool OndarNoiseEstimation = false;
    bool OndarBkgDistNoiseEst = false;
    int TemporalAnalysisResolution = 0;
    bool FixedDeEpBlend = false;
    bool MultiscaleSignalExtraction = false;
    QList<int> MultiscaleExtractionScales;
    bool QuillonAnalysisEnabled = false;

    // "WellScan AdaptCtrl Parameters"
    bool SimulatedEarlyTerminationEnabled = false;
    double IRQMultiplesForSignalThresholding = 0.0;
    int TerminatingThresholdDetectedEvents = 0;
    int MinimumDetectedEventsForAdaptiveET = 0;
    int DEsPerSecPtsForComputing = 0;
    double DEsPerSecCvOrSlopeChangeThres = 0.0;

    // "CurveFitting Parameters"
    int CurveFittingMaxIters = 0;
    double CurveFittingMaxTol = 0.0;
    int SlopeLODDEThreshold = 0;
    bool LLOQCalculationDir = false;
    double WideDRTopWeightAdj = 0.0;
    double ParallelEquivForRP = 0.0;

    // "ZScan Parameters"
    int ZScanReBinNum = 0;
    int ZScanFilterWS = 0;
    int OuterBottomHint = 0;
    int BottomThicknessHint = 0;
    double SNRThrCoe = 0.0;
    double SigStrThr = 0.0;
    QList<double> ZScanScals;

    // "Defect Parameters" besides those of DefectSettings
    double OutlierMultiplesForBrightBins = 0.0;
    bool DetectMultiscaleDefect = false;
    QList<double> MSDSkewnessAdjCoefs;

    // "NOVRAX Parameters" / "Calibrator Plate Spec"
    int calibBackgroundDE = 0; // "Background(DE)"
    double calibSlopeDEperfM = 0.0; // "Slope(DE/fM)"
    double calibLODfM = 0.0; // "LOD(fM)"
    double calibPrecisionCV = 0.0; // "Precision(CV)"
};
