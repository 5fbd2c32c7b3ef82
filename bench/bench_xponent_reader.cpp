// The xPONENT reader on generated exports: the time to read and the peak memory of the process,
// reported as counters (run one case per process for a clean peak, e.g. with --benchmark_filter).
// Shapes: a 96-well plate of 50 analytes, 20 such plates, and the two shapes that are refused by
// their size (a 300 MB export of 100 analytes, and 1,000 analytes x 200 plates x 96 wells), read
// through the factory from a file written once into a temporary folder. peakOverSize opens exports
// laid out as the instrument writes them (thirteen per-well tables) of about 2, 30 and 200 MB, each
// in a child process, and reports its peak memory over the file's size. crafted opens files of
// about 100 KB and 1 MB shaped to cost more than their size (see craftedExport), likewise.
#include "CTest.h"
#include "LuminexFactory.h"
#include "ReadInChild.h"
#include "XPonentCsvReader.h"

#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>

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

// The per-well tables of an export as the instrument writes them, in the order it writes them.
const char* const wellTables[]
    = { "Median", "Net MFI", "Count", "Avg Net MFI", "Mean", "%CV", "Peak", "Std Dev", "Trimmed Count",
          "Trimmed Mean", "Trimmed % CV of Microspheres", "Trimmed Peak", "Trimmed Standard Deviation" };

QByteArray quotedRow(const QList<QByteArray>& cells)
{
    QByteArray row;
    for (const QByteArray& cell : cells)
        row += (row.isEmpty() ? "\"" : ",\"") + cell + '"';
    return row + "\r\n";
}

// plates x 384 wells x analytes in every per-well table, with the header block, units, dilution
// factors and the trailer of a real export; written row by row into the file.
bool writeInstrumentExport(const QString& path, int plates, int analytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("\"Program\",\"xPONENT\",\"\",\"FLEXMAP 3D\"\r\n\"Build\",\"4.3.309.1\"\r\n"
               "\"Date\",\"05/11/2022\",\"4:45 PM\"\r\n\r\n\"SN\",\"FM3DD12345\"\r\n"
               "\"Batch\",\"panel\"\r\n\"Operator\",\"lab\"\r\n"
               "\"ProtocolPlate\",\"Name\",\"384-well plate\",\"Type\",\"384\",\"Plates\",\"1\"\r\n"
               "\r\n\"Samples\",\"384\",\"Min Events\",\"50\",\"Per Bead\"\r\n\r\n\"Results\"\r\n\r\n");
    QList<QByteArray> heading { "Location", "Sample" };
    QList<QByteArray> beads { "BeadID:" };
    QList<QByteArray> units { "Units:" };
    for (int a = 0; a < analytes; ++a) {
        heading << "Analyte_" + QByteArray::number(a + 1);
        beads << QByteArray::number(12 + a);
        units << "pg/mL";
    }
    heading << "Total Events";
    const auto sampleOf = [](int w) {
        return w < 16 ? "Standard" + QByteArray::number(w / 2 + 1) : "Unknown" + QByteArray::number(w);
    };
    int table = 0;
    for (const char* name : wellTables) {
        file.write(quotedRow({ "DataType:", name }) + quotedRow(heading));
        int index = 0;
        for (int p = 1; p <= plates; ++p) {
            for (int w = 0; w < 384; ++w) {
                QList<QByteArray> cells { QByteArray::number(++index) + "(" + QByteArray::number(p) + ","
                        + char('A' + w / 24) + QByteArray::number(w % 24 + 1) + ")",
                    sampleOf(w) };
                for (int a = 0; a < analytes; ++a)
                    cells << QByteArray::number(20.0 + ((w * 37 + a * 11 + table * 5) % 20000) / 4.0, 'f',
                        table == 2 || table == 8 ? 0 : 2);
                cells << "1692";
                file.write(quotedRow(cells));
            }
        }
        file.write("\r\n");
        ++table;
    }
    file.write(quotedRow({ "DataType:", "Units" }) + quotedRow(heading.mid(1, analytes + 1))
        + quotedRow(beads) + quotedRow(units) + "\r\n");
    file.write(quotedRow({ "DataType:", "Dilution Factor" })
        + quotedRow({ "Location", "Sample", "Dilution Factor" }));
    int index = 0;
    for (int p = 1; p <= plates; ++p) {
        for (int w = 0; w < 384; ++w) {
            file.write(quotedRow({ QByteArray::number(++index) + "(" + QByteArray::number(p) + ","
                    + char('A' + w / 24) + QByteArray::number(w % 24 + 1) + ")",
                sampleOf(w), "1" }));
        }
    }
    QByteArray standards = quotedRow({ "DataType:", "Standard Expected Concentration" });
    for (int s = 1; s <= 8; ++s) {
        QList<QByteArray> cells { "Standard" + QByteArray::number(s) };
        for (int a = 0; a < analytes; ++a)
            cells << QByteArray::number(10000.0 / (1 << (2 * s)));
        standards += quotedRow(cells);
    }
    file.write("\r\n" + standards + "\r\n-- CRC --\r\nCRC32: 59E429D1\r\n");
    return file.error() == QFileDevice::NoError;
}

