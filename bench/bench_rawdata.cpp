// Opening an instrument raw data file as a test, end to end: read, inflate, analyse every well and
// write its values into the test, on generated plates of 384 one-second wells (100,000 bins of
// 10 us each). Beside it, for the same files:
//  - BM_NimbroOnly: the per-well extraction alone, over records read beforehand, in batches of 50
//    on a pool of the analysis' size, as the open runs it. Its time over the open's time is the
//    share of the open spent in Nimbro, batch tails included (the open waits on those as well).
//  - BM_ReadRecords: one pass reading and inflating every record on one thread. The open reads
//    every record twice (the pre-scan that checks them, then the analysis) without inflating on its
//    own thread; the pool threads inflate the well scans next to the extraction.
// The memory figure of an open (peak_rise_MiB) is the rise of the resident set's high-water mark over
// the resident set just before it, freed heap handed back first, after one untimed open has paid
// the process' first-use costs. Since the wells go through the analysis fifty at a time, one plate
// and four plates should rise about the same while the time grows about fourfold; only the test
// itself grows with the wells, by the values it keeps per well (test_MiB).
//
// Benchmarks run in the order registered: the extraction before the open, so the open can report
// the share and the closing summary has every figure.

#include "AnalysisParams.h"
#include "CFileWellResult.h"
#include "CInstrumentConfigurationFile.h"
#include "CRawDataBinaryFile.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "Nimbro.h"
#include "OzdRawDataAnalyzer.h"
#include "RovurIriFactory.h"

#include "../tests/tovira/RovurIri/RawDataFileGenerator.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr int kWellsPerPlate = 384;
constexpr int kScanBins = 100000; // 1 s of 10 us bins
constexpr int kBatchSize = 50; // the analysis' batch

QTemporaryDir* g_dir = nullptr;
QString g_algConfig;
QSharedPointer<CInstrumentConfigurationFile> g_instrument;

// Figures by plate count, for the closing summary; a negative value was not measured.
struct Figures
{
    double openSeconds = -1.0;
    double nimbroSeconds = -1.0;
    double readSeconds = -1.0;
    double peakMiB = -1.0;
    double testMiB = -1.0;
    bool peakIsAbsolute = false;
};
std::map<int, Figures> g_figures;

// One 384-well plate: the generator's standards, controls and unknowns, and every other well an
// unknown too, so each well the file holds belongs to a group.
InstrumentFiles::PlateSpec fullPlate(const QString& name)
{
    InstrumentFiles::PlateSpec plate = InstrumentFiles::standardPlate(name, kWellsPerPlate, false);
    QSet<QString> listed;
    for (const InstrumentFiles::WellSpec& well : std::as_const(plate.wells))
        listed.insert(well.name);
    auto unknowns = std::find_if(plate.groups.begin(), plate.groups.end(),
        [](const InstrumentFiles::GroupSpec& g) { return g.type == QLatin1String("Unknown"); });
    int sample = int(unknowns->wells.size());
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 24; ++column) {
            const QString well = InstrumentFiles::wellName(row, column);
            if (listed.contains(well))
                continue;
            unknowns->wells << well;
            plate.wells << InstrumentFiles::WellSpec { well, QStringLiteral("U%1").arg(++sample), 0.0, -1.0 };
        }
    }
    return plate;
}

// The raw data file of the given number of plates, written on first use; empty when it cannot be.
QString rawFile(int plates)
{
    static std::map<int, QString> files;
    const auto found = files.find(plates);
    if (found != files.end())
        return found->second;
    QList<InstrumentFiles::PlateSpec> specs;
    QList<InstrumentFiles::RawWell> wells;
    wells.reserve(plates * kWellsPerPlate);
    for (int p = 0; p < plates; ++p) {
        specs << fullPlate(QStringLiteral("P%1").arg(p + 1));
        // 20 to 8000 events per second across the plate.
        for (int w = 0; w < kWellsPerPlate; ++w)
            wells << InstrumentFiles::RawWell { p, w, 20.0 + 8000.0 * (w % 48) / 47.0, kScanBins, 0 };
    }
    const QString path = g_dir->filePath(QStringLiteral("plates%1.ozd").arg(plates));
    if (!InstrumentFiles::writeRawDataFile(
            path, QString::fromUtf8(InstrumentFiles::documentXml(specs, {})), wells))
        return QString();
    files.emplace(plates, path);
    return path;
}

// A figure of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); -1 where there is none.
qint64 statusKiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, key.size(), key) == 0)
            return std::stoll(line.substr(key.size()));
    }
    return -1;
}

