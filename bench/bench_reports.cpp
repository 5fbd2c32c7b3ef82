// Report writing on tables of the size of a 384-well, 10-analyte experiment: one row per well,
// five text columns and ten analyte columns of figures under display rules.
//  - BM_ExcelTable: the table copied into a workbook cell by cell and saved (file_KiB: its size).
//  - BM_CsvTable: the same table as CSV text in memory (file_KiB: its size).
// Arg: the number of rows (384 wells; 3840 for ten such tables in one report).
// Reports of a full experiment (BenchDocument), all columns, curves fitted before timing:
//  - BM_MultiAnalyteExcelReport: the multi-analyte workbook with its statistic sheets and charts.
//  - BM_PdfReport: the PDF report of all analytes with replicates (a page per analyte); a folder in
//    TOVIRA_BENCH_KEEP_PDF keeps the last report of each size.
//  - BM_ExperimentCsvReport: the multi-analyte CSV report in memory.
// Args of the first two: the wells of the plate and the analytes (384 wells with 10 analytes, 96
// wells with 30), and 1 where no standard carries an expected concentration, so that no curve is
// fitted and every picture says why; the CSV report takes the 384-well document.

#include "AbstractExcelReportWriter.h"
#include "BenchDocument.h"
#include "CFinalReportWriter.h"
#include "CInstrumentConfigurationFile.h"
#include "CTest.h"
#include "CTestCsvReportWriter.h"
#include "CUserConfigurationFile.h"
#include "CsvStringData.h"
#include "CustomDataRole.h"
#include "ExperimentCsvReportWriter.h"
#include "MultiAnalyteExcelReportWriter.h"
#include "MultiAnalyteExperimentResultsModel.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace {

constexpr int kAnalytes = 10;
QTemporaryDir* g_dir = nullptr;
QSharedPointer<CTest> g_test;
QString g_algConfig;
using Documents = std::map<std::tuple<int, int, bool>, std::unique_ptr<BenchDocument::Document>>;
Documents* g_documents = nullptr;

// The documents by wells, analytes and whether their curves can be fitted, made and fitted on first
// use, before timing.
BenchDocument::Document* document(int wells, int analytes, bool unfitted = false)
{
    std::unique_ptr<BenchDocument::Document>& made = (*g_documents)[{ wells, analytes, unfitted }];
    if (!made) {
        made = std::make_unique<BenchDocument::Document>(
            g_algConfig, analytes, wells == 96 ? CPlateData::Plate96 : CPlateData::Plate384);
        if (unfitted) {
            CPlates* plates = made->test->plates();
            const CPlateData* plate = plates->byId(made->plateId);
            for (const CWellLocation& well : plate->wellLocations()) {
                if (plate->well(well).group().type() == CGroupData::Standard)
                    plates->setExpectedConcentration(made->plateId, well, 0.0, -1);
            }
        }
        QBuffer warmUp;
        warmUp.open(QIODevice::WriteOnly);
        ExperimentCsvReportWriter(made->experimentId, made->test, false, QLatin1Char(',')).write(&warmUp);
    }
    return made.get();
}

std::unique_ptr<QStandardItemModel> resultTable(int rows)
{
    auto model = std::make_unique<QStandardItemModel>(rows, 5 + kAnalytes);
    QStringList titles { "Plate", "Group", "Location", "Well ID", "Sample ID" };
    for (int a = 1; a <= kAnalytes; ++a)
        titles.append(QStringLiteral("Analyte %1").arg(a));
    model->setHorizontalHeaderLabels(titles);
    for (int r = 0; r < rows; ++r) {
        model->setItem(r, 0, new QStandardItem(QStringLiteral("Plate %1").arg(r / 384 + 1)));
        model->setItem(r, 1, new QStandardItem(QStringLiteral("Unknown %1").arg(r / 8 + 1)));
        model->setItem(
            r, 2, new QStandardItem(QStringLiteral("%1%2").arg(QChar(u'A' + r % 16)).arg(r % 24 + 1)));
        model->setItem(r, 3, new QStandardItem(QString::number(r / 2 + 1)));
        model->setItem(r, 4, new QStandardItem(QStringLiteral("S-%1").arg(r, 4, 10, QLatin1Char('0'))));
        for (int a = 1; a <= kAnalytes; ++a) {
            auto* item = new QStandardItem;
            item->setData(r % 17 == 0 ? QVariant(QStringLiteral("N/A")) : QVariant(std::exp(0.01 * r + a)),
                Qt::DisplayRole);
            item->setData(a % 3 == 0 ? QStringLiteral("Recovery") : QStringLiteral("Result"), ColumnNameRole);
            item->setData(a, AnalyteIdRole);
            model->setItem(r, 4 + a, item);
        }
    }
    return model;
}

class TableWorkbook : public AbstractExcelReportWriter
{
public:
    using AbstractExcelReportWriter::AbstractExcelReportWriter;
    QAbstractItemModel* model = nullptr;
    bool write(const QUrl& file, const QStringList&, const QString&, Qt::SortOrder) override
    {
        return writeWorkbook(file, [this](XlWorkbook* book, XlFormat* header) {
            writeModel(model, book, addSheet(book, QStringLiteral("Result")), 0, header, Qt::Horizontal);
        });
    }
};

