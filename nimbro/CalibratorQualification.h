#pragma once
// Qualification of a calibrator-plate run from the detected events (DEs) of its wells: four
// calibrators of known concentration, at least two replicate wells each. The per-well DE count
// is handed in, so the figures do not depend on how a well is processed.

#include "NimbroLog.h"

#include <QList>
#include <QtGlobal>

#include <cmath>

// The limits of "Calibrator Plate Spec".
struct CalibratorPlateSpec
{
    int backgroundDE = 0; // background must stay below
    double slopeDEperfM = 0.0; // slope must exceed
    double lodfM = 0.0; // limit of detection must stay below
    double precisionCV = 0.0; // CV of calibrator 3 (percent) must stay below
};

struct CalibratorPlateFigures
{
    double background = 0.0; // mean DEs of calibrator 1
    bool backgroundPass = false;
    double slope = 0.0; // DE per fM over the four calibrator means
    bool slopePass = false;
    double lod = 0.0; // fM
    bool lodPass = false;
    double precisionCv = 0.0; // percent, of calibrator 3
    bool precisionPass = false;
};

// countWell(const QList<quint16>& scan, double& des) -> int status (0 success). Returns 0, -2
// when a calibrator has fewer than two wells, or the first failure of a well; a calibrator with
// a failed well still yields its own figures (the well counting 0 DEs) and ends the run.
template <typename CountWell>
int qualifyCalibratorPlate(const QList<QList<quint16>>& calibrator1, const QList<QList<quint16>>& calibrator2,
    const QList<QList<quint16>>& calibrator3, const QList<QList<quint16>>& calibrator4,
    const double concentrations[4], const CalibratorPlateSpec& spec, CountWell&& countWell,
    CalibratorPlateFigures& out)
{
    out = CalibratorPlateFigures();
    const qsizetype n1 = calibrator1.size(), n2 = calibrator2.size(), n3 = calibrator3.size(),
                    n4 = calibrator4.size();
    if (n1 < 2 || n2 < 2 || n3 < 2 || n4 < 2) {
        AlgLogger::write(AlgLogger::Fatal,
            QStringLiteral("analyzeCalibratorPlateData: Some calibrators do not have enough replicates ")
                + QString::number(n1) + QStringLiteral(", ") + QString::number(n2) + QStringLiteral(", ")
                + QString::number(n3) + QStringLiteral(", ") + QString::number(n4));
        return -2;
    }

    int status = 0;
    // DEs of every well; a failed well counts 0 and its status is kept, the first failure winning.
    auto count = [&](const QList<QList<quint16>>& wells, QList<double>& des) {
        des = QList<double>(wells.size(), 0.0);
        for (qsizetype i = 0; i < wells.size(); ++i) {
            double d = 0.0;
            const int result = countWell(wells[i], d);
            if (result == 0)
                des[i] = d;
            else if (status == 0)
                status = result;
        }
    };
    auto mean = [](const QList<double>& v) {
        double sum = 0.0;
        for (double x : v)
            sum += x;
        return sum / double(v.size());
    };

    QList<double> d1, d2, d3, d4;
    count(calibrator1, d1);
    out.background = mean(d1);
    out.backgroundPass = double(spec.backgroundDE) > out.background;
    if (status != 0)
        return status;

    count(calibrator3, d3);
    const double m3 = mean(d3);
    double v3 = 0.0;
    for (double d : d3)
        v3 += (d - m3) * (d - m3);
    v3 /= double(n3);
    out.precisionCv = std::sqrt(v3) * 100.0 / (m3 + 1e-7);
    out.precisionPass = spec.precisionCV > out.precisionCv;
    if (status != 0)
        return status;

    count(calibrator2, d2);
    if (status != 0)
        return status;
    const double m2 = mean(d2);
    count(calibrator4, d4);
    if (status != 0)
        return status;
    const double m4 = mean(d4);

    const double y[4] = { out.background, m2, m3, m4 };
    double cbar = 0.0, ybar = 0.0;
    for (int i = 0; i < 4; ++i) {
        cbar += concentrations[i];
        ybar += y[i];
    }
    cbar /= 4.0;
    ybar /= 4.0;
    double sxy = 0.0, sxx = 0.0;
    for (int i = 0; i < 4; ++i) {
        sxy += (y[i] - ybar) * (concentrations[i] - cbar);
        sxx += (concentrations[i] - cbar) * (concentrations[i] - cbar);
    }
    out.slope = sxy / (sxx + 1e-7);
    out.slopePass = out.slope > spec.slopeDEperfM;

    double s1 = 0.0;
    for (double d : d1)
        s1 += (d - out.background) * (d - out.background);
    s1 = std::sqrt(s1 / double(n1 - 1));
    out.lod = (s1 + s1) / (out.slope + 1e-7);
    out.lodPass = spec.lodfM > out.lod;
    return 0;
}
