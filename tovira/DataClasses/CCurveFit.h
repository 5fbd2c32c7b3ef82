#pragma once

#include "QuantitationTypes.h"

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

// Fit option per analyte id of one standard curve (options held as int).
using CCurveFitMap = QMap<int, int>;

// The curve-fit choices the user sees, with their texts and weightings. Each option is one row of
// the table in CCurveFit.cpp, which names its engine type; what the engine knows of that type
// (parameters, form, competitive form) is the type's row of curveTypeTable.
class CCurveFit
{
public:
    // Fixed to int: an option read from a file is checked after the cast, which must not itself be undefined.
    enum FitOption : int {
        FourPL = 0,
        FivePL = 1,
        TwoComponent4PL = 2,
        TwoComponent5PL = 3,
        Robust5PL = 4,
        Robust4PL = 5,
        Linear = 6,
        CubicSpline = 7
    };

    // How a fit's parameters are laid out and shown as an equation.
    enum class EquationForm {
        None, // no such option
        FourParameterLogistic, // bottom, slope, EC50, top
        FiveParameterLogistic, // bottom, slope, EC50, top, asymmetry
        Line, // intercept, 0, 0, slope
        SplineKnots // segment count, then the knot abscissae, values and derivatives
    };

    static const QString weightingInverseSquare; // "1/y^2"
    static const QString weightingMedian; // "1/median"

    // The fit every analyte of a new curve gets.
    static FitOption defaultFitOption();
    // Every option, in the table's order.
    static QList<FitOption> fitOptions();
    // Whether value (from a file, say) is one of the options.
    static bool isFitOption(int value);

    static QString curveFitEnumToString(const FitOption& option);
    // Unknown texts log a warning and yield TwoComponent4PL.
    static FitOption curveFitStringToEnum(const QString& text);
    // True, with the option, only when text is the name of an option: what editors and tables
    // read, where an unknown or empty text is refused rather than read as "2C 4PL".
    static bool fitOptionNamed(const QString& text, FitOption* option);
    // The options offered in choice lists, in the order offered.
    static QList<FitOption> availableFitOptions();
    static QString weightingText(const FitOption& option);

    // The engine's type of a non-competitive curve of the option; SCUni4PL for no such option.
    static SCTypes engineType(const FitOption& option);
    static EquationForm equationForm(const FitOption& option);
};
