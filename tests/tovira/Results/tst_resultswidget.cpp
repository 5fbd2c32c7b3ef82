/*
 * Drives the results area and its page stack with Qt Test, checking which pages open, which are
 * reused and which disappear as plates and experiments are renamed or removed. Each test function
 * builds its own test document, widget and permission policy, so no state passes between them
 * except the one-time start-up in initTestCase. Most checks read the pages' object names, which
 * act as keys: a plate page is its plate name plus "Quad" and a location number, an experiment
 * page is "Results View: " plus its name. Results tables are checked through their proxy chain,
 * where a missing data model means the table is not built yet. Other tests cover permissions,
 * keyboard shortcuts and focus, toolbar and menu forwarding, and two screenshots.
 */
#include "../Shell/ShellTestSupport.h"
#include "../common/FuzzyCompare.h"
#include "../common/PermissionPolicy.h"
#include "../common/PotencyFixture.h"
#include "AnalyteFilterProxyModel.h"
#include "AnalyzeExperimentWidget.h"
#include "CPlates.h"
#include "Commands.h"
#include "CustomDataRole.h"
#include "DisplayFormatProxyModel.h"
#include "ExperimentAnalysisListWidget.h"
#include "MultiAnalyteCurvePotencyModel.h"
#include "MultiAnalyteExperimentResultsModel.h"
#include "PlateAnalysisListWidget.h"
#include "PlateEditorWidget.h"
#include "PlateExperimentStackedWidget.h"
#include "QEditMetadataWidget.h"
#include "QExperimentsTreeModel.h"
#include "QShowHideColumnWidget.h"
#include "QSidePanelWidget.h"
#include "QStandardCurveChart.h"
#include "QStandardCurveTableWidget.h"
#include "QWellPlateWidget.h"
#include "ResultsWidget.h"
#include "SingleAnalyteCurvePotencyModel.h"
#include "SingleAnalyteExperimentResultsModel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QToolBox>
#include <QTreeView>
#include <QUndoStack>

using namespace TestDocumentFixture;

namespace {

// The keys come in stack index order, which in these tests is the order the pages were first
// opened. Comparing the whole list therefore catches a duplicate page or a changed order as well
// as a missing page.
QStringList keysOf(const PlateExperimentStackedWidget& stack)
{
    QStringList keys;
    for (int i = 0; i < stack.count(); ++i)
        keys << stack.widget(i)->objectName();
    return keys;
}

// Section titles in tool box order, so callers can check the last few by position and leave open
// what a page puts before them.
QStringList sectionsOf(const QToolBox* tools)
{
    QStringList sections;
    for (int i = 0; i < tools->count(); ++i)
        sections << tools->itemText(i);
    return sections;
}

// The data model at the end of a results table's chain: analyte filter, display format, model.
QAbstractItemModel* dataModelOf(const QAbstractItemView* view)
{
    // Returns null as soon as one link is missing, including when the view has no model at all,
    // because qobject_cast passes null through. The tests use that null as the sign that a table
    // has not been built. The second cast is a dynamic_cast, which works without a Q_OBJECT
    // declaration in the target class.
    auto* filter = qobject_cast<AnalyteFilterProxyModel*>(view->model());
    auto* format = filter ? dynamic_cast<DisplayFormatProxyModel*>(filter->sourceModel()) : nullptr;
    return format ? format->sourceModel() : nullptr;
}

// The class of a results table's data model, told apart without the meta-object (not every model
// declares its own).
QString kindOf(QAbstractItemModel* model)
{
    // A null model fails each cast and falls through to the empty string, so a table that was not
    // built cannot match an expected class name.
    if (dynamic_cast<SingleAnalyteExperimentResultsModel*>(model))
        return QStringLiteral("SingleAnalyteExperimentResultsModel");
    if (dynamic_cast<MultiAnalyteExperimentResultsModel*>(model))
        return QStringLiteral("MultiAnalyteExperimentResultsModel");
    if (dynamic_cast<SingleAnalyteCurvePotencyModel*>(model))
        return QStringLiteral("SingleAnalyteCurvePotencyModel");
    if (dynamic_cast<MultiAnalyteCurvePotencyModel*>(model))
        return QStringLiteral("MultiAnalyteCurvePotencyModel");
    return QString();
}

// Actions are compared by text because the area and a page may be asked to fill separate bars and
// menus; equal texts in equal order are what the tests require.
QStringList actionTexts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* action : actions)
        texts << action->text();
    return texts;
}

} // namespace

// Qt Test runs the private slots in declaration order, with initTestCase once before the others. A
// slot ending in _data is not a test itself: it supplies the rows for the slot of the same name,
// which then runs once per row.
class tst_ResultsWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pageKeys_data();
    void pageKeys();
    void groupSelectionAlsoOnAnExistingPage();
    void unknownNamesOpenNothing();
    void renamedPlateFindsItsPage();
    void removedPlateTakesItsPages();
    void removeInvalidWidgetIgnoresOthers();
    void experimentPages_data();
    void experimentPages();
    void potencyPageTakesTheFirstCurveAsReference();
    void experimentPageFoundAgainAfterARename();
    void removedExperimentTakesItsPage();
    void listsClearEachOthersSelection();
    void detailsFollowTheLayoutPermission_data();
    void detailsFollowTheLayoutPermission();
    void forwardingWithoutAPage();
    void forwardingToThePage();
    void focusFirstItem_data();
    void focusFirstItem();
    void focusShortcuts();
    void sidePanelToggle();
    void renderArea();
    void renderExperimentPage();
    void tableOfTheOtherModeBuiltOnFirstShow();
};

