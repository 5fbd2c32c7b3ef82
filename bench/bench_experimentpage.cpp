// The experiment analysis page redrawn after the three edits a user makes most, on a 384-well plate
// with 10 analytes, in single- and multi-analyte mode: a sample-id edit, an exclusion and a change of
// one curve's fit for the shown analyte. The page is built as the analysis area's page host builds it
// (curve model, both results trees behind their display-format and filter proxies, the chart and the
// per-analyte grid). Each iteration is the edit through the test, the rebuild of everything that
// follows the test, and a paint of the page. Curves of both fit options are fitted before timing.

#include "AnalyteFilterProxyModel.h"
#include "AnalyzeExperimentWidget.h"
#include "BenchDocument.h"
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CInstrumentConfigurationFile.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "Commands.h"
#include "DisplayFormatProxyModel.h"
#include "MultiAnalyteExperimentResultsModel.h"
#include "QStandardCurveTreeModel.h"
#include "SingleAnalyteExperimentResultsModel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPixmap>
#include <QTreeView>

#include <cmath>
#include <memory>

namespace {

QString g_algConfig;

using BenchDocument::Document;

template <typename Model> AnalyteFilterProxyModel* chain(int experimentId, const QSharedPointer<CTest>& test)
{
    auto* filter = new AnalyteFilterProxyModel();
    auto* format = new DisplayFormatProxyModel(test, filter);
    auto* model = new Model(experimentId, test, format);
    format->setSourceModel(model);
    filter->setSourceModel(format);
    for (int column : { 2, 8, 9, 1, 3 })
        filter->sort(column, Qt::AscendingOrder);
    return filter;
}

struct Page
{
    Document document { g_algConfig };
    std::unique_ptr<AnalyzeExperimentWidget> page;

    explicit Page(bool multi)
    {
        const int id = document.experimentId;
        auto* curves = new QStandardCurveTreeModel(id, document.test);
        page = std::make_unique<AnalyzeExperimentWidget>(id, document.test, curves,
            chain<SingleAnalyteExperimentResultsModel>(id, document.test),
            chain<MultiAnalyteExperimentResultsModel>(id, document.test));
        page->resize(1400, 900);
        page->show();
        if (multi) {
            page->switchToMultiAnalyteMode();
            page->applyFilterValue(QStringLiteral("Result"));
        } else {
            page->applyFilterValue(QStringLiteral("Analyte 1"));
        }
        // Both fit options of the first analyte fitted before timing.
        setFit(CCurveFit::FivePL);
        setFit(CCurveFit::FourPL);
        redraw();
    }

    void redraw()
    {
        QApplication::processEvents();
        benchmark::DoNotOptimize(page->grab());
    }

    void setFit(int fit)
    {
        const CExperimentData* experiment = document.test->experiments()->byId(document.experimentId);
        CCurveFitMap fitMap = experiment->curves().at(0).fitMap();
        fitMap.insert(document.analyteIds.first(), fit);
        document.test->executeCommand(
            Commands::replaceStandardCurve(document.experimentId, document.test->experiments(), 0,
                experiment->curves().at(0).standardName(), fitMap, experiment->curveColor(0), true));
    }
};

void BM_SampleIdEdit(benchmark::State& state)
{
    Page page(state.range(0) == 1);
    const CWellLocation well = page.document.unknownWells.at(40);
    int i = 0;
    for (auto _ : state) {
        page.document.test->executeCommand(Commands::setSampleId(page.document.plateId,
            QStringLiteral("Patient %1").arg(i++ % 2), well, page.document.test->plates()));
        page.redraw();
    }
}

void BM_Exclusion(benchmark::State& state)
{
    Page page(state.range(0) == 1);
    const CWellLocation well = page.document.unknownWells.at(41);
    bool exclude = true;
    for (auto _ : state) {
        page.document.test->executeCommand(Commands::selectOutliers(page.document.plateId,
            { { well, exclude } }, page.document.test->plates(), page.document.analyteIds.first()));
        exclude = !exclude;
        page.redraw();
    }
}

void BM_FitChange(benchmark::State& state)
{
    Page page(state.range(0) == 1);
    int i = 0;
    for (auto _ : state) {
        page.setFit(i++ % 2 ? CCurveFit::FourPL : CCurveFit::FivePL);
        page.redraw();
    }
}

// Opening the page: the first build of both trees, the chart and the grid.
void BM_OpenPage(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<Document>(g_algConfig);
        state.ResumeTiming();
        const int id = document->experimentId;
        auto* curves = new QStandardCurveTreeModel(id, document->test);
        AnalyzeExperimentWidget page(id, document->test, curves,
            chain<SingleAnalyteExperimentResultsModel>(id, document->test),
            chain<MultiAnalyteExperimentResultsModel>(id, document->test));
        page.applyFilterValue(QStringLiteral("Analyte 1"));
        benchmark::DoNotOptimize(page.singleAnalyteView()->model()->rowCount());
    }
}

} // namespace

// Argument 0: single-analyte mode, 1: multi-analyte mode.
BENCHMARK(BM_SampleIdEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Exclusion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FitChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenPage)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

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
