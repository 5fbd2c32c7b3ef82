// What a login costs the window and what the lock costs every input: building the main window as
// each login builds it (configuration, log clean-up, the settings, about and other common dialogs),
// the log clean-up over a folder of young logs that all stay, and mouse moves passing through the
// window as the application's event filter while the inactivity timer runs. Offscreen.

#include "LogFileCleaner.h"
#include "MainWorkspace.h"
#include "ProgramEntry.h"

#include "WindowBenchStartUp.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QTemporaryDir* g_dir = nullptr;

void BM_WindowConstruction(benchmark::State& state)
{
    auto policy = QSharedPointer<ShellTest::ScriptedPolicy>::create();
    for (auto _ : state) {
        MainWorkspace window(policy, QString());
        if (!window.isConfigured()) {
            state.SkipWithError("the window found a configuration error");
            break;
        }
        benchmark::DoNotOptimize(&window);
    }
}

// Daily and hourly logs of the last 29 days, none old enough to go.
void BM_LogFolderScan(benchmark::State& state)
{
    const QString folder = g_dir->filePath(QStringLiteral("logs%1").arg(state.range(0)));
    QDir().mkpath(folder);
    const QDate today = QDate::currentDate();
    for (int i = 0; i < state.range(0); ++i) {
        const QString day = today.addDays(-(i % 30)).toString(QStringLiteral("yyyy.MM.dd"));
        const QString name = i % 2 == 0
            ? day + QStringLiteral("--tovira.log")
            : day + QStringLiteral(".%1--corvant%2.log").arg(i % 24, 2, 10, QLatin1Char('0')).arg(i);
        QFile file(folder + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
    }
    for (auto _ : state) {
        if (LogFileCleaner::removeOldLogFiles(folder, today) != 0) {
            state.SkipWithError("a young log was removed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Each mouse move restarts the inactivity timer through the window's event filter.
void BM_MouseMovesWithLockTimer(benchmark::State& state)
{
    auto policy = QSharedPointer<ShellTest::ScriptedPolicy>::create();
    policy->loginRequired = true;
    MainWorkspace window(policy, QString());
    qApp->installEventFilter(&window);
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();
    window.startInactivityTimer(600000);
    QWidget* target = window.centralWidget();
    int step = 0;
    for (auto _ : state) {
        const QPointF at(100 + step % 200, 100 + step % 150);
        ++step;
        QMouseEvent move(
            QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    qApp->removeEventFilter(&window);
}

} // namespace

BENCHMARK(BM_WindowConstruction)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LogFolderScan)
    ->ArgName("files")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MouseMovesWithLockTimer)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    if (!isolateWindowBench(dir, "bench_window_session"))
        return 1;
    g_dir = &dir;
    QApplication app(argc, argv);
    identifyWindowBench();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
