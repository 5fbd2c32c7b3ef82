// The engine's single-curve fit of each served type (8 groups x 2 and 16 groups x 3 standards,
// 50 curve points, stored under one id as the program does) and 384 concentration estimates on
// a stored curve, with the build's signed configuration and no log.
#include "../tests/corvant/engine/FitFixture.h"

#include <QFile>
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

// The sets bench/fit_vs_scipy.py writes to the file named by TOVIRA_FIT_SETS, one a line:
// "type|concentrations|responses|replicates", groups from the highest concentration down.
QList<std::pair<int, StandardSet>> setsFromFile()
{
    QList<std::pair<int, StandardSet>> sets;
    QFile file(qEnvironmentVariable("TOVIRA_FIT_SETS"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return sets;
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().trimmed().split('|');
        if (fields.size() != 4)
            continue;
        StandardSet s;
        for (const QByteArray& c : fields[1].split(' '))
            s.concs.append(c.toDouble());
        for (const QByteArray& r : fields[2].split(' '))
            s.DEs.append(r.toDouble());
        s.EPs = s.DEs;
        for (const QByteArray& n : fields[3].split(' '))
            s.reps.append((unsigned char)n.toInt());
        sets.append({ fields[0].toInt(), s });
    }
    return sets;
}

// Every set of the file fitted as its type: the time of one iteration covers all of them.
void fitSetsFromFile(benchmark::State& state)
{
    const QList<std::pair<int, StandardSet>> sets = setsFromFile();
    if (sets.isEmpty()) {
        state.SkipWithError("no sets: TOVIRA_FIT_SETS names no readable file");
        return;
    }
    QuantitativeAnalysis& qa = engine();
    for (auto _ : state)
        for (const auto& [type, s] : sets) {
            FitOutputs o = fit(qa, QStringLiteral("bench"), s, SCTypes(type));
            benchmark::DoNotOptimize(o.rSquared);
            if (o.result != 0)
                state.SkipWithError("fit failed");
        }
    state.counters["sets"] = double(sets.size());
}

} // namespace

BENCHMARK(fitSetsFromFile)->Unit(benchmark::kMicrosecond);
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
