// The experiment list: clicks tell the analysis area what to show, the actions and the context menu
// edit through the tree model, and a read-only list closes every edit route.

#include "../common/PermissionPolicy.h"
#include "../common/PotencyFixture.h"
#include "Commands.h"
#include "DragDropGroup.h"
#include "ExperimentAnalysisListWidget.h"
#include "QExperimentsTreeModel.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUndoStack>

using namespace TestDocumentFixture;

namespace {

// A shown list over a test, as the analysis area builds it.
struct ListFixture
{
    // Model before editable, and show last, so that the list is already wired up and laid out when
    // a test asks for row rectangles or sends clicks.
    explicit ListFixture(QSharedPointer<CTest> document, bool editable = true)
        : test(std::move(document))
    {
        // Nothing in the fixture deletes the model: the list is passed as its parent and takes it
        // along when it goes.
        model = new QExperimentsTreeModel(test, &list);
        list.setModel(model);
        list.setEditable(editable);
        // The height matters to clickOnEmptyAreaShowsNothing, whose click at y = 380 has to land
        // inside the widget but under the rows.
        list.resize(320, 400);
        list.show();
    }

    // Walks down from the root, one row number per level and always in column 0: { 0, 0, 2 } is
    // the third group of the first curve of the first experiment. An empty path gives the invalid
    // index, which stands for the root or for no row. Pass only rows that exist: where a step
    // yields an invalid index, the next step starts from the root again and ends on some other
    // item.
    QModelIndex at(const QList<int>& path) const
    {
        QModelIndex index;
        for (int row : path)
            index = model->index(row, 0, index);
        return index;
    }

    QTreeView* view() const { return list.treeView(); }

    // The event goes to the viewport because visualRect() answers in viewport coordinates. The row
    // has to be on show: a row below a collapsed parent has no rectangle to click.
    void click(const QModelIndex& index, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(view()->viewport(), button, {}, view()->visualRect(index).center());
    }

    // Declared before the list, so it is released after the list and the model that reads it.
    QSharedPointer<CTest> test;
    ExperimentAnalysisListWidget list;
    QExperimentsTreeModel* model = nullptr;
};

// The texts of a menu's entries; a submenu as "title: entry | entry".
QStringList entriesOf(const QMenu* menu)
{
    // Recursive for submenus, so a curve's menu gives one entry such as "Optimize: Only optimize
    // curve fit" for the whole submenu. No menu gives an empty list, and a separator would count
    // as an entry with empty text.
    QStringList entries;
    if (!menu)
        return entries;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (QMenu* sub = action->menu())
            entries << sub->title() + ": " + entriesOf(sub).join(" | ");
        else
            entries << action->text();
    }
    return entries;
}

