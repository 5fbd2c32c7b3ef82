#pragma once
// Records and enumerations of the quantitation interface, shared by the engine and the curve models.

#include "CorvantExport.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <limits>

// Settings handed to QuantitativeAnalysis::initialize. The caller owns the record; every
// curve reads it through its pointer when it computes, so a change applies at the next fit.
struct CORVANT_EXPORT QuantitativeAnalysisParams
{
    int reserved = 0;
    double mddCoeff = 2.5; // multiplier of the blank's SD for the MDC
    double lodCoeff = 2.5; // multiplier of the blank's SD for the LOD
    int recoveryTolerance = 20; // percent: a standard group is accepted within 100 +/- this
    int cvLimit = 20; // percent: a standard group is accepted up to this CV
};

// Curve types; the values travel as ints on the interface. There is no 0, 1, 7, 11, 12 or 13.
enum SCTypes {
    SCLinear = 2,
    SCCubicSpline = 3,
    SCUni4PL = 4,
    SCUni5PL = 5,
    SCTwoComp4PL = 6,
    SCTwoComp5PL = 8,
    SCRobust4PL = 9,
    SCRobust5PL = 10,
    SCStdFormula4PL = 14,
    SCStdFormula5PL = 15,
    SCCIALogistic4PL = 16,
    SCCIALogistic5PL = 17,
    SCCIARobustLogistic4PL = 18,
    SCCIARobustLogistic5PL = 19
};

// One per estimated concentration.
enum FittedConcFlag {
    FitConcNone = 0,
    FitConcBelowLOD = 1,
    FitConcBelowLLOQ = 2, // below the LLOQ, or the curve has none
    FitConcAboveMax = 3, // above 1e7
    FitConcNoValue = 4 // no concentration could be read (a response that is not a number)
};

// How an estimated concentration was obtained.
enum BackCalcFlag {
    BackCalcNone = 0, // read from the fitted curve
    BackCalcBelowCurve = 1, // from the underflow line
    BackCalcAboveCurve = 2, // from the overflow line
    BackCalcNearTopExtrapolated = 3 // near the top, overflow estimate kept for its recovery
};

// Why a fit of a standard curve stored nothing; the values travel as ints on the interface.
enum FitFailure {
    FitFailureNone = 0, // the fit succeeded
    FitFailureStandards = 1, // lists and replicate counts that do not describe one set of points
    FitFailureNoConcentration = 2, // no concentration above zero
    FitFailureOneConcentration = 3, // one distinct concentration above zero
    FitFailureZeroWeighting = 4, // a point whose weighting base is 0
    FitFailureCurveType = 5, // a curve type the fit does not support
    FitFailureModel = 6 // the model could not be fitted to the points, evaluated or assessed
};

// Values of the curve most recently fitted or looked up. The program reads the fields
// directly, so their order and types are part of the exported interface.
struct CurveSummary
{
    double bottom = 0.0;
    double slope = 0.0;
    double EC50 = 0.0;
    double top = 0.0;
    double asymmetry = 0.0;
    int reservedType = 4; // never written
    double rSquared = 0.0;
    double fitStdError = 0.0;
    double LOD = -1.0;
    double LLOQ = -1.0;
    double MDC = -1.0;
};

// Best fit found so far by an outlier search.
struct FitCandidate
{
    QString scID;
    SCTypes scType = SCUni4PL;
    QList<QPointF> curvePoints;
    QList<int> outliers;
    // The largest single-precision value, so that the first acceptable LLOQ is always smaller.
    double LLOQ = double(std::numeric_limits<float>::max());
    double slope = 0.0;
    double LOD = -1.0;
    double rSquared = 0.0;
};
