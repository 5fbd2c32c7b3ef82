// The experiment analysis page redrawn after the three edits a user makes most, on a 384-well plate
// with 10 analytes, in single- and multi-analyte mode: a sample-id edit, an exclusion and a change of
// one curve's fit for the shown analyte. The page is built as the analysis area's page host builds it
// (curve model, both results trees behind their display-format and filter proxies, the chart and the
// per-analyte grid). Each iteration is the edit through the test, the rebuild of everything that
// follows the test, and a paint of the page. Curves of both fit options are fitted before timing.

#include "AnalyteFilterProxyModel.h"
#include "AnalyzeExperimentWidget.h"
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

constexpr int analyteCount = 10;

QString g_algConfig;

double logistic(double x, double top)
{
    return x <= 0.0 ? 40.0 : top + (40.0 - top) / (1.0 + std::pow(x / 90.0, 1.1));
}

// One 384-well plate: a standard in A1..H2 (eight levels of two replicates), two controls of eight
// wells, and unknowns in pairs over every other well (184 sets); one experiment with one curve on the
// standard and every group paired with it, so all 384 wells have result rows.
struct Document
{
    QSharedPointer<CTest> test;
    int experimentId = -1;
    int plateId = -1;
    QList<int> analyteIds;
    QList<CWellLocation> unknownWells;

    Document()
    {
        auto instrument = QSharedPointer<CInstrumentConfigurationFile>::create();
        instrument->setAlgorithmConfigFileLocation(g_algConfig);
        test = QSharedPointer<CTest>::create(QSharedPointer<SecurityPolicy>(), instrument,
            QSharedPointer<CUserConfigurationFile>::create(), false);
        for (int a = 0; a < analyteCount; ++a)
            analyteIds.append(test->analytes()->add(QStringLiteral("Analyte %1").arg(a + 1)));
        CPlates* plates = test->plates();
        plateId = plates->add(QStringLiteral("Plate"));

        QList<CWellLocation> standard;
        QList<CWellLocation> controls;
        for (int row = 0; row < 16; ++row) {
            for (int column = 0; column < 24; ++column) {
                const CWellLocation well(row, column);
                if (row < 8 && column < 2)
                    standard << well;
                else if (row < 8 && column < 4)
                    controls << well;
                else
                    unknownWells << well;
            }
        }
        const QString standardName = plates->groupWells(
            plateId, standard, CGroupData::Standard, CReplicateData(2, 1, 5000.0, 1, 3.0, false), "Standard");
        QStringList groups { standardName };
        groups << plates->groupWells(plateId, controls.mid(0, 8), CGroupData::Control,
            CReplicateData(2, 1, 800.0, 1, 4.0, false), QStringLiteral("Control A"));
        groups << plates->groupWells(plateId, controls.mid(8), CGroupData::Control,
            CReplicateData(2, 1, 60.0, 1, 2.0, false), QStringLiteral("Control B"));
        groups << plates->groupWells(plateId, unknownWells, CGroupData::Unknown,
            CReplicateData(2, 1, 0.0, 1, 2.0, false), QStringLiteral("Samples"));
        int i = 0;
        for (const CWellLocation& well : plates->byId(plateId)->wellLocations()) {
            const CWellData data = plates->byId(plateId)->well(well);
            const bool unknown = data.group().type() == CGroupData::Unknown;
            for (int a = 0; a < analyteIds.size(); ++a) {
                const double x
                    = unknown ? 2.0 + (i % 97) * 10.0 : data.expectedConcentration(analyteIds.at(a));
                plates->setResponse(plateId, well, logistic(x, 20000.0 + 500.0 * a), analyteIds.at(a));
            }
            plates->setSampleId(plateId, well, QStringLiteral("S-%1").arg(i / 2));
            plates->setRunStatus(plateId, well, 1);
            ++i;
        }
        CExperiments* experiments = test->experiments();
        experimentId = experiments->add(QStringLiteral("Experiment"));
        experiments->appendCurve(experimentId, standardName, test->analytes()->defaultFitMap(),
            CExperimentData::defaultPalette.at(0), true);
        for (int g = 1; g < groups.size(); ++g)
            experiments->addSampleGroup(
                experimentId, 0, groups.at(g), CGroupData::colorForType(g == 3 ? 2 : 1));
    }
};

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
    Document document;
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
        auto document = std::make_unique<Document>();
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