class TableCsv : public CTestCsvReportWriter
{
public:
    using CTestCsvReportWriter::CTestCsvReportWriter;
    QAbstractItemModel* model = nullptr;
    bool write(QIODevice* device) override
    {
        QtCSV::StringData data;
        writeModel(data, model, Qt::Horizontal, true);
        return writeData(device, data);
    }
};

void BM_ExcelTable(benchmark::State& state)
{
    const auto model = resultTable(int(state.range(0)));
    const QString path = g_dir->filePath(QStringLiteral("table.xlsx"));
    for (auto _ : state) {
        TableWorkbook writer(g_test);
        writer.model = model.get();
        if (!writer.write(QUrl::fromLocalFile(path), {}, {}, Qt::AscendingOrder))
            state.SkipWithError("the workbook was not saved");
    }
    state.counters["file_KiB"] = double(QFileInfo(path).size()) / 1024.0;
}

void BM_CsvTable(benchmark::State& state)
{
    const auto model = resultTable(int(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        TableCsv writer(g_test, false, QLatin1Char(','));
        writer.model = model.get();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!writer.write(&buffer))
            state.SkipWithError("the text was not written");
        bytes = buffer.size();
    }
    state.counters["file_KiB"] = double(bytes) / 1024.0;
}

// Every column title of the multi-analyte results table, as a report of all columns takes them.
QStringList multiAnalyteColumns(const BenchDocument::Document* document)
{
    MultiAnalyteExperimentResultsModel model(document->experimentId, document->test);
    QStringList titles;
    for (int c = 0; c < model.columnCount(); ++c)
        titles.append(model.headerData(c, Qt::Horizontal).toString());
    return titles;
}

void BM_MultiAnalyteExcelReport(benchmark::State& state)
{
    const BenchDocument::Document* source
        = document(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
    const QStringList columns = multiAnalyteColumns(source);
    const QString path = g_dir->filePath(QStringLiteral("experiment.xlsx"));
    for (auto _ : state) {
        MultiAnalyteExcelReportWriter writer(source->experimentId, source->test);
        if (!writer.write(QUrl::fromLocalFile(path), columns, QStringLiteral("Well ID"), Qt::AscendingOrder))
            state.SkipWithError("the workbook was not saved");
    }
    state.counters["file_KiB"] = double(QFileInfo(path).size()) / 1024.0;
}

void BM_PdfReport(benchmark::State& state)
{
    const BenchDocument::Document* source
        = document(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
    const QStringList analytes = source->test->analytes()->names();
    const QString path = g_dir->filePath(QStringLiteral("experiment.pdf"));
    for (auto _ : state) {
        CFinalReportWriter writer(source->experimentId, source->test);
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)
            || !writer.writeReport(file, analytes, true))
            state.SkipWithError("the PDF was not written");
    }
    state.counters["file_KiB"] = double(QFileInfo(path).size()) / 1024.0;
    // A folder in TOVIRA_BENCH_KEEP_PDF keeps the last report of each size, to look at its pages.
    const QString keep = qEnvironmentVariable("TOVIRA_BENCH_KEEP_PDF");
    if (!keep.isEmpty()) {
        const QString kept
            = QDir(keep).filePath(QStringLiteral("report-%1-%2%3.pdf")
                                      .arg(state.range(0))
                                      .arg(state.range(1))
                                      .arg(state.range(2) ? QStringLiteral("-unfitted") : QString()));
        QFile::remove(kept);
        QFile::copy(path, kept);
    }
}

void BM_ExperimentCsvReport(benchmark::State& state)
{
    const BenchDocument::Document* source = document(384, BenchDocument::analyteCount);
    const QStringList columns = multiAnalyteColumns(source);
    qint64 bytes = 0;
    for (auto _ : state) {
        ExperimentCsvReportWriter writer(source->experimentId, source->test, false, QLatin1Char(','));
        writer.setColumns(columns);
        writer.setSortColumn(QStringLiteral("Well ID"));
        writer.setSortOrder(Qt::AscendingOrder);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!writer.write(&buffer))
            state.SkipWithError("the text was not written");
        bytes = buffer.size();
    }
    state.counters["file_KiB"] = double(bytes) / 1024.0;
}

// The report shapes: wells, analytes, and 1 where the standards carry no expected concentration.
void reportShapes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Args({ 384, 10, 0 })->Args({ 96, 30, 0 })->Args({ 96, 30, 1 });
}

} // namespace

BENCHMARK(BM_ExcelTable)->Arg(384)->Arg(3840)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CsvTable)->Arg(384)->Arg(3840)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MultiAnalyteExcelReport)->Apply(reportShapes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PdfReport)->Apply(reportShapes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExperimentCsvReport)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\ndefault.info=false"));
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    g_dir = &dir;
    g_algConfig = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath()
        + QStringLiteral("/alg_config.json");
    auto instrument = QSharedPointer<CInstrumentConfigurationFile>::create();
    instrument->setAlgorithmConfigFileLocation(g_algConfig);
    Documents documents;
    g_documents = &documents;
    g_test = QSharedPointer<CTest>::create(QSharedPointer<SecurityPolicy>(), instrument,
        QSharedPointer<CUserConfigurationFile>::create(), false);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_test.reset();
    documents.clear();
    g_documents = nullptr;
    return 0;
}
