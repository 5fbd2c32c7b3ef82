#pragma once

// Time and peak memory of opening one file, each measured in a child process of the benchmark so
// that every case starts from a fresh heap. The benchmark starts itself again with "--open" and
// the file; the child opens it through the reader the main window picks for its suffix and prints
// the seconds, the rise of its resident set over the read and whether a test came out.

#include "BinaryResultsFactory.h"
#include "CInstrumentConfigurationFile.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "GenericInputFactory.h"
#include "LuminexFactory.h"
#include "RovurIriFactory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <memory>

namespace ReadInChild {

constexpr const char* openOption = "--open";

struct Figures
{
    bool ok = false;
    double seconds = 0.0;
    double peakMegabytes = 0.0;
    bool loaded = false;
};

// A field of /proc/self/status in megabytes; -1 when it cannot be read.
inline double statusMegabytes(const QByteArray& key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1.0;
    const QByteArray prefix = key + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').constFirst().toDouble() / 1024.0;
    }
    return -1.0;
}

inline std::unique_ptr<ResultsFactory> factoryFor(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("tovira") || suffix == QLatin1String("template"))
        return std::make_unique<BinaryResultsFactory>();
    if (suffix == QLatin1String("ozd") || suffix == QLatin1String("ozr") || suffix == QLatin1String("ozt")) {
        // The raw-data analysis reads the signed algorithm configuration beside the program.
        auto instrument = QSharedPointer<CInstrumentConfigurationFile>::create();
        instrument->setAlgorithmConfigFileLocation(
            QCoreApplication::applicationDirPath() + QStringLiteral("/alg_config.json"));
        auto factory = std::make_unique<RovurIriFactory>();
        factory->setInstrumentConfiguration(instrument);
        factory->setUserConfiguration(QSharedPointer<CUserConfigurationFile>::create());
        return factory;
    }
    // The main window asks which reader a workbook is for; a name ending in ".generic.xlsx" answers.
    if (QFileInfo(path).completeSuffix().toLower().endsWith(QLatin1String("generic.xlsx")))
        return std::make_unique<GenericInputFactory>(nullptr);
    return std::make_unique<LuminexFactory>(nullptr);
}

// The child's side. Prints "seconds peak-rise-MB loaded" and returns the exit code.
inline int openAndReport(const QString& path)
{
    // What every read needs once (settings, display rules) is not the read's own cost.
    {
        CTest warmUp(QSharedPointer<SecurityPolicy>(), nullptr, nullptr, false);
    }
    std::unique_ptr<ResultsFactory> factory = factoryFor(path);
    malloc_trim(0);
    // Writing 5 resets the high-water mark of the resident set to what is resident now.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        return 2;
    clearRefs.close();
    const double before = statusMegabytes("VmRSS");
    QElapsedTimer timer;
    timer.start();
    factory->extractResults(QUrl::fromLocalFile(path));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double peak = statusMegabytes("VmHWM");
    std::printf("%.6f %.3f %d\n", seconds, peak - before, factory->test().isNull() ? 0 : 1);
    return 0;
}

// True, with the exit code, when this process was started as a child.
inline bool runAsChild(int argc, char** argv, int* exitCode)
{
    if (argc != 3 || qstrcmp(argv[1], openOption) != 0)
        return false;
    *exitCode = openAndReport(QString::fromLocal8Bit(argv[2]));
    return true;
}

inline Figures openInChild(const QString& path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(openOption), path });
    Figures figures;
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return figures;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 3)
        return figures;
    figures.seconds = fields.at(0).toDouble(&figures.ok);
    figures.peakMegabytes = fields.at(1).toDouble();
    figures.loaded = fields.at(2) == "1";
    return figures;
}

// One iteration per case: the child's read time, and its peak over the file's size as counters.
inline void measure(benchmark::State& state, const QString& path)
{
    Figures figures;
    for (auto _ : state) {
        figures = openInChild(path);
        if (!figures.ok) {
            state.SkipWithError("the child process did not report");
            return;
        }
        state.SetIterationTime(figures.seconds);
    }
    const double fileMegabytes = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    state.counters["file_KB"] = fileMegabytes * 1024.0;
    state.counters["peak_MB"] = figures.peakMegabytes;
    state.counters["peak_per_file"] = fileMegabytes > 0.0 ? figures.peakMegabytes / fileMegabytes : 0.0;
    state.counters["s_per_MB"] = fileMegabytes > 0.0 ? figures.seconds / fileMegabytes : 0.0;
    state.counters["loaded"] = figures.loaded;
}

// A case of one iteration that opens the file in a child process and reports measure's figures.
inline void registerOpening(const QString& name, const QString& path)
{
    benchmark::RegisterBenchmark(
        name.toUtf8().constData(), [path](benchmark::State& state) { measure(state, path); })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

} // namespace ReadInChild
