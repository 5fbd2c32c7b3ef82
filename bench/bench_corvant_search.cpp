// The curve searches behind the "Optimize" commands: automatic fit with outlier removal and
// best-model choice on an 8 x 3 standard set with one outlier, and on a plate's worth of curves
// (ten analytes). Run with --benchmark_repetitions=10 for medians.
#include "../tests/corvant/engine/StandardSets.h"
#include "QuantitativeAnalysis.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QString>

#include <memory>

namespace {

// The configuration installed next to the executables, as the tests use it.
std::unique_ptr<QuantitativeAnalysis> engine(QuantitativeAnalysisParams& params)
{
    auto qa = std::make_unique<QuantitativeAnalysis>();
    const QString dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    qa->initialize(dir + QStringLiteral("/alg_config.json"), &params, false);
    return qa;
}

StandardSet withOutlier(bool rising, uint32_t seed)
{
    return rising ? planted(eightByThree(true, seed), 19, 1.6) : planted(fallingEightByThree(seed), 19, 0.9);
}

// Ten analytes of one plate: every other one with an outlier.
QList<StandardSet> plate()
{
    QList<StandardSet> sets;
    for (uint32_t analyte = 0; analyte < 10; ++analyte)
        sets.append(analyte % 2 ? eightByThree(true, analyte + 1) : withOutlier(true, analyte + 1));
    return sets;
}

void autoFit(QuantitativeAnalysis& qa, const QString& id, const StandardSet& set)
{
    SCTypes type = SCUni4PL;
    QList<QPointF> points;
    QList<int> outliers;
    double rSquared = 0, lloq = 0, slope = 0, lod = 0;
    benchmark::DoNotOptimize(qa.autoFitStandardCurve(
        id, set.resps, set.concs, set.reps, 50, type, points, outliers, rSquared, lloq, slope, lod));
}

void bestFit(QuantitativeAnalysis& qa, const QString& id, const StandardSet& set)
{
    SCTypes type = SCUni4PL;
    QList<QPointF> points;
    double rSquared = 0, lloq = 0, slope = 0, lod = 0;
    benchmark::DoNotOptimize(
        qa.bestCurveFit(id, set.resps, set.concs, set.reps, 50, type, points, rSquared, lloq, slope, lod));
}

void autoFitOneCurve(benchmark::State& state)
{
    QuantitativeAnalysisParams params;
    auto qa = engine(params);
    const StandardSet set = withOutlier(state.range(0) != 0, 1);
    for (auto _ : state)
        autoFit(*qa, QStringLiteral("1"), set);
}
BENCHMARK(autoFitOneCurve)->ArgName("rising")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void bestCurveFitOneCurve(benchmark::State& state)
{
    QuantitativeAnalysisParams params;
    auto qa = engine(params);
    const StandardSet set = withOutlier(state.range(0) != 0, 1);
    for (auto _ : state)
        bestFit(*qa, QStringLiteral("1"), set);
}
BENCHMARK(bestCurveFitOneCurve)->ArgName("rising")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void autoFitPlate(benchmark::State& state)
{
    QuantitativeAnalysisParams params;
    auto qa = engine(params);
    const QList<StandardSet> sets = plate();
    for (auto _ : state)
        for (int a = 0; a < sets.size(); ++a)
            autoFit(*qa, QString::number(a), sets[a]);
}
BENCHMARK(autoFitPlate)->Unit(benchmark::kMillisecond);

void bestCurveFitPlate(benchmark::State& state)
{
    QuantitativeAnalysisParams params;
    auto qa = engine(params);
    const QList<StandardSet> sets = plate();
    for (auto _ : state)
        for (int a = 0; a < sets.size(); ++a)
            bestFit(*qa, QString::number(a), sets[a]);
}
BENCHMARK(bestCurveFitPlate)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
