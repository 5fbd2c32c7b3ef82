// Cost of each Nimbro stage on generated wells of 1 s and 5 s (100,000 and 500,000 bins of
// 10 us), beside one plain pass that sums the same bins: the memory-bound floor.

#include "AdjustSampleBins.h"
#include "DetectDeeps.h"
#include "Nimbro.h"
#include "NoiseEst.h"
#include "SampleStatistics.h"
#include "Utils.h"

#include "../tests/nimbro/WellScanGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <map>

namespace {

// Times the steps of the well analysis one at a time on synthetic photon counts. main loads the
// configuration into g_params and g_nimbro before it starts the benchmarks, which read these
// globals while they run. A stage takes its input from well(), which builds and caches one trace
// per size, then hands a lambda to run(), which loops it and reports throughput in 10 us bins.
// BM_InvPoissonBright has its own loop, since it works on a mean and not on a trace.
AnalysisParams g_params;
Nimbro g_nimbro;

// The using declaration in the public section lets BM_RawSignalStats40us call this member directly
// on a StatsNimbro object, with no change to Nimbro itself.
class StatsNimbro : public Nimbro
{
public:
    using Nimbro::RovurIriRawSignalStatsTS;
};

struct Well
{
    QList<unsigned short> bins; // 10 us
    QList<unsigned short> bins40; // summed to 40 us
    // Background level for each 40 us bin, one entry per element of bins40.
    QList<double> levels40;
};

// A standard well: background 0.2 photons per bin, 1000 molecule events per second, the
// dead-time loss, two beads and a hump.
const Well& well(int bins)
{
    // Generating a trace is slow, so it happens once per size and the stages measured at that size
    // share the same data. Map nodes do not move on insertion, so references already handed out
    // stay valid when another size is added.
    static std::map<int, Well> wells;
    auto it = wells.find(bins);
    if (it != wells.end())
        return it->second;
    Well w;
    w.bins = WellScanGen::GeneratedWell(1000, bins).background(0.2).deadTime(20).beads(2).humps(1).bins();
    // Four 10 us bins are summed into one of 40 us, so 100,000 bins become 25,000 and the
    // background of 0.2 per bin becomes 4 x 0.2 = 0.8, the level passed to the 40 us stages.
    Utils().rebin(w.bins, 4, w.bins40);
    w.levels40 = QList<double>(w.bins40.size(), 0.8);
    return wells.emplace(bins, std::move(w)).first->second;
}

// The callable is a template parameter so that the compiler can inline it and the loop gains no
// indirect call. Callers pass the count of 10 us bins even when the stage reads bins40, which
// keeps items per second comparable with BM_PlainSum.
template <typename F> void run(benchmark::State& state, qsizetype bins, F f)
{
    for (auto _ : state)
        f();
    state.SetItemsProcessed(state.iterations() * bins);
}

void BM_PlainSum(benchmark::State& state)
{
    const Well& w = well(int(state.range(0)));
    run(state, w.bins.size(), [&] {
        // Needs 64 bits: 500,000 bins at the unsigned short maximum of 65,535 add up to about
        // 3.3e10, beyond a 32-bit range.
        quint64 sum = 0;
        for (unsigned short v : w.bins)
            sum += v;
        // Marks the sum as used; otherwise the compiler could drop the whole loop.
        benchmark::DoNotOptimize(sum);
    });
}

void BM_DeadTimeCorrection(benchmark::State& state)
{
    const Well& w = well(int(state.range(0)));
    // Gives the output the length of the input before timing. QList shares its data until a write,
    // so the actual copy falls in the first iteration.
    QList<unsigned short> out = w.bins;
    run(state, w.bins.size(), [&] {
        g_nimbro.CorrectDeadtime(w.bins, out);
        benchmark::DoNotOptimize(out.data());
    });
}

void BM_RebinTo40us(benchmark::State& state)
{
    const Well& w = well(int(state.range(0)));
    run(state, w.bins.size(), [&] {
        // Starts empty in each pass, so allocating the output counts towards the measured time.
        QList<unsigned short> out;
        Utils().rebin(w.bins, 4, out);
        benchmark::DoNotOptimize(out.data());
    });
}

void BM_DetectBead40us(benchmark::State& state)
{
    const Well& w = well(int(state.range(0)));
    DefectParams dp;
    AdjustSampleBins adjust(&g_params, &dp);
    dp.DetectBead = true;
    run(state, w.bins.size(), [&] {
        // A new result object per pass keeps masks from carrying over into the next one; building
        // and freeing it is timed too. The other detection stages do the same.
        DetectedDefects d;
        adjust.DetectBead(w.bins40, 0.8, d);
        benchmark::DoNotOptimize(d.beadMask.data());
    });
}

void BM_DetectBrightBins40us(benchmark::State& state)
{
    const Well& w = well(int(state.range(0)));
    DefectParams dp;
    AdjustSampleBins adjust(&g_params, &dp);
    run(state, w.bins.size(), [&] {
        DetectedDefects d;
        adjust.DetectBrightBins(w.bins40, 0.8, d);
        benchmark::DoNotOptimize(d.beadMask.data());
    });
}

void BM_DetectPhaseDist(benchmark::State& state)
{
    const Well& w = well(int(state.range(0)));
    DefectParams dp;
    AdjustSampleBins adjust(&g_params, &dp);
    dp.DetectPhaseDist = true;
    run(state, w.bins.size(), [&] {
        DetectedDefects d;
        // This stage reads the 10 us bins, so it gets the background per 10 us bin, 0.2, and not
        // the 0.8 of the 40 us stages.
        adjust.DetectPhaseDist(w.bins, 0.2, d);
        benchmark::DoNotOptimize(d.phaseMask.data());
    });
}

void BM_DetectMultiscaleDefects(benchmark::State& state)
{
    const Well& w = well(int(state.range(0)));
    DefectParams dp;
    AdjustSampleBins adjust(&g_params, &dp);
    run(state, w.bins.size(), [&] {
        DetectedDefects d;
        adjust.DetectMultiscaleDefects(w.bins, 10, d, 40);
        benchmark::DoNotOptimize(d.multiscaleMask.data());
    });
}

void BM_QuartileNoise40us(benchmark::State& state)
{
    const Well& w = well(int(state.range(0)));
    run(state, w.bins.size(), [&] {
        double level = 0, sd = 0;
        NoiseEst(&g_params).estimateQuartileNoiseLevel(w.bins40, level, sd);
        benchmark::DoNotOptimize(level);
    });
}

void BM_TrackedNoise40us(benchmark::State& state)
{
    const Well& w = well(int(state.range(0)));
    // Sized once, before timing, with one entry per 40 us bin, so this allocation stays out of the
    // result. The distribution and Poisson-trimmed stages prepare their levels likewise.
    QList<double> levels(w.bins40.size());
    run(state, w.bins.size(), [&] {
        double level = 0;
        NoiseEst(&g_params).estimateTrackedNoiseLevel(w.bins40, level, levels);
        benchmark::DoNotOptimize(level);
    });
}

void BM_DistributionNoise40us(benchmark::State& state)
{
    const Well& w = well(int(state.range(0)));
    QList<double> levels(w.bins40.size());
    run(state, w.bins.size(), [&] {
        double level = 0, sd = 0;
        NoiseEst(&g_params).estimateDistributionNoiseLevel(w.bins40, level, sd, levels);
        benchmark::DoNotOptimize(level);
    });
}

void BM_PoissonTrimmedNoise40us(benchmark::State& state)
{
    const Well& w = well(int(state.range(0)));
    QList<double> levels(w.bins40.size());
    run(state, w.bins.size(), [&] {
        double level = 0, sd = 0;
        NoiseEst(&g_params).estimatePoissonTrimmedNoiseLevel(w.bins40, level, sd, levels);
        benchmark::DoNotOptimize(level);
    });
}

void BM_IterativeNoise40us(benchmark::State& state)
{
    const Well& w = well(int(state.range(0)));
    run(state, w.bins.size(), [&] {
        double level = 0, sd = 0;
        NoiseEst(&g_params).estimateNoiseLevelIteratively(w.bins40, level, sd);
        benchmark::DoNotOptimize(level);
    });
}

void BM_DetectDEp40us(benchmark::State& state)
{
    const Well& w = well(int(state.range(0)));
    run(state, w.bins.size(), [&] {
        double de = 0, dep = 0;
        QList<int> positions;
        // Takes the background both as a list per bin and as a single value; the two agree here
        // because levels40 is filled with 0.8.
        DetectDeeps(&g_params).DetectDEp(w.bins40, 40, w.levels40, 0.8, de, dep, positions);
        benchmark::DoNotOptimize(de);
    });
}

void BM_DetectDEpEPpFixed40us(benchmark::State& state)
{
    const Well& w = well(int(state.range(0)));
    const DetectedDefects none;
    run(state, w.bins.size(), [&] {
        double de = 0, dep = 0, ep = 0;
        QList<int> positions;
        DetectDeeps(&g_params).DetectDEpEPpRovurIri(w.bins40, none, 0.8, de, dep, positions, ep);
        benchmark::DoNotOptimize(ep);
    });
}

void BM_RawSignalStats40us(benchmark::State& state)
{
    const Well& w = well(int(state.range(0)));
    StatsNimbro nimbro;
    QList<int> positions;
    // One position every 25 bins of 40 us is one per millisecond: 1000 positions for the 1 s well
    // and 5000 for the 5 s well, the same rate as the generated molecule events.
    for (int i = 0; i < w.bins40.size(); i += 25)
        positions.append(i);
    run(state, w.bins.size(), [&] {
        RawSignalCharateristics stats;
        // Set again in each pass because stats is new; it must match the length of positions.
        stats.detectedEvents = int(positions.size());
        nimbro.RovurIriRawSignalStatsTS(
            w.bins40, 40, 5000.0, 0.8, 6.2, DetectedDefects(), int(w.bins40.size()), stats, positions);
        benchmark::DoNotOptimize(stats.snr);
    });
}

void BM_SampleDescriptiveStats(benchmark::State& state)
{
    const Well& w = well(int(state.range(0)));
    run(state, w.bins.size(), [&] {
        DescriptiveStats s;
        sampleDescriptiveStats(w.bins.constData(), int(w.bins.size()), s);
        benchmark::DoNotOptimize(s.mad);
    });
}

// The Poisson quantile of a bright background, which once took seconds.
void BM_InvPoissonBright(benchmark::State& state)
{
    // The argument is the Poisson mean, not a well size, so no item rate is reported.
    const double lambda = double(state.range(0));
    for (auto _ : state) {
        int k = 0;
        NoiseEst(&g_params).calculateInvPoissonCDF(lambda, 0.88, k);
        benchmark::DoNotOptimize(k);
    }
}

} // namespace

