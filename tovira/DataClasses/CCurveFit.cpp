#include "CCurveFit.h"

#include <QDebug>

const QString CCurveFit::weightingInverseSquare = QStringLiteral("1/y^2");
const QString CCurveFit::weightingMedian = QStringLiteral("1/median");

namespace {

// One row per fit option; its place is the option's place in the choice lists. Everything else
// about an option is read from its engine type's row of curveTypeTable.
struct FitOptionRow
{
    CCurveFit::FitOption option;
    const char* name; // shown, and stored in files
    SCTypes engineType; // of a non-competitive curve
    bool offered; // the others exist only when a file or an optimisation result carries them
};

constexpr FitOptionRow fitOptionTable[] = {
    { CCurveFit::FourPL, "4PL", SCUni4PL, true },
    { CCurveFit::FivePL, "5PL", SCUni5PL, true },
    { CCurveFit::Robust4PL, "Robust 4PL", SCRobust4PL, true },
    { CCurveFit::Robust5PL, "Robust 5PL", SCRobust5PL, true },
    { CCurveFit::Linear, "Linear", SCLinear, true },
    { CCurveFit::CubicSpline, "Cubic Spline", SCCubicSpline, true },
    { CCurveFit::TwoComponent4PL, "2C 4PL", SCTwoComp4PL, false },
    { CCurveFit::TwoComponent5PL, "2C 5PL", SCTwoComp5PL, false },
};

const FitOptionRow* rowOf(int option)
{
    for (const FitOptionRow& row : fitOptionTable) {
        if (row.option == option)
            return &row;
    }
    return nullptr;
}

} // namespace

CCurveFit::FitOption CCurveFit::defaultFitOption()
{
    return FourPL;
}

QList<CCurveFit::FitOption> CCurveFit::fitOptions()
{
    QList<FitOption> options;
    for (const FitOptionRow& row : fitOptionTable)
        options.append(row.option);
    return options;
}

bool CCurveFit::isFitOption(int value)
{
    return rowOf(value) != nullptr;
}

QString CCurveFit::curveFitEnumToString(const FitOption& option)
{
    const FitOptionRow* row = rowOf(option);
    return row ? QString::fromLatin1(row->name) : QString();
}

bool CCurveFit::fitOptionNamed(const QString& text, FitOption* option)
{
    for (const FitOptionRow& row : fitOptionTable) {
        if (text == QLatin1String(row.name)) {
            if (option)
                *option = row.option;
            return true;
        }
    }
    return false;
}

CCurveFit::FitOption CCurveFit::curveFitStringToEnum(const QString& text)
{
    FitOption option = TwoComponent4PL;
    if (!fitOptionNamed(text, &option))
        qWarning().noquote() << "Unknown fit string: " + text;
    return option;
}

QList<CCurveFit::FitOption> CCurveFit::availableFitOptions()
{
    QList<FitOption> options;
    for (const FitOptionRow& row : fitOptionTable) {
        if (row.offered)
            options.append(row.option);
    }
    return options;
}

QString CCurveFit::weightingText(const FitOption& option)
{
    // The robust fits weight by the group median to the power 1, all others by the response squared.
    const FitOptionRow* row = rowOf(option);
    return row && curveTypeTraits(row->engineType).weightingPower == 1 ? weightingMedian
                                                                       : weightingInverseSquare;
}

SCTypes CCurveFit::engineType(const FitOption& option)
{
    const FitOptionRow* row = rowOf(option);
    return row ? row->engineType : SCUni4PL;
}

CCurveFit::EquationForm CCurveFit::equationForm(const FitOption& option)
{
    const FitOptionRow* row = rowOf(option);
    if (!row)
        return EquationForm::None;
    const CurveTypeTraits& traits = curveTypeTraits(row->engineType);
    switch (traits.form) {
    case CurveForm::Line:
        return EquationForm::Line;
    case CurveForm::Spline:
        return EquationForm::SplineKnots;
    case CurveForm::Logistic:
    case CurveForm::TwoComponentLogistic:
        break;
    }
    return traits.isFiveParameter() ? EquationForm::FiveParameterLogistic
                                    : EquationForm::FourParameterLogistic;
}
