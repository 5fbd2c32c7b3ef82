/*
 * Computes discrete Fourier transforms of any length in place, on separate real and imaginary
 * vectors, and circular convolutions through them. FourierTransform sends power-of-two lengths to
 * the radix-2 routine and the rest to Bluestein's method, which turns the transform into a
 * convolution of power-of-two length; that convolution calls FourierTransform again and so ends in
 * the radix-2 routine. Neither direction scales its result, so convolveInPlace divides by the
 * length itself. Vectors of unequal length throw, and empty ones are left alone.
 */
#include "FFT.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;

void checkSameLength(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        throw std::invalid_argument("Mismatched lengths");
}

// x becomes the circular convolution of x and y (y is overwritten by its transform).
void convolveInPlace(
    std::vector<double>& xr, std::vector<double>& xi, std::vector<double>& yr, std::vector<double>& yi)
{
    const size_t n = xr.size();
    FourierTransform(xr, xi);
    FourierTransform(yr, yi);
    for (size_t i = 0; i < n; ++i) {
        const double re = xr[i] * yr[i] - xi[i] * yi[i];
        // xi needs the old xr, so the new real part waits in re until this line is done.
        xi[i] = xi[i] * yr[i] + xr[i] * yi[i];
        xr[i] = re;
    }
    InverseFourierTransform(xr, xi);
    const double count = double(n);
    for (size_t i = 0; i < n; ++i) {
        xr[i] /= count;
        xi[i] /= count;
    }
}

} // namespace

void FourierTransform(std::vector<double>& real, std::vector<double>& imag)
{
    checkSameLength(real, imag);
    const size_t n = real.size();
    if (n == 0)
        return;
    // A power of two shares no bit with its predecessor: 8 & 7 is 0, but 12 & 11 is 8.
    if ((n & (n - 1)) == 0)
        FourierTransformRadix2(real, imag);
    else
        FourierTransformBluestein(real, imag);
}

// The result is unscaled: a forward and then an inverse transform return the input times n, and
// the caller must divide.
void InverseFourierTransform(std::vector<double>& real, std::vector<double>& imag)
{
    // Swapping the parts conjugates input and output around a forward transform.
    FourierTransform(imag, real);
}

void FourierTransformRadix2(std::vector<double>& real, std::vector<double>& imag)
{
    checkSameLength(real, imag);
    const size_t n = real.size();
    if (n == 0)
        return;
    int levels = 0;
    for (size_t i = n; i > 1; i >>= 1)
        ++levels;
    // levels is log2(n) rounded down, so n = 12 gives 3, and 1 << 3 = 8 differs from 12.
    if ((size_t(1) << levels) != n)
        throw std::invalid_argument("Length is not a power of 2");

    // One octant of angles is computed; the rest follow exactly from the symmetries of sin and cos.
    const size_t halfN = n / 2;
    std::vector<double> cosTable(halfN), sinTable(halfN);
    if (n >= 8) {
        const size_t quarter = n / 4;
        for (size_t i = 0; i <= n / 8; ++i) {
            const double angle = 2.0 * kPi * double(i) / double(n);
            const double c = std::cos(angle), s = std::sin(angle);
            cosTable[i] = c;
            sinTable[i] = s;
            cosTable[quarter - i] = s;
            sinTable[quarter - i] = c;
            cosTable[quarter + i] = -s;
            sinTable[quarter + i] = c;
            // For i = 0 the index halfN - i would lie one past the end of the tables.
            if (i > 0) {
                cosTable[halfN - i] = -c;
                sinTable[halfN - i] = s;
            }
        }
    } else {
        for (size_t i = 0; i < halfN; ++i) {
            const double angle = 2.0 * kPi * double(i) / double(n);
            cosTable[i] = std::cos(angle);
            sinTable[i] = std::sin(angle);
        }
    }

    double* re = real.data();
    double* im = imag.data();
    // Bit-reversed counter: rev runs through the reversals of 0, 1, 2, ... in step with i.
    for (size_t i = 0, rev = 0; i < n; ++i) {
        // Each pair is swapped once, at its smaller index; a second swap would undo it.
        if (rev > i) {
            std::swap(re[i], re[rev]);
            std::swap(im[i], im[rev]);
        }
        // Adds one from the top bit down, carrying to the right: for n = 8, rev runs 0, 4, 2, 6,
        // 1, 5, 3, 7.
        size_t bit = n >> 1;
        while (bit && (rev & bit)) {
            rev ^= bit;
            bit >>= 1;
        }
        rev |= bit;
    }

    // The parts and the tables are distinct arrays; saying so lets the butterflies vectorise.
    double* __restrict rp = re;
    double* __restrict ip = im;
    const double* __restrict ct = cosTable.data();
    const double* __restrict st = sinTable.data();
    // Each pass joins pairs of finished transforms of length half, so sizes must grow. step picks
    // the angles from the full table: n = 8 and size = 4 use entries 0 and 2.
    for (size_t size = 2; size <= n; size *= 2) {
        const size_t half = size / 2;
        const size_t step = n / size;
        for (size_t start = 0; start < n; start += size) {
            double* __restrict r0 = rp + start;
            double* __restrict i0 = ip + start;
            double* __restrict r1 = r0 + half;
            double* __restrict i1 = i0 + half;
            for (size_t j = 0; j < half; ++j) {
                const double c = ct[j * step], s = st[j * step];
                const double tRe = r1[j] * c + i1[j] * s;
                const double tIm = -r1[j] * s + i1[j] * c;
                // The differences come first because the lines below overwrite r0 and i0.
                r1[j] = r0[j] - tRe;
                i1[j] = i0[j] - tIm;
                r0[j] += tRe;
                i0[j] += tIm;
            }
        }
    }
}

