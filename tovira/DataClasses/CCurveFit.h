#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

// Fit option per analyte id of one standard curve (options held as int).
using CCurveFitMap = QMap<int, int>;

// The curve-fit choices the user sees, with their texts and weightings.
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

    static const QString weightingInverseSquare; // "1/y^2"
    static const QString weightingMedian; // "1/median"

    static QString curveFitEnumToString(const FitOption& option);
    // Unknown texts log a warning and yield TwoComponent4PL.
    static FitOption curveFitStringToEnum(const QString& text);
    static QList<FitOption> availableFitOptions();
    static QString weightingText(const FitOption& option);
};