// A group dragged over the view and dropped onto the row's middle.
void dropOnto(QTreeView* view, const QModelIndex& index, const QString& group)
{
    // The drag events keep a bare pointer to the data, so this owner has to live until the last of
    // them is sent. Enter, move and drop are sent by hand, in the order a real drag sends them:
    // the view works out its drop position while the drag moves, and the drop uses it. The middle
    // of the row means onto the item; near an edge the view would take it as between two rows.
    std::unique_ptr<QMimeData> data(DragDropGroup::pack(group));
    const QPoint point = view->visualRect(index).center();
    QDragEnterEvent enter(point, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(point, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QDropEvent drop(QPointF(point), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
}

} // namespace

class ExperimentAnalysisListWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void clickShowsResults_data();
    void clickShowsResults();
    void clickOnEmptyAreaShowsNothing();
    void removeActionText();
    void removeAction_data();
    void removeAction();
    void addActions();
    void renameThroughTheView_data();
    void renameThroughTheView();
    void contextMenu_data();
    void contextMenu();
    void optimiseActsOnTheMenuRow();
    void readOnlyClosesEveryRoute();
    void editableAgainRestoresTheDepths();
    void dropOntoExperimentExpandsIt();
    void activateRow();
    void picture();
};

// The arguments are experiment, curve and group name. Levels below the clicked item are expected
// empty, so an experiment gives its own name and two empty strings.
void ExperimentAnalysisListWidgetTest::clickShowsResults_data()
{
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("experiment") << QList<int> { 0 } << QStringList { experimentName(), {}, {} };
    QTest::newRow("curve") << QList<int> { 0, 0 } << QStringList { experimentName(), standard96(), {} };
    QTest::newRow("group") << QList<int> { 0, 0, 2 }
                           << QStringList { experimentName(), standard96(), unknown96() };
}

// A click on an item that was not current is heard twice: the current change and the click.
void ExperimentAnalysisListWidgetTest::clickShowsResults()
{
    QFETCH(QList<int>, path);
    QFETCH(QStringList, arguments);
    ListFixture fixture(build());
    // Watches the model's signals and structure for as long as the fixture is used, and reports a
    // breach as a failure of this test.
    QAbstractItemModelTester tester(fixture.model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy shown(&fixture.list, &ExperimentAnalysisListWidget::showSelectedExperimentResults);
    fixture.click(fixture.at(path));
    // One emission from the change of the current item and one from the click itself; both have to
    // carry the same three names, or the analysis area would switch twice.
    QCOMPARE(shown.count(), 2);
    for (const QList<QVariant>& emitted : std::as_const(shown))
        QCOMPARE(
            (QStringList { emitted.at(0).toString(), emitted.at(1).toString(), emitted.at(2).toString() }),
            arguments);
    shown.clear();
    // The row is current by now, so no current change comes and the click alone is heard.
    fixture.click(fixture.at(path));
    QCOMPARE(shown.count(), 1);
}

void ExperimentAnalysisListWidgetTest::clickOnEmptyAreaShowsNothing()
{
    ListFixture fixture(build());
    QSignalSpy shown(&fixture.list, &ExperimentAnalysisListWidget::showSelectedExperimentResults);
    // The point is under the last row, so it hits no index. No row was clicked before it either,
    // which is why Remove has to be disabled still.
    QTest::mouseClick(fixture.view()->viewport(), Qt::LeftButton, {}, QPoint(50, 380));
    QCOMPARE(shown.count(), 0);
    QVERIFY(!fixture.list.removeAction()->isEnabled());
}

// The item's name, "&" kept as text, names the Remove action and the tooltip of its button.
void ExperimentAnalysisListWidgetTest::removeActionText()
{
    const auto test = build();
    // Renamed before the list is built, so the first text the action gets already holds the
    // ampersand.
    test->experiments()->rename(experiment, QStringLiteral("R&D run"));
    ListFixture fixture(test);
    fixture.click(fixture.at({ 0 }));
    // An action's text treats a single "&" as the mark of a shortcut letter and swallows it, so it
    // has to be doubled here. A tooltip has no such marks and shows the name as it is.
    QCOMPARE(fixture.list.removeAction()->text(), QStringLiteral("Remove \"R&&D run\""));
    auto* button = fixture.list.findChild<QToolButton*>(QStringLiteral("m_removeExperimentButton"));
    QVERIFY(button);
    QCOMPARE(button->toolTip(), QStringLiteral("Remove \"R&D run\""));
    // The text follows the current item, not the experiment above it: on a curve it has to name
    // the curve.
    fixture.click(fixture.at({ 0, 0 }));
    QCOMPARE(fixture.list.removeAction()->text(), QStringLiteral("Remove \"Standard 1\""));
}

// Removing a curve or a group changes an experiment but removes none, so experimentRemoved is
// expected for the top level alone.
void ExperimentAnalysisListWidgetTest::removeAction_data()
{
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<int>("experimentsRemoved");
    QTest::newRow("experiment") << QList<int> { 0 } << 1;
    QTest::newRow("curve") << QList<int> { 0, 0 } << 0;
    QTest::newRow("group") << QList<int> { 0, 0, 1 } << 0;
}

void ExperimentAnalysisListWidgetTest::removeAction()
{
    QFETCH(QList<int>, path);
    QFETCH(int, experimentsRemoved);
    ListFixture fixture(build());
    const QModelIndex index = fixture.at(path);
    // Read before the removal: afterwards the index no longer refers to this item, while the name
    // is still needed for the signal and for the check after undo.
    const QString name = index.data().toString();
    QSignalSpy removed(&fixture.list, &ExperimentAnalysisListWidget::experimentRemoved);
    fixture.click(index);
    QVERIFY(fixture.list.removeAction()->isEnabled());
    fixture.list.removeAction()->trigger();
    QCOMPARE(removed.count(), experimentsRemoved);
    if (experimentsRemoved)
        QCOMPARE(removed.first().first().toString(), name);
    // Whatever the level, a removal is one undo step, so a single undo has to bring the item back.
    // The path is walked afresh to find it, since the old index cannot be used across the removal.
    QCOMPARE(fixture.test->undoStack()->count(), 1);
    fixture.test->undoStack()->undo();
    QCOMPARE(fixture.at(path).data().toString(), name);
}

// Both actions append: the fixture's experiment stays in row 0, the quantitative one lands in row
// 1 and the relative-potency one in row 2. The model and the document have to agree on that order,
// and the undo text is that of the second push.
void ExperimentAnalysisListWidgetTest::addActions()
{
    ListFixture fixture(build());
    fixture.list.createExperimentAction()->trigger();
    fixture.list.newRelativePotencyExperimentAction()->trigger();
    QCOMPARE(fixture.model->rowCount(), 3);
    QCOMPARE(fixture.test->experiments()->at(1)->type(), int(CExperimentData::Quantitative));
    QCOMPARE(fixture.test->experiments()->at(2)->type(), int(CExperimentData::RelativePotency));
    QCOMPARE(fixture.model->index(2, 0).data().toString(), fixture.test->experiments()->at(2)->name());
    QCOMPARE(fixture.test->undoStack()->undoText(), QStringLiteral("Add Experiment (Relative Potency)"));
}

// The editor lets one character more through than the model takes. Of 101 typed characters 100
// reach the model, which refuses them just as it refuses 100 typed ones, and the old name stays.
void ExperimentAnalysisListWidgetTest::renameThroughTheView_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("99 characters") << QString(99, 'n') << QString(99, 'n');
    QTest::newRow("100 characters") << QString(100, 'n') << experimentName();
    QTest::newRow("101 characters, cut to 100 by the editor") << QString(101, 'n') << experimentName();
}

// Rename opens the editor on the experiment; the model takes at most 99 characters.
void ExperimentAnalysisListWidgetTest::renameThroughTheView()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    ListFixture fixture(build());
    // Rename works on the current row, so the experiment has to be clicked first.
    fixture.click(fixture.at({ 0 }));
    QVERIFY(fixture.list.renameAction()->isEnabled());
    fixture.list.renameAction()->trigger();
    // The delegate creates the editor as a descendant of the view, so finding one shows that
    // editing has started.
    auto* editor = fixture.view()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QCOMPARE(editor->maxLength(), 100);
    // With the old name selected, the first key replaces it; otherwise the typed text would be
    // added to it and the lengths of the data rows would not hold.
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits a Return through the event loop.
    QCoreApplication::processEvents();
    QCOMPARE(fixture.test->experiments()->byId(experiment)->name(), expected);
    QCOMPARE(fixture.at({ 0 }).data().toString(), expected);
    // A refused name leaves no undo step behind, an accepted one exactly one.
    QCOMPARE(fixture.test->undoStack()->count(), expected == experimentName() ? 0 : 1);
}

