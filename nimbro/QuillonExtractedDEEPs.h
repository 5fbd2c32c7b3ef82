#pragma once
// The detected events and event photons of one well, owned by the caller.

#include "NimbroGlobal.h"

#include <QList>

class NIMBRO_EXPORT QuillonExtractedDEEPs
{
public:
    double detectedEvents = 0.0; // the well's response
    double detectedEventPhotons = 0.0;
    double eventPhotons = 0.0;
    double threshold = 0.0;
    QList<int> eventPositions;
    QList<double> noiseLevels;
    QList<double> eventValues;
};
