#pragma once

#include "CCurveFit.h"

#include <QString>

// Fit texts that come from editors and tables: unlike CCurveFit::curveFitStringToEnum, an unknown
// text (an empty one included) is refused instead of being read as "2C 4PL".
namespace CurveFitNames {

// True, with the option, only when text is the name of a fit option.
bool parse(const QString& text, CCurveFit::FitOption* option);

} // namespace CurveFitNames
