#pragma once
// Qualification of a calibrator-plate run: the detected events of the replicate wells of four
// calibrators, counted with the single-scale path, against the configured "Calibrator Plate Spec".

#include "NimbroGlobal.h"

#include <QList>
#include <QtGlobal>

class Nimbro;

class NIMBRO_EXPORT NOVRAXAlgs
{
public:
    explicit NOVRAXAlgs(Nimbro* nimbro);
    NOVRAXAlgs(const NOVRAXAlgs& other) = default;
    NOVRAXAlgs& operator=(const NOVRAXAlgs& other) = default;
    virtual ~NOVRAXAlgs();

    // Every output is set. 0 done; -2 when a calibrator has fewer than two wells; otherwise the
    // first failure of a well's processing, the calibrators after the failed one being skipped.
    // Writes the Nimbro's shared state: one call at a time per Nimbro.
    int analyzeCalibratorPlateData(const QList<QList<quint16>>& calibrator1,
        const QList<QList<quint16>>& calibrator2, const QList<QList<quint16>>& calibrator3,
        const QList<QList<quint16>>& calibrator4, double concentration1, double concentration2,
        double concentration3, double concentration4, double& background, bool& backgroundPass, double& slope,
        bool& slopePass, double& lod, bool& lodPass, double& precisionCv, bool& precisionPass);

private:
    Nimbro* m_nimbro = nullptr; // not owned; initialised before use
};
