// The competitive fit of each competitive logistic type (8 groups x 2 and 16 groups x 3 falling
// standards, 50 curve points, one id as the program uses), 384 competitive concentration
// estimates on a stored curve, and one similarity test of two 9-group curves; signed
// configuration, no log.
#include "../tests/corvant/engine/SimilarityFixture.h"

#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Handed to initialize() by address, so it sits at namespace scope and outlives the function-local
// engine.
QuantitativeAnalysisParams g_params;

// One engine serves the whole program and keeps its curves by id from one benchmark to the next,
// so each benchmark stores under ids of its own.
SimilarityFixture::Engine& engine()
{
    static SimilarityFixture::Engine qa;
    // The initialiser of a static runs once, so the configuration is loaded on the first call only
    // and later calls just return the engine.
    static const bool ready = [] {
        // The signed configuration lies beside the executable.
        const QString dir
            = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
        return qa.initialize(dir + QStringLiteral("/alg_config.json"), &g_params, false);
    }();
    Q_UNUSED(ready);
    return qa;
}

double falling(double x)
{
    // At x = 0 the power is infinite and the result is the upper plateau, 20000; x = 50 gives the
    // midpoint, 10100; high x tends to 200.
    return 20000.0 + (200.0 - 20000.0) / (std::pow(x / 50.0, -1.2) + 1.0);
}

// Groups from the highest concentration down (1:4 dilutions), blank last, 2 % alternating error.
struct Set
{
    QList<double> concs, responses;
    // One count per group, while concs and responses hold one entry per well: 8 groups in
    // duplicate make 16 wells and 8 counts.
    QList<unsigned char> reps;
};
Set fallingSet(int groups, int replicates)
{
    Set s;
    double c = 4000.0;
    for (int g = 0; g < groups; ++g, c /= 4.0) {
        // With 8 groups the series runs 4000, 1000, 250 down to about 0.98, and the eighth group
        // is the zero blank.
        const double x = g == groups - 1 ? 0.0 : c;
        for (int k = 0; k < replicates; ++k) {
            s.concs << x;
            // The sign depends on group plus replicate, so duplicates get -2 % and +2 %, in
            // swapped order in the next group. Without random numbers every run fits the same
            // data.
            s.responses << falling(x) * (1.0 + ((g + k) % 2 ? 0.02 : -0.02));
        }
        s.reps << (unsigned char)replicates;
    }
    return s;
}

// Returns the engine's result code, which the callers compare with 0; the other outputs are
// dropped, as only the curve stored under the id matters afterwards.
int fit(QuantitativeAnalysis& qa, const QString& id, const Set& s, SCTypes type)
{
    QList<double> fitted, cvs, recoveries;
    QList<QPointF> points;
    double r2 = 0, lloq = 0, slope = 0, lod = 0;
    return qa.fitStandardCurveCIA(
        id, s.responses, s.concs, s.reps, type, 50, fitted, points, r2, lloq, slope, lod, cvs, recoveries);
}

void fitCompetitiveCurve(benchmark::State& state)
{
    const SCTypes type = SCTypes(state.range(0));
    const Set s = state.range(1) ? fallingSet(16, 3) : fallingSet(8, 2);
    QuantitativeAnalysis& qa = engine();
    for (auto _ : state)
        if (fit(qa, QStringLiteral("bench"), s, type) != 0)
            state.SkipWithError("fit failed");
}
// The product of four types and two set sizes gives eight runs; 0 picks 8 x 2 and 1 picks 16 x 3.
BENCHMARK(fitCompetitiveCurve)
    ->ArgNames({ "type", "16x3" })
    ->ArgsProduct(
        { { SCCIALogistic4PL, SCCIALogistic5PL, SCCIARobustLogistic4PL, SCCIARobustLogistic5PL }, { 0, 1 } })
    ->Unit(benchmark::kMicrosecond);

void estimatePlate(benchmark::State& state)
{
    QuantitativeAnalysis& qa = engine();
    // The curve is stored before the loop, so the timing covers the estimates alone.
    if (fit(qa, QStringLiteral("plate"), fallingSet(8, 2), SCCIALogistic4PL) != 0)
        state.SkipWithError("fit failed");
    QList<double> responses, expected(384, -1.0), concs;
    // Responses climb evenly on a log scale from 100 to about 31600, past the curve's plateaus of
    // 200 and 20000.
    for (int i = 0; i < 384; ++i)
        responses << 100.0 * std::pow(10.0, 2.5 * i / 383.0); // beyond both ends too
    QList<std::pair<double, double>> ranges;
    QList<FittedConcFlag> fc;
    QList<BackCalcFlag> bc;
    for (auto _ : state) {
        qa.estimateConcentrationCIA(
            QStringLiteral("plate"), responses, expected, 0.05, concs, ranges, fc, bc);
        benchmark::DoNotOptimize(concs.data());
    }
    // Counts wells, so the report also shows estimates per second.
    state.SetItemsProcessed(state.iterations() * 384);
}
BENCHMARK(estimatePlate)->Unit(benchmark::kMicrosecond);

void assessSimilarity(benchmark::State& state)
{
    SimilarityFixture::Engine& qa = engine();
    // Both curves are stored under their ids before the loop, which then times only the comparison
    // that looks them up.
    SimilarityFixture::store(
        qa, QStringLiteral("ref"), SimilarityFixture::powerLaw(9, 3, 50.0, 0.8, 0.02, 7));
    SimilarityFixture::store(
        qa, QStringLiteral("test"), SimilarityFixture::powerLaw(9, 3, 50.0, 0.8, 0.02, 8, 2.0));
    SuitabilityTesting result;
    double rp = 0;
    for (auto _ : state) {
        qa.assessCurvesSimilarity(QStringLiteral("ref"), QStringLiteral("test"), rp, result);
        benchmark::DoNotOptimize(rp);
    }
}
BENCHMARK(assessSimilarity)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
