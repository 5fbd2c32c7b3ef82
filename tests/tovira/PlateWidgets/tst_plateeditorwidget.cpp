// The plate editor page: its key, its removal, the well actions and their permission, map and
// tables kept in step, group selection, the toolbar contract and its menus; and a picture of it.

#include "../common/PermissionPolicy.h"
#include "../common/TestDocumentFixture.h"
#include "../common/ViewInput.h"
#include "Commands.h"
#include "CustomDataRole.h"
#include "PlateEditorWidget.h"
#include "QGroupOptionsWidget.h"
#include "QPlateMapModel.h"
#include "QPlateTableView.h"
#include "QWellPlateWidget.h"
#include "ViewClipboard.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolBox>
#include <QUndoStack>

using namespace TestDocumentFixture;

namespace {

// Drives a shown plate editor page with clicks, focus changes and triggered actions, then reads
// the outcome from the document, its undo stack, the tables and the clipboard. The fixture struct
// holds a document and a page on it, the document declared first because the page is built from it
// and destroyed before it. Widgets and actions are looked up by object name, so those names are
// part of what the tests rely on. Focus matters throughout: a table that takes it empties the
// map's selection, which disables the well actions, so the click helper focuses the map before it
// clicks.
struct Page
{
    QSharedPointer<CTest> test;
    PlateEditorWidget page;

    explicit Page(int plate = plate96, CWellLocation::LocationType type = CWellLocation::WholePlate,
        QSharedPointer<SecurityPolicy> policy = {})
        : Page(build(policy), plate, type)
    {
    }
    Page(QSharedPointer<CTest> document, int plate, CWellLocation::LocationType type)
        : test(std::move(document))
        , page(plate, test, nullptr, type)
    {
        page.resize(1200, 800);
        page.show();
        // QVERIFY ends a failing function with a bare return, which a constructor allows. The
        // later focus and click steps need a visible window, since a hidden widget cannot hold the
        // focus.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCoreApplication::processEvents();
    }
    QAction* action(const char* name) const { return page.findChild<QAction*>(QLatin1String(name)); }
    QPlateTableView* map() const { return page.plateMap()->tableView(); }
    QTableView* table(const char* name) const { return page.findChild<QTableView*>(QLatin1String(name)); }
    // Goes through the page the stack shows at the moment instead of a table name, so a test can
    // compare the result with the table it expects to be in front.
    QTableView* visibleTable() const
    {
        return page.findChild<QStackedWidget*>(QStringLiteral("m_tableStackedWidget"))
            ->currentWidget()
            ->findChild<QTableView*>();
    }
    // Row and column count from 0 in the page's own map: on a quadrant page they are quadrant
    // cells, not plate wells.
    QModelIndex cell(int row, int column) const { return page.plateMap()->model()->index(row, column); }
    void click(int row, int column, Qt::KeyboardModifiers modifiers = {})
    {
        map()->setFocus();
        QCoreApplication::processEvents();
        ViewInput::click(map(), cell(row, column), modifiers);
    }
};

QStringList entries(const QList<QAction*>& actions)
{
    QStringList texts;
    for (QAction* action : actions)
        texts.append(action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

// Object names of the actions that need selected wells. Copy changes nothing in the document and
// works without the permission, so the permission test treats it apart.
const QStringList wellActions { "actionGroup_As_Standard", "actionGroup_As_Control", "actionGroup_As_Unknown",
    "actionClear_Wells", "actionCut", "actionCopy", "actionPaste" };

} // namespace

class PlateEditorWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    // Runs after each test function and each data row, so what one case copied is not on the
    // clipboard when the next begins.
    void cleanup() { QGuiApplication::clipboard()->clear(); }
    void editorKey_data();
    void editorKey();
    void keyFollowsPlateName();
    void noLongerValid_data();
    void noLongerValid();
    void actionsFollowSelection_data();
    void actionsFollowSelection();
    void focusIntoTable_data();
    void focusIntoTable();
    void highlightInTable_data();
    void highlightInTable();
    void analyteModes();
    void filterValues();
    void selectWellsWithGroup_data();
    void selectWellsWithGroup();
    void renumber_data();
    void renumber();
    void replicatesAndRightPanel();
    void clipboardWithTableFocus();
    void toolbarContract();
    void contextMenus();
    void shortcuts_data();
    void shortcuts();
    void optionsPanel();
    void picture();
};

void PlateEditorWidgetTest::editorKey_data()
{
    QTest::addColumn<QString>("plate");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("key");
    // The type travels as an int and is cast back in the test: 0 is the whole plate, 2 and 4 are
    // those quadrants. The key joins plate name, "Quad" and number without a space, so "Run A"
    // with 4 becomes "Run AQuad4".
    QTest::newRow("whole plate") << "Plate 1" << 0 << "Plate 1Quad0";
    QTest::newRow("quadrant 2") << "Plate 2" << 2 << "Plate 2Quad2";
    QTest::newRow("quadrant 4") << "Run A" << 4 << "Run AQuad4";
}

void PlateEditorWidgetTest::editorKey()
{
    QFETCH(QString, plate);
    QFETCH(int, type);
    QFETCH(QString, key);
    QCOMPARE(PlateEditorWidget::editorKey(plate, CWellLocation::LocationType(type)), key);
}

void PlateEditorWidgetTest::keyFollowsPlateName()
{
    Page page(plate384, CWellLocation::Quadrant2);
    // The test sets the key itself, so the later comparison shows the rename replacing the plate
    // name in it while the Quad2 ending stays.
    page.page.setObjectName(PlateEditorWidget::editorKey(plate384Name(), CWellLocation::Quadrant2));
    QVERIFY(page.test->executeCommand(
        Commands::renameItem(plate384, plate384Name(), QStringLiteral("Run B"), page.test->plates())));
    QCOMPARE(page.page.objectName(), QStringLiteral("Run BQuad2"));
    QCOMPARE(page.page.name(), QStringLiteral("Run B"));
    QCOMPARE(page.page.title(), QStringLiteral("Plate"));
}

void PlateEditorWidgetTest::noLongerValid_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("removePlate");
    QTest::addColumn<int>("emits");
    // A quadrant page loses its ground when the plate shrinks to 96 wells, whereas a whole-plate
    // page goes on with the smaller plate and ends with the plate's removal. The exact count of 1
    // also rules out a signal sent twice.
    QTest::newRow("quadrant page, plate made 96 wells") << 2 << false << 1;
    QTest::newRow("whole-plate page, plate made 96 wells") << 0 << false << 0;
    QTest::newRow("whole-plate page, plate removed") << 0 << true << 1;
}

