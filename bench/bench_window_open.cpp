// Opening a generated 384-well file in the main window, offscreen, up to its first experiment page
// on show (chart and results of the first analyte), beside its reader alone on the same file, on the
// calling thread and as the window runs it (one task on the global pool). The window's share is what
// it adds to the reading: the progress dialog, clearing the previous test, the analysis tabs with
// the plate and experiment lists, and the first experiment's page with its curve fits, results
// trees and side sections. Other pages are built when first shown.
// Files: an xPONENT export of 384 wells with 10 analytes, an instrument results file of 384 wells
// (one analyte, as the instrument writes them), and an xPONENT export of 384 wells with 30 analytes.

#include "AnalyzeExperimentWidget.h"
#include "CInstrumentConfigurationFile.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "LuminexFactory.h"
#include "MainWorkspace.h"
#include "PlateExperimentStackedWidget.h"
#include "ProgramEntry.h"
#include "RovurIriFactory.h"

#include "../tests/tovira/Shell/AssayFiles.h"
#include "WindowBenchStartUp.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

QTemporaryDir* g_dir = nullptr;
QString g_csv;
QString g_ozr;
QString g_wideCsv;

const QString& fileOf(int kind)
{
    return kind == 0 ? g_csv : (kind == 1 ? g_ozr : g_wideCsv);
}

// A reader of the file kind with configurations of its own, as the window gives it.
std::unique_ptr<ResultsFactory> readerOf(int kind)
{
    static auto instrument = [] {
        auto configuration = QSharedPointer<CInstrumentConfigurationFile>::create();
        configuration->loadSettings();
        return configuration;
    }();
    static auto user = [] {
        auto configuration = QSharedPointer<CUserConfigurationFile>::create();
        configuration->loadSettings();
        return configuration;
    }();
    std::unique_ptr<ResultsFactory> reader;
    if (kind != 1)
        reader = std::make_unique<LuminexFactory>();
    else
        reader = std::make_unique<RovurIriFactory>();
    reader->setInstrumentConfiguration(instrument);
    reader->setUserConfiguration(user);
    return reader;
}

void BM_ReaderAlone(benchmark::State& state)
{
    const QUrl url = QUrl::fromLocalFile(fileOf(int(state.range(0))));
    for (auto _ : state) {
        std::unique_ptr<ResultsFactory> reader = readerOf(int(state.range(0)));
        reader->extractResults(url);
        if (!reader->test()) {
            state.SkipWithError("the file did not read");
            break;
        }
        benchmark::DoNotOptimize(reader->test().data());
    }
}

// The reader as the window runs it: one task on the global pool, the calling thread waiting.
void BM_ReaderOnPool(benchmark::State& state)
{
    const QUrl url = QUrl::fromLocalFile(fileOf(int(state.range(0))));
    for (auto _ : state) {
        std::unique_ptr<ResultsFactory> reader = readerOf(int(state.range(0)));
        ResultsFactory* running = reader.get();
        QtConcurrent::run(QThreadPool::globalInstance(), [running, url] {
            running->extractResults(url);
        }).waitForFinished();
        if (!reader->test()) {
            state.SkipWithError("the file did not read");
            break;
        }
    }
}

void BM_WindowOpen(benchmark::State& state)
{
    auto policy = QSharedPointer<ShellTest::ScriptedPolicy>::create();
    MainWorkspace window(policy, QString());
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();
    const QUrl url = QUrl::fromLocalFile(fileOf(int(state.range(0))));
    for (auto _ : state) {
        window.openFile(url);
        // The first page is on show once the events the opening posted are handled.
        QCoreApplication::processEvents();
        if (!window.test()) {
            state.SkipWithError("the file did not open");
            break;
        }
        auto* stack = window.findChild<PlateExperimentStackedWidget*>();
        if (!stack || !qobject_cast<AnalyzeExperimentWidget*>(stack->currentWidget())) {
            state.SkipWithError("no experiment page on show");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_ReaderAlone)
    ->ArgName("csv384x10_ozr384_csv384x30")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ReaderOnPool)
    ->ArgName("csv384x10_ozr384_csv384x30")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WindowOpen)
    ->ArgName("csv384x10_ozr384_csv384x30")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    if (!isolateWindowBench(dir, "bench_window_open"))
        return 1;
    g_dir = &dir;
    QApplication app(argc, argv);
    identifyWindowBench();

    g_csv = dir.filePath(QStringLiteral("run384x10.csv"));
    g_ozr = dir.filePath(QStringLiteral("run384.ozr"));
    g_wideCsv = dir.filePath(QStringLiteral("run384x30.csv"));
    if (!InstrumentFiles::writeFile(g_csv, AssayFiles::xponentExport(384, 10))
        || !InstrumentFiles::writeFile(g_ozr, AssayFiles::instrumentDocument(1, 384, true))
        || !InstrumentFiles::writeFile(g_wideCsv, AssayFiles::xponentExport(384, 30))) {
        std::fprintf(stderr, "bench_window_open: cannot write the files\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
