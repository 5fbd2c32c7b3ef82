#include "CurveFitNames.h"

namespace CurveFitNames {

bool parse(const QString& text, CCurveFit::FitOption* option)
{
    for (int value = CCurveFit::FourPL; value <= CCurveFit::CubicSpline; ++value) {
        const auto candidate = CCurveFit::FitOption(value);
        if (text == CCurveFit::curveFitEnumToString(candidate)) {
            if (option)
                *option = candidate;
            return true;
        }
    }
    return false;
}

} // namespace CurveFitNames