void PlateEditorWidgetTest::noLongerValid()
{
    QFETCH(int, type);
    QFETCH(bool, removePlate);
    QFETCH(int, emits);
    Page page(plate384, CWellLocation::LocationType(type));
    // A second page on the same document but another plate must stay silent in each row, which
    // shows that a page tells a change to its own plate from one elsewhere.
    Page other(page.test, plate96, CWellLocation::WholePlate);
    QSignalSpy invalid(&page.page, &GenericTestDataWidget::dataNoLongerValid);
    QSignalSpy otherInvalid(&other.page, &GenericTestDataWidget::dataNoLongerValid);
    if (removePlate)
        QVERIFY(page.test->executeCommand(Commands::removePlate(plate384, page.test->plates())));
    else
        page.test->plates()->setPlateSize(plate384, CPlateData::Plate96);
    QCOMPARE(invalid.count(), emits);
    QCOMPARE(otherInvalid.count(), 0);
}

void PlateEditorWidgetTest::actionsFollowSelection_data()
{
    QTest::addColumn<bool>("permitted");
    QTest::newRow("with permission 104") << true;
    QTest::newRow("without permission 104") << false;
}

// Enabled at creation as far as permitted; then Copy follows the selection alone and the changing
// six follow it and the permission.
void PlateEditorWidgetTest::actionsFollowSelection()
{
    QFETCH(bool, permitted);
    Page page(plate96, CWellLocation::WholePlate, permitted ? nullptr : PermissionPolicy::without(104));
    for (const QString& name : wellActions) {
        if (name != QLatin1String("actionCopy"))
            QCOMPARE(page.action(qPrintable(name))->isEnabled(), permitted);
    }
    // Renumbering works on the whole plate, so its action depends on the permission alone and
    // keeps the same state with and without selected wells.
    QCOMPARE(page.action("actionRenumber_Replicates")->isEnabled(), permitted);
    page.click(2, 2);
    for (const QString& name : wellActions)
        QCOMPARE(
            page.action(qPrintable(name))->isEnabled(), permitted || name == QLatin1String("actionCopy"));
    page.page.plateMap()->clearSelection();
    page.page.updateButtonState();
    for (const QString& name : wellActions)
        QVERIFY(!page.action(qPrintable(name))->isEnabled());
    QCOMPARE(page.action("actionRenumber_Replicates")->isEnabled(), permitted);
    // Triggered anyway, nothing changes without the permission.
    page.click(4, 6);
    page.action("actionClear_Wells")->trigger();
    page.action("actionRenumber_Replicates")->trigger();
    // Both triggers together leave one undo step with the permission and none without it.
    QCOMPARE(page.test->undoStack()->count(), permitted ? 1 : 0);
    // The tables offer no editable cell without it.
    for (QTableView* table : { page.table("m_singleAnalyteTable"), page.table("m_multiAnalyteTable") }) {
        // Any editable cell sets this: the permitted case needs at least one in the table, while
        // the other case fails on the first one found.
        bool anyEditable = false;
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            for (int column = 0; column < table->model()->columnCount(); ++column)
                anyEditable
                    |= table->model()->flags(table->model()->index(row, column)).testFlag(Qt::ItemIsEditable);
        }
        QCOMPARE(anyEditable, permitted);
    }
}

