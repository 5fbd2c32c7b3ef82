#pragma once
// Standard sets laid out as the program sends them (groups from the highest concentration down)
// and one call of fitStandardCurve with all of its outputs kept together.

#include "QuantitativeAnalysis.h"

#include <QList>
#include <QPointF>

#include <cmath>
#include <random>

namespace FitFixture {

struct StandardSet
{
    QList<double> DEs;
    QList<double> EPs;
    QList<double> concs;
    QList<unsigned char> reps;
};

inline double logistic4(
    double x, double bottom = 50.0, double top = 30000.0, double ec50 = 80.0, double slope = 1.1)
{
    return bottom + (top - bottom) / (1.0 + std::pow(ec50 / (x + 1e-10), slope));
}

// groups from the highest concentration down; each point is curve(conc) times (1 + noise * N(0, 1)).
template <typename Curve>
StandardSet makeSet(
    const QList<double>& groupConcs, int replicates, Curve curve, double noise = 0.03, unsigned seed = 2024)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    StandardSet s;
    for (double c : groupConcs) {
        for (int k = 0; k < replicates; ++k) {
            const double r = curve(c) * (1.0 + noise * normal(gen));
            s.DEs.append(r);
            s.EPs.append(r);
            s.concs.append(c);
        }
        s.reps.append((unsigned char)replicates);
    }
    return s;
}

// Eight groups, a 1:3 series from 1000 down and a blank at 0 last.
inline QList<double> eightGroupsWithBlank()
{
    return { 1000, 1000 / 3.0, 1000 / 9.0, 1000 / 27.0, 1000 / 81.0, 1000 / 243.0, 1000 / 729.0, 0.0 };
}

// Sixteen groups, a 1:2 series from 4000 down and a blank at 0 last.
inline QList<double> sixteenGroupsWithBlank()
{
    QList<double> c;
    double v = 4000.0;
    for (int i = 0; i < 15; ++i, v /= 2.0)
        c.append(v);
    c.append(0.0);
    return c;
}

struct FitOutputs
{
    QList<double> sortedDEs, sortedEPs, sortCs, DEPs, xCEs;
    QList<QPointF> points;
    double rSquared = -99, LLOQ = -99, slope = -99, LOD = -99;
    QList<double> cv, recovery;
    int result = -99;
};

inline FitOutputs fit(
    QuantitativeAnalysis& qa, const QString& id, const StandardSet& s, SCTypes type, int nPoints = 50)
{
    FitOutputs o;
    o.result = qa.fitStandardCurve(id, s.DEs, s.EPs, s.concs, s.reps, type, nPoints, o.sortedDEs, o.sortedEPs,
        o.sortCs, o.DEPs, o.xCEs, o.points, o.rSquared, o.LLOQ, o.slope, o.LOD, o.cv, o.recovery);
    return o;
}

struct Estimates
{
    QList<double> blended, xCEs;
    QList<std::pair<double, double>> intervals;
    QList<FittedConcFlag> fc;
    QList<BackCalcFlag> bc;
    int result = -99;
};

inline Estimates estimate(QuantitativeAnalysis& qa, const QString& id, const QList<double>& DEs,
    const QList<double>& EPs, const QList<double>& expected)
{
    Estimates e;
    e.result
        = qa.estimateConcentration(id, DEs, EPs, expected, 0.05, e.blended, e.xCEs, e.intervals, e.fc, e.bc);
    return e;
}

// Types served by the single-curve fit.
inline QList<int> fittedTypes()
{
    return { SCLinear, SCCubicSpline, SCUni4PL, SCUni5PL, SCTwoComp4PL, SCTwoComp5PL, SCRobust4PL,
        SCRobust5PL, SCStdFormula4PL, SCStdFormula5PL };
}

} // namespace FitFixture