void tst_ResultsWidget::initTestCase()
{
    ShellTest::isolateAndStartUp();
}

void tst_ResultsWidget::pageKeys_data()
{
    // A request such as "Plate 2|3" stands for plate "Plate 2" and location type 3, and the page
    // it opens has the key "Plate 2Quad3".
    QTest::addColumn<QStringList>("requests"); // plate name and location type, "|" apart
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("current");
    QTest::newRow("one plate") << QStringList { "Plate 1|0" } << QStringList { "Plate 1Quad0" }
                               << "Plate 1Quad0";
    QTest::newRow("same plate twice")
        << QStringList { "Plate 1|0", "Plate 1|0" } << QStringList { "Plate 1Quad0" } << "Plate 1Quad0";
    // Four requests give three pages: the last asks for location 3 again, so the existing page
    // becomes current, and its place in the middle of the list does not change.
    QTest::newRow("quadrants of one plate")
        << QStringList { "Plate 2|0", "Plate 2|3", "Plate 2|1", "Plate 2|3" }
        << QStringList { "Plate 2Quad0", "Plate 2Quad3", "Plate 2Quad1" } << "Plate 2Quad3";
    QTest::newRow("back to the first") << QStringList { "Plate 1|0", "Plate 2|0", "Plate 1|0" }
                                       << QStringList { "Plate 1Quad0", "Plate 2Quad0" } << "Plate 1Quad0";
}

void tst_ResultsWidget::pageKeys()
{
    QFETCH(QStringList, requests);
    QFETCH(QStringList, keys);
    QFETCH(QString, current);
    PlateExperimentStackedWidget stack;
    stack.setTest(build(QSharedPointer<PermissionPolicy>::create()));
    // Created after setTest, so the spy records only page changes caused by the requests below.
    QSignalSpy changed(&stack, &QStackedWidget::currentChanged);
    // section(…, 0, 0) takes the part before the bar and section(…, 1) the rest. "Plate 2|1"
    // becomes the name "Plate 2" and the number 1, which is cast to the location type.
    for (const QString& request : requests)
        stack.showEditPlateWindow(request.section(QLatin1Char('|'), 0, 0),
            CWellLocation::LocationType(request.section(QLatin1Char('|'), 1).toInt()));
    QCOMPARE(keysOf(stack), keys);
    QCOMPARE(stack.currentWidget()->objectName(), current);
    // The cast result must be checked before the static_cast below relies on the current page
    // being a plate editor.
    QVERIFY(qobject_cast<PlateEditorWidget*>(stack.currentWidget()));
    // Each editor carries its options and details sections.
    QToolBox* tools = static_cast<PlateEditorWidget*>(stack.currentWidget())->toolBoxWidget();
    QStringList sections;
    for (int i = 0; i < tools->count(); ++i)
        sections << tools->itemText(i);
    // Only the last two sections are fixed. With five sections, mid(3) yields the ones at index 3
    // and 4, and whatever stands before them is left open.
    QCOMPARE(sections.mid(sections.size() - 2), QStringList({ "Editor Options", "Plate Details" }));
    QVERIFY(!changed.isEmpty());
}

void tst_ResultsWidget::groupSelectionAlsoOnAnExistingPage()
{
    PlateExperimentStackedWidget stack;
    stack.setTest(build(QSharedPointer<PermissionPolicy>::create()));
    stack.resize(1000, 700);
    stack.show();
    stack.showEditPlateWindow(plate96Name(), CWellLocation::WholePlate, control96());
    auto* map = stack.currentWidget()->findChild<QWellPlateWidget*>();
    QVERIFY(map);
    // The order in which the map reports its selection is not part of the check, so the wells are
    // sorted before being compared with the ascending list of four.
    QList<CWellLocation> selected = map->selectedLocations();
    std::sort(selected.begin(), selected.end());
    QCOMPARE(selected,
        QList<CWellLocation>(
            { CWellLocation(0, 2), CWellLocation(0, 3), CWellLocation(1, 2), CWellLocation(1, 3) }));
    // Emptied on purpose: if the old selection stayed, the next check would pass even when the
    // second request selected nothing.
    map->setSelectedIndices({});
    QVERIFY(map->selectedLocations().isEmpty());
    // Found again, the page still selects the group asked for; no group leaves the selection alone.
    stack.showEditPlateWindow(plate96Name(), CWellLocation::WholePlate, control96());
    QCOMPARE(map->selectedLocations().size(), 4);
    map->setSelectedIndices({});
    // An empty group name must not select anything. The map was cleared just before, so a
    // selection count other than zero could only come from this request.
    stack.showEditPlateWindow(plate96Name(), CWellLocation::WholePlate, QString());
    QVERIFY(map->selectedLocations().isEmpty());
    QCOMPARE(stack.count(), 1);
}

