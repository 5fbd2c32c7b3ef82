#pragma once
// Process-wide state of the running curve fit.
//
// The objective functions handed to SimplexMinimizer take only the parameter vector, so the
// data of the fit in progress live here (and in the static members of each model class); the
// spline routines keep their search and basis state here too. Nothing in this library locks:
// only one fit may run in the process at a time, so a caller that fits from several threads
// must serialise every fit, and every read of a fitted curve, behind one lock of its own.

#include <QList>

struct FitData
{
    // Crossover concentration (Cm) of the last FitLogisticCurves; read by the two-component models.
    static double crossoverConc;
    // 1 or 2: exponent of the response weight; the last CurveFit::init of any model decides it.
    static int weightingPower;
    // Copies of the standards of the running simplex fit.
    static QList<double> responses;
    static QList<double> concentrations;
};

// State kept between calls by the least-squares spline routines.
struct SplineFitState
{
    // Interval found by the last evaluateHermiteSpline, the start of the next search (1-based).
    static int lastInterval;
    // Scaled local knots T(1..8) and scale of the last splineBasis set-up, reused while the
    // caller's new-interval flag is clear.
    static double localKnots[8];
    static double knotScale;
};

// Weight of a point whose weighting base is q: 1 / (q + 1e-10) raised to FitData::weightingPower.
double responseWeight(double q);

// Weighting bases, one entry per response: the mean (or median) of the replicate group that holds
// the point. The groups are consecutive runs of points, group k holding reps[k] points; the counts
// must cover every response.
void computeGroupMeans(
    const QList<double>& responses, const QList<unsigned char>& reps, QList<double>& bases);
void computeGroupMedians(
    const QList<double>& responses, const QList<unsigned char>& reps, QList<double>& bases);

// Starting values of a logistic fit: the first largest positive response (top, 0 when none) and
// its index, the smallest response yBot, lowestB = 0.6 * yBot, and p0 with 10^p0 + lowestB the
// starting bottom. Always returns 0.
int estimateLogisticStart(
    const QList<double>& responses, double& top, int& indexOfTop, double& yBot, double& p0, double& lowestB);
