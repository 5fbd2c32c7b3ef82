// The xPONENT reader on generated exports: the time to read and the peak memory of the process,
// reported as counters (run one case per process for a clean peak, e.g. with --benchmark_filter).
// Shapes: a 96-well plate of 50 analytes, 20 such plates, and the two shapes that are refused by
// their size (a 300 MB export of 100 analytes, and 1,000 analytes x 200 plates x 96 wells), read
// through the factory from a file written once into a temporary folder.
#include "CTest.h"
#include "LuminexFactory.h"
#include "XPonentCsvReader.h"

#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A Median and a Count section over plates x 96 wells x analytes, with the standards' expected
// concentrations; rows are written while the size stays below limit (0 for no limit).
QByteArray exportOf(int plates, int analytes, qint64 limit = 0)
{
    QByteArray out = "\"Program\",\"xPONENT\"\r\n\"Results\"\r\n\r\n";
    QByteArray heading = "\"Location\",\"Sample\"";
    for (int a = 0; a < analytes; ++a)
        heading += ",\"Analyte " + QByteArray::number(a) + "\"";
    heading += ",\"Total Events\"\r\n";
    for (const char* section : { "Median", "Count" }) {
        out += "\"DataType:\",\"" + QByteArray(section) + "\"\r\n" + heading;
        int index = 1;
        for (int p = 1; p <= plates; ++p)
            for (int w = 0; w < 96; ++w, ++index) {
                QByteArray row = QByteArray::number(index) + "(" + QByteArray::number(p) + ","
                    + char('A' + w / 12) + QByteArray::number(w % 12 + 1) + ")\",\""
                    + (w < 16 ? "Standard" + QByteArray::number(w / 2 + 1) : "Sample" + QByteArray::number(w))
                    + "\"";
                for (int a = 0; a < analytes; ++a)
                    row += ",\"" + QByteArray::number(100.0 + 37.5 * ((w * 7 + a) % 400), 'f', 1) + "\"";
                row += ",\"500\"\r\n";
                if (limit > 0 && out.size() + row.size() > limit)
                    return out;
                out += "\"" + row;
            }
        out += "\r\n";
    }
    out += "\"DataType:\",\"Standard Expected Concentration\"\r\n\"Sample\"";
    for (int a = 0; a < analytes; ++a)
        out += ",\"Analyte " + QByteArray::number(a) + "\"";
    out += "\r\n";
    for (int s = 1; s <= 8; ++s) {
        out += "\"Standard" + QByteArray::number(s) + "\"";
        for (int a = 0; a < analytes; ++a)
            out += "," + QByteArray::number(10000.0 / (1 << (2 * s)));
        out += "\r\n";
    }
    return out;
}

void readInMemory(benchmark::State& state)
{
    const QByteArray bytes = exportOf(int(state.range(0)), int(state.range(1)));
    bool loaded = false;
    for (auto _ : state) {
        CTest test(QSharedPointer<SecurityPolicy>(), nullptr, nullptr, false);
        test.setDataType(QStringLiteral("Luminex"));
        XPonentCsvReader reader(bytes);
        loaded = reader.load(test);
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["file_MB"] = double(bytes.size()) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["loaded"] = loaded;
}

// Through the factory from a file: the two shapes beyond the size limit.
void readThroughFactory(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the export");
            return;
        }
        // Beyond the limit the reader never looks past the size, so the file is written sparse at
        // the size of the whole shape.
        if (state.range(2) != 0) {
            const QByteArray onePlate = exportOf(1, int(state.range(1)));
            file.write(onePlate);
            file.resize(qint64(onePlate.size()) * state.range(0));
        } else {
            file.write(exportOf(int(state.range(0)), int(state.range(1))));
        }
    }
    const double before = peakMegabytes();
    bool loaded = false;
    for (auto _ : state) {
        LuminexFactory factory;
        factory.extractResults(QUrl::fromLocalFile(path));
        loaded = !factory.test().isNull();
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["file_MB"] = double(QFile(path).size()) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["peak_rise_MB"] = peakMegabytes() - before;
    state.counters["loaded"] = loaded;
}

} // namespace

BENCHMARK(readInMemory)
    ->ArgNames({ "plates", "analytes" })
    ->Args({ 1, 50 })
    ->Args({ 20, 50 })
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
// About 300 MB of 100 analytes (1,800 plates); 1,000 analytes x 200 plates x 96 wells; both sparse.
BENCHMARK(readThroughFactory)
    ->ArgNames({ "plates", "analytes", "sparse" })
    ->Args({ 1800, 100, 1 })
    ->Args({ 200, 1000, 1 })
    ->Args({ 20, 50, 0 })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tovira"));
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\ndefault.info=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