// A name the manager does not hold opens nothing.
void tst_ResultsWidget::unknownNamesOpenNothing()
{
    PlateExperimentStackedWidget stack;
    stack.setTest(build(QSharedPointer<PermissionPolicy>::create()));
    stack.showEditPlateWindow(
        QStringLiteral("No such plate"), CWellLocation::WholePlate, QStringLiteral("G"));
    stack.showExperimentResults(QStringLiteral("No such experiment"), QString(), QString());
    // Neither request may leave an empty page behind, so the count is checked before the first
    // valid plate is opened.
    QCOMPARE(stack.count(), 0);
    stack.showEditPlateWindow(plate96Name());
    // Differs from the existing "Plate 1" in case only. The list below keeps one key, so plate
    // names are matched case-sensitively.
    stack.showEditPlateWindow(QStringLiteral("plate 1"));
    QCOMPARE(keysOf(stack), QStringList { "Plate 1Quad0" });
}

void tst_ResultsWidget::renamedPlateFindsItsPage()
{
    const QSharedPointer<CTest> test = build(QSharedPointer<PermissionPolicy>::create());
    PlateExperimentStackedWidget stack;
    stack.setTest(test);
    stack.showEditPlateWindow(plate96Name());
    // The pointer is kept to prove later that the renamed plate leads to the very same widget, not
    // to a new one with the right key.
    QWidget* page = stack.currentWidget();
    QVERIFY(test->executeCommand(
        Commands::renameItem(plate96, plate96Name(), QStringLiteral("Serum"), test->plates())));
    // Opens another page in between, so that asking for "Serum" has to switch back instead of
    // finding its page already current.
    stack.showEditPlateWindow(plate384Name());
    stack.showEditPlateWindow(QStringLiteral("Serum"));
    QCOMPARE(stack.currentWidget(), page);
    // The key follows the rename, from "Plate 1Quad0" to "SerumQuad0", while the page keeps its
    // first position in the stack.
    QCOMPARE(keysOf(stack), QStringList({ "SerumQuad0", "Plate 2Quad0" }));
}

void tst_ResultsWidget::removedPlateTakesItsPages()
{
    const QSharedPointer<CTest> test = build(QSharedPointer<PermissionPolicy>::create());
    PlateExperimentStackedWidget stack;
    stack.setTest(test);
    stack.showEditPlateWindow(plate96Name());
    // Two pages of the same plate, whole and quadrant, so the removal has to take out more than
    // the current page.
    stack.showEditPlateWindow(plate384Name(), CWellLocation::WholePlate);
    stack.showEditPlateWindow(plate384Name(), CWellLocation::Quadrant2);
    // QPointer turns null when its widget is destroyed, which lets the test watch the deletion
    // without touching a dangling pointer.
    QPointer<QWidget> quadrant = stack.currentWidget();
    QVERIFY(test->executeCommand(Commands::removePlate(plate384, test->plates())));
    // Both pages must have left the stack as soon as the command returns. Their destruction may
    // come later, which is why the next check waits with the event loop running.
    QCOMPARE(keysOf(stack), QStringList { "Plate 1Quad0" });
    QTRY_VERIFY(!quadrant);
    test->undoStack()->undo();
    // Undo brings the plate back but not its pages. The request builds a new quadrant page, and
    // the whole-plate page stays away, as the two keys below show.
    stack.showEditPlateWindow(plate384Name(), CWellLocation::Quadrant2);
    QCOMPARE(keysOf(stack), QStringList({ "Plate 1Quad0", "Plate 2Quad2" }));
}

void tst_ResultsWidget::removeInvalidWidgetIgnoresOthers()
{
    PlateExperimentStackedWidget stack;
    stack.setTest(build(QSharedPointer<PermissionPolicy>::create()));
    stack.showEditPlateWindow(plate96Name());
    QPushButton stranger;
    // The slot is reached through a signal whose sender is a button that never was a page of the
    // stack. The click must leave the plate page in place.
    connect(&stranger, &QPushButton::clicked, &stack, &PlateExperimentStackedWidget::removeInvalidWidget);
    stranger.click();
    QCOMPARE(stack.count(), 1);
}

void tst_ResultsWidget::experimentPages_data()
{
    QTest::addColumn<bool>("potency");
    QTest::addColumn<QString>("experiment");
    QTest::addColumn<QString>("singleModel");
    QTest::addColumn<QString>("multiModel");
    // The column the filter proxy is expected to sort by; -1 is Qt's value for a proxy that does
    // not sort and keeps the source order.
    QTest::addColumn<int>("sortColumn");
    // Quantitative results are sorted by column 3 in both modes, and
    // tableOfTheOtherModeBuiltOnFirstShow relies on the same column.
    QTest::newRow("quantitative") << false << experimentName() << "SingleAnalyteExperimentResultsModel"
                                  << "MultiAnalyteExperimentResultsModel" << 3;
    QTest::newRow("relative potency") << true << potencyExperimentName() << "SingleAnalyteCurvePotencyModel"
                                      << "MultiAnalyteCurvePotencyModel" << -1;
}

