// The plate editor with a 384-well plate and ten analytes open on a whole-plate page, with the plate
// tree beside it: each edit goes through its command to the rebuilt map, well tables and tree.
//  - BM_GroupWells: 96 free wells grouped as unknowns with replicates ("Create Group").
//  - BM_PasteCells: 384 cells of spreadsheet text pasted into the multi-analyte table ("Paste Well
//    Data", one step).
//  - BM_EditCell: one expected concentration edited in the multi-analyte table.
// Each iteration's edit is undone outside the timing, so every iteration starts from the same plate.
// table_rows: rows of the multi-analyte table after the edit.

#include "CAnalytes.h"
#include "CInstrumentConfigurationFile.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "Commands.h"
#include "PlateEditorWidget.h"
#include "QPlateGroupTreeModel.h"
#include "QPlateMapModel.h"
#include "QWellPlateWidget.h"
#include "ViewClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QTableView>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kAnalytes = 10;

struct Editor
{
    QSharedPointer<CTest> test;
    int plateId = 0;
    std::unique_ptr<QPlateGroupTreeModel> tree;
    std::unique_ptr<PlateEditorWidget> page;
    QTableView* table = nullptr;

    Editor()
    {
        auto instrument = QSharedPointer<CInstrumentConfigurationFile>::create();
        instrument->setAlgorithmConfigFileLocation(
            QFileInfo(QCoreApplication::applicationFilePath()).absolutePath()
            + QStringLiteral("/alg_config.json"));
        test = QSharedPointer<CTest>::create(QSharedPointer<SecurityPolicy>(), instrument,
            QSharedPointer<CUserConfigurationFile>::create(), false);
        test->setDataType(QStringLiteral("Generic"));
        for (int a = 1; a <= kAnalytes; ++a)
            test->analytes()->add(QStringLiteral("Analyte %1").arg(a));
        plateId = test->plates()->addDefault();
        CPlates* plates = test->plates();
        // Standards down columns 1 and 2, unknowns in pairs over the right half of the plate.
        QList<CWellLocation> standards;
        QList<CWellLocation> unknowns;
        for (int row = 0; row < 16; ++row) {
            standards << CWellLocation(row, 0) << CWellLocation(row, 1);
            for (int column = 12; column < 24; ++column)
                unknowns << CWellLocation(row, column);
        }
        CReplicateData series(2, 1, 1000.0, 1, 2.0, true);
        series.setAnalytes(test->analytes()->ids());
        plates->groupWells(plateId, standards, CGroupData::Standard, series, QStringLiteral("Standard 1"));
        plates->groupWells(plateId, unknowns, CGroupData::Unknown, CReplicateData(2, 1, 0.0, 1, 4.0, false),
            QStringLiteral("Samples"));
        tree = std::make_unique<QPlateGroupTreeModel>(test);
        page = std::make_unique<PlateEditorWidget>(plateId, test, nullptr, CWellLocation::WholePlate);
        page->resize(1400, 900);
        page->show();
        table = page->findChild<QTableView*>(QStringLiteral("m_multiAnalyteTable"));
        page->findChild<QAction*>(QStringLiteral("actionShow_Replicates"))->trigger();
    }

    bool pushed(benchmark::State& state, int expected)
    {
        if (test->undoStack()->count() == expected)
            return true;
        state.SkipWithError("the edit was not pushed");
        return false;
    }
    void undo(benchmark::State& state)
    {
        state.PauseTiming();
        test->undoStack()->undo();
        test->undoStack()->clear();
        state.ResumeTiming();
    }
};

Editor* g_editor = nullptr;

void BM_GroupWells(benchmark::State& state)
{
    Editor& editor = *g_editor;
    QList<CWellLocation> wells;
    for (int row = 0; row < 8; ++row) {
        for (int column = 2; column < 14 && wells.size() < 96; ++column) {
            if (column < 12)
                wells << CWellLocation(row, column);
        }
    }
    for (int row = 8; row < 16 && wells.size() < 96; ++row) {
        for (int column = 2; column < 12 && wells.size() < 96; ++column)
            wells << CWellLocation(row, column);
    }
    CReplicateData layout(2, 0, 0.0, 1, 3.0, false);
    for (auto _ : state) {
        editor.test->executeCommand(Commands::groupWells(
            editor.plateId, QStringLiteral("Bench group"), CGroupData::Unknown, wells, layout, editor.test));
        if (!editor.pushed(state, 1))
            break;
        editor.undo(state);
    }
    state.counters["wells"] = double(wells.size());
    state.counters["table_rows"] = double(editor.table->model()->rowCount());
}

void BM_PasteCells(benchmark::State& state)
{
    Editor& editor = *g_editor;
    // 48 rows of 8 analyte values from the first standard row on: 384 cells; the dilution-factor
    // rows among them are not editable and so take no value.
    QString text;
    for (int row = 0; row < 48; ++row) {
        QStringList line;
        for (int column = 0; column < 8; ++column)
            line << QString::number(10.0 + row + 0.5 * column);
        text += line.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    QAbstractItemModel* model = editor.table->model();
    for (auto _ : state) {
        state.PauseTiming();
        QGuiApplication::clipboard()->setText(text);
        editor.table->selectionModel()->select(model->index(0, 5), QItemSelectionModel::ClearAndSelect);
        state.ResumeTiming();
        pasteIntoTable(editor.table);
        if (!editor.pushed(state, 1))
            break;
        editor.undo(state);
    }
    state.counters["table_rows"] = double(model->rowCount());
}

void BM_EditCell(benchmark::State& state)
{
    Editor& editor = *g_editor;
    QAbstractItemModel* model = editor.table->model();
    // Halves, so no iteration writes the standard's own 1000 back (an edit that changes nothing).
    double value = 0.5;
    for (auto _ : state) {
        value += 1.0;
        model->setData(model->index(0, 6), value, Qt::EditRole);
        if (!editor.pushed(state, 1))
            break;
        editor.undo(state);
    }
    state.counters["table_rows"] = double(model->rowCount());
}

} // namespace

BENCHMARK(BM_GroupWells)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PasteCells)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_EditCell)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tavik"));
    QCoreApplication::setApplicationName(QStringLiteral("Tovira"));
    qSetMessagePattern(QStringLiteral("%{if-warning}%{message}%{endif}"));
    Editor editor;
    g_editor = &editor;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_editor = nullptr;
    return 0;
}
