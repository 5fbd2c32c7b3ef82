/*
 * Turns the scans of four calibrators' wells into background, slope, detection limit and
 * precision, each with a pass flag. The limits come from the shared algorithm configuration, the
 * bound Nimbro counts the events of a well, and qualifyCalibratorPlate drives that counting
 * through a callback and fills the figures. The results are then copied to the caller's
 * references.
 */
#include "NOVRAXAlgs.h"

#include "AlgConfig.h"
#include "CalibratorQualification.h"
#include "Nimbro.h"

NOVRAXAlgs::NOVRAXAlgs(Nimbro* nimbro)
    : m_nimbro(nimbro)
{
}

NOVRAXAlgs::~NOVRAXAlgs() = default;

int NOVRAXAlgs::analyzeCalibratorPlateData(const QList<QList<quint16>>& calibrator1,
    const QList<QList<quint16>>& calibrator2, const QList<QList<quint16>>& calibrator3,
    const QList<QList<quint16>>& calibrator4, double concentration1, double concentration2,
    double concentration3, double concentration4, double& background, bool& backgroundPass, double& slope,
    bool& slopePass, double& lod, bool& lodPass, double& precisionCv, bool& precisionPass)
{
    // Without a configuration instance the spec keeps the values it was constructed with.
    CalibratorPlateSpec spec;
    if (const AlgConfig* config = AlgConfig::instance()) {
        spec.backgroundDE = config->calibBackgroundDE;
        spec.slopeDEperfM = config->calibSlopeDEperfM;
        spec.lodfM = config->calibLODfM;
        spec.precisionCV = config->calibPrecisionCV;
    }
    const double concentrations[4] = { concentration1, concentration2, concentration3, concentration4 };
    CalibratorPlateFigures figures;
    // Stays -1 when no Nimbro is bound; the outputs are then those of a default-constructed
    // figures object.
    int status = -1;
    if (m_nimbro) {
        // Every well gets fresh outputs; only its status and its DE count are used.
        auto countWell = [this](const QList<quint16>& scan, double& des) {
            QList<unsigned short> cleaned;
            // Starting at 0 gives des a defined value even if the processing returns without
            // writing a count.
            double noiseLevel = 0.0, noiseSd = 0.0, detectedEvents = 0.0, eventPhotonsOfDEs = 0.0;
            double eventPhotons = 0.0, threshold = 0.0;
            QList<int> positions;
            DetectedDefects defects;
            const int result = m_nimbro->processSpraxRawBins(scan, cleaned, noiseLevel, noiseSd,
                detectedEvents, eventPhotonsOfDEs, positions, eventPhotons, threshold, defects);
            des = detectedEvents;
            return result;
        };
        status = qualifyCalibratorPlate(
            calibrator1, calibrator2, calibrator3, calibrator4, concentrations, spec, countWell, figures);
    }
    // Copied outside the branch, so the caller's variables are overwritten on failure too.
    background = figures.background;
    backgroundPass = figures.backgroundPass;
    slope = figures.slope;
    slopePass = figures.slopePass;
    lod = figures.lod;
    lodPass = figures.lodPass;
    precisionCv = figures.precisionCv;
    precisionPass = figures.precisionPass;
    return status;
}
