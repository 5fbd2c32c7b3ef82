// The raw-data tables on a full plate: 384 wells, 10 analytes, five raw signal names per well and
// analyte (3840 single-analyte rows, 1920 multi-analyte rows). Each table sits behind the sort and
// filter proxy of the page, sorted by Well ID.

#include "AnalyteFilterProxyModel.h"
#include "CAnalytes.h"
#include "CInstrumentConfigurationFile.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "FlagDataRule.h"
#include "MultiAnalyteRawDataModel.h"
#include "SingleAnalyteRawDataTableModel.h"

#include <QApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUndoStack>

#include <benchmark/benchmark.h>

namespace {

constexpr int analyteCount = 10;
// Set once in main() before the benchmarks run, because each fullPlate() call hands it to a new
// instrument configuration.
QString g_algConfig;

// Only the noise limit varies between calls. The SNR limit of 2.0 lies well below this plate's
// values: the lowest response over the highest noise is 100 / 6.7, about 14.9.
FlagRuleMap rules(double noiseLimit)
{
    return { { QStringLiteral("RovurIRI"),
        { FlagDataRule(QStringLiteral("Noise"), FlagDataRule::LessThan, noiseLimit),
            FlagDataRule(QStringLiteral("SNR"), FlagDataRule::LessThan, 2.0) } } };
}

// Builds a new test on each call, so what one benchmark does to its rules or exclusions does not
// reach the next. Analytes come first, since their ids key the raw values written per well.
QSharedPointer<CTest> fullPlate()
{
    auto instrument = QSharedPointer<CInstrumentConfigurationFile>::create();
    instrument->setAlgorithmConfigFileLocation(g_algConfig);
    auto test = QSharedPointer<CTest>::create(QSharedPointer<SecurityPolicy>(), instrument,
        QSharedPointer<CUserConfigurationFile>::create(), false);
    test->setDataType(QStringLiteral("RovurIRI"));
    for (int a = 0; a < analyteCount; ++a)
        test->analytes()->add(QStringLiteral("Analyte %1").arg(a + 1));
    const int plateId = test->plates()->add(QStringLiteral("Plate 1"));
    CPlateData* plate = test->plates()->editableById(plateId);
    const QList<CWellLocation> wells = plate->wellLocations();
    test->plates()->groupWells(
        plateId, wells, CGroupData::Unknown, CReplicateData(2, 1), QStringLiteral("Unknown 1"));
    const QList<int> ids = test->analytes()->ids();
    for (const CWellLocation& well : wells) {
        plate->setRunStatus(well, 1);
        for (int id : ids) {
            // Noise runs from 4.0 to 6.7 in steps of 0.3, so a limit of 5.0 falls inside the
            // range, between 4.9 and 5.2. Row 1, column 2, id 3 gives 8 steps, a noise of 6.4; its
            // response is 100 * (1 + 29) = 3000 and its SNR 468.75.
            const double noise = 4.0 + 0.3 * ((well.row() + 2 * well.column() + id) % 10);
            const double response = 100.0 * (1 + (well.row() * 24 + well.column() + id) % 97);
            plate->setRawSignalValues(well,
                { { QStringLiteral("Response"), response }, { QStringLiteral("Noise"), noise },
                    { QStringLiteral("SNR"), response / noise }, { QStringLiteral("Scan Mode"), 0.0 },
                    { QStringLiteral("Defects"), double(well.column() % 3) } },
                id);
        }
    }
    test->userConfiguration()->setAutoFlagRules(rules(5.0));
    return test;
}

template <typename Model> struct Page
{
    explicit Page(const QSharedPointer<CTest>& test)
        : model(test)
    {
        proxy.setSourceModel(&model);
        proxy.sort(3, Qt::AscendingOrder);
    }
    // Declared before the proxy, so it is destroyed after it: the proxy holds a plain pointer to
    // this model.
    Model model;
    AnalyteFilterProxyModel proxy;
};

void BM_FillSingleAnalyteTable(benchmark::State& state)
{
    const auto test = fullPlate();
    for (auto _ : state) {
        // Made and dropped inside the loop, so a round times the model's construction, the proxy's
        // sort and the teardown of both.
        Page<SingleAnalyteRawDataTableModel> page(test);
        benchmark::DoNotOptimize(page.proxy.rowCount());
    }
    // Builds one more page once timing has ended, and counts the rows of the model itself, before
    // the proxy's filter.
    state.counters["rows"] = double(Page<SingleAnalyteRawDataTableModel>(test).model.rowCount());
}

void BM_FillMultiAnalyteTable(benchmark::State& state)
{
    const auto test = fullPlate();
    for (auto _ : state) {
        Page<MultiAnalyteRawDataModel> page(test);
        benchmark::DoNotOptimize(page.proxy.rowCount());
    }
    state.counters["rows"] = double(Page<MultiAnalyteRawDataModel>(test).model.rowCount());
}

// A changed rule re-marks both tables in place, without building a row.
void BM_RuleChangeBothTables(benchmark::State& state)
{
    const auto test = fullPlate();
    Page<SingleAnalyteRawDataTableModel> single(test);
    Page<MultiAnalyteRawDataModel> multi(test);
    // fullPlate() leaves the limit at 5.0, so the first round must set 5.5. Alternating from there
    // makes every round a real change: cells with a noise of 5.2 lie between the two limits.
    bool low = false;
    for (auto _ : state) {
        test->userConfiguration()->setAutoFlagRules(rules(low ? 5.0 : 5.5));
        low = !low;
    }
}

// "Exclude Flagged Wells" over every flagged cell and its undo: one command each way, and one
// rebuild of both tables each way.
void BM_ExcludeFlaggedAndUndo(benchmark::State& state)
{
    const auto test = fullPlate();
    Page<SingleAnalyteRawDataTableModel> single(test);
    Page<MultiAnalyteRawDataModel> multi(test);
    for (auto _ : state) {
        if (!single.model.removeFlagged(QString()))
            state.SkipWithError("nothing excluded");
        // Puts the excluded cells back, so the next round starts from the same flagged cells; the
        // undo is part of the measured time.
        test->undoStack()->undo();
    }
}

} // namespace

// Real time makes the wall clock decide both the reported time and the number of rounds.
BENCHMARK(BM_FillSingleAnalyteTable)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillMultiAnalyteTable)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RuleChangeBothTables)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExcludeFlaggedAndUndo)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Has to precede the QApplication, which picks its platform plugin when constructed; a
    // platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tovira"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavik"));
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\ndefault.warning=false"));
    g_algConfig = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath()
        + QStringLiteral("/alg_config.json");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
