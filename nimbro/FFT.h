#pragma once
// Discrete Fourier transform of complex sequences of any length and circular convolution.
// A sequence is two vectors of equal length: real parts and imaginary parts. Misuse throws
// std::invalid_argument (lengths) or std::runtime_error (a length too large to pad), with the
// message text as what().

#include "NimbroGlobal.h"

#include <vector>

// X[k] = sum_t x[t] exp(-2 pi i t k / n), unscaled, in place; radix-2 for powers of two,
// Bluestein otherwise.
NIMBRO_EXPORT void FourierTransform(std::vector<double>& real, std::vector<double>& imag);
// n times the inverse transform, in place (the caller divides by n).
NIMBRO_EXPORT void InverseFourierTransform(std::vector<double>& real, std::vector<double>& imag);
NIMBRO_EXPORT void FourierTransformRadix2(std::vector<double>& real, std::vector<double>& imag);
NIMBRO_EXPORT void FourierTransformBluestein(std::vector<double>& real, std::vector<double>& imag);
// out[k] = sum_t x[t] y[(k - t) mod n]; the outputs must already hold n elements.
NIMBRO_EXPORT void CircularConvolution(const std::vector<double>& xReal, const std::vector<double>& xImag,
    const std::vector<double>& yReal, const std::vector<double>& yImag, std::vector<double>& outReal,
    std::vector<double>& outImag);