// An experiment page comes with its curve editor, column editor and details, and with both results
// tables behind their model chains; a second request shows the same page.
void tst_ResultsWidget::experimentPages()
{
    QFETCH(bool, potency);
    QFETCH(QString, experiment);
    QFETCH(QString, singleModel);
    QFETCH(QString, multiModel);
    QFETCH(int, sortColumn);
    const auto policy = QSharedPointer<PermissionPolicy>::create();
    // The potency row needs a document that holds the potency experiment; the other row uses the
    // plain fixture.
    const QSharedPointer<CTest> test = potency ? buildWithPotency(policy) : build(policy);
    PlateExperimentStackedWidget stack;
    stack.setTest(test);
    stack.showExperimentResults(experiment, QString(), QString());
    QCOMPARE(keysOf(stack), QStringList { "Results View: " + experiment });
    auto* page = qobject_cast<AnalyzeExperimentWidget*>(stack.currentWidget());
    QVERIFY(page);

    QToolBox* tools = page->toolBoxWidget();
    const QStringList sections = sectionsOf(tools);
    // Guards the index arithmetic below, which would go negative with fewer than three sections.
    QVERIFY(sections.size() >= 3);
    QCOMPARE(sections.mid(sections.size() - 3),
        QStringList({ "Curve Editor", "Table Columns", "Experiment Details" }));
    // Index of "Curve Editor". With four sections it is 1, so the curve editor, column editor and
    // details are at 1, 2 and 3.
    const int first = int(sections.size()) - 3;
    QVERIFY(qobject_cast<QStandardCurveTableWidget*>(tools->widget(first)));
    QVERIFY(qobject_cast<QShowHideColumnWidget*>(tools->widget(first + 1)));
    auto* details = qobject_cast<QEditMetadataWidget*>(tools->widget(first + 2));
    QVERIFY(details);
    QCOMPARE(details->findChild<QLineEdit*>(QStringLiteral("nameEdit"))->text(), experiment);
    for (int i = first; i < tools->count(); ++i)
        QVERIFY(!tools->itemIcon(i).isNull());

    // Each results table is built when its mode is first shown, and only then.
    QVERIFY(!dataModelOf(page->singleAnalyteView()));
    QVERIFY(!dataModelOf(page->multiAnalyteView()));
    page->switchToMultiAnalyteMode();
    QAbstractItemModel* multi = dataModelOf(page->multiAnalyteView());
    QVERIFY(multi);
    // Building the multi-analyte table must not build the other one as a side effect.
    QVERIFY(!dataModelOf(page->singleAnalyteView()));
    page->switchToSingleAnalyteMode();
    QAbstractItemModel* single = dataModelOf(page->singleAnalyteView());
    QVERIFY(single);
    page->switchToMultiAnalyteMode();
    // Compares pointers, so a table rebuilt with equal content on the second switch would fail
    // here.
    QCOMPARE(dataModelOf(page->multiAnalyteView()), multi);
    QCOMPARE(kindOf(single), singleModel);
    QCOMPARE(kindOf(multi), multiModel);
    for (const QAbstractItemView* view : { page->singleAnalyteView(), page->multiAnalyteView() }) {
        // The static_cast is valid because dataModelOf has already found an
        // AnalyteFilterProxyModel at the front of both chains.
        auto* filter = static_cast<AnalyteFilterProxyModel*>(view->model());
        QCOMPARE(filter->sortColumn(), sortColumn);
        QCOMPARE(filter->sortOrder(), Qt::AscendingOrder);
        // The page owns the chain.
        QVERIFY(page->isAncestorOf(view));
        // Parentage decides lifetime in Qt: with the page as parent, the proxy is deleted together
        // with it. The cast gives both sides of QCOMPARE the same pointer type.
        QCOMPARE(filter->parent(), static_cast<QObject*>(page));
    }

    // Found again, nothing is rebuilt; another page and back shows the same one.
    const int toolCount = tools->count();
    stack.showEditPlateWindow(plate96Name());
    stack.showExperimentResults(experiment, QString(), QString());
    QCOMPARE(stack.currentWidget(), page);
    QCOMPARE(tools->count(), toolCount);
    QCOMPARE(dataModelOf(page->singleAnalyteView()), single);
    QCOMPARE(keysOf(stack), QStringList({ "Results View: " + experiment, "Plate 1Quad0" }));
}

// Each test curve's potency in the page's table is its shift against the first curve, "Reference".
void tst_ResultsWidget::potencyPageTakesTheFirstCurveAsReference()
{
    PlateExperimentStackedWidget stack;
    stack.setTest(buildWithPotency(QSharedPointer<PermissionPolicy>::create()));
    stack.showExperimentResults(potencyExperimentName(), QString(), QString());
    auto* page = qobject_cast<AnalyzeExperimentWidget*>(stack.currentWidget());
    QVERIFY(page);
    // The table has no data model until its mode is switched to, so this must come before
    // dataModelOf is used.
    page->switchToSingleAnalyteMode();
    const QAbstractItemModel* table = dataModelOf(page->singleAnalyteView());
    // The column is looked up by its header text instead of a fixed number; -1 means not found.
    int potencyColumn = -1;
    for (int c = 0; c < table->columnCount(); ++c) {
        if (table->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Relative Potency"))
            potencyColumn = c;
    }
    // Zero is refused too, because column 0 holds the curve name that the loop below reads.
    QVERIFY(potencyColumn > 0);
    QStringList curves;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QString curve = table->index(r, 0).data().toString();
        curves << curve;
        // This curve is listed with the others but its potency is not compared.
        if (curve == test3())
            continue;
        // The expected potency depends on both curve and analyte, so the analyte id is read from
        // the same row through its role.
        const int analyte = table->index(r, 0).data(AnalyteIdRole).toInt();
        COMPARE_DOUBLE(table->index(r, potencyColumn).data().toDouble(), potencyOf(curve, analyte), 1e-6);
    }
    // The reference curve gets no row of its own, while the first test curve appears in two rows.
    QVERIFY(!curves.contains(reference()));
    QCOMPARE(curves.count(test1()), 2);
}

