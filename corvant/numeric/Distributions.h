#pragma once
// Student-t quantile (Hill's approximation) and the elementary functions beneath it, computed
// from continued fractions, series and Newton iterations without the mathematics library.

#include <cstdint>

// t quantile for the two-sided probability argument P (1.95 for the 0.975 quantile) and n degrees
// of freedom, n >= 3. Callers enter with stage 0.
double tQuantileStep(int stage, double P, double n);
// b times the square root of a; NaN for a < 0.
double sqrtNewton(double a, double b);
// Tangent of x; callers enter with counter 0.
double tanContinuedFraction(double x, int counter);
double expContinuedFraction(double x);
double lnContinuedFraction(double x);
double powInteger(double x, std::int64_t n);
// Error function of x >= 0.
double erfContinuedFraction(double x);
// Inverse error function of a in (-1, 1).
double erfInvGiles(double a);
