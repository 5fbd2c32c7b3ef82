// The plate list panel: what choosing an item asks for, its context menu (built without running
// it), the actions that add, remove and rename, and read-only use.

#include "../common/PermissionPolicy.h"
#include "../common/TestDocumentFixture.h"
#include "Commands.h"
#include "CustomDataRole.h"
#include "PlateAnalysisListWidget.h"
#include "QPlateGroupTreeModel.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QUndoStack>

#include <memory>

using namespace TestDocumentFixture;

// Lets the enum travel inside a QVariant, which is how QSignalSpy stores signal arguments and how
// choosing() reads the location back.
Q_DECLARE_METATYPE(CWellLocation::LocationType)

namespace {

// A shown panel on its own document. The test is declared before the panel, so the panel is
// destroyed first, while the document it displays is still held.
struct Panel
{
    QSharedPointer<CTest> test;
    PlateAnalysisListWidget panel;

    explicit Panel(QSharedPointer<SecurityPolicy> policy = {})
        : test(build(policy))
    {
        panel.setTest(test);
        // The panel is told whether it may edit; here that follows from the policy. No policy at
        // all means editable.
        panel.setEditable(!policy || policy->hasPermission(104));
        panel.resize(300, 500);
        panel.show();
        // Mouse clicks need a laid-out, visible view, so the constructor waits for the window
        // before a test can use positions.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
    }
    QAbstractItemModel* model() const { return panel.treeView()->model(); }
    // A row by its path of row numbers from the top.
    QModelIndex at(std::initializer_list<int> path) const
    {
        // Starts at the invalid root index and goes down one level per number: { 1, 1, 0 } is the
        // second plate, its second quadrant, and the first group in it. An empty path gives the
        // root.
        QModelIndex index;
        for (int row : path)
            index = model()->index(row, 0, index);
        return index;
    }
    void click(const QModelIndex& index)
    {
        QTreeView* view = panel.treeView();
        // Scrolling comes first because it also opens collapsed parents. An item that is not laid
        // out has an empty rectangle, and the click would miss it.
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }
};

// Menu entries as text, sub-menus as "title>" followed by their entries in brackets.
QStringList describe(const QMenu* menu)
{
    // Calls itself for sub-menus, so two levels come out as "Add as Sample Group > [Experiment 1 >
    // [Standard 1]]". Comparing such strings checks entries, nesting and order at once.
    QStringList result;
    for (QAction* action : menu->actions()) {
        if (action->menu())
            result.append(action->text() + QStringLiteral(" > [")
                + describe(action->menu()).join(QStringLiteral(", ")) + QLatin1Char(']'));
        else
            result.append(action->text());
    }
    return result;
}

// Follows the texts down the menu, one per level. It gives nullptr when a text is missing or the
// path goes on below an entry without a sub-menu. The path must not be empty, and the first entry
// with a matching text decides.
QAction* find(const QMenu* menu, const QStringList& path)
{
    for (QAction* action : menu->actions()) {
        if (action->text() != path.first())
            continue;
        if (path.size() == 1)
            return action;
        return action->menu() ? find(action->menu(), path.mid(1)) : nullptr;
    }
    return nullptr;
}

} // namespace

// Most tests pick a tree row by its path, click it or build its menu, and then look at the emitted
// signal, the action states or the document's undo stack. The panel itself is never asked for its
// data: names and counts are read from the tree model and the document, which must agree after
// each command.
class PlateAnalysisListWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        startUp();
        // Must run before the first spy on showPlateMapEditor is made, as the spy needs to know
        // the argument type at run time.
        qRegisterMetaType<CWellLocation::LocationType>();
    }
    void choosing_data();
    void choosing();
    void activateRow();
    void contextMenu_data();
    void contextMenu();
    void menuActionsPushCommands();
    void namesShowAsWritten();
    void removePlate_data();
    void removePlate();
    void editableAgain();
    void readOnly();
    void addAndRename();
};