// Crafted exports of about the bytes given, each of a shape whose cost need not follow its size:
// "sparse": a median table of maxAnalytes analytes whose rows give a location and a sample name
// only, over the wells of as many plates as allowed; "empty": its rows with every cell, each
// empty; "repeated": that table naming one well again and again; "counts": a count table of such
// rows; "names": sample names of 4,000 characters, repeated row after row in the median, count,
// expected-concentration and dilution tables; "samples": expected concentrations of distinct
// samples that no well carries; "dates": a header of "Date" rows in none of the forms read;
// "headers": a header of one-cell rows.
QByteArray craftedExport(const QByteArray& shape, qint64 bytes)
{
    const bool wide = shape != "names";
    QByteArray out = "Program,xPONENT\r\nResults\r\n\r\nDataType:,Median\r\nLocation,Sample";
    const int analytes = wide ? XPonentCsvReader::maxAnalytes : 1;
    for (int a = 0; a < analytes; ++a)
        out += ",A" + QByteArray::number(a);
    out += ",Total Events\r\n";
    const QByteArray longName(4000, 'n');
    const auto location = [](int index) {
        const int plate = index / 384 % XPonentCsvReader::maxPlates + 1;
        const int well = index % 384;
        return '"' + QByteArray::number(index + 1) + '(' + QByteArray::number(plate) + ','
            + char('A' + well / 24) + QByteArray::number(well % 24 + 1) + ")\"";
    };
    if (shape == "names") {
        // A quarter of the bytes for each table.
        const qint64 rows = std::max<qint64>(1, bytes / 4 / (longName.size() + 20));
        for (const char* table : { "Median", "Count", "Dilution Factor" }) {
            if (qstrcmp(table, "Median") != 0)
                out += "\r\nDataType:," + QByteArray(table) + "\r\nLocation,Sample,A0\r\n";
            for (int i = 0; i < rows; ++i)
                out += location(i) + ',' + longName + ",2\r\n";
        }
        out += "\r\nDataType:,Standard Expected Concentration\r\nSample,A0\r\n";
        for (int i = 0; i < rows; ++i)
            out += longName + ",10\r\n";
        return out;
    }
    if (shape == "samples" || shape == "dates" || shape == "headers") {
        QByteArray start = "Program,xPONENT\r\n";
        QByteArray table = "Results\r\n\r\nDataType:,Median\r\nLocation,Sample,A0,Total Events\r\n"
                           "\"1(1,A1)\",s,1,5\r\n";
        if (shape == "samples")
            table += "\r\nDataType:,Standard Expected Concentration\r\nSample,A0\r\n";
        QByteArray rows;
        for (int i = 0; start.size() + table.size() + rows.size() < bytes; ++i) {
            rows += shape == "samples" ? "s" + QByteArray::number(i) + ",1\r\n"
                : shape == "dates"     ? QByteArray("Date,x\r\n")
                                       : QByteArray("a\r\n");
        }
        return shape == "samples" ? start + table + rows : start + rows + table;
    }
    if (shape == "counts")
        out += "\"1(1,A1)\",s\r\n\r\nDataType:,Count\r\nLocation,Sample\r\n";
    for (int i = 0; out.size() < bytes; ++i) {
        if (shape == "sparse")
            out += location(i) + ",s\r\n";
        else if (shape == "empty")
            out += location(i) + ",s" + QByteArray(analytes, ',') + "\r\n";
        else if (shape == "repeated")
            out += "\"1(1,A1)\",s\r\n";
        else
            out += "\"1(1,A1)\"\r\n";
    }
    return out;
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
    int exitCode = 0;
    if (ReadInChild::runAsChild(argc, argv, &exitCode))
        return exitCode;

    // About 2 MB (50 analytes), 30 MB (700 analytes) and 200 MB (ten plates of 500 analytes).
    QTemporaryDir dir;
    for (const auto& [plates, analytes] :
        { std::pair { 1, 50 }, std::pair { 1, 700 }, std::pair { 10, 500 } }) {
        const QString path = dir.filePath(QStringLiteral("export_%1x%2.csv").arg(plates).arg(analytes));
        if (!writeInstrumentExport(path, plates, analytes))
            return 1;
        ReadInChild::registerOpening(
            QStringLiteral("peakOverSize/plates:%1/analytes:%2").arg(plates).arg(analytes), path);
    }
    for (const char* shape :
        { "sparse", "empty", "repeated", "counts", "names", "samples", "dates", "headers" }) {
        for (const int kilobytes : { 100, 1000 }) {
            const QString path = dir.filePath(QStringLiteral("crafted_%1_%2.csv").arg(shape).arg(kilobytes));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(craftedExport(shape, kilobytes * 1000)) < 0)
                return 1;
            file.close();
            ReadInChild::registerOpening(QStringLiteral("crafted/%1/KB:%2").arg(shape).arg(kilobytes), path);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