// Used after an arrow, so it begins with a bare Arg. The sizes are counts of 10 us bins: 100,000
// make 1 s and 500,000 make 5 s.
#define WELLS Arg(100000)->Arg(500000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_PlainSum)->WELLS;
BENCHMARK(BM_DeadTimeCorrection)->WELLS;
BENCHMARK(BM_RebinTo40us)->WELLS;
BENCHMARK(BM_DetectBead40us)->WELLS;
BENCHMARK(BM_DetectBrightBins40us)->WELLS;
BENCHMARK(BM_DetectPhaseDist)->WELLS;
BENCHMARK(BM_DetectMultiscaleDefects)->WELLS;
BENCHMARK(BM_QuartileNoise40us)->WELLS;
BENCHMARK(BM_TrackedNoise40us)->WELLS;
BENCHMARK(BM_DistributionNoise40us)->WELLS;
BENCHMARK(BM_PoissonTrimmedNoise40us)->WELLS;
BENCHMARK(BM_IterativeNoise40us)->WELLS;
BENCHMARK(BM_DetectDEp40us)->WELLS;
BENCHMARK(BM_DetectDEpEPpFixed40us)->WELLS;
BENCHMARK(BM_RawSignalStats40us)->WELLS;
BENCHMARK(BM_SampleDescriptiveStats)->WELLS;
BENCHMARK(BM_InvPoissonBright)->Arg(100)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Must exist before applicationFilePath is called, which needs the application object.
    QCoreApplication app(argc, argv);
    // The signed default configuration sits beside the program.
    const QString config
        = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath() + "/alg_config.json";
    if (!g_nimbro.initialize(config, &g_params, false)) {
        fprintf(stderr, "bench_nimbro: cannot load %s\n", qPrintable(config));
        return 1;
    }
    // Follows initialize, which receives g_params and could otherwise replace these values. Both
    // match the 10 us bins of the generated wells.
    g_params.AcqBinTime = 10;
    g_params.AnalysisBinTime = 10;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