// The path picks the row the menu is opened on, excludeData grants or denies the permission, and
// externalStandard makes the test add a curve from another document, which then sits at { 0, 1 }.
// Entries are compared in order and in the form entriesOf() gives.
void ExperimentAnalysisListWidgetTest::contextMenu_data()
{
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<bool>("excludeData");
    QTest::addColumn<bool>("externalStandard");
    QTest::addColumn<QStringList>("entries");
    const QString quantitative = QStringLiteral("New Quantitative Experiment");
    const QString potency = QStringLiteral("New Relative Potency Experiment");
    QTest::newRow("experiment") << QList<int> { 0 } << true << false
                                << QStringList { quantitative, potency, "Rename \"Experiment 1\"",
                                       "Remove Experiment" };
    // Row 1 is the "R&D" experiment the test adds in each case; the menu has to double its
    // ampersand.
    QTest::newRow("experiment named with an ampersand")
        << QList<int> { 1 } << true << false
        << QStringList { quantitative, potency, "Rename \"R&&D\"", "Remove Experiment" };
    QTest::newRow("curve")
        << QList<int> { 0, 0 } << true << false
        << QStringList { quantitative, potency,
               "Optimize: Optimize curve fit and remove outliers | Only optimize curve fit | "
               "Only remove outliers",
               "Remove Experiment" };
    QTest::newRow("curve without permission 102")
        << QList<int> { 0, 0 } << false << false
        << QStringList { quantitative, potency, "Optimize: Only optimize curve fit", "Remove Experiment" };
    // The permission is granted here, and still both entries that remove outliers are absent: a
    // curve on an external standard can have its fit optimised and no more.
    QTest::newRow("curve on an external standard")
        << QList<int> { 0, 1 } << true << true
        << QStringList { quantitative, potency, "Optimize: Only optimize curve fit", "Remove Experiment" };
    QTest::newRow("group") << QList<int> { 0, 0, 0 } << true << false
                           << QStringList { quantitative, potency, "Remove Experiment" };
    // The empty path is the invalid index, as for a right click below the rows: what needs an item
    // drops out and the two entries that create remain.
    QTest::newRow("empty area") << QList<int> {} << true << false << QStringList { quantitative, potency };
}