void tst_ResultsWidget::experimentPageFoundAgainAfterARename()
{
    const QSharedPointer<CTest> test = build(QSharedPointer<PermissionPolicy>::create());
    PlateExperimentStackedWidget stack;
    stack.setTest(test);
    stack.showExperimentResults(experimentName(), QString(), QString());
    QWidget* page = stack.currentWidget();
    // The new name contains an ampersand, which Qt treats as a mnemonic mark in many labels. The
    // key must carry it single and unchanged, or the lookup by name further down would miss the
    // page.
    QVERIFY(test->executeCommand(Commands::renameItem(
        experiment, experimentName(), QStringLiteral("Serum & Plasma"), test->experiments())));
    QCOMPARE(page->objectName(), QStringLiteral("Results View: Serum & Plasma"));
    stack.showEditPlateWindow(plate96Name());
    stack.showExperimentResults(QStringLiteral("Serum & Plasma"), QString(), QString());
    QCOMPARE(stack.currentWidget(), page);
    // The old name is no longer an experiment of the test.
    stack.showExperimentResults(experimentName(), QString(), QString());
    // The two pages are the renamed experiment and the plate opened after it; asking for the old
    // name adds none and does not change the current page.
    QCOMPARE(stack.count(), 2);
    QCOMPARE(stack.currentWidget(), page);
}

void tst_ResultsWidget::removedExperimentTakesItsPage()
{
    const QSharedPointer<CTest> test = build(QSharedPointer<PermissionPolicy>::create());
    ResultsWidget area;
    area.setTest(test);
    auto* stack = area.findChild<PlateExperimentStackedWidget*>();
    // The plate page is opened first, so the stack has a page to fall back on when the experiment
    // page goes.
    area.findChild<PlateAnalysisListWidget*>()->activateRow(0);
    area.findChild<ExperimentAnalysisListWidget*>()->activateRow(0);
    QPointer<QWidget> page = stack->currentWidget();
    // Set up after both activations, so what it records stems from the removal alone.
    QSignalSpy changed(&area, &ResultsWidget::currentChanged);
    QVERIFY(test->executeCommand(Commands::removeExperiment(experiment, test->experiments())));
    // The page leaves the stack at once and the plate page becomes current, while the deletion
    // itself is waited for below.
    QCOMPARE(keysOf(*stack), QStringList { "Plate 1Quad0" });
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("Plate 1Quad0"));
    QVERIFY(!changed.isEmpty());
    QTRY_VERIFY(!page);
    test->undoStack()->undo();
    // The old page is destroyed by now, so activating the restored experiment has to build a new
    // one under the same key.
    area.findChild<ExperimentAnalysisListWidget*>()->activateRow(0);
    QCOMPARE(keysOf(*stack), QStringList({ "Plate 1Quad0", "Results View: Experiment 1" }));
}

// At most one of the two lists shows a selected item.
void tst_ResultsWidget::listsClearEachOthersSelection()
{
    ResultsWidget area;
    area.setTest(build(QSharedPointer<PermissionPolicy>::create()));
    auto* plates = area.findChild<PlateAnalysisListWidget*>();
    auto* experiments = area.findChild<ExperimentAnalysisListWidget*>();
    // Counts selected rows, not cells, so one selected item counts as 1 however many columns the
    // tree has.
    auto selected = [](QTreeView* view) { return view->selectionModel()->selectedRows().size(); };
    plates->activateRow(0);
    QCOMPARE(selected(plates->treeView()), 1);
    experiments->activateRow(0);
    QCOMPARE(selected(experiments->treeView()), 1);
    QCOMPARE(selected(plates->treeView()), 0);
    plates->activateRow(1);
    QCOMPARE(selected(plates->treeView()), 1);
    QCOMPARE(selected(experiments->treeView()), 0);
    auto* stack = area.findChild<PlateExperimentStackedWidget*>();
    // Clearing a list's selection does not close the page it opened: all three pages remain, in
    // the order of the activations.
    QCOMPARE(keysOf(*stack), QStringList({ "Plate 1Quad0", "Results View: Experiment 1", "Plate 2Quad0" }));
}

void tst_ResultsWidget::detailsFollowTheLayoutPermission_data()
{
    // The rows cross both permission states with both page kinds. Testing the granted state as
    // well shows that the controls are not simply disabled all the time.
    QTest::addColumn<bool>("granted");
    QTest::addColumn<bool>("experimentPage");
    QTest::newRow("plate, layout may be edited") << true << false;
    QTest::newRow("plate, without permission 104") << false << false;
    QTest::newRow("experiment, layout may be edited") << true << true;
    QTest::newRow("experiment, without permission 104") << false << true;
}

