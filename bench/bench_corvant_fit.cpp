// The engine's single-curve fit of each served type (8 groups x 2 and 16 groups x 3 standards,
// 50 curve points, stored under one id as the program does) and 384 concentration estimates on
// a stored curve, with the build's signed configuration and no log.
#include "../tests/corvant/engine/FitFixture.h"

#include <QFileInfo>

#include <benchmark/benchmark.h>

using namespace FitFixture;

namespace {

QuantitativeAnalysisParams g_params;

QuantitativeAnalysis& engine()
{
    static QuantitativeAnalysis qa;
    static const bool ready = [] {
        // The signed configuration lies beside the executable.
        const QString dir
            = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
        return qa.initialize(dir + QStringLiteral("/alg_config.json"), &g_params, false);
    }();
    Q_UNUSED(ready);
    return qa;
}

StandardSet standards(bool sixteenGroups)
{
    return sixteenGroups ? makeSet(sixteenGroupsWithBlank(), 3, [](double x) { return logistic4(x); })
                         : makeSet(eightGroupsWithBlank(), 2, [](double x) { return logistic4(x); });
}

void fitOneCurve(benchmark::State& state)
{
    const SCTypes type = SCTypes(state.range(0));
    const StandardSet s = standards(state.range(1) != 0);
    QuantitativeAnalysis& qa = engine();
    for (auto _ : state) {
        FitOutputs o = fit(qa, QStringLiteral("bench"), s, type);
        benchmark::DoNotOptimize(o.rSquared);
        if (o.result != 0)
            state.SkipWithError("fit failed");
    }
}

void fitArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({ "type", "16x3" });
    for (int type : fittedTypes())
        for (int big : { 0, 1 })
            b->Args({ type, big });
}

// 384 samples across the curve and beyond its ends, as unknowns.
QList<double> plateResponses()
{
    QList<double> r;
    for (int i = 0; i < 384; ++i)
        r.append(20.0 * std::pow(10.0, 3.3 * i / 383.0));
    return r;
}

void estimatePlateOneCallPerWell(benchmark::State& state)
{
    QuantitativeAnalysis& qa = engine();
    fit(qa, QStringLiteral("plate"), standards(false), SCTypes(state.range(0)));
    const QList<double> r = plateResponses();
    Estimates e;
    for (auto _ : state) {
        for (double v : r) {
            e.blended.clear();
            qa.estimateConcentration(QStringLiteral("plate"), { v }, { v }, { -1.0 }, 0.05, e.blended, e.xCEs,
                e.intervals, e.fc, e.bc);
        }
        benchmark::DoNotOptimize(e.xCEs.constData());
    }
}

void estimatePlateOneCall(benchmark::State& state)
{
    QuantitativeAnalysis& qa = engine();
    fit(qa, QStringLiteral("plate"), standards(false), SCTypes(state.range(0)));
    const QList<double> r = plateResponses();
    const QList<double> unknown(r.size(), -1.0);
    Estimates e;
    for (auto _ : state) {
        e.blended.clear();
        qa.estimateConcentration(
            QStringLiteral("plate"), r, r, unknown, 0.05, e.blended, e.xCEs, e.intervals, e.fc, e.bc);
        benchmark::DoNotOptimize(e.xCEs.constData());
    }
}

} // namespace

BENCHMARK(fitOneCurve)->Apply(fitArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(estimatePlateOneCallPerWell)
    ->ArgName("type")
    ->Arg(SCUni4PL)
    ->Arg(SCUni5PL)
    ->Arg(SCCubicSpline)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(estimatePlateOneCall)
    ->ArgName("type")
    ->Arg(SCUni4PL)
    ->Arg(SCUni5PL)
    ->Arg(SCCubicSpline)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