void ExperimentAnalysisListWidgetTest::contextMenu()
{
    QFETCH(QList<int>, path);
    QFETCH(bool, excludeData);
    QFETCH(bool, externalStandard);
    QFETCH(QStringList, entries);
    auto policy = QSharedPointer<PermissionPolicy>::create();
    policy->setPermission(SecurityPolicy::ExcludeData, excludeData);
    const auto test = build(policy);
    test->experiments()->add(QStringLiteral("R&D"));
    if (externalStandard) {
        // A second document of its own, from whose plates the standard is imported. The import
        // returns the name under which the curve is then appended.
        const auto other = build();
        const QString name = test->plates()->importExternalStandard(
            standard384(), other->plates(), QMap<int, int> { { 12, il6 }, { 27, tnf } });
        test->experiments()->appendCurve(
            experiment, name, test->analytes()->defaultFitMap(), Qt::blue, false);
    }
    ListFixture fixture(test);
    // The menu is built and handed over without being opened, so no popup has to be closed and the
    // entries can be read at leisure.
    const std::unique_ptr<QMenu> menu = fixture.list.contextMenu(fixture.at(path));
    QVERIFY(menu);
    QCOMPARE(entriesOf(menu.get()), entries);
}

// The optimise actions act on the curve whose menu offered them, not on the selection.
void ExperimentAnalysisListWidgetTest::optimiseActsOnTheMenuRow()
{
    ListFixture fixture(build());
    // The selection stays on the experiment for the whole test. If the actions went by it, the
    // curve part below would push nothing.
    fixture.click(fixture.at({ 0 }));
    QSignalSpy pushed(fixture.test->undoStack(), &QUndoStack::indexChanged);
    // The menu of an experiment offers no optimising, so triggering the actions after it has to
    // leave the undo stack alone.
    const std::unique_ptr<QMenu> experimentMenu = fixture.list.contextMenu(fixture.at({ 0 }));
    fixture.list.optimizeCurveFitAction()->trigger();
    fixture.list.autoFitAction()->trigger();
    QCOMPARE(pushed.count(), 0);

    const std::unique_ptr<QMenu> curveMenu = fixture.list.contextMenu(fixture.at({ 0, 0 }));
    fixture.list.optimizeOutliersAction()->trigger();
    // Removing outliers may find nothing to change, and then nothing is pushed; the text is
    // checked only where a step exists. The combined optimisation after it is expected to push in
    // either case.
    QVERIFY(fixture.test->undoStack()->count() <= 1);
    if (fixture.test->undoStack()->count() == 1)
        QCOMPARE(fixture.test->undoStack()->undoText(), QStringLiteral("Optimize Outliers"));
    fixture.list.autoFitAction()->trigger();
    QCOMPARE(fixture.test->undoStack()->undoText(), QStringLiteral("Optimize Curve Fit and Outliers"));
}

void ExperimentAnalysisListWidgetTest::readOnlyClosesEveryRoute()
{
    // Editing is denied twice, by the policy and by the list's own flag, as the second argument of
    // the fixture.
    auto policy = PermissionPolicy::without(SecurityPolicy::EditLayout);
    ListFixture fixture(build(policy), false);
    const QList<QAction*> actions = fixture.list.findChildren<QAction*>();
    // Guards the loop below, which would pass without checking anything if the actions were not
    // found as children of the list.
    QVERIFY(actions.size() >= 7);
    for (QAction* action : actions)
        QVERIFY2(!action->isEnabled(), qPrintable(action->text()));

    QSignalSpy shown(&fixture.list, &ExperimentAnalysisListWidget::showSelectedExperimentResults);
    // Looking stays allowed: three rows, each clicked for the first time, give two emissions
    // apiece, hence the 6 below. A read-only list gives no context menu at all, not an empty one.
    for (const QList<int>& path : { QList<int> { 0 }, QList<int> { 0, 0 }, QList<int> { 0, 0, 1 } }) {
        fixture.click(fixture.at(path));
        QVERIFY(!fixture.list.renameAction()->isEnabled());
        QVERIFY(!fixture.list.removeAction()->isEnabled());
        QVERIFY(!fixture.list.contextMenu(fixture.at(path)));
    }
    QCOMPARE(shown.count(), 6);

    // The edit key opens no editor and the model refuses every edit.
    fixture.click(fixture.at({ 0 }));
    // F2 is the item view's own way into editing and does not pass through the Rename action, so
    // disabling that action would not be enough.
    QTest::keyClick(fixture.view(), Qt::Key_F2);
    QVERIFY(!fixture.view()->findChild<QLineEdit*>());
    QVERIFY(!(fixture.model->flags(fixture.at({ 0 })) & Qt::ItemIsEditable));
    std::unique_ptr<QMimeData> data(DragDropGroup::pack(standard384()));
    // Row and column -1 with a parent mean a drop onto that item. The model is asked directly,
    // past the view, so the refusal has to be its own.
    QVERIFY(!fixture.model->canDropMimeData(data.get(), Qt::CopyAction, -1, -1, fixture.at({ 0 })));
    QVERIFY(!fixture.model->removeRows(0, 1, {}));
    QCOMPARE(fixture.test->undoStack()->count(), 0);
}