void PlateEditorWidgetTest::focusIntoTable_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("multi-analyte table") << "m_multiAnalyteTable";
    QTest::newRow("single-analyte table") << "m_singleAnalyteTable";
}

void PlateEditorWidgetTest::focusIntoTable()
{
    QFETCH(QString, table);
    Page page;
    if (table == QLatin1String("m_singleAnalyteTable"))
        page.page.switchToSingleAnalyteMode();
    page.click(0, 0);
    // Shift extends the selection from the first well to this one: rows 0 to 1 by columns 0 to 1
    // give the 4 indexes checked below.
    page.click(1, 1, Qt::ShiftModifier);
    ViewInput::releaseModifiers(page.map()->viewport());
    QCOMPARE(page.page.plateMap()->selectedIndexes().size(), 4);
    QTableView* view = page.table(qPrintable(table));
    // A view gets its mouse events through its viewport, so the click goes there, at the cell's
    // centre in viewport coordinates.
    QTest::mouseClick(
        view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 3)).center());
    QVERIFY(view->hasFocus());
    QVERIFY(page.page.plateMap()->selectedIndexes().isEmpty());
    for (const QString& name : wellActions)
        QVERIFY2(!page.action(qPrintable(name))->isEnabled(), qPrintable(name));
    // These four do not work on selected wells, so losing the selection leaves them enabled.
    for (const char* name : { "actionRenumber_Replicates", "actionShow_Replicates", "actionHide_Replicates",
             "actionHide_Right_Panel" })
        QVERIFY(page.action(name)->isEnabled());
}

void PlateEditorWidgetTest::highlightInTable_data()
{
    QTest::addColumn<int>("plate");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QList<QPoint>>("cells"); // (column, row) clicked in order, Ctrl after the first
    QTest::addColumn<QString>("rowText");
    QTest::addColumn<QString>("columnText");
    // Point (2, 0) is column 2, row 0, which the table shows as row A, column 3, because its
    // labels count from 1. Well B1 is clicked before it, so a table that followed the first click
    // would show B and 1.
    QTest::newRow("multi, last of two")
        << plate96 << 0 << false << QList<QPoint> { { 0, 1 }, { 2, 0 } } << "A"
        << "3";
    QTest::newRow("single, last of two")
        << plate96 << 0 << true << QList<QPoint> { { 2, 0 }, { 4, 3 } } << "D"
        << "5";
    // Quadrant 2 cell (1, 5) is plate C12: found by its quadrant row B and column 6.
    QTest::newRow("quadrant 2") << plate384 << 2 << false << QList<QPoint> { { 5, 1 } } << "B"
                                << "6";
}

