#include "CCurveFit.h"

#include <QDebug>

const QString CCurveFit::weightingInverseSquare = QStringLiteral("1/y^2");
const QString CCurveFit::weightingMedian = QStringLiteral("1/median");

QString CCurveFit::curveFitEnumToString(const FitOption& option)
{
    switch (option) {
    case FourPL:
        return QStringLiteral("4PL");
    case FivePL:
        return QStringLiteral("5PL");
    case TwoComponent4PL:
        return QStringLiteral("2C 4PL");
    case TwoComponent5PL:
        return QStringLiteral("2C 5PL");
    case Robust5PL:
        return QStringLiteral("Robust 5PL");
    case Robust4PL:
        return QStringLiteral("Robust 4PL");
    case Linear:
        return QStringLiteral("Linear");
    case CubicSpline:
        return QStringLiteral("Cubic Spline");
    }
    return QString();
}

CCurveFit::FitOption CCurveFit::curveFitStringToEnum(const QString& text)
{
    static const FitOption order[]
        = { TwoComponent4PL, TwoComponent5PL, FivePL, FourPL, Robust5PL, Robust4PL, Linear, CubicSpline };
    for (FitOption option : order) {
        if (text == curveFitEnumToString(option))
            return option;
    }
    qWarning().noquote() << "Unknown fit string: " + text;
    return TwoComponent4PL;
}

QList<CCurveFit::FitOption> CCurveFit::availableFitOptions()
{
    return { FourPL, FivePL, Robust4PL, Robust5PL, Linear, CubicSpline };
}

QString CCurveFit::weightingText(const FitOption& option)
{
    return option == Robust5PL || option == Robust4PL ? weightingMedian : weightingInverseSquare;
}
