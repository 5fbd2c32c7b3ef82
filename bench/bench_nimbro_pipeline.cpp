// The whole per-well extraction as the application runs it, on generated wells of 1 s and 5 s
// (100,000 and 500,000 bins of 10 us), beside one plain pass that sums the same bins; and a
// plate of 384 one-second wells shared out over 1 to N threads on one object.

#include "Nimbro.h"

#include "../tests/nimbro/WellExtractionRun.h"
#include "../tests/nimbro/WellScanGenerator.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace {

AnalysisParams g_params;
Nimbro g_nimbro;

// A standard well: background 0.5 photons per bin, molecule events, the dead-time loss, a bead
// and a hump.
QList<unsigned short> makeWell(int bins, double eventsPerSecond, quint64 seed)
{
    return WellScanGen::GeneratedWell(eventsPerSecond, bins, seed)
        .background(0.5)
        .deadTime(20)
        .beads(1)
        .humps(1)
        .bins();
}

const QList<unsigned short>& well(int bins)
{
    static std::map<int, QList<unsigned short>> wells;
    auto it = wells.find(bins);
    if (it == wells.end())
        it = wells.emplace(bins, makeWell(bins, 2000.0, 5)).first;
    return it->second;
}

// 384 one-second wells: 48 standards and unknowns from blank to 8000 events per second, eight times.
const QList<QList<unsigned short>>& plate()
{
    static QList<QList<unsigned short>> wells;
    if (wells.isEmpty()) {
        QList<QList<unsigned short>> distinct;
        for (int w = 0; w < 48; ++w)
            distinct.append(makeWell(100000, 8000.0 * w / 47.0, 100 + quint64(w)));
        for (int r = 0; r < 8; ++r)
            wells.append(distinct);
    }
    return wells;
}

void BM_PlainSum(benchmark::State& state)
{
    const QList<unsigned short>& bins = well(int(state.range(0)));
    for (auto _ : state) {
        quint64 sum = 0;
        for (unsigned short v : bins)
            sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * bins.size());
}

void BM_WellExtraction(benchmark::State& state)
{
    const QList<unsigned short>& bins = well(int(state.range(0)));
    for (auto _ : state) {
        WellRun::Result r = WellRun::extract(g_nimbro, bins);
        benchmark::DoNotOptimize(r.signal);
    }
    state.SetItemsProcessed(state.iterations() * bins.size());
}

// The plate on state.range(0) threads, each taking the next well, as the raw-data analysis does.
void BM_Plate384(benchmark::State& state)
{
    const QList<QList<unsigned short>>& wells = plate();
    const int threads = int(state.range(0));
    std::vector<double> wellSignals(size_t(wells.size()));
    for (auto _ : state) {
        std::atomic<qsizetype> next { 0 };
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                for (qsizetype w = next++; w < wells.size(); w = next++)
                    wellSignals[size_t(w)] = WellRun::extract(g_nimbro, wells[w]).signal;
            });
        for (std::thread& t : pool)
            t.join();
        benchmark::DoNotOptimize(wellSignals.data());
    }
    state.SetItemsProcessed(state.iterations() * wells.size());
}

} // namespace

BENCHMARK(BM_PlainSum)->Arg(100000)->Arg(500000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WellExtraction)->Arg(100000)->Arg(500000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Plate384)
    ->RangeMultiplier(2)
    ->Range(1, 8)
    ->Arg(int(std::thread::hardware_concurrency()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The signed default configuration sits beside the program.
    const QString config
        = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath() + "/alg_config.json";
    if (!g_nimbro.initialize(config, &g_params, false)) {
        fprintf(stderr, "bench_nimbro_pipeline: cannot load %s\n", qPrintable(config));
        return 1;
    }
    g_params.AcqBinTime = 10;
    g_params.AnalysisBinTime = 10;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