// Lowers the high-water mark to the present resident set; false where the kernel cannot (before 4.0).
bool resetPeak()
{
#if defined(__linux__)
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return written;
#else
    return false;
#endif
}

// Hands freed heap back to the system, so the resident set before an open does not hold what the
// previous one freed and the rise shows the open's whole need.
void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// The file of state.range(0) plates; empty, the benchmark skipped, when it cannot be written.
QString fileFor(benchmark::State& state)
{
    const QString path = rawFile(int(state.range(0)));
    if (path.isEmpty())
        state.SkipWithError("cannot write the raw data file");
    return path;
}

QString skipReason(const char* what, const QString& detail)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + detail;
}

void BM_ReadRecords(benchmark::State& state)
{
    const int plates = int(state.range(0));
    const QString path = fileFor(state);
    if (path.isEmpty())
        return;
    const int wells = plates * kWellsPerPlate;
    double seconds = 0.0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        CRawDataBinaryFile file;
        QStringList texts;
        CFileWellResult record;
        int read = 0;
        if (file.open(path, CRawDataBinaryFile::Read)) {
            while (file.readNextRecord(texts, record))
                ++read;
        }
        seconds += double(timer.nsecsElapsed()) * 1e-9;
        if (read != wells) {
            state.SkipWithError("the file did not read whole");
            break;
        }
        benchmark::DoNotOptimize(record.m_wellScanBins.constData());
    }
    if (state.error_occurred())
        return;
    g_figures[plates].readSeconds = seconds / double(state.iterations());
    state.counters["wells/s"] = double(wells) * double(state.iterations()) / seconds;
}

void BM_NimbroOnly(benchmark::State& state)
{
    const int plates = int(state.range(0));
    const QString path = fileFor(state);
    if (path.isEmpty())
        return;
    // Set up as the analysis sets up its extraction.
    AnalysisParams params;
    auto nimbro = QSharedPointer<Nimbro>::create();
    if (!nimbro->initialize(g_algConfig, &params, false)) {
        state.SkipWithError(qPrintable(skipReason("cannot load", g_algConfig)));
        return;
    }
    params.AcqBinTime = 10;
    params.AnalysisBinTime = 10;
    nimbro->updateAnalysisParameters();

    QList<OzdResultProcessor> items;
    {
        CRawDataBinaryFile file;
        QStringList texts;
        CFileWellResult record;
        file.open(path, CRawDataBinaryFile::Read);
        while (file.readNextRecord(texts, record))
            items.append(OzdResultProcessor(nimbro, record, QStringLiteral("Flat")));
    }
    const int wells = plates * kWellsPerPlate;
    if (items.size() != wells) {
        state.SkipWithError("the file did not read whole");
        return;
    }
    QThreadPool pool;
    pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));

    double seconds = 0.0;
    QElapsedTimer timer;
    for (auto _ : state) {
        // process() lets go of a well's bins once done: every round works on fresh copies (the bins
        // themselves stay shared with items, so the copy is cheap and not timed).
        QList<OzdResultProcessor> round = items;
        round.detach();
        timer.start();
        for (qsizetype first = 0; first < round.size(); first += kBatchSize) {
            const auto begin = round.begin() + first;
            const auto end = round.begin() + qMin(first + kBatchSize, round.size());
            QtConcurrent::map(&pool, begin, end, [](OzdResultProcessor& item) {
                item.process();
            }).waitForFinished();
        }
        seconds += double(timer.nsecsElapsed()) * 1e-9;
        benchmark::DoNotOptimize(round.constFirst().response());
    }
    g_figures[plates].nimbroSeconds = seconds / double(state.iterations());
    state.counters["wells/s"] = double(wells) * double(state.iterations()) / seconds;
}

std::unique_ptr<RovurIriFactory> makeReader()
{
    auto factory = std::make_unique<RovurIriFactory>();
    factory->setInstrumentConfiguration(g_instrument);
    factory->setUserConfiguration(QSharedPointer<CUserConfigurationFile>::create());
    return factory;
}

// The first open of the process pages in the libraries' code and makes the pool threads' stacks and
// heap arenas, all of which stay; one open beforehand keeps that out of the measured ones.
bool warmUp()
{
    const QString path = rawFile(1);
    if (path.isEmpty())
        return false;
    auto factory = makeReader();
    factory->extractResults(QUrl::fromLocalFile(path));
    return bool(factory->test());
}

