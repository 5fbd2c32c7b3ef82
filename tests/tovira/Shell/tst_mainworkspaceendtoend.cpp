// The main road in the window with the real libraries: a generated 384-well results file opens
// from the command line on the Results tab with its lists and first experiment page; a fit changed
// in the page's own curve editor refits its curve and redraws chart and results; the window's Undo
// restores them; Save As writes a test file that reopens with the same layout, fits and results.
// A generated raw data file opens with the global pool limited to one thread.

#include "../FileIO/TestFileFixture.h"
#include "../RovurIri/InstrumentFileGenerator.h"
#include "AnalyzeExperimentWidget.h"
#include "AssayFiles.h"
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CurveFitEditor.h"
#include "CurveFittingApi.h"
#include "ExperimentAnalysisListWidget.h"
#include "MainWorkspace.h"
#include "PlateAnalysisListWidget.h"
#include "PlateExperimentStackedWidget.h"
#include "QSidePanelWidget.h"
#include "QStandardCurveChart.h"
#include "QStandardCurveTableWidget.h"
#include "ResultsWidget.h"
#include "ShellTestSupport.h"
#include "SingleAnalyteCurveDataModel.h"
#include "SingleAnalyteExperimentResultsModel.h"

#include <QXYSeries>

#include <QAbstractProxyModel>
#include <QComboBox>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolBox>
#include <QTreeView>
#include <QUndoStack>

using namespace ShellTest;

namespace {

struct CurveResult
{
    StandardCurve curve;
    QList<double> unknowns; // estimated concentrations of the unknown wells, row by row
};

// The fit and the unknowns' estimates asked of the plate manager and the bridge directly, beside
// what the page shows.
CurveResult resultOf(CTest& test, int experimentId, int analyteId)
{
    const ExperimentCurve entry = test.experiments()->byId(experimentId)->curves().first();
    const CCurveFit::FitOption fit = CCurveFit::FitOption(entry.fitMap().value(analyteId, 0));
    CurveResult result { test.plates()->standardCurve(entry.standardName(), fit, analyteId), {} };
    const CPlateData* plate = test.plates()->at(0);
    for (const CWellLocation& location : plate->wellLocations()) {
        const CWellData well = plate->well(location);
        if (well.group().type() != CGroupData::Unknown)
            continue;
        const ConcentrationResult estimate
            = test.curveFittingApi()->estimateConcentration(well, result.curve.curveId(), analyteId, true);
        result.unknowns << (estimate.valid ? estimate.value : -1.0);
    }
    return result;
}

bool sameResults(const CurveResult& a, const CurveResult& b)
{
    return a.curve.fitOption() == b.curve.fitOption() && a.curve.parameters() == b.curve.parameters()
        && a.curve.rSquared() == b.curve.rSquared() && a.curve.lloq() == b.curve.lloq()
        && a.unknowns == b.unknowns;
}

// The points of every line and point series the chart draws.
QList<QList<QPointF>> drawnPoints(const QChart& chart)
{
    QList<QList<QPointF>> points;
    for (QAbstractSeries* series : chart.series()) {
        if (auto* xy = qobject_cast<QXYSeries*>(series))
            points << xy->points();
    }
    return points;
}

// Every cell of a tree as the user reads it, children under their parents.
void collectTexts(const QAbstractItemModel* model, const QModelIndex& parent, QStringList& texts)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(parent); ++column)
            cells << model->index(row, column, parent).data().toString();
        texts << cells.join(QLatin1Char('|'));
        collectTexts(model, model->index(row, 0, parent), texts);
    }
}

QStringList tableTexts(const QAbstractItemView* view)
{
    QStringList texts;
    collectTexts(view->model(), QModelIndex(), texts);
    return texts;
}

// The texts of one column of the results, top-level rows only.
QStringList columnTexts(const QAbstractItemView* view, int column)
{
    QStringList texts;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

AnalyzeExperimentWidget* experimentPageOf(const MainWorkspace& window)
{
    auto* stack = window.findChild<PlateExperimentStackedWidget*>();
    return stack ? qobject_cast<AnalyzeExperimentWidget*>(stack->currentWidget()) : nullptr;
}

QStandardCurveTableWidget* curveEditorOf(const AnalyzeExperimentWidget& page)
{
    QToolBox* tools = page.toolBoxWidget();
    for (int i = 0; i < tools->count(); ++i) {
        if (tools->itemText(i) == QStringLiteral("Curve Editor"))
            return qobject_cast<QStandardCurveTableWidget*>(tools->widget(i));
    }
    return nullptr;
}

// What a user finds in a window that opened a test with experiments: the Results tab with both
// lists, the first experiment's page with its chart and results for the analyte chosen.
void verifyOpenedOnFirstExperiment(const MainWorkspace& window)
{
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("m_analysisWorkspace"));
    QVERIFY(tabs);
    QVERIFY(qobject_cast<ResultsWidget*>(tabs->currentWidget()));
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Results"));
    auto* panel = window.findChild<QSidePanelWidget*>();
    QVERIFY(panel && panel->isVisible());
    QVERIFY(window.findChild<PlateAnalysisListWidget*>()->isVisible());
    auto* experiments = window.findChild<ExperimentAnalysisListWidget*>();
    QVERIFY(experiments->isVisible());
    QCOMPARE(experiments->treeView()->currentIndex().row(), 0);
    const QString firstExperiment = window.test()->experiments()->at(0)->name();
    AnalyzeExperimentWidget* page = experimentPageOf(window);
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("Results View: ") + firstExperiment);
    QVERIFY(page->isVisible());
    QVERIFY(!drawnPoints(*page->chart()).isEmpty());
    QVERIFY(page->singleAnalyteView()->isVisible());
    QVERIFY(page->singleAnalyteView()->model()->rowCount() > 0);
    // The table shows the analyte of the filter combo, and only that one.
    const QString analyte = window.test()->analytes()->at(0)->name();
    const QStringList analytes
        = columnTexts(page->singleAnalyteView(), SingleAnalyteExperimentResultsModel::AnalyteColumn);
    QCOMPARE(analytes.count(analyte), analytes.size());
}

} // namespace

