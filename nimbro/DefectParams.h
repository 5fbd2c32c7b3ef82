#pragma once
// Settings of the scan-defect detectors; filled from "Defect Parameters" of the configuration.

#include "NimbroGlobal.h"

class NIMBRO_EXPORT DefectParams
{
public:
    bool DetectBead = false;
    bool DetectPhaseDist = false;
    double BeadThr_EFF1 = 0.7;
    double BeadThr_EFF2 = 600.0;
    int BeadCountThreshold = 50;
    int AvgFilterWidth = 6;
    int GuardBandWidth = 5;
    double PhaseDistThr = 0.2;
    int LFilterWidth = 5;
    double LFilterWCoef = -1.0;
};