// The visible table selects the rows of the well selected last (both rows of it in the
// multi-analyte table, the rows of every analyte in the single-analyte one).
void PlateEditorWidgetTest::highlightInTable()
{
    QFETCH(int, plate);
    QFETCH(int, type);
    QFETCH(bool, single);
    QFETCH(QList<QPoint>, cells);
    QFETCH(QString, rowText);
    QFETCH(QString, columnText);
    Page page(plate, CWellLocation::LocationType(type));
    if (single)
        page.page.switchToSingleAnalyteMode();
    // A point holds the column as x and the row as y, while click takes the row first.
    page.click(cells.first().y(), cells.first().x());
    for (int i = 1; i < cells.size(); ++i)
        page.click(cells.at(i).y(), cells.at(i).x(), Qt::ControlModifier);
    ViewInput::releaseModifiers(page.map()->viewport());
    QTableView* table = page.visibleTable();
    QCOMPARE(table, page.table(single ? "m_singleAnalyteTable" : "m_multiAnalyteTable"));
    // selectedRows returns a row only if all its columns are selected, so the count also proves
    // that whole rows are highlighted, not single cells.
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    // Both analytes' rows in the single-analyte table, both rows of the well in the other.
    QCOMPARE(rows.size(), 2);
    for (const QModelIndex& row : rows) {
        QCOMPARE(row.sibling(row.row(), 0).data().toString(), rowText);
        QCOMPARE(row.sibling(row.row(), 1).data().toString(), columnText);
    }
}

void PlateEditorWidgetTest::analyteModes()
{
    auto empty = newTest();
    const int plate = empty->plates()->addDefault();
    Page page(empty, plate, CWellLocation::WholePlate);
    auto* stack = page.page.findChild<QStackedWidget*>(QStringLiteral("m_tableStackedWidget"));
    // Index 0 is the single-analyte page and 1 the multi-analyte one. A new page starts on 1 even
    // for a document without analytes; their absence matters only when switching back to it.
    QCOMPARE(stack->currentIndex(), 1);
    page.page.switchToSingleAnalyteMode();
    QCOMPARE(stack->currentIndex(), 0);
    // No analyte: the single-analyte page stays.
    page.page.switchToMultiAnalyteMode();
    QCOMPARE(stack->currentIndex(), 0);
    empty->analytes()->add(QStringLiteral("A"));
    page.page.switchToMultiAnalyteMode();
    QCOMPARE(stack->currentIndex(), 1);
}

void PlateEditorWidgetTest::filterValues()
{
    Page page;
    QCOMPARE(page.page.filterValues(), QStringList({ "Expected Concentration", "Dilution Factor" }));
    QTableView* multi = page.table("m_multiAnalyteTable");
    const int all = multi->model()->rowCount();
    page.page.applyFilterValue(QStringLiteral("Dilution Factor"));
    // A well fills two rows in this table, one for each filter value, so filtering by one value
    // leaves exactly half.
    QCOMPARE(multi->model()->rowCount(), all / 2);
    for (int row = 0; row < multi->model()->rowCount(); ++row)
        QCOMPARE(
            multi->model()->index(row, 0).data(ColumnNameRole).toString(), QStringLiteral("Dilution Factor"));
    page.page.switchToSingleAnalyteMode();
    // The same call takes an analyte's name in this mode, where the multi-analyte table took the
    // name of a value column.
    page.page.applyFilterValue(tnfName());
    QTableView* single = page.table("m_singleAnalyteTable");
    // Without this check the loop below would also pass on an empty table.
    QVERIFY(single->model()->rowCount() > 0);
    for (int row = 0; row < single->model()->rowCount(); ++row)
        QCOMPARE(single->model()->index(row, 0).data(AnalyteNameRole).toString(), tnfName());
}

void PlateEditorWidgetTest::selectWellsWithGroup_data()
{
    QTest::addColumn<int>("plate");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("wells");
    QTest::newRow("empty name") << plate96 << 0 << "" << QStringList();
    QTest::newRow("group of another plate") << plate96 << 0 << control384() << QStringList();
    QTest::newRow("unknown name") << plate96 << 0 << "Nothing" << QStringList();
    QTest::newRow("control on its plate")
        << plate96 << 0 << control96() << QStringList { "A3", "A4", "B3", "B4" };
    // Wells are named by their place on the 384-well plate even on a quadrant page. A quadrant
    // takes every second row and column, hence J, L, N and 17, 19.
    QTest::newRow("group in quadrant 3")
        << plate384 << 3 << unknown384() << QStringList { "J17", "J19", "L17", "L19", "N17", "N19" };
}