// The tree under the 384-well plate has four quadrant rows first, 0 to 3, and then the groups that
// span quadrants. So { 1, 1 } gives location 2, while { 1, 4 } is a group and gives 0, like a
// plate row.
void PlateAnalysisListWidgetTest::choosing_data()
{
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("group");
    QTest::newRow("plate") << QList<int> { 0 } << plate96Name() << 0 << "";
    QTest::newRow("group under a plate") << QList<int> { 0, 1 } << plate96Name() << 0 << control96();
    QTest::newRow("second quadrant") << QList<int> { 1, 1 } << plate384Name() << 2 << "";
    QTest::newRow("group in the second quadrant")
        << QList<int> { 1, 1, 0 } << plate384Name() << 2 << control384();
    QTest::newRow("group across quadrants") << QList<int> { 1, 4 } << plate384Name() << 0 << standard384();
}

void PlateAnalysisListWidgetTest::choosing()
{
    QFETCH(QList<int>, path);
    QFETCH(QString, plate);
    QFETCH(int, location);
    QFETCH(QString, group);
    Panel panel;
    // Created after the panel is set up, so signals from filling the tree are not counted.
    QSignalSpy shown(&panel.panel, &PlateAnalysisListWidget::showPlateMapEditor);
    QModelIndex index;
    // Repeats the walk of Panel::at, which takes an initializer list and so cannot take a path
    // from a data row.
    for (int row : std::as_const(path))
        index = panel.model()->index(row, 0, index);
    panel.click(index);
    // A click may lead to more than one emission; only the last one has to name the chosen item.
    QVERIFY(shown.count() >= 1);
    const QList<QVariant> last = shown.last();
    QCOMPARE(last.at(0).toString(), plate);
    QCOMPARE(int(last.at(1).value<CWellLocation::LocationType>()), location);
    QCOMPARE(last.at(2).toString(), group);
    // Empty space emits nothing.
    shown.clear();
    QTest::mouseClick(panel.panel.treeView()->viewport(), Qt::LeftButton, {}, QPoint(150, 480));
    QCOMPARE(shown.count(), 0);
}

// Choosing from code must act like a click: it emits the signal, makes the row current and updates
// the text of the remove action.
void PlateAnalysisListWidgetTest::activateRow()
{
    Panel panel;
    QSignalSpy shown(&panel.panel, &PlateAnalysisListWidget::showPlateMapEditor);
    panel.panel.activateRow(1);
    QVERIFY(shown.count() >= 1);
    QCOMPARE(shown.last().at(0).toString(), plate384Name());
    QCOMPARE(panel.panel.treeView()->currentIndex(), panel.at({ 1 }));
    QCOMPARE(panel.panel.removePlateAction()->text(), QStringLiteral("Remove \"Plate 2\""));
}

void PlateAnalysisListWidgetTest::contextMenu_data()
{
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<QStringList>("entries");
    // An empty path means the root index. The result is a menu without entries, unlike the null
    // pointer a read-only panel gives.
    QTest::newRow("empty space") << QList<int> {} << QStringList();
    QTest::newRow("plate") << QList<int> { 0 } << QStringList { "Rename \"Plate 1\"" };
    QTest::newRow("quadrant") << QList<int> { 1, 0 } << QStringList { "Rename \"Quadrant 1\"" };
    // Every curve already has the group among its sample groups: no sub-menu at all.
    QTest::newRow("control used everywhere") << QList<int> { 0, 1 } << QStringList { "Rename \"Control 1\"" };
    QTest::newRow("control lacking in a curve") << QList<int> { 1, 1,
        0 } << QStringList { "Rename \"Control 2\"", "Add as Sample Group > [Experiment 1 > [Standard 1]]" };
    // A standard that the experiment already uses as its standard is not offered again.
    QTest::newRow("standard in use") << QList<int> { 0, 0 } << QStringList { "Rename \"Standard 1\"" };
    // This standard can become a new curve of the experiment or a sample group of the existing
    // curve, so both sub-menus appear, the second one level deeper to pick the curve.
    QTest::newRow("standard not used yet")
        << QList<int> { 1, 4 }
        << QStringList { "Rename \"Standard 2\"", "Add as Standard Curve > [Experiment 1]",
               "Add as Sample Group > [Experiment 1 > [Standard 1]]" };
}

