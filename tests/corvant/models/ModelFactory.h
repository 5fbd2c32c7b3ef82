#pragma once
// The curve model of each non-competitive curve type, for the model tests and benchmarks.

#include "CurveFit4PL.h"
#include "CurveFit5PL.h"
#include "CurveFit5PLStdFormula.h"
#include "CurveFitCubicSpline.h"
#include "CurveFitLinear.h"
#include "CurveFitRobust4PL.h"
#include "CurveFitRobust5PL.h"
#include "CurveFitUni4PL.h"
#include "CurveFitUni5PL.h"
#include "CurveModelFactory.h"

#include <memory>

inline std::unique_ptr<CurveFit> makeCurveModel(int type)
{
    return createCurveModel(static_cast<SCTypes>(type));
}

// The engine's settings for a type: weighting power 1 for the robust types, tolerance divided
// by 100 for the five-parameter EC50, robust and standard forms.
inline int weightingPowerOf(int type)
{
    return type == SCRobust4PL || type == SCRobust5PL ? 1 : 2;
}
inline double toleranceOf(int type, double tol)
{
    return type == SCUni5PL || type == SCRobust5PL || type == SCStdFormula5PL ? tol / 100 : tol;
}