// Made read-only and editable again: Rename is back for experiment rows only.
void ExperimentAnalysisListWidgetTest::editableAgainRestoresTheDepths()
{
    // setEditable() has to combine with what the current row allows. On a curve Remove returns but
    // Rename does not; on an experiment both do.
    ListFixture fixture(build());
    fixture.list.setEditable(false);
    fixture.list.setEditable(true);
    fixture.click(fixture.at({ 0, 0 }));
    QVERIFY(!fixture.list.renameAction()->isEnabled());
    QVERIFY(fixture.list.removeAction()->isEnabled());
    fixture.click(fixture.at({ 0 }));
    QVERIFY(fixture.list.renameAction()->isEnabled());
    QVERIFY(fixture.list.createExperimentAction()->isEnabled());
    // Switched off while an experiment is current. Moving to a curve and back updates the actions
    // again, and that update must not enable them.
    fixture.list.setEditable(false);
    fixture.click(fixture.at({ 0, 0 }));
    fixture.click(fixture.at({ 0 }));
    QVERIFY(!fixture.list.renameAction()->isEnabled());
    QVERIFY(!fixture.list.removeAction()->isEnabled());
}

void ExperimentAnalysisListWidgetTest::dropOntoExperimentExpandsIt()
{
    const auto test = build();
    test->experiments()->add(QStringLiteral("Empty"));
    ListFixture fixture(test);
    // The drop adds a child under this row and moves no experiment, so the index can be used again
    // after it.
    const QModelIndex empty = fixture.at({ 1 });
    // Collapsed on purpose, so that the expanded state checked later can only come from the drop.
    fixture.view()->collapse(empty);
    QVERIFY(!fixture.view()->isExpanded(empty));
    dropOnto(fixture.view(), empty, standard384());
    QCOMPARE(fixture.model->rowCount(empty), 1);
    QVERIFY(fixture.view()->isExpanded(empty));
    QCOMPARE(fixture.test->undoStack()->undoText(), QStringLiteral("Add Standard Curve"));
    // The same group again is refused.
    dropOnto(fixture.view(), empty, standard384());
    // Still the one step of the first drop: a refused drop must not push an undo step that does
    // nothing.
    QCOMPARE(fixture.test->undoStack()->count(), 1);
}

// Selects without a mouse event, so the number of emissions is left open and the last one counts.
// The row has to end up both current and selected, with the actions enabled as after a click.
void ExperimentAnalysisListWidgetTest::activateRow()
{
    ListFixture fixture(build());
    QSignalSpy shown(&fixture.list, &ExperimentAnalysisListWidget::showSelectedExperimentResults);
    fixture.list.activateRow(0);
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.last().first().toString(), experimentName());
    QCOMPARE(fixture.view()->selectionModel()->currentIndex(), fixture.at({ 0 }));
    QVERIFY(fixture.view()->selectionModel()->isSelected(fixture.at({ 0 })));
    QVERIFY(fixture.list.removeAction()->isEnabled());
    QVERIFY(fixture.list.renameAction()->isEnabled());
}

// The list with a quantitative and a relative-potency experiment, for a person to look at.
void ExperimentAnalysisListWidgetTest::picture()
{
    ListFixture fixture(buildWithPotency());
    // The second item of the second experiment, so the picture shows a selection inside the
    // relative-potency branch.
    fixture.click(fixture.at({ 1, 1 }));
    const QString folder = QStringLiteral(TOVIRA_BIN_DIR "/../pictures");
    // Saving does not create folders, so this one has to exist first. The test checks that the
    // picture was written, not how it looks.
    QDir().mkpath(folder);
    QVERIFY(fixture.list.grab().save(folder + QStringLiteral("/experiment_list.png")));
}

QTEST_MAIN(ExperimentAnalysisListWidgetTest)
#include "tst_experimentanalysislistwidget.moc"
