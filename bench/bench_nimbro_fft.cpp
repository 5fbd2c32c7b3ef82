// Fourier transform of 2^16 points (radix-2) and of the prime 65521 just below it (Bluestein,
// three radix-2 transforms of 262144 points), with fresh input each iteration.

#include "FFT.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Times an in-place Fourier transform and a circular convolution on random complex data held as
// separate real and imaginary vectors. randomFill uses a fixed seed, so runs see the same numbers.
// The transform overwrites its input, so BM_FourierTransform restores it from a saved copy with
// the clock paused; the convolution writes to separate outputs and needs no restoring.
void randomFill(std::vector<double>& re, std::vector<double>& im, size_t n)
{
    std::mt19937 gen(42);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    re.resize(n);
    im.resize(n);
    for (size_t i = 0; i < n; ++i) {
        re[i] = u(gen);
        im[i] = u(gen);
    }
}

void BM_FourierTransform(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    std::vector<double> re0, im0;
    randomFill(re0, im0, n);
    std::vector<double> re, im;
    for (auto _ : state) {
        state.PauseTiming();
        re = re0;
        im = im0;
        state.ResumeTiming();
        FourierTransform(re, im);
        benchmark::DoNotOptimize(re.data());
        benchmark::DoNotOptimize(im.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}

void BM_CircularConvolution(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    std::vector<double> xr, xi, yr, yi;
    randomFill(xr, xi, n);
    // The generator restarts from the same seed, so y holds the same values as x.
    randomFill(yr, yi, n);
    std::vector<double> outRe(n), outIm(n);
    for (auto _ : state) {
        CircularConvolution(xr, xi, yr, yi, outRe, outIm);
        benchmark::DoNotOptimize(outRe.data());
    }
}

} // namespace

// Nine repetitions are reduced to aggregates such as mean and median, which evens out noise
// between runs.
BENCHMARK(BM_FourierTransform)
    ->Arg(65536)
    ->Arg(65521)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CircularConvolution)
    ->Arg(65536)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
