// The standard-curve chart redrawn after the three edits a user makes most, on a 384-well plate with
// 10 analytes, 4 curves and 20 sample groups: switching the analyte, recolouring one curve and
// changing one curve's fit for the shown analyte. Each iteration is the edit, the chart's rebuild of
// what changed and a paint of the chart view. Every curve involved is fitted before timing starts,
// so the figures show the views' own cost (a fit option met for the first time adds one fit).

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CInstrumentConfigurationFile.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "Commands.h"
#include "QStandardCurveChart.h"
#include "QStandardCurveChartView.h"
#include "QStandardCurveTreeModel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPixmap>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int analyteCount = 10;
constexpr int curveCount = 4;
constexpr int groupsPerCurve = 4;

QString g_algConfig;

double logistic(double x, double top)
{
    return x <= 0.0 ? 40.0 : top + (40.0 - top) / (1.0 + std::pow(x / 90.0, 1.1));
}

// One 384-well plate filled by 4 standards (columns 1-2, 3-4, 5-6, 7-8 of rows A-H: eight levels of
// two replicates) and 16 unknown groups of 20 wells over the rest; one experiment with a curve per
// standard, each with its standard and 4 unknown groups as sample groups.
struct Document
{
    QSharedPointer<CTest> test;
    int experimentId = -1;
    QList<int> analyteIds;

    Document()
    {
        auto instrument = QSharedPointer<CInstrumentConfigurationFile>::create();
        instrument->setAlgorithmConfigFileLocation(g_algConfig);
        test = QSharedPointer<CTest>::create(QSharedPointer<SecurityPolicy>(), instrument,
            QSharedPointer<CUserConfigurationFile>::create(), false);
        for (int a = 0; a < analyteCount; ++a)
            analyteIds.append(test->analytes()->add(QStringLiteral("Analyte %1").arg(a + 1)));
        CPlates* plates = test->plates();
        const int plate = plates->add(QStringLiteral("Plate"));

        QList<CWellLocation> free;
        for (int row = 0; row < 16; ++row) {
            for (int column = 0; column < 24; ++column) {
                if (row >= 8 || column >= 2 * curveCount)
                    free.append(CWellLocation(row, column));
            }
        }
        QStringList standards;
        for (int s = 0; s < curveCount; ++s) {
            QList<CWellLocation> wells;
            for (int row = 0; row < 8; ++row)
                wells << CWellLocation(row, 2 * s) << CWellLocation(row, 2 * s + 1);
            CReplicateData layout(2, 1, 5000.0, 1, 3.0, false);
            standards.append(plates->groupWells(
                plate, wells, CGroupData::Standard, layout, QStringLiteral("Std %1").arg(s + 1)));
            for (const CWellLocation& well : wells) {
                for (int a : std::as_const(analyteIds)) {
                    const double x = plates->byId(plate)->well(well).expectedConcentration(a);
                    plates->setResponse(plate, well, logistic(x, 20000.0 + 500.0 * a + 300.0 * s), a);
                }
            }
        }
        QStringList unknowns;
        for (int u = 0; u < curveCount * groupsPerCurve; ++u) {
            const QList<CWellLocation> wells = free.mid(u * 20, 20);
            unknowns.append(plates->groupWells(plate, wells, CGroupData::Unknown,
                CReplicateData(2, 1, 0.0, 1, 1.0, false), QStringLiteral("Unk %1").arg(u + 1)));
            int i = 0;
            for (const CWellLocation& well : wells) {
                plates->setSampleId(plate, well, QStringLiteral("S-%1-%2").arg(u).arg(i));
                for (int a : std::as_const(analyteIds))
                    plates->setResponse(
                        plate, well, logistic(5.0 * (1 + (i % 10)) * (1 + u % 4), 20000.0 + 500.0 * a), a);
                ++i;
            }
        }

        experimentId = test->experiments()->add(QStringLiteral("Experiment"));
        CExperiments* experiments = test->experiments();
        for (int s = 0; s < curveCount; ++s) {
            experiments->appendCurve(experimentId, standards.at(s), test->analytes()->defaultFitMap(),
                CExperimentData::defaultPalette.at(s), true);
            for (int g = 0; g < groupsPerCurve; ++g)
                experiments->addSampleGroup(
                    experimentId, s, unknowns.at(s * groupsPerCurve + g), QColor(255, 205, 205));
        }
    }
};

// A document with its curve tree, chart and view on screen.
struct Page
{
    Document document;
    std::unique_ptr<QStandardCurveChartView> view = std::make_unique<QStandardCurveChartView>();
    QStandardCurveTreeModel model { document.experimentId, document.test };
    QStandardCurveChart* chart = new QStandardCurveChart();

    Page()
    {
        view->setChart(chart);
        view->resize(1000, 700);
        chart->setModel(&model);
        view->show();
        QApplication::processEvents();
    }
    ~Page() { view.reset(); }

    void paint() { benchmark::DoNotOptimize(view->grab()); }

    void setFit(int curve, int analyte, int fit)
    {
        const CExperimentData* experiment = document.test->experiments()->byId(document.experimentId);
        CCurveFitMap fitMap = experiment->curves().at(curve).fitMap();
        fitMap.insert(analyte, fit);
        document.test->executeCommand(
            Commands::replaceStandardCurve(document.experimentId, document.test->experiments(), curve,
                experiment->curves().at(curve).standardName(), fitMap, experiment->curveColor(curve), true));
    }
};

void BM_SwitchAnalyte(benchmark::State& state)
{
    Page page;
    const int first = page.document.analyteIds.at(0);
    const int second = page.document.analyteIds.at(1);
    page.model.setAnalyteId(second);
    page.model.setAnalyteId(first);
    bool toSecond = true;
    for (auto _ : state) {
        page.model.setAnalyteId(toSecond ? second : first);
        toSecond = !toSecond;
        page.paint();
    }
}

void BM_RecolourCurve(benchmark::State& state)
{
    Page page;
    const QList<QColor> colours { QColor(80, 50, 145), QColor(235, 60, 150) };
    int i = 0;
    for (auto _ : state) {
        page.document.test->executeCommand(Commands::changeCurveColor(
            page.document.experimentId, page.document.test->experiments(), 2, colours.at(i++ % 2)));
        page.paint();
    }
}

void BM_ChangeOneFit(benchmark::State& state)
{
    Page page;
    const int analyte = page.model.analyteId();
    page.setFit(1, analyte, CCurveFit::FivePL);
    page.setFit(1, analyte, CCurveFit::FourPL);
    int i = 0;
    for (auto _ : state) {
        page.setFit(1, analyte, i++ % 2 ? CCurveFit::FourPL : CCurveFit::FivePL);
        page.paint();
    }
}

// The first draw of the page: every curve of the analyte fitted and every series built.
void BM_FirstDraw(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<Document>();
        QStandardCurveTreeModel model(page->experimentId, page->test);
        state.ResumeTiming();
        QStandardCurveChart chart;
        chart.setModel(&model);
        benchmark::DoNotOptimize(chart.curves().size());
    }
}

} // namespace

BENCHMARK(BM_SwitchAnalyte)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecolourCurve)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChangeOneFit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstDraw)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\ndefault.info=false"));
    // The signed default configuration sits beside the program.
    g_algConfig = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath()
        + QStringLiteral("/alg_config.json");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
