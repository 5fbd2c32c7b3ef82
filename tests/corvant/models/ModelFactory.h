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

// The engine's settings for a type, from its row of the curve-type table.
inline int weightingPowerOf(int type)
{
    return curveTypeTraits(type).weightingPower;
}
inline double toleranceOf(int type, double tol)
{
    return tol / curveTypeTraits(type).toleranceDivisor;
}
