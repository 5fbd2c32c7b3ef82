/*
 * Leaves the whole decision to CCurveFit::fitOptionNamed and returns its verdict unchanged.
 */
#include "CurveFitNames.h"

namespace CurveFitNames {

bool parse(const QString& text, CCurveFit::FitOption* option)
{
    return CCurveFit::fitOptionNamed(text, option);
}

} // namespace CurveFitNames
