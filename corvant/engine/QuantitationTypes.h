#pragma once
// Records and enumerations of the quantitation interface, and the table of curve types, shared by the
// engine, the curve models and the program.

#include "CorvantExport.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <iterator>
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

// How a curve type's model draws its curve.
enum class CurveForm {
    Line,
    Spline,
    Logistic,
    TwoComponentLogistic // the DE half below the crossover concentration, the EP half from it on
};

// The fits that create a type's model.
enum CurveFits : unsigned {
    SingleFit = 1, // QuantitativeAnalysis::fitStandardCurve
    CompetitiveFit = 2 // QuantitativeAnalysis::fitStandardCurveCIA
};

// What the engine and the program know of one curve type. Every choice that depends on the type
// and is not the model's own reads its row here.
struct CurveTypeTraits
{
    SCTypes type;
    // The type whose curve this one is another form of: the standard and competitive forms name the
    // EC50-form type of the same fit option, every other type names itself.
    SCTypes baseType;
    CurveForm form;
    unsigned fits; // CurveFits
    // Parameters the residual standard deviation allows for: 5 for the five-parameter logistics,
    // 4 for the others, the line, the spline and the two-component 4PL included.
    int parameters;
    // The fifth parameter is the asymmetry of the EC50 form, which corrects the curve's slope at the EC50.
    bool ec50Asymmetry;
    int weightingPower; // a point's weight is 1 / (base + 1e-10)^weightingPower
    double toleranceDivisor; // of the simplex tolerance handed to the model

    constexpr bool isFiveParameter() const { return parameters == 5; }
    // A logistic curve has ends, read through end lines; a line or a spline gives every concentration.
    constexpr bool isLogistic() const
    {
        return form == CurveForm::Logistic || form == CurveForm::TwoComponentLogistic;
    }
    constexpr bool isFittedBy(CurveFits fit) const { return (fits & fit) != 0; }
};

// One row per curve type. A new type needs its enumerator above, its row here and its model in
// createCurveModel.
inline constexpr CurveTypeTraits curveTypeTable[] = {
    // type, base type, form, fits, parameters, EC50-form asymmetry, weighting power, tolerance divisor
    { SCLinear, SCLinear, CurveForm::Line, SingleFit | CompetitiveFit, 4, false, 2, 1.0 },
    { SCCubicSpline, SCCubicSpline, CurveForm::Spline, SingleFit | CompetitiveFit, 4, false, 2, 1.0 },
    { SCUni4PL, SCUni4PL, CurveForm::Logistic, SingleFit, 4, false, 2, 1.0 },
    { SCUni5PL, SCUni5PL, CurveForm::Logistic, SingleFit, 5, true, 2, 100.0 },
    { SCTwoComp4PL, SCTwoComp4PL, CurveForm::TwoComponentLogistic, SingleFit, 4, false, 2, 1.0 },
    { SCTwoComp5PL, SCTwoComp5PL, CurveForm::TwoComponentLogistic, SingleFit, 5, true, 2, 1.0 },
    { SCRobust4PL, SCRobust4PL, CurveForm::Logistic, SingleFit, 4, false, 1, 1.0 },
    { SCRobust5PL, SCRobust5PL, CurveForm::Logistic, SingleFit, 5, true, 1, 100.0 },
    { SCStdFormula4PL, SCUni4PL, CurveForm::Logistic, SingleFit, 4, false, 2, 1.0 },
    { SCStdFormula5PL, SCUni5PL, CurveForm::Logistic, SingleFit, 5, false, 2, 100.0 },
    { SCCIALogistic4PL, SCUni4PL, CurveForm::Logistic, CompetitiveFit, 4, false, 2, 1.0 },
    { SCCIALogistic5PL, SCUni5PL, CurveForm::Logistic, CompetitiveFit, 5, false, 2, 1.0 },
    { SCCIARobustLogistic4PL, SCRobust4PL, CurveForm::Logistic, CompetitiveFit, 4, false, 1, 1.0 },
    { SCCIARobustLogistic5PL, SCRobust5PL, CurveForm::Logistic, CompetitiveFit, 5, false, 1, 1.0 },
};

// What a value that is no curve type gets: no fit serves it, and its choices are the common ones.
inline constexpr CurveTypeTraits unknownCurveType
    = { SCTypes(0), SCTypes(0), CurveForm::Logistic, 0, 4, false, 2, 1.0 };

// The row of each type value, -1 for none, so that a lookup costs one index.
inline constexpr int curveTypeValues = 32;
constexpr bool curveTypesIndexable()
{
    for (int k = 0; k < int(std::size(curveTypeTable)); ++k) {
        const int type = curveTypeTable[k].type;
        if (type < 0 || type >= curveTypeValues)
            return false;
        for (int j = 0; j < k; ++j) {
            if (curveTypeTable[j].type == type)
                return false;
        }
    }
    return true;
}
static_assert(
    curveTypesIndexable(), "every curve type needs exactly one row and a value below curveTypeValues");
struct CurveTypeIndex
{
    signed char row[curveTypeValues];
};
constexpr CurveTypeIndex indexCurveTypes()
{
    CurveTypeIndex index {};
    for (signed char& row : index.row)
        row = -1;
    for (int k = 0; k < int(std::size(curveTypeTable)); ++k)
        index.row[curveTypeTable[k].type] = static_cast<signed char>(k);
    return index;
}
inline constexpr CurveTypeIndex curveTypeIndex = indexCurveTypes();

constexpr const CurveTypeTraits& curveTypeTraits(int type)
{
    if (type < 0 || type >= curveTypeValues || curveTypeIndex.row[type] < 0)
        return unknownCurveType;
    return curveTypeTable[curveTypeIndex.row[type]];
}

// The type a competitive curve of this type is fitted as: the competitive fit's form of it, or the
// type itself when it has none (the competitive fit then serves it only when it serves the type).
constexpr SCTypes competitiveCurveType(SCTypes type)
{
    for (const CurveTypeTraits& row : curveTypeTable) {
        if (row.baseType == type && row.fits == CompetitiveFit)
            return row.type;
    }
    return type;
}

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