void PlateEditorWidgetTest::selectWellsWithGroup()
{
    QFETCH(int, plate);
    QFETCH(int, type);
    QFETCH(QString, group);
    QFETCH(QStringList, wells);
    Page page(plate, CWellLocation::LocationType(type));
    page.page.selectWellsWithGroup(group);
    QList<CWellLocation> selected = page.page.plateMap()->selectedLocations();
    // The order in which the map reports its selection is not part of the check. Sorting puts row
    // before column, as in A3, A4, B3, B4, and the current cell is compared with the last of
    // these.
    std::sort(selected.begin(), selected.end());
    QStringList names;
    for (const CWellLocation& well : std::as_const(selected))
        names.append(well.toString());
    QCOMPARE(names, wells);
    if (wells.isEmpty())
        return;
    QVERIFY(page.map()->hasFocus());
    // The current cell is translated through the model, because on a quadrant page its row and
    // column are not the plate's. It has to be B4 for the control and N19 for the group in
    // quadrant 3.
    const CWellLocation current
        = page.page.plateMap()->model()->locationsForIndexes({ page.map()->currentIndex() }).first();
    QCOMPARE(current.toString(), wells.last());
    QVERIFY(page.action("actionCopy")->isEnabled());
}

void PlateEditorWidgetTest::renumber_data()
{
    QTest::addColumn<bool>("withSelection");
    QTest::newRow("with selection") << true;
    QTest::newRow("without selection") << false;
}

void PlateEditorWidgetTest::renumber()
{
    QFETCH(bool, withSelection);
    auto test = build();
    // Leave a gap in the numbering: clear the control wells (numbers 9 and 10).
    test->plates()->resetWells(plate96, TestDocumentFixture::block(0, 1, 2, 3));
    // The wells were cleared directly on the plates, not through a command, so the undo stack is
    // still empty and the count of 1 below belongs to the renumbering.
    Page page(test, plate96, CWellLocation::WholePlate);
    // The expected numbers are the same either way: with only A1 selected, the unknowns from A5 to
    // D6 are renumbered too.
    if (withSelection)
        page.click(0, 0);
    page.action("actionRenumber_Replicates")->trigger();
    QCOMPARE(test->undoStack()->count(), 1);
    QCOMPARE(test->undoStack()->text(0), QStringLiteral("Renumber Replicates"));
    // The unknowns, 11 to 14 before, follow the standards' 1 to 8 at once.
    QCOMPARE(test->plates()->byId(plate96)->well(CWellLocation(QStringLiteral("A5"))).replicateGroup(), 9);
    QCOMPARE(test->plates()->byId(plate96)->well(CWellLocation(QStringLiteral("D6"))).replicateGroup(), 12);
    test->undoStack()->undo();
    QCOMPARE(test->plates()->byId(plate96)->well(CWellLocation(QStringLiteral("D6"))).replicateGroup(), 14);
}

void PlateEditorWidgetTest::replicatesAndRightPanel()
{
    Page page;
    QTableView* multi = page.table("m_multiAnalyteTable");
    const int hidden = multi->model()->rowCount();
    page.action("actionShow_Replicates")->trigger();
    // While replicates are hidden, the wells of a group share one set of rows. Groups here have
    // two wells, so showing them doubles the rows.
    QCOMPARE(multi->model()->rowCount(), hidden * 2);
    page.page.switchToSingleAnalyteMode();
    // The action was triggered with the other table in front, yet this one has followed. 14
    // replicate groups of 2 wells with 2 analytes make 14 x 2 x 2 = 56 rows, and hiding the
    // replicates leaves 14 x 2 = 28.
    QCOMPARE(page.table("m_singleAnalyteTable")->model()->rowCount(), 56);
    page.action("actionHide_Replicates")->trigger();
    QCOMPARE(multi->model()->rowCount(), hidden);
    QCOMPARE(page.table("m_singleAnalyteTable")->model()->rowCount(), 28);
    QToolBox* tools = page.page.toolBoxWidget();
    QVERIFY(tools->isVisible());
    page.action("actionHide_Right_Panel")->trigger();
    QVERIFY(!tools->isVisible());
    page.action("actionHide_Right_Panel")->trigger();
    QVERIFY(tools->isVisible());
}

