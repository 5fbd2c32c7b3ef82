#pragma once
// Statistics of one well's raw signal, owned by the caller.

#include "NimbroGlobal.h"

class NIMBRO_EXPORT RawSignalCharateristics
{
public:
    double noiseLevel = 0.0; // photons per statistics bin
    double photonsPerEvent = 0.0; // "Avg Ph/RE"
    double noiseStdDev = 0.0; // "Noise StdDev"
    double snr = 0.0; // "SNR"
    double meanLocalSnr = 0.0;
    double highLocalSnrPercent = 0.0;
    double lowLocalSnrPercent = 0.0;
    int detectedEvents = 0;
    int defectBins = 0; // "Defect Bins"
    double defectRatio = 0.0;
    double defectScore = 0.0; // "Defect Score"
    double slopeChange = 0.0;
    double signalCv = 1.0;
    double meanTimeBetweenEvents = 0.0;
    int nearbyEvents = 0;
    double totalPhotonsPerSecond = 0.0; // "TP/sec"
    bool highPhotonRate = false;
};
