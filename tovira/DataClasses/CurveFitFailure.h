#pragma once

// Why a standard curve has no fit: the bridge's own reasons for not fitting its points, then the
// engine's reasons for refusing them.
enum class CurveFitFailure {
    None, // fitted, or never given to a bridge
    NoPoints, // no standard well gave a point (none in the group, or all excluded)
    NoPositiveResponse, // no point with a response above zero
    OnePoint, // a single point
    TooFewSplineLevels, // a cubic spline needs six concentration levels
    NoConcentration, // no expected concentration above zero
    OneConcentration, // one distinct expected concentration above zero
    ZeroWeighting, // a point the weighting of the fit cannot weigh: its base is 0
    CurveType, // a curve type the engine does not fit
    Model // the model could not be fitted to the points
};
