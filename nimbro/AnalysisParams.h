#pragma once
// Processing settings of library Nimbro, owned by the caller and read through a pointer.

#include "NimbroGlobal.h"

class NIMBRO_EXPORT AnalysisParams
{
public:
    int AcqBinTime = 10; // width of one raw acquisition bin, microseconds
    int AnalysisBinTime = 40; // bin width used for analysis, microseconds
    double BaselineNoise = 0.0;
    double NumOfSigma = 6.0;
    double SampleNoiseWeight = 0.95;
    int NormalizeWellScanTimeInSeconds = 1;
    int DeadTimeInNanoSec = 20; // 0 or less switches dead-time correction off
    int MinimumNumBins = 500;
    bool SimulatedEarlyTerminationEnabled = false;

    // Carried along by copies; no operation of the library reads them.
    bool reservedFlag = false;
    double reservedCoef = 2.5;
    int reservedLimitA = 20;
    int reservedLimitB = 20;
};