void BM_OpenRawData(benchmark::State& state)
{
    const int plates = int(state.range(0));
    static const bool warm = warmUp();
    const QString path = fileFor(state);
    if (path.isEmpty())
        return;
    if (!warm) {
        state.SkipWithError("the warm-up open failed");
        return;
    }
    const QUrl url = QUrl::fromLocalFile(path);
    const int wells = plates * kWellsPerPlate;
    double seconds = 0.0;
    qint64 peakKiB = -1;
    qint64 testKiB = -1;
    bool absolute = false;
    QElapsedTimer timer;
    for (auto _ : state) {
        // The reader is made per file, as the program makes it; its making and the test's
        // freeing are not the open.
        state.PauseTiming();
        auto factory = makeReader();
        releaseFreedMemory();
        const qint64 before = statusKiB("VmRSS:");
        const bool reset = resetPeak();
        state.ResumeTiming();

        timer.start();
        factory->extractResults(url);
        seconds += double(timer.nsecsElapsed()) * 1e-9;

        state.PauseTiming();
        const qint64 high = statusKiB("VmHWM:");
        QSharedPointer<CTest> test = factory->test();
        if (!test) {
            state.SkipWithError(qPrintable(skipReason("the file did not open", factory->message())));
            state.ResumeTiming();
            break;
        }
        absolute = absolute || !reset;
        peakKiB = std::max(peakKiB, reset ? high - before : high);
        // What the test alone keeps: the resident set with and without it, the reader gone.
        factory.reset();
        releaseFreedMemory();
        const qint64 withTest = statusKiB("VmRSS:");
        test.reset();
        releaseFreedMemory();
        testKiB = std::max(testKiB, withTest - statusKiB("VmRSS:"));
        state.ResumeTiming();
    }
    if (state.error_occurred())
        return;
    Figures& figures = g_figures[plates];
    figures.openSeconds = seconds / double(state.iterations());
    state.counters["wells/s"] = double(wells) / figures.openSeconds;
    if (figures.nimbroSeconds > 0.0)
        state.counters["nimbro_share"] = figures.nimbroSeconds / figures.openSeconds;
    if (peakKiB >= 0) {
        figures.peakMiB = double(peakKiB) / 1024.0;
        figures.testMiB = double(testKiB) / 1024.0;
        figures.peakIsAbsolute = absolute;
        state.counters[absolute ? "peak_rss_MiB" : "peak_rise_MiB"] = figures.peakMiB;
        state.counters["test_MiB"] = figures.testMiB;
    }
}

void printSummary()
{
    for (const auto& [plates, f] : g_figures) {
        const int wells = plates * kWellsPerPlate;
        QStringList parts;
        if (f.openSeconds > 0.0)
            parts << QString::asprintf(
                "open %.0f ms (%.0f wells/s)", f.openSeconds * 1e3, wells / f.openSeconds);
        if (f.nimbroSeconds > 0.0) {
            parts << QString::asprintf("Nimbro %.0f ms", f.nimbroSeconds * 1e3);
            if (f.openSeconds > 0.0)
                parts.last()
                    += QString::asprintf(" = %.0f%% of the open", 100.0 * f.nimbroSeconds / f.openSeconds);
        }
        if (f.readSeconds > 0.0)
            parts << QString::asprintf(
                "one read and inflate pass on one thread %.0f ms", f.readSeconds * 1e3);
        if (f.peakMiB >= 0.0 && f.peakIsAbsolute)
            parts << QString::asprintf(
                "peak resident set %.1f MiB (absolute: the high-water mark could not be reset)", f.peakMiB);
        else if (f.peakMiB >= 0.0)
            parts << QString::asprintf(
                "peak memory rise %.1f MiB, of which the test keeps %.1f MiB", f.peakMiB, f.testMiB);
        std::printf(
            "bench_rawdata: %d wells of 1 s: %s\n", wells, qPrintable(parts.join(QStringLiteral(", "))));
    }
}

} // namespace

BENCHMARK(BM_ReadRecords)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NimbroOnly)->Arg(1)->Arg(4)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenRawData)->Arg(1)->Arg(4)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tovira"));
    QCoreApplication::setApplicationVersion(QStringLiteral("bench"));
    // The analysis logs a few lines per well; they would bury the report.
    QLoggingCategory::setFilterRules(
        QStringLiteral("default.debug=false\ntovira.*.debug=false\ntovira.*.info=false"));

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench_rawdata: cannot make a temporary folder\n");
        return 1;
    }
    g_dir = &dir;
    // The signed default configuration sits beside the program.
    g_algConfig = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath()
        + QStringLiteral("/alg_config.json");
    g_instrument = QSharedPointer<CInstrumentConfigurationFile>::create();
    g_instrument->setAlgorithmConfigFileLocation(g_algConfig);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    g_instrument.reset();
    return 0;
}