void FourierTransformBluestein(std::vector<double>& real, std::vector<double>& imag)
{
    checkSameLength(real, imag);
    const size_t n = real.size();
    if (n == 0)
        return;
    constexpr size_t maxSize = std::numeric_limits<size_t>::max();
    if (n > (maxSize - 1) / 2)
        throw std::runtime_error("Vector too large");
    // m is the first power of two that is at least 2n + 1, leaving room for the chirp at t and m -
    // t without overlap: n = 3 gives m = 8, with entries 0, 1, 2, 6 and 7 filled.
    size_t m = 1;
    while (m < 2 * n + 1) {
        if (m > maxSize / 2)
            throw std::runtime_error("Vector too large");
        m *= 2;
    }

    // The square is kept modulo 2n so that the angle stays small for long sequences.
    std::vector<double> cosTable(n), sinTable(n);
    const size_t twoN = 2 * n;
    size_t squareMod = 0;
    for (size_t t = 0; t < n; ++t) {
        // Dropping multiples of 2n from t^2 drops whole turns: for n = 6 and t = 4, 16 becomes 4
        // and the angle is still equivalent.
        const double angle = kPi * double(squareMod) / double(n);
        cosTable[t] = std::cos(angle);
        sinTable[t] = std::sin(angle);
        // (t + 1)^2 = t^2 + 2t + 1, reduced step by step without overflow.
        squareMod = (squareMod + (2 * t + 1) % twoN) % twoN;
    }

    std::vector<double> aRe(m, 0.0), aIm(m, 0.0);
    // With jk = (j^2 + k^2 - (k - j)^2) / 2 the transform becomes a convolution: the input times
    // the conjugate chirp, convolved with the chirp, then times the conjugate chirp again.
    for (size_t t = 0; t < n; ++t) {
        aRe[t] = real[t] * cosTable[t] + imag[t] * sinTable[t];
        aIm[t] = -real[t] * sinTable[t] + imag[t] * cosTable[t];
    }
    std::vector<double> bRe(m, 0.0), bIm(m, 0.0);
    bRe[0] = cosTable[0];
    bIm[0] = sinTable[0];
    for (size_t t = 1; t < n; ++t) {
        bRe[t] = bRe[m - t] = cosTable[t];
        bIm[t] = bIm[m - t] = sinTable[t];
    }

    // The convolution of a with b, in a's buffers: no copies of either.
    convolveInPlace(aRe, aIm, bRe, bIm);

    // Only the first n entries of the convolution belong to the result.
    for (size_t k = 0; k < n; ++k) {
        real[k] = aRe[k] * cosTable[k] + aIm[k] * sinTable[k];
        imag[k] = -aRe[k] * sinTable[k] + aIm[k] * cosTable[k];
    }
}

void CircularConvolution(const std::vector<double>& xReal, const std::vector<double>& xImag,
    const std::vector<double>& yReal, const std::vector<double>& yImag, std::vector<double>& outReal,
    std::vector<double>& outImag)
{
    checkSameLength(xReal, xImag);
    checkSameLength(xReal, yReal);
    checkSameLength(xReal, yImag);
    checkSameLength(xReal, outReal);
    checkSameLength(xReal, outImag);
    const size_t n = xReal.size();
    if (n == 0)
        return;

    // convolveInPlace overwrites both operands, so it works on copies; the outputs may therefore
    // be the input vectors, but must already have length n.
    std::vector<double> xr = xReal, xi = xImag;
    std::vector<double> yr = yReal, yi = yImag;
    convolveInPlace(xr, xi, yr, yi);
    outReal.swap(xr);
    outImag.swap(xi);
}
