#include "FFT.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;

void checkSameLength(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        throw "Mismatched lengths";
}

} // namespace

void FourierTransform(std::vector<double>& real, std::vector<double>& imag)
{
    checkSameLength(real, imag);
    const size_t n = real.size();
    if (n == 0)
        return;
    if ((n & (n - 1)) == 0)
        FourierTransformRadix2(real, imag);
    else
        FourierTransformBluestein(real, imag);
}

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
    if ((size_t(1) << levels) != n)
        throw "Length is not a power of 2";

    const size_t halfN = n / 2;
    std::vector<double> cosTable(halfN), sinTable(halfN);
    for (size_t i = 0; i < halfN; ++i) {
        const double angle = 2.0 * kPi * double(i) / double(n);
        cosTable[i] = std::cos(angle);
        sinTable[i] = std::sin(angle);
    }

    double* re = real.data();
    double* im = imag.data();
    for (size_t i = 0; i < n; ++i) {
        size_t rev = 0;
        size_t v = i;
        for (int b = 0; b < levels; ++b, v >>= 1)
            rev = (rev << 1) | (v & 1);
        if (rev > i) {
            std::swap(re[i], re[rev]);
            std::swap(im[i], im[rev]);
        }
    }

    for (size_t size = 2; size <= n; size *= 2) {
        const size_t half = size / 2;
        const size_t step = n / size;
        for (size_t start = 0; start < n; start += size) {
            for (size_t j = start, k = 0; j < start + half; ++j, k += step) {
                const size_t l = j + half;
                const double tRe = re[l] * cosTable[k] + im[l] * sinTable[k];
                const double tIm = -re[l] * sinTable[k] + im[l] * cosTable[k];
                re[l] = re[j] - tRe;
                im[l] = im[j] - tIm;
                re[j] += tRe;
                im[j] += tIm;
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
        throw "Vector too large";
    size_t m = 1;
    while (m < 2 * n + 1) {
        if (m > maxSize / 2)
            throw "Vector too large";
        m *= 2;
    }

    // The square is kept modulo 2n so that the angle stays small for long sequences.
    std::vector<double> cosTable(n), sinTable(n);
    const size_t twoN = 2 * n;
    size_t squareMod = 0;
    for (size_t t = 0; t < n; ++t) {
        const double angle = kPi * double(squareMod) / double(n);
        cosTable[t] = std::cos(angle);
        sinTable[t] = std::sin(angle);
        // (t + 1)^2 = t^2 + 2t + 1, reduced step by step without overflow.
        squareMod = (squareMod + (2 * t + 1) % twoN) % twoN;
    }

    std::vector<double> aRe(m, 0.0), aIm(m, 0.0);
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

    std::vector<double> cRe(m), cIm(m);
    CircularConvolution(aRe, aIm, bRe, bIm, cRe, cIm);

    for (size_t k = 0; k < n; ++k) {
        real[k] = cRe[k] * cosTable[k] + cIm[k] * sinTable[k];
        imag[k] = -cRe[k] * sinTable[k] + cIm[k] * cosTable[k];
    }
}

void CircularConvolution(const std::vector<double>& xReal, const std::vector<double>& xImag,
                         const std::vector<double>& yReal, const std::vector<double>& yImag,
                         std::vector<double>& outReal, std::vector<double>& outImag)
{
    checkSameLength(xReal, xImag);
    checkSameLength(xReal, yReal);
    checkSameLength(xReal, yImag);
    checkSameLength(xReal, outReal);
    checkSameLength(xReal, outImag);
    const size_t n = xReal.size();
    if (n == 0)
        return;

    std::vector<double> xr = xReal, xi = xImag;
    std::vector<double> yr = yReal, yi = yImag;
    FourierTransform(xr, xi);
    FourierTransform(yr, yi);
    for (size_t i = 0; i < n; ++i) {
        const double re = xr[i] * yr[i] - xi[i] * yi[i];
        xi[i] = xi[i] * yr[i] + xr[i] * yi[i];
        xr[i] = re;
    }
    InverseFourierTransform(xr, xi);
    const double count = double(n);
    for (size_t i = 0; i < n; ++i) {
        outReal[i] = xr[i] / count;
        outImag[i] = xi[i] / count;
    }
}
