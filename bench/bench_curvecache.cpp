// Edits of a 384-well test with 10 analytes and two standard groups (20 standard curves shown), each
// followed by asking for every curve as the views do after an edit: what the edit costs with the
// refits it causes. The counter "fits" is the engine fits per edit.
#include "CAnalytes.h"
#include "CInstrumentConfigurationFile.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "Commands.h"
#include "CurveFittingApi.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int analyteCount = 10;
const QStringList standardNames { QStringLiteral("Std A"), QStringLiteral("Std B") };

QString g_algConfig;

// Eight levels of three replicates, 1000 down by threefold, in columns 1-3 (Std A) and 4-6 (Std B);
// each analyte rises on its own logistic.
struct Fixture
{
    QSharedPointer<CTest> test;
    int plate = -1;
    QList<int> analytes;

    Fixture()
    {
        auto instrument = QSharedPointer<CInstrumentConfigurationFile>::create();
        instrument->setAlgorithmConfigFileLocation(g_algConfig);
        test = QSharedPointer<CTest>::create(
            nullptr, instrument, QSharedPointer<CUserConfigurationFile>::create(), false);
        for (int a = 0; a < analyteCount; ++a)
            analytes << test->analytes()->add(QStringLiteral("Analyte %1").arg(a + 1));
        CPlates* plates = test->plates();
        plate = plates->addDefault();
        for (int g = 0; g < standardNames.size(); ++g) {
            QList<CWellLocation> wells;
            for (int column = 3 * g; column < 3 * g + 3; ++column) {
                for (int row = 0; row < 8; ++row)
                    wells << CWellLocation(row, column);
            }
            plates->groupWells(plate, wells, CGroupData::Standard,
                CReplicateData(3, 0, 1000.0, 1, 3.0, false), standardNames.at(g));
            for (const CWellLocation& well : wells) {
                for (int a = 0; a < analyteCount; ++a) {
                    const double x = plates->byId(plate)->well(well).expectedConcentration(analytes.at(a));
                    const double top = 20000.0 + 1000.0 * a;
                    const double scatter = 1.0 + 0.01 * ((well.column() % 3) - 1);
                    const double y = top + (40.0 - top) / (1.0 + std::pow(x / (50.0 + 5.0 * a), 1.1));
                    plates->setResponse(plate, well, y * scatter, analytes.at(a));
                }
            }
        }
        showCurves();
    }

    // Asks for every standard curve, as the chart and the results do after an edit.
    void showCurves() const
    {
        for (const QString& name : standardNames) {
            for (int analyte : analytes)
                benchmark::DoNotOptimize(test->plates()->standardCurve(name, CCurveFit::FourPL, analyte));
        }
    }
};

// Engine fits since the counter was read at the start, per iteration.
void report(benchmark::State& state, int fitsAtStart)
{
    const int fits = CurveFittingApi::curveIdCounter.loadRelaxed() - fitsAtStart;
    state.counters["fits"] = benchmark::Counter(double(fits), benchmark::Counter::kAvgIterations);
}

// A sample id of a standard well: nothing to fit.
void BM_SampleIdEdit(benchmark::State& state)
{
    Fixture f;
    const int fits = CurveFittingApi::curveIdCounter.loadRelaxed();
    int n = 0;
    for (auto _ : state) {
        const QString id = QStringLiteral("S%1").arg(++n);
        f.test->executeCommand(Commands::setSampleId(f.plate, id, CWellLocation(0, 0), f.test->plates()));
        f.showCurves();
    }
    report(state, fits);
}

// An expected concentration of one standard well for one analyte: one curve to fit again.
void BM_ExpectedConcentrationEdit(benchmark::State& state)
{
    Fixture f;
    const int fits = CurveFittingApi::curveIdCounter.loadRelaxed();
    int n = 0;
    for (auto _ : state) {
        const double value = (++n % 2) ? 900.0 : 1000.0;
        f.test->executeCommand(Commands::setExpectedConcentration(
            f.plate, value, CWellLocation(0, 0), f.test->plates(), f.analytes.first()));
        f.showCurves();
    }
    report(state, fits);
}

// The same edit and its undo: the undo takes the curve fitted before back.
void BM_ExpectedConcentrationEditAndUndo(benchmark::State& state)
{
    Fixture f;
    const int fits = CurveFittingApi::curveIdCounter.loadRelaxed();
    int n = 0;
    for (auto _ : state) {
        const double value = 500.0 + (++n % 100);
        f.test->executeCommand(Commands::setExpectedConcentration(
            f.plate, value, CWellLocation(0, 0), f.test->plates(), f.analytes.first()));
        f.showCurves();
        f.test->undoStack()->undo();
        f.showCurves();
    }
    report(state, fits);
}

// For comparison, every curve fitted again (what new analysis parameters cost).
void BM_EveryCurveRefitted(benchmark::State& state)
{
    Fixture f;
    const int fits = CurveFittingApi::curveIdCounter.loadRelaxed();
    for (auto _ : state) {
        f.test->plates()->onAnalysisParametersChanged();
        f.showCurves();
    }
    report(state, fits);
}

} // namespace

BENCHMARK(BM_SampleIdEdit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExpectedConcentrationEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpectedConcentrationEditAndUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EveryCurveRefitted)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Each edit logs a line or two; they would bury the report.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    // The signed default configuration sits beside the program.
    g_algConfig = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath()
        + QStringLiteral("/alg_config.json");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
