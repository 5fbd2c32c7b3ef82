#pragma once
// The settings of the scan-defect detectors, section "Defect Parameters" of the algorithm
// configuration: one definition, with one set of initial values, for the configuration record
// (AlgConfig, which loads every field from the file) and the detectors' record (DefectParams, filled
// from the configuration when it exists).

struct DefectSettings
{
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
