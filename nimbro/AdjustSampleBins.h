#pragma once
// The scan-defect detectors: beads, bright bins, phase disturbances and multiscale defects.
// Each marks what it finds in the caller's DetectedDefects.

#include "AnalysisParams.h"
#include "DefectParams.h"
#include "DetectedDefects.h"
#include "NimbroGlobal.h"

#include <QList>

class NIMBRO_EXPORT AdjustSampleBins
{
public:
    // Fills *defectParams from the configuration's "Defect Parameters".
    AdjustSampleBins(AnalysisParams* params, DefectParams* defectParams);
    virtual ~AdjustSampleBins();

    int DetectBead(const QList<unsigned short>& sampleBins, double noiseLevel, DetectedDefects& defects);
    int DetectBrightBins(
        const QList<unsigned short>& sampleBins, double noiseLevel, DetectedDefects& defects);
    int DetectPhaseDist(const QList<unsigned short>& sampleBins, double noiseLevel, DetectedDefects& defects);
    // -1 when the millisecond grid, sampleBintime and defectReportBintime do not divide one another.
    int DetectMultiscaleDefects(const QList<unsigned short>& sampleBins, int sampleBintime,
        DetectedDefects& defects, int defectReportBintime);

protected:
    AnalysisParams* m_analysisParams = nullptr;
    DefectParams* m_defectParams = nullptr;
};