class tst_MainWorkspaceEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void openRefitUndoSaveReopen();
    void rawDataWithOnePoolThread();

private:
    QTemporaryDir m_dir;
};

void tst_MainWorkspaceEndToEnd::initTestCase()
{
    isolateAndStartUp();
    QVERIFY(m_dir.isValid());
}

void tst_MainWorkspaceEndToEnd::cleanup()
{
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
}

void tst_MainWorkspaceEndToEnd::openRefitUndoSaveReopen()
{
    const QString source = m_dir.filePath(QStringLiteral("run384.ozr"));
    QVERIFY(InstrumentFiles::writeFile(source,
        qCompress(
            InstrumentFiles::documentXml({ InstrumentFiles::assayPlate(QStringLiteral("P1"), 384, true) },
                { QStringLiteral("SerialNumber: SN-1042") }, CCurveFit::FivePL))));
    auto policy = QSharedPointer<ScriptedPolicy>::create();
    const QString saved = m_dir.filePath(QStringLiteral("saved.tovira"));
    policy->saveAnswers << QUrl::fromLocalFile(saved);

    // As the program starts it with a file on the command line.
    MainWorkspace window(policy, source);
    window.resize(1600, 1000);
    window.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSharedPointer<CTest> test = window.test();
    QVERIFY(test);
    QCOMPARE(test->plates()->at(0)->plateSize(), int(CPlateData::Plate384));
    QCOMPARE(window.windowTitle(), QStringLiteral("Untitled Test Results (%1)[*]").arg(source));
    verifyOpenedOnFirstExperiment(window);
    if (QTest::currentTestFailed())
        return;
    AnalyzeExperimentWidget* page = experimentPageOf(window);

    const int experimentId = test->experiments()->idAt(0);
    const int analyteId = test->analytes()->idAt(0);
    QCOMPARE(test->experiments()->byId(experimentId)->curves().first().fitMap().value(analyteId),
        int(CCurveFit::FivePL));
    const CurveResult fivePL = resultOf(*test, experimentId, analyteId);
    QVERIFY(!fivePL.curve.curveId().isEmpty());
    QVERIFY(fivePL.curve.rSquared() > 0.9);
    QVERIFY(!fivePL.unknowns.isEmpty());
    const QStringList fivePLTable = tableTexts(page->singleAnalyteView());
    const QStringList fivePLFits
        = columnTexts(page->singleAnalyteView(), SingleAnalyteExperimentResultsModel::FitColumn);
    QVERIFY(fivePLFits.contains(QStringLiteral("5PL")));
    const QList<QList<QPointF>> fivePLDrawn = drawnPoints(*page->chart());

    // The page's own curve editor, opened in its side tool box.
    QStandardCurveTableWidget* editor = curveEditorOf(*page);
    QVERIFY(editor);
    page->toolBoxWidget()->setCurrentWidget(editor);
    QTRY_VERIFY(editor->isVisible());
    QCOMPARE(editor->analyteId(), analyteId);
    SingleAnalyteCurveDataModel* properties = editor->singleAnalyteModel();
    const QModelIndex fitCell = properties->index(SingleAnalyteCurveDataModel::FitRow, 1);
    const QModelIndex equationCell = properties->index(SingleAnalyteCurveDataModel::EquationRow, 1);
    QCOMPARE(fitCell.data().toString(), QStringLiteral("5PL"));
    const QString fivePLEquation = equationCell.data().toString();

    // The user opens the fit cell's picker and chooses "Linear" by typing its first letter.
    auto* table = editor->findChild<QTableView*>(QStringLiteral("m_singleAnalyteTable"));
    QVERIFY(table);
    auto* shown = qobject_cast<QAbstractProxyModel*>(table->model());
    const QModelIndex fitShown = shown ? shown->mapFromSource(fitCell) : fitCell;
    QVERIFY(fitShown.isValid());
    table->setCurrentIndex(fitShown);
    table->edit(fitShown);
    auto* picker = table->findChild<CurveFitEditor*>();
    QVERIFY(picker);
    QTRY_VERIFY(picker->isVisible());
    QTest::keyClick(picker->comboBox(), Qt::Key_L);
    QCOMPARE(test->experiments()->byId(experimentId)->curves().first().fitMap().value(analyteId),
        int(CCurveFit::Linear));
    const CurveResult refitted = resultOf(*test, experimentId, analyteId);
    QCOMPARE(refitted.curve.fitOption(), CCurveFit::Linear);
    QVERIFY(refitted.curve.parameters() != fivePL.curve.parameters());
    QVERIFY(refitted.unknowns != fivePL.unknowns);
    QCOMPARE(fitCell.data().toString(), QStringLiteral("Linear"));
    QVERIFY(equationCell.data().toString() != fivePLEquation);
    // Chart and results are redrawn with the new fit.
    QVERIFY(drawnPoints(*page->chart()) != fivePLDrawn);
    const QStringList linearTable = tableTexts(page->singleAnalyteView());
    QVERIFY(linearTable != fivePLTable);
    QVERIFY(columnTexts(page->singleAnalyteView(), SingleAnalyteExperimentResultsModel::FitColumn)
                .contains(QStringLiteral("Linear")));
    QVERIFY(window.isWindowModified());

    QAction* undo = window.findChild<QMenu*>(QStringLiteral("menuEdit"))->actions().first();
    QCOMPARE(undo->text(), QStringLiteral("Undo Change Curve Parameters"));
    QVERIFY(undo->isEnabled());
    undo->trigger();
    QCOMPARE(test->experiments()->byId(experimentId)->curves().first().fitMap().value(analyteId),
        int(CCurveFit::FivePL));
    QVERIFY(sameResults(resultOf(*test, experimentId, analyteId), fivePL));
    QCOMPARE(fitCell.data().toString(), QStringLiteral("5PL"));
    QCOMPARE(equationCell.data().toString(), fivePLEquation);
    QCOMPARE(drawnPoints(*page->chart()), fivePLDrawn);
    QCOMPARE(tableTexts(page->singleAnalyteView()), fivePLTable);
    test->undoStack()->redo();
    QVERIFY(sameResults(resultOf(*test, experimentId, analyteId), refitted));
    QCOMPARE(tableTexts(page->singleAnalyteView()), linearTable);
    const QStringList multiTable = tableTexts(page->multiAnalyteView());

    window.findChild<QAction*>(QStringLiteral("actionSave_As"))->trigger();
    QCOMPARE(policy->saveDialogs, 1);
    QVERIFY(QFile::exists(saved));
    QCOMPARE(window.windowTitle(), QStringLiteral("saved.tovira"));
    QVERIFY(!window.isWindowModified());

    // Reopened in a second window, the file gives the same test, page and results.
    MainWorkspace reopened(policy, saved);
    reopened.resize(1600, 1000);
    reopened.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reopened));
    QVERIFY(reopened.test());
    QCOMPARE(reopened.windowTitle(), QStringLiteral("saved.tovira"));
    TestFileFixture::compareTests(*reopened.test(), *test);
    if (QTest::currentTestFailed())
        return;
    verifyOpenedOnFirstExperiment(reopened);
    if (QTest::currentTestFailed())
        return;
    const CurveResult again = resultOf(
        *reopened.test(), reopened.test()->experiments()->idAt(0), reopened.test()->analytes()->idAt(0));
    QVERIFY(sameResults(again, refitted));
    AnalyzeExperimentWidget* reopenedPage = experimentPageOf(reopened);
    QCOMPARE(tableTexts(reopenedPage->singleAnalyteView()), linearTable);
    QCOMPARE(tableTexts(reopenedPage->multiAnalyteView()), multiTable);
    QCOMPARE(drawnPoints(*reopenedPage->chart()), drawnPoints(*page->chart()));
}