void PlateAnalysisListWidgetTest::contextMenu()
{
    QFETCH(QList<int>, path);
    QFETCH(QStringList, entries);
    Panel panel;
    QModelIndex index;
    for (int row : std::as_const(path))
        index = panel.model()->index(row, 0, index);
    // The menu has no parent here, so the caller owns it and the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(panel.panel.createContextMenu(index, nullptr));
    QVERIFY(menu);
    QCOMPARE(describe(menu.get()), entries);
}

// Follows a menu choice through to the document. Each trigger must push one command, which is why
// the texts are read at stack positions 0 and 1.
void PlateAnalysisListWidgetTest::menuActionsPushCommands()
{
    Panel panel;
    std::unique_ptr<QMenu> menu(panel.panel.createContextMenu(panel.at({ 1, 4 }), nullptr));
    find(menu.get(), { "Add as Standard Curve", experimentName() })->trigger();
    QCOMPARE(panel.test->undoStack()->text(0), QStringLiteral("Add Standard Curve"));
    const CExperimentData* data = panel.test->experiments()->byId(TestDocumentFixture::experiment);
    QCOMPARE(data->curveCount(), 2);
    QCOMPARE(data->curves().at(1).standardName(), standard384());
    // A new curve lists its own standard among the sample groups as well.
    QVERIFY(data->curves().at(1).sampleGroups().contains(standard384()));

    std::unique_ptr<QMenu> second(panel.panel.createContextMenu(panel.at({ 1, 1, 0 }), nullptr));
    find(second.get(), { "Add as Sample Group", experimentName(), standard96() })->trigger();
    QCOMPARE(panel.test->undoStack()->text(1), QStringLiteral("Add Sample Group"));
    // The experiment is fetched again by id after the second command, rather than read through the
    // pointer taken before it.
    const ExperimentCurve curve
        = panel.test->experiments()->byId(TestDocumentFixture::experiment)->curves().at(0);
    QVERIFY(curve.sampleGroups().contains(control384()));
    // Colours are matched to sample groups by position, so both lists must grow together. The
    // added control gets the colour of its type.
    QCOMPARE(curve.sampleGroupColors().at(curve.sampleGroups().indexOf(control384())),
        CGroupData::colorForType(CGroupData::Control));
}

// "&" in a name from a file would mark a shortcut in the menu; it is doubled so it shows.
void PlateAnalysisListWidgetTest::namesShowAsWritten()
{
    Panel panel;
    // Both names are changed before the menu is built, since its texts are made at that moment.
    QVERIFY(panel.test->executeCommand(
        Commands::renameGroup(plate384, standard384(), QStringLiteral("R&D std"), panel.test->plates())));
    QVERIFY(panel.test->executeCommand(Commands::renameItem(
        experiment, experimentName(), QStringLiteral("A&B"), panel.test->experiments())));
    std::unique_ptr<QMenu> menu(panel.panel.createContextMenu(panel.at({ 1, 4 }), nullptr));
    // Group, experiment and sub-menu titles are all covered: "R&D std" becomes "R&&D std", and
    // "Standard 1" stays as it is.
    QCOMPARE(describe(menu.get()),
        QStringList({ "Rename \"R&&D std\"", "Add as Standard Curve > [A&&B]",
            "Add as Sample Group > [A&&B > [Standard 1]]" }));
}

void PlateAnalysisListWidgetTest::removePlate_data()
{
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<QStringList>("plates");
    QTest::addColumn<int>("emits");
    QTest::newRow("plate row") << QList<int> { 0 } << QStringList { plate384Name() } << 1;
    QTest::newRow("group row") << QList<int> { 0, 1 } << QStringList { plate96Name(), plate384Name() } << 0;
    QTest::newRow("quadrant row") << QList<int> { 1, 2 } << QStringList { plate96Name(), plate384Name() }
                                  << 0;
}