// The lists turn read-only without permission 104; the details sections do too, while pages still
// open.
void tst_ResultsWidget::detailsFollowTheLayoutPermission()
{
    QFETCH(bool, granted);
    QFETCH(bool, experimentPage);
    // The refusal is set before the document is built and handed to the area, so the lists and
    // pages see it from the start.
    auto policy = QSharedPointer<PermissionPolicy>::create();
    if (!granted)
        policy->refuse(SecurityPolicy::EditLayout);
    ResultsWidget area;
    area.setTest(build(policy));
    auto* list = area.findChild<PlateAnalysisListWidget*>();
    auto* experiments = area.findChild<ExperimentAnalysisListWidget*>();
    QCOMPARE(list->isEditable(), granted);
    QCOMPARE(list->createPlateAction()->isEnabled(), granted);
    QCOMPARE(experiments->isEditable(), granted);
    QCOMPARE(experiments->createExperimentAction()->isEnabled(), granted);
    if (experimentPage)
        experiments->activateRow(0);
    else
        list->activateRow(0);
    auto* stack = area.findChild<PlateExperimentStackedWidget*>();
    // The count is 1 in each of the four rows, so a refused permission limits editing but not
    // opening.
    QCOMPARE(stack->count(), 1);
    auto* details = stack->currentWidget()->findChild<QEditMetadataWidget*>();
    QVERIFY(details);
    QCOMPARE(details->isEnabled(), granted);
    auto* name = details->findChild<QLineEdit*>(QStringLiteral("nameEdit"));
    QCOMPARE(name->isEnabled(), granted);
    // The name stays readable while the field is disabled.
    QCOMPARE(name->text(), experimentPage ? experimentName() : plate96Name());
    // Renaming the experiment would otherwise be open again through a selection.
    if (experimentPage) {
        // Makes the experiment current in its tree, the moment at which a selection handler could
        // enable renaming again.
        experiments->treeView()->setCurrentIndex(experiments->model()->index(0, 0));
        QCOMPARE(experiments->renameAction()->isEnabled(), granted);
    }
}

void tst_ResultsWidget::forwardingWithoutAPage()
{
    ResultsWidget area;
    area.setTest(build(QSharedPointer<PermissionPolicy>::create()));
    // The calls go through the base pointer, the way a host that knows only the ToolbarListener
    // interface would make them.
    ToolbarListener* listener = &area;
    QCOMPARE(listener->filterValues(), QStringList());
    QCOMPARE(listener->title(), QString());
    QToolBar bar;
    listener->populateToolBar(&bar);
    // A toolbar created without a parent starts out hidden in Qt, so this holds only if
    // populateToolBar has shown it.
    QVERIFY(!bar.isHidden());
    QCOMPARE(actionTexts(bar.actions()), QStringList { "Toggle Left Panel" });
    QMenu view;
    listener->populateViewMenu(&view);
    QCOMPARE(actionTexts(view.actions()), QStringList { "Toggle Left Panel" });
    QMenu exports;
    exports.setEnabled(true);
    listener->populateExportMenu(&exports);
    // With no page to ask, the area must leave the export menu's enabled state as it was given.
    QVERIFY(exports.isEnabled());
    QMenu edit;
    listener->populateEditMenu(&edit);
    QVERIFY(edit.actions().isEmpty());
    // Nothing to compare here: the two calls only have to return normally while the stack is
    // empty.
    listener->switchToMultiAnalyteMode();
    listener->applyFilterValue(QStringLiteral("anything"));
}

void tst_ResultsWidget::forwardingToThePage()
{
    ResultsWidget area;
    area.setTest(build(QSharedPointer<PermissionPolicy>::create()));
    QSignalSpy changed(&area, &ResultsWidget::currentChanged);
    area.findChild<PlateAnalysisListWidget*>()->activateRow(0);
    // Opening the first page is reported exactly once.
    QCOMPARE(changed.size(), 1);
    auto* page
        = qobject_cast<PlateEditorWidget*>(area.findChild<PlateExperimentStackedWidget*>()->currentWidget());
    QVERIFY(page);
    ToolbarListener* listener = &area;
    QCOMPARE(listener->title(), page->title());
    QCOMPARE(listener->filterValues(), page->filterValues());
    // Two separate bars are filled, one through the area and one by the page directly. The area's
    // bar must hold its own toggle first and then the page's actions in the page's order.
    QToolBar areaBar;
    QToolBar pageBar;
    listener->populateToolBar(&areaBar);
    page->populateToolBar(&pageBar);
    QCOMPARE(
        actionTexts(areaBar.actions()), QStringList { "Toggle Left Panel" } + actionTexts(pageBar.actions()));
    QMenu areaEdit;
    QMenu pageEdit;
    listener->populateEditMenu(&areaEdit);
    page->populateEditMenu(&pageEdit);
    // Unlike the toolbar, the edit menu gets nothing from the area itself, so both lists must be
    // equal.
    QCOMPARE(actionTexts(areaEdit.actions()), actionTexts(pageEdit.actions()));
}

void tst_ResultsWidget::focusFirstItem_data()
{
    QTest::addColumn<bool>("isTemplate");
    QTest::addColumn<bool>("withPlates");
    QTest::addColumn<bool>("withExperiments");
    QTest::addColumn<QStringList>("pages");
    // A test with experiments opens its first experiment, built when first shown; no plate editor
    // is built for it.
    QTest::newRow("plates and experiments")
        << false << true << true << QStringList { "Results View: Experiment 1" };
    QTest::newRow("experiments only")
        << false << false << true << QStringList { "Results View: Experiment 1" };
    QTest::newRow("plates only") << false << true << false << QStringList { "Plate 1Quad0" };
    // For a template the plates win, even though an experiment exists.
    QTest::newRow("a template with experiments") << true << true << true << QStringList { "Plate 1Quad0" };
    QTest::newRow("neither plates nor experiments") << false << false << false << QStringList();
}

