#pragma once

#include "CurveFit.h"
#include "QuantitationTypes.h"

#include <memory>

// The model of a curve type, or null for a value that is no curve type. Which fit may use it is the
// type's row of curveTypeTable.
std::unique_ptr<CurveFit> createCurveModel(SCTypes type);
