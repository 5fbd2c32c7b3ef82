#pragma once
// The scan defects found in one well: defect positions and per-bin masks.

#include "NimbroGlobal.h"

#include <QList>

class NIMBRO_EXPORT DetectedDefects
{
public:
    DetectedDefects() = default;
    DetectedDefects(const DetectedDefects& other) = default;
    DetectedDefects& operator=(const DetectedDefects& other) = default;
    // Takes the lists over; the score is copied.
    DetectedDefects(DetectedDefects&& other) noexcept;
    DetectedDefects& operator=(DetectedDefects&& other) noexcept;

    void ClearAll();

    QList<int> beadDefects;
    QList<int> phaseDefects;
    QList<uchar> beadMask; // one entry per bin, 1 inside a bead or bright bin
    QList<uchar> phaseMask; // one entry per bin, 1 at a phase disturbance
    QList<int> multiscaleDefects;
    QList<uchar> multiscaleMask; // one entry per report bin
    double multiscaleDefectScore = 0.0;
};
