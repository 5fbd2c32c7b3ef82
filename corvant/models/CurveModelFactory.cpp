/*
 * Maps a curve type to a newly created model that the caller owns, returned through the common
 * CurveFit base.
 */
#include "CurveModelFactory.h"

#include "CurveFit4PL.h"
#include "CurveFit5PL.h"
#include "CurveFit5PLStdFormula.h"
#include "CurveFitCIALogistic.h"
#include "CurveFitCIARobustLogistic.h"
#include "CurveFitCubicSpline.h"
#include "CurveFitLinear.h"
#include "CurveFitRobust4PL.h"
#include "CurveFitRobust5PL.h"
#include "CurveFitUni4PL.h"
#include "CurveFitUni5PL.h"

std::unique_ptr<CurveFit> createCurveModel(SCTypes type)
{
    switch (type) {
    case SCLinear:
        return std::make_unique<CurveFitLinear>();
    case SCCubicSpline:
        return std::make_unique<CurveFitCubicSpline>();
    case SCUni4PL:
        return std::make_unique<CurveFitUni4PL>();
    case SCUni5PL:
        return std::make_unique<CurveFitUni5PL>();
    case SCTwoComp4PL:
        return std::make_unique<CurveFit4PL>();
    case SCTwoComp5PL:
        return std::make_unique<CurveFit5PL>();
    case SCRobust4PL:
        return std::make_unique<CurveFitRobust4PL>();
    case SCRobust5PL:
        return std::make_unique<CurveFitRobust5PL>();
    // Both types get the same class, and the type is not passed to the constructor, so the new
    // object cannot tell from its creation which was asked for; the pairs below work alike.
    case SCStdFormula4PL:
    case SCStdFormula5PL:
        return std::make_unique<CurveFit5PLStdFormula>();
    case SCCIALogistic4PL:
    case SCCIALogistic5PL:
        return std::make_unique<CurveFitCIALogistic>();
    case SCCIARobustLogistic4PL:
    case SCCIARobustLogistic5PL:
        return std::make_unique<CurveFitCIARobustLogistic>();
    // A type added to SCTypes ends up here until it has its own case, so callers must check for
    // null.
    default:
        return nullptr;
    }
}
