#pragma once
// Curve types tried by the competitive best-model and automatic fits, in this order.
// Internal to the library: not part of the exported class.

#include "QuantitationTypes.h"

inline constexpr SCTypes BestFitCurvesCIA[]
    = { SCCIALogistic4PL, SCCIALogistic5PL, SCCIARobustLogistic4PL, SCCIARobustLogistic5PL };
inline constexpr int BestFitCurvesCIANum = 4;
inline constexpr SCTypes AutoFitCurvesCIA[] = { SCCIALogistic4PL, SCCIALogistic5PL };
inline constexpr int AutoFitCurvesCIANum = 2;