void PlateAnalysisListWidgetTest::removePlate()
{
    QFETCH(QList<int>, path);
    QFETCH(QStringList, plates);
    QFETCH(int, emits);
    Panel panel;
    QSignalSpy removed(&panel.panel, &PlateAnalysisListWidget::plateRemoved);
    QModelIndex index;
    for (int row : std::as_const(path))
        index = panel.model()->index(row, 0, index);
    panel.click(index);
    QCOMPARE(panel.panel.removePlateAction()->isEnabled(), path.size() == 1);
    // QAction::trigger() does nothing on a disabled action. Enabling it by force lets the call
    // reach the panel, which must itself refuse to remove anything for a group or quadrant row.
    panel.panel.removePlateAction()->setEnabled(true);
    panel.panel.removePlateAction()->trigger();
    QCOMPARE(removed.count(), emits);
    if (emits)
        QCOMPARE(removed.first().at(0).toString(), plate96Name());
    QCOMPARE(panel.test->plates()->names(), plates);
    // The tree must follow the document: one row left after a removal, two when nothing was
    // removed.
    QCOMPARE(panel.model()->rowCount(), int(plates.size()));
}

// A panel made read-only and then editable again enables removal on plate rows again.
void PlateAnalysisListWidgetTest::editableAgain()
{
    Panel panel;
    panel.panel.setEditable(false);
    // Each step clicks another row than before, so the selection really changes and the action
    // state is worked out again.
    panel.click(panel.at({ 1 }));
    QVERIFY(!panel.panel.removePlateAction()->isEnabled());
    panel.panel.setEditable(true);
    panel.click(panel.at({ 0 }));
    QVERIFY(panel.panel.removePlateAction()->isEnabled());
    panel.click(panel.at({ 0, 0 }));
    QVERIFY(!panel.panel.removePlateAction()->isEnabled());
}

// Read-only: choosing still opens pages, but there is no menu, no enabled action, no rename or drag.
void PlateAnalysisListWidgetTest::readOnly()
{
    Panel panel(PermissionPolicy::without(104));
    QVERIFY(!panel.panel.isEditable());
    QSignalSpy shown(&panel.panel, &PlateAnalysisListWidget::showPlateMapEditor);
    panel.click(panel.at({ 1, 1, 0 }));
    QVERIFY(shown.count() >= 1);
    // Read-only gives no menu object at all, so a caller has to check for null before showing it.
    QVERIFY(!panel.panel.createContextMenu(panel.at({ 1, 1, 0 }), nullptr));
    for (QAction* action :
        { panel.panel.removePlateAction(), panel.panel.renameAction(), panel.panel.createPlateAction() })
        QVERIFY(!action->isEnabled());
    const Qt::ItemFlags flags = panel.model()->flags(panel.at({ 1, 1, 0 }));
    QVERIFY(!flags.testFlag(Qt::ItemIsEditable));
    QVERIFY(!flags.testFlag(Qt::ItemIsDragEnabled));
    // Triggering the disabled action has no effect, so the document keeps its two plates.
    panel.panel.createPlateAction()->trigger();
    QCOMPARE(panel.test->plates()->count(), 2);
}

void PlateAnalysisListWidgetTest::addAndRename()
{
    Panel panel;
    panel.panel.createPlateAction()->trigger();
    QCOMPARE(panel.test->undoStack()->text(0), QStringLiteral("Add Plate"));
    QCOMPARE(panel.model()->rowCount(), 3);
    // The new plate comes last, at top-level row 2, and is already opened.
    QVERIFY(panel.panel.treeView()->isExpanded(panel.at({ 2 })));
    panel.click(panel.at({ 0, 2 }));
    panel.panel.renameAction()->trigger();
    // The edit field may be found as the index widget or as a line edit inside the view; either
    // shows that editing has begun.
    QVERIFY(panel.panel.treeView()->indexWidget(panel.at({ 0, 2 }))
        || panel.panel.treeView()->findChild<QLineEdit*>());
    // The edit key starts editing too; committing renames through the model.
    QVERIFY(panel.model()->setData(panel.at({ 0, 2 }), QStringLiteral("Sera A"), Qt::EditRole));
    // Position 1, because adding the plate took position 0. Opening the editor must not push a
    // step of its own.
    QCOMPARE(panel.test->undoStack()->text(1), QStringLiteral("Rename Group"));
}

// Creates the QApplication before any test runs; the widgets in Panel cannot be built without one.
QTEST_MAIN(PlateAnalysisListWidgetTest)
#include "tst_plateanalysislistwidget.moc"