// With a table focused, Copy puts the table's text on the clipboard and Cut does nothing.
void PlateEditorWidgetTest::clipboardWithTableFocus()
{
    Page page;
    QTableView* multi = page.table("m_multiAnalyteTable");
    page.click(0, 0);
    multi->setFocus();
    QVERIFY(multi->hasFocus());
    QVERIFY(page.page.plateMap()->selectedIndexes().isEmpty());
    multi->selectionModel()->select(multi->model()->index(0, 5), QItemSelectionModel::ClearAndSelect);
    // The action went disabled when the map lost its selection. It is enabled by hand, here and
    // for Copy below, so that the trigger reaches the page and the focus alone decides what
    // happens.
    page.action("actionCut")->setEnabled(true);
    page.action("actionCut")->trigger();
    QCOMPARE(page.test->undoStack()->count(), 0);
    page.action("actionCopy")->setEnabled(true);
    page.action("actionCopy")->trigger();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // The CopyWells format marks copied wells, so its absence shows that the text came from the
    // table.
    QVERIFY(!data->hasFormat(QStringLiteral("CopyWells")));
    QCOMPARE(data->text().trimmed(), multi->model()->index(0, 5).data().toString());
    // Two empty texts would also compare equal, so the cell has to hold something for the
    // comparison to count.
    QVERIFY(!data->text().trimmed().isEmpty());
    // With the plate map focused, Cut copies the wells and clears them as one step.
    page.click(0, 2);
    // The click on A3 gave the map its focus and a selection again, so Cut needs no help this
    // time. A3 is a control well, so clearing it is a real change.
    page.action("actionCut")->trigger();
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("CopyWells")));
    // As this is the first step on the stack, it also shows that the earlier Cut left nothing
    // there.
    QCOMPARE(page.test->undoStack()->text(0), QStringLiteral("Clear Wells"));
}

void PlateEditorWidgetTest::toolbarContract()
{
    Page page;
    QToolBar bar;
    page.page.populateToolBar(&bar);
    // The leading separator sets the page's entries off from those already in a bar or menu. The
    // bar's list equals the edit menu's followed by the view menu's, so an action added to the
    // page's bar and one of these menus changes two lists here.
    QCOMPARE(entries(bar.actions()),
        QStringList({ "|", "Group As Standard...", "Group As Control", "Group As Unknown", "Clear Wells", "|",
            "Cut", "Copy", "Paste", "|", "Renumber Replicates", "|", "Show Replicates", "Hide Replicates",
            "|", "Toggle Right Panel" }));
    QMenu edit;
    page.page.populateEditMenu(&edit);
    QCOMPARE(entries(edit.actions()),
        QStringList({ "|", "Group As Standard...", "Group As Control", "Group As Unknown", "Clear Wells", "|",
            "Cut", "Copy", "Paste", "|", "Renumber Replicates" }));
    QMenu view;
    page.page.populateViewMenu(&view);
    QCOMPARE(entries(view.actions()),
        QStringList({ "|", "Show Replicates", "Hide Replicates", "|", "Toggle Right Panel" }));
    QMenu exports;
    QMenu imports;
    page.page.populateExportMenu(&exports);
    page.page.populateImportMenu(&imports);
    // A fresh QMenu is enabled, so it is the populate calls that turn both menus off.
    QVERIFY(!exports.isEnabled());
    QVERIFY(!imports.isEnabled());
    QCOMPARE(page.action("actionCut")->toolTip(), QStringLiteral("Cut Wells"));
    QCOMPARE(page.action("actionRenumber_Replicates")->toolTip(),
        QStringLiteral("Renumber replicate Well IDs starting from 1"));
    QVERIFY(!page.action("actionGroup_As_Standard")->icon().isNull());
}

void PlateEditorWidgetTest::contextMenus()
{
    Page page;
    // A menu made without a parent belongs to the caller, hence the unique_ptr. Declared after the
    // page, it is destroyed before the page and its actions.
    std::unique_ptr<QMenu> map(page.page.createPlateMapMenu(nullptr));
    QCOMPARE(entries(map->actions()),
        QStringList({ "Group As Standard...", "Group As Control", "Group As Unknown", "Clear Wells", "|",
            "Cut", "Copy", "Paste" }));
    std::unique_ptr<QMenu> table(page.page.createTableMenu(nullptr));
    QCOMPARE(entries(table->actions()), QStringList({ "Show Replicates", "Hide Replicates" }));
}