void tst_ResultsWidget::focusFirstItem()
{
    QFETCH(bool, isTemplate);
    QFETCH(bool, withPlates);
    QFETCH(bool, withExperiments);
    QFETCH(QStringList, pages);
    // Created directly instead of through the fixture, so the document holds nothing but the
    // plates and experiments the row asks for.
    auto test = QSharedPointer<CTest>::create(
        QSharedPointer<PermissionPolicy>::create(), nullptr, nullptr, isTemplate);
    if (withPlates) {
        test->plates()->add(plate96Name());
        test->plates()->add(plate384Name());
    }
    if (withExperiments)
        test->experiments()->add(experimentName());
    // Not shown: a list that gets the focus makes its first item current, which opens it too.
    ResultsWidget area;
    area.setTest(test);
    area.focusFirstItem();
    QCOMPARE(keysOf(*area.findChild<PlateExperimentStackedWidget*>()), pages);
}

// Ctrl+Shift+P from the lists or the page stack opens the first plate; any Ctrl+Shift key there
// is consumed. Keys that reach the area itself map the letters the other way round.
void tst_ResultsWidget::focusShortcuts()
{
    ResultsWidget area;
    area.setTest(build(QSharedPointer<PermissionPolicy>::create()));
    area.resize(900, 600);
    area.show();
    // Focus checks need an active window: without one, QApplication::focusWidget() is null and the
    // focus conditions below would fail.
    QVERIFY(QTest::qWaitForWindowActive(&area));
    auto* list = area.findChild<PlateAnalysisListWidget*>();
    auto* stack = area.findChild<PlateExperimentStackedWidget*>();

    // The second plate is current at the start, so a jump to the first plate is visible as a
    // change.
    stack->showEditPlateWindow(plate384Name());
    const QStringList before = keysOf(*stack);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    // sendEvent returns whether the event was handled. X is not mapped to a list, so the key is
    // swallowed and the pages stay as they were.
    QVERIFY(QApplication::sendEvent(list, &other));
    QCOMPARE(keysOf(*stack), before);
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("Plate 2Quad0"));
    // Without Shift the same letter is no shortcut, and the second plate stays current.
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier);
    QApplication::sendEvent(stack, &plain);
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("Plate 2Quad0"));

    QKeyEvent plates(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(stack, &plates);
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("Plate 1Quad0"));
    // The focus may land on the list or on a child such as its tree view, so both are accepted.
    QVERIFY(list->hasFocus() || list->isAncestorOf(QApplication::focusWidget()));

    // From a side-panel section header, Ctrl+Shift+E reaches the area and moves to the plate list.
    stack->showEditPlateWindow(plate384Name());
    // Moves the focus away from the plate list first; otherwise the check after the key press
    // would already be true.
    stack->setFocus();
    auto* panel = area.findChild<QSidePanelWidget*>();
    // The panel leaves the key unhandled, and Qt then offers it to the parent widgets until it
    // arrives at the area, where E leads to the plates instead of the experiments.
    QTest::keyClick(panel, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(list->hasFocus() || list->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("Plate 1Quad0"));

    // Ctrl+Shift+E from the plate list opens the first experiment in the experiment list.
    auto* experiments = area.findChild<ExperimentAnalysisListWidget*>();
    QTest::keyClick(list->treeView(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(experiments->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("Results View: Experiment 1"));
    // Moving to the experiments also clears the plate list's selection, as
    // listsClearEachOthersSelection checks for activation by row.
    QVERIFY(list->treeView()->selectionModel()->selectedIndexes().isEmpty());
    // Ctrl+Shift+P reaching the area itself moves to the experiment list too.
    list->setFocus();
    stack->showEditPlateWindow(plate384Name());
    QTest::keyClick(panel, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(experiments->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("Results View: Experiment 1"));
    QTest::keyClick(experiments->treeView(), Qt::Key_Shift);
}

void tst_ResultsWidget::sidePanelToggle()
{
    QMainWindow window;
    auto* area = new ResultsWidget;
    // setCentralWidget passes ownership to the window, so the area created with new is deleted
    // with it.
    window.setCentralWidget(area);
    area->setTest(build(QSharedPointer<PermissionPolicy>::create()));
    QToolBar* bar = window.addToolBar(QStringLiteral("actions"));
    area->populateToolBar(bar);
    window.resize(900, 600);
    window.show();
    // Keyboard shortcuts are delivered only in an active window, so the key presses have to wait
    // for it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* panel = area->findChild<QSidePanelWidget*>();
    QVERIFY(panel->isVisible());
    // The key goes to the window, not to the area. The first Alt+1 hides the side panel and the
    // second brings it back.
    QTest::keyClick(&window, Qt::Key_1, Qt::AltModifier);
    QVERIFY(!panel->isVisible());
    QTest::keyClick(&window, Qt::Key_1, Qt::AltModifier);
    QVERIFY(panel->isVisible());
    QTest::keyClick(&window, Qt::Key_Alt);
    // With collapsing switched off, dragging the splitter handle cannot shrink the panel to
    // nothing, so it does not vanish without the toggle.
    QVERIFY(!area->findChild<QSplitter*>(QStringLiteral("splitter"))->childrenCollapsible());
}

void tst_ResultsWidget::renderArea()
{
    QMainWindow window;
    auto* area = new ResultsWidget;
    window.setCentralWidget(area);
    area->setTest(build(QSharedPointer<PermissionPolicy>::create()));
    area->populateToolBar(window.addToolBar(QStringLiteral("actions")));
    window.resize(1280, 800);
    window.show();
    // Waits until the window is on screen, so that layout and first painting have a real size to
    // work with before the grab.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    area->findChild<PlateAnalysisListWidget*>()->activateRow(0);
    area->findChild<PlateAnalysisListWidget*>()->treeView()->expandAll();
    // Fails only if the image cannot be saved; its content is not compared with anything.
    QVERIFY(window.grab().save(ShellTest::screenshotPath(QStringLiteral("analysis-area.png"))));
}

// The area as a user sees a test opened on its first experiment: both lists and the page with its
// chart above the results.
void tst_ResultsWidget::renderExperimentPage()
{
    QMainWindow window;
    auto* area = new ResultsWidget;
    window.setCentralWidget(area);
    area->setTest(build(QSharedPointer<PermissionPolicy>::create()));
    window.resize(1400, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    area->focusFirstItem();
    // Filled after the page is open, because the area adds the current page's actions to the
    // toolbar at the time of the call.
    area->populateToolBar(window.addToolBar(QStringLiteral("actions")));
    area->switchToSingleAnalyteMode();
    // The table is switched to single-analyte mode and narrowed to one analyte, so the picture
    // shows the filter at work.
    area->applyFilterValue(il6Name());
    auto* page = qobject_cast<AnalyzeExperimentWidget*>(
        area->findChild<PlateExperimentStackedWidget*>()->currentWidget());
    QVERIFY(page);
    QCOMPARE(area->title(), page->title());
    QVERIFY(!page->chart()->series().isEmpty());
    QVERIFY(page->singleAnalyteView()->isVisible());
    QVERIFY(window.grab().save(ShellTest::screenshotPath(QStringLiteral("analysis-area-experiment.png"))));
}

// Opened in multi-analyte mode, a shown page builds only the multi-analyte table; the single-analyte
// table follows on the first switch, sorted and filtered as if it had been there all along.
void tst_ResultsWidget::tableOfTheOtherModeBuiltOnFirstShow()
{
    QMainWindow window;
    auto* area = new ResultsWidget;
    window.setCentralWidget(area);
    const QSharedPointer<CTest> test = build(QSharedPointer<PermissionPolicy>::create());
    area->setTest(test);
    window.resize(1400, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    area->focusFirstItem();
    auto* page = qobject_cast<AnalyzeExperimentWidget*>(
        area->findChild<PlateExperimentStackedWidget*>()->currentWidget());
    QVERIFY(page);
    // The mode is set before the events of the first showing are processed, so the table built
    // then is the multi-analyte one.
    area->switchToMultiAnalyteMode();
    area->applyFilterValue(QStringLiteral("Result"));
    // The first showing is handled after its events.
    QCoreApplication::processEvents();
    QVERIFY(page->multiAnalyteView()->isVisible());
    QVERIFY(dataModelOf(page->multiAnalyteView()));
    // A filter value that matched nothing would leave an empty table, so the built model alone is
    // not enough.
    QVERIFY(page->multiAnalyteView()->model()->rowCount() > 0);
    QVERIFY(!dataModelOf(page->singleAnalyteView()));

    // Applied while the multi-analyte table is still the one shown, then again after the switch,
    // when the single-analyte table is the target.
    area->applyFilterValue(il6Name());
    area->switchToSingleAnalyteMode();
    area->applyFilterValue(il6Name());
    QCoreApplication::processEvents();
    QAbstractItemModel* shown = page->singleAnalyteView()->model();
    QVERIFY(dataModelOf(page->singleAnalyteView()));
    // The same column as in the quantitative row of experimentPages_data. The header's indicator
    // is checked as well, so the arrow the user sees agrees with the proxy's order.
    QCOMPARE(static_cast<AnalyteFilterProxyModel*>(shown)->sortColumn(), 3);
    QCOMPARE(page->singleAnalyteView()->header()->sortIndicatorSection(), 3);
    // A second, unfiltered model of the same experiment gives the expected number of rows
    // independently of the page's proxies.
    SingleAnalyteExperimentResultsModel all(page->id(), test);
    int il6Rows = 0;
    // The comparison yields a bool that adds 1 for a matching row and 0 for another.
    for (int r = 0; r < all.rowCount(); ++r)
        il6Rows += all.index(r, 0).data(AnalyteNameRole).toString() == il6Name();
    // Without at least one matching row the last check could pass as 0 equal to 0.
    QVERIFY(il6Rows > 0);
    QCOMPARE(shown->rowCount(), il6Rows);
}

// Generates main with an application object and runs the class. Because the Q_OBJECT class is
// declared in a .cpp file, its generated moc code has to be included at the end.
QTEST_MAIN(tst_ResultsWidget)
#include "tst_resultswidget.moc"