// The raw-data analysis shares the global pool with the reading task; with one thread the file
// still opens on its first experiment, with responses from the analysis in its results.
void tst_MainWorkspaceEndToEnd::rawDataWithOnePoolThread()
{
    const QString source = m_dir.filePath(QStringLiteral("run96.ozd"));
    QVERIFY(AssayFiles::writeRawData(source, 96));
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    auto policy = QSharedPointer<ScriptedPolicy>::create();
    MainWorkspace window(policy, source);
    window.resize(1600, 1000);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.test());
    QCOMPARE(window.test()->thread(), QThread::currentThread());
    verifyOpenedOnFirstExperiment(window);
    if (QTest::currentTestFailed())
        return;
    const int analyteId = window.test()->analytes()->idAt(0);
    const CurveResult result = resultOf(*window.test(), window.test()->experiments()->idAt(0), analyteId);
    QVERIFY(!result.curve.curveId().isEmpty());
    QVERIFY(result.curve.rSquared() > 0.9);
    QVERIFY(!result.unknowns.isEmpty());
    const QStringList fits = columnTexts(
        experimentPageOf(window)->singleAnalyteView(), SingleAnalyteExperimentResultsModel::FitColumn);
    QVERIFY(!fits.join(QString()).isEmpty());
}

QTEST_MAIN(tst_MainWorkspaceEndToEnd)
#include "tst_mainworkspaceendtoend.moc"
