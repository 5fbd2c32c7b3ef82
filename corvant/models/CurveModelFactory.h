#pragma once

#include "CurveFit.h"
#include "QuantitationTypes.h"

#include <memory>

// The model of a non-competitive curve type, or null for a type the single-curve fit does not serve.
std::unique_ptr<CurveFit> createCurveModel(SCTypes type);