void PlateEditorWidgetTest::shortcuts_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("shortcut");
    QTest::newRow("standard") << "actionGroup_As_Standard"
                              << "Ctrl+D";
    QTest::newRow("control") << "actionGroup_As_Control"
                             << "Ctrl+F";
    QTest::newRow("unknown") << "actionGroup_As_Unknown"
                             << "Ctrl+G";
    QTest::newRow("clear") << "actionClear_Wells"
                           << "Ctrl+Shift+X";
    QTest::newRow("cut") << "actionCut"
                         << "Ctrl+X";
    QTest::newRow("copy") << "actionCopy"
                          << "Ctrl+C";
    QTest::newRow("paste") << "actionPaste"
                           << "Ctrl+V";
    QTest::newRow("panel") << "actionHide_Right_Panel"
                           << "Alt+2";
    QTest::newRow("renumber") << "actionRenumber_Replicates"
                              << "Ctrl+Shift+R";
    QTest::newRow("hide replicates") << "actionHide_Replicates"
                                     << "";
}

void PlateEditorWidgetTest::shortcuts()
{
    QFETCH(QString, action);
    QFETCH(QString, shortcut);
    Page page;
    // Comparing key sequences instead of texts ignores differences in how a shortcut is spelled.
    QCOMPARE(page.action(qPrintable(action))->shortcut(), QKeySequence(shortcut));
}

void PlateEditorWidgetTest::optionsPanel()
{
    Page page(plate384, CWellLocation::WholePlate);
    auto* options = new QGroupOptionsWidget(&page.page);
    // Binding hands the panel's settings to the page; from an untouched panel these are no skips
    // and a new group.
    options->setPlateEditor(&page.page);
    // The tool box takes the panel over as its first item, so the test does not delete it.
    page.page.toolBoxWidget()->insertItem(0, options, QStringLiteral("Editor Options"));
    QCOMPARE(page.map()->rowSkip(), 0);
    QCOMPARE(page.map()->columnSkip(), 0);
    QCOMPARE(page.page.plateMap()->newGroupMode(), GroupOptions::NewGroup);
}

// The page on the 384-well plate with all three group kinds, saved for a person to look at.
void PlateEditorWidgetTest::picture()
{
    Page page(plate384, CWellLocation::WholePlate);
    page.page.resize(1500, 900);
    auto* options = new QGroupOptionsWidget(&page.page);
    options->setPlateEditor(&page.page);
    page.page.toolBoxWidget()->insertItem(
        0, options, QIcon(QStringLiteral(":/resources/Settings-48.png")), QStringLiteral("Editor Options"));
    // Puts a selection into the picture. The events are processed afterwards so that pending
    // layout and selection changes are in place before the page is grabbed.
    page.page.selectWellsWithGroup(control384());
    QCoreApplication::processEvents();
    // TOVIRA_BIN_DIR has to be a string literal, as it is joined to the rest of the path at
    // compile time.
    const QString folder = QStringLiteral(TOVIRA_BIN_DIR "/../screenshots");
    QDir().mkpath(folder);
    const QImage image = page.page.grab().toImage();
    QVERIFY(!image.isNull());
    QVERIFY(image.save(folder + QStringLiteral("/plate_editor_384.png")));
    // For a look on a real display (xvfb-run): keep the page up for the given seconds.
    if (const int seconds = qEnvironmentVariableIntValue("TOVIRA_LOOK_SECONDS"); seconds > 0) {
        page.page.move(0, 0);
        // qWait goes on processing events, so the page still repaints and reacts; a value of 5
        // gives 5000 ms. An unset variable reads as 0 and skips the wait, so an unattended run is
        // not held up.
        QTest::qWait(seconds * 1000);
    }
    // Builds a document of its own, so the selection made above does not show in the quadrant's
    // picture.
    Page quadrant(plate384, CWellLocation::Quadrant3);
    QVERIFY(quadrant.page.grab().save(folder + QStringLiteral("/plate_editor_384_quadrant3.png")));
}

QTEST_MAIN(PlateEditorWidgetTest)
#include "tst_plateeditorwidget.moc"
