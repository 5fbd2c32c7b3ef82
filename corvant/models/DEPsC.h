#pragma once
// Blending of the two responses of each standard point (detected events, DE, and
// event photons, EP) into one response, with the points put in ascending order of
// concentration. The routines keep no state; the caller makes an object on its stack.

#include <QList>

class DEPsC
{
public:
    DEPsC() = default;
    virtual ~DEPsC();

    // Two-component curves: below the crossover group DE scaled to the EP level,
    // from the crossover group on EP. Always returns 0.
    int blendTwoComponent(const QList<double>& DEs, const QList<double>& EPs, QList<double> concentrations,
        QList<unsigned char> reps, QList<double>& sortedDEs, QList<double>& sortedEPs, QList<double>& DEPs,
        QList<double>& sortCs, QList<unsigned char>& sortedReps, double& mConc, double& mRatio, double& mDEP);

    // Single-component curves: up to and including the crossover group DE scaled to
    // the EP level, above it EP. Always returns 0.
    int blendDEsAndEPs(const QList<double>& DEs, const QList<double>& EPs, QList<double> concentrations,
        QList<unsigned char> reps, QList<double>& sortedDEs, QList<double>& sortedEPs, QList<double>& DEPs,
        QList<double>& sortCs, QList<unsigned char>& sortedReps, double& mConc, double& mRatio, double& mDEP);

    // DE alone, unscaled; also reports the smallest positive concentration. Always returns 0.
    int blendFixedRatio(const QList<double>& DEs, const QList<double>& EPs, QList<double> concentrations,
        QList<unsigned char> reps, QList<double>& sortedDEs, QList<double>& sortedEPs, QList<double>& DEPs,
        QList<double>& sortCs, QList<unsigned char>& sortedReps, double& mConc, double& mRatio, double& mDEP,
        double& firstNonblankConc);
};
