// One fit of each curve model on a typical standard set: 8 groups in duplicate, a 1:3 dilution
// series with 5% noise, blended and sorted as the engine does before it fits.
#include "../tests/corvant/models/ModelFactory.h"
#include "DEPsC.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

struct StandardSet
{
    // One entry per well in both lists, with the replicates of a group side by side; reps has one
    // entry per group.
    QList<double> DEs, concs;
    QList<unsigned char> reps;
};

// Highest concentration first, as the engine receives the standards.
StandardSet typicalStandards()
{
    StandardSet s;
    // The fixed seed gives the same noise on every call, so all models and both blends work on
    // identical standards.
    std::mt19937 gen(42);
    std::normal_distribution<double> noise(0.0, 0.05);
    double c = 1000.0;
    for (int g = 0; g < 8; ++g, c /= 3.0) {
        for (int k = 0; k < 2; ++k) {
            // A rising logistic from 0.4 to 120 with its midpoint at c = 30, where y is 60.2; the
            // top standard, 1000, gives about 117.5 before noise.
            const double y = 0.4 + (120.0 - 0.4) / (std::pow(30.0 / c, 1.1) + 1.0);
            s.DEs.append(y * (1.0 + noise(gen)));
            s.concs.append(c);
        }
        s.reps.append(2);
    }
    return s;
}

// Receives what the blender writes by reference; fitModel passes the lists and the three scalars
// on to the model.
struct Blended
{
    QList<double> sortedDEs, sortedEPs, DEPs, sortCs;
    QList<unsigned char> sortedReps;
    double mConc = 0, mRatio = 0, mDEP = 0;
};

// The same readings go in as both DEs and EPs, since the set holds one signal per well.
Blended blend(const StandardSet& s, bool twoComponent)
{
    Blended b;
    DEPsC blender;
    if (twoComponent)
        blender.blendTwoComponent(s.DEs, s.DEs, s.concs, s.reps, b.sortedDEs, b.sortedEPs, b.DEPs, b.sortCs,
            b.sortedReps, b.mConc, b.mRatio, b.mDEP);
    else
        blender.blendDEsAndEPs(s.DEs, s.DEs, s.concs, s.reps, b.sortedDEs, b.sortedEPs, b.DEPs, b.sortCs,
            b.sortedReps, b.mConc, b.mRatio, b.mDEP);
    return b;
}

void fitModel(benchmark::State& state)
{
    const int type = int(state.range(0));
    const bool twoComponent = type == SCTwoComp4PL || type == SCTwoComp5PL;
    // Blended once outside the loop, so blending is not part of the fit's time.
    const Blended b = blend(typicalStandards(), twoComponent);
    for (auto _ : state) {
        // A new model for each iteration keeps one fit from starting on the state of the last; its
        // creation and set-up are therefore timed too.
        std::unique_ptr<CurveFit> model = makeCurveModel(type);
        model->init(weightingPowerOf(type), type, 2000, toleranceOf(type, 1e-5));
        model->setStandardsData(b.sortedDEs, b.sortedEPs, b.DEPs, b.sortCs, b.sortedReps);
        benchmark::DoNotOptimize(model->FitLogisticCurves(b.DEPs, b.sortCs, b.mConc, b.mRatio, b.mDEP));
    }
}

// Times the blending that fitModel leaves out: argument 0 takes blendDEsAndEPs, 1 takes
// blendTwoComponent.
void blendStandards(benchmark::State& state)
{
    const StandardSet s = typicalStandards();
    for (auto _ : state)
        benchmark::DoNotOptimize(blend(s, state.range(0) != 0));
}

} // namespace

BENCHMARK(fitModel)
    ->ArgName("type")
    ->Arg(SCLinear)
    ->Arg(SCCubicSpline)
    ->Arg(SCUni4PL)
    ->Arg(SCUni5PL)
    ->Arg(SCTwoComp4PL)
    ->Arg(SCTwoComp5PL)
    ->Arg(SCRobust4PL)
    ->Arg(SCRobust5PL)
    ->Arg(SCStdFormula4PL)
    ->Arg(SCStdFormula5PL)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(blendStandards)->ArgName("twoComponent")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
