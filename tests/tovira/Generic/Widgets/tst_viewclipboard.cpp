/*
 * Checks copying from and pasting into table and tree views, and a table view that keeps its first
 * column in place while scrolling. The copy tests select cells and compare the text that
 * copyTableSelection() returns. The paste tests put text on the system clipboard, run
 * pasteIntoTable() and look at the cells or at the recorded setData() calls. Later tests send key
 * events through the views' event filters and compare the frozen column's view with the main one.
 * The clipboard is shared, so each test that pastes sets its text first.
 */
#include "CustomDataRole.h"
#include "FrozenColumnTableView.h"
#include "QCopyableTableView.h"
#include "QCopyableTreeView.h"
#include "ViewClipboard.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

namespace {

// Records every setData call, as the plate tables see a paste.
class RecordingModel : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;

    struct Call
    {
        int row;
        int column;
        QString value;
        int role;
    };
    QList<Call> calls;

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        calls.append({ index.row(), index.column(), value.toString(), role });
        // Whatever role came in, the value is stored under EditRole, so pasted text shows up as
        // the cell's normal text. A plain QStandardItemModel would file it under the batch role
        // instead.
        return QStandardItemModel::setData(index, value, Qt::EditRole);
    }
};

// Columns A, B and C with cells "1a", "1b", "1c" and so on.
void fillLettered(QStandardItemModel& model, int rows)
{
    model.setColumnCount(3);
    model.setHorizontalHeaderLabels({ "A", "B", "C" });
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 3; ++c)
            model.setItem(r, c, new QStandardItem(QString::number(r + 1) + QChar('a' + c)));
    }
}

QKeyEvent keyFor(QKeySequence::StandardKey key)
{
    // The shortcut is asked from Qt because Copy and Paste can be bound differently per platform.
    // The first binding is enough here.
    const QKeyCombination combination = QKeySequence(key)[0];
    return QKeyEvent(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
}

} // namespace

class TestViewClipboard : public QObject
{
    Q_OBJECT

private slots:
    // Slots ending in _data are not tests themselves. They fill the table of rows for the test of
    // the same name.
    void copyExamples();
    void copyWritesOneLinePerSelectedRow();
    void copyCheckStates_data();
    void copyCheckStates();
    void copyUsesDelegateTextInCLocale();
    void copyCollapsedTree();
    void copyHeaderLine_data();
    void copyHeaderLine();
    void pasteSpreadsheetText_data();
    void pasteSpreadsheetText();
    void pasteSingleValue();
    void pasteBlockAtEdgeAndReadOnly();
    void roundTrip();
    void keys();
    void frozenColumn();
};

void TestViewClipboard::copyExamples()
{
    QStandardItemModel model;
    fillLettered(model, 3);
    QCopyableTableView view;
    view.setModel(&model);
    view.setColumnHidden(2, true);

    // Nothing is selected yet, and that gives an empty string, not a header line.
    QCOMPARE(copyTableSelection(&view, false, false, "\t", QLocale::c()), QString());

    view.selectAll();
    // Two output forms appear in this test. Whole columns selected give a header line and no line
    // break at the end, while a single cell gives no header and ends its line with a break.
    QCOMPARE(copyTableSelection(&view, false, false, "\t", QLocale::c()),
        QStringLiteral("A\tB\n1a\t1b\n2a\t2b\n3a\t3b"));

    view.selectionModel()->select(model.index(1, 1), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(copyTableSelection(&view, false, false, "\t", QLocale::c()), QStringLiteral("2b\n"));

    // The hidden column stays out even when selected on its own.
    view.selectionModel()->select(model.index(0, 2), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(copyTableSelection(&view, false, false, "\t", QLocale::c()), QString());
}

void TestViewClipboard::copyWritesOneLinePerSelectedRow()
{
    QStandardItemModel model;
    fillLettered(model, 4);
    model.item(1, 0)->setText(QString());
    model.item(2, 0)->setText(QString());
    QCopyableTableView view;
    view.setModel(&model);
    auto* selection = view.selectionModel();
    for (int r = 0; r < 4; ++r)
        selection->select(model.index(r, 0), QItemSelectionModel::Select);
    // Whole column A is selected: header line, then every row keeps its own line.
    QCOMPARE(copyTableSelection(&view, false, false, "\t", QLocale::c()), QStringLiteral("A\n1a\n\n\n4a"));

    selection->clearSelection();
    // The first row has only column B selected, so it writes "1b" with no separator for the
    // unselected A. The second row has both selected, with an empty A.
    selection->select(model.index(0, 1), QItemSelectionModel::Select);
    selection->select(model.index(1, 0), QItemSelectionModel::Select);
    selection->select(model.index(1, 1), QItemSelectionModel::Select);
    // An empty first field still takes its place before the separator.
    QCOMPARE(copyTableSelection(&view, false, false, "\t", QLocale::c()), QStringLiteral("1b\n\t2b\n"));
}

void TestViewClipboard::copyCheckStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("expected");
    // The check item has no text of its own. Only the full check mark is copied as a word; the
    // other two states give an empty field.
    QTest::newRow("checked") << int(Qt::Checked) << "true";
    QTest::newRow("unchecked") << int(Qt::Unchecked) << "";
    QTest::newRow("partially") << int(Qt::PartiallyChecked) << "";
}

void TestViewClipboard::copyCheckStates()
{
    QFETCH(int, state);
    QFETCH(QString, expected);
    QStandardItemModel model(1, 2);
    auto* check = new QStandardItem;
    check->setCheckable(true);
    check->setCheckState(Qt::CheckState(state));
    model.setItem(0, 0, check);
    model.setItem(0, 1, new QStandardItem("x"));
    QCopyableTableView view;
    view.setModel(&model);
    view.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select);
    view.selectionModel()->select(model.index(0, 1), QItemSelectionModel::Select);
    // Selecting the only row selects whole columns, hence the header line.
    QCOMPARE(copyTableSelection(&view, false, false, "\t", QLocale::c()), "1\t2\n" + expected + "\tx");
}

void TestViewClipboard::copyUsesDelegateTextInCLocale()
{
    // Under the German default, 1234.5 would be written with a decimal comma. The copy must follow
    // the locale passed to it, not the default one.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, new QStandardItem);
    // A double is stored rather than text, so the number is formatted at the time of copying.
    model.item(0, 0)->setData(1234.5, Qt::DisplayRole);
    QCopyableTableView view;
    view.setModel(&model);
    view.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select);
    QCOMPARE(copyTableSelection(&view, false, false, "\t", QLocale::c()), QStringLiteral("1\n1234.5"));
    // The default locale applies to the whole process, so it is set back for the tests that
    // follow.
    QLocale::setDefault(QLocale::c());
}

void TestViewClipboard::copyCollapsedTree()
{
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({ "Group", "Well" });
    auto* standards = new QStandardItem("Standards");
    standards->appendRow({ new QStandardItem("S1"), new QStandardItem("A1") });
    standards->appendRow({ new QStandardItem("S1"), new QStandardItem("A2") });
    model.appendRow({ standards, new QStandardItem("") });
    model.appendRow({ new QStandardItem("Unknowns"), new QStandardItem("") });
    QCopyableTreeView view(false);
    view.setModel(&model);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The children are not visible now, but they stay selectable through the selection model. A
    // copy that walked only visible rows would lose S1.
    view.collapseAll();
    QItemSelection all;
    all.select(model.index(0, 0), model.index(1, 1));
    // A selection range lies under a single parent, so the rows below Standards need a range of
    // their own.
    all.select(model.index(0, 0, model.index(0, 0)), model.index(1, 1, model.index(0, 0)));
    view.selectionModel()->select(all, QItemSelectionModel::Select);
    // Child rows follow directly after their parent, before the next top-level row. Standards has
    // an empty second column and keeps its separator.
    QCOMPARE(copyTableSelection(&view, false, false, "\t", QLocale::c()),
        QStringLiteral("Group\tWell\nStandards\t\nS1\tA1\nS1\tA2\nUnknowns\t"));
}

void TestViewClipboard::copyHeaderLine_data()
{
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QString>("expected");
    // The separator goes only between texts: an empty header text adds none after it.
    QTest::newRow("all named") << QStringList { "A", "B", "C" } << "A\tB\tC\n1a\t1b\t1c";
    // The empty first text adds no tab, so the header line has two fields above data rows that
    // still have three.
    QTest::newRow("first empty") << QStringList { "", "B", "C" } << "B\tC\n1a\t1b\t1c";
    QTest::newRow("middle empty") << QStringList { "A", "", "C" } << "A\tC\n1a\t1b\t1c";
    // A and B each put a tab after themselves because another column follows. The empty last text
    // adds nothing, and the line ends in that tab.
    QTest::newRow("last empty") << QStringList { "A", "B", "" } << "A\tB\t\n1a\t1b\t1c";
    QTest::newRow("two empty first") << QStringList { "", "", "C" } << "C\n1a\t1b\t1c";
}

void TestViewClipboard::copyHeaderLine()
{
    QFETCH(QStringList, headers);
    QFETCH(QString, expected);
    QStandardItemModel model;
    fillLettered(model, 1);
    model.setHorizontalHeaderLabels(headers);
    QCopyableTableView view;
    view.setModel(&model);
    view.selectAll();
    QCOMPARE(copyTableSelection(&view, false, false, "\t", QLocale::c()), expected);
}

void TestViewClipboard::pasteSpreadsheetText_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QStringList>("expectedRows");

    // The line break at the end closes the second row and does not start a third, so row 3 keeps
    // its old cells. CRLF and LF give the same result.
    QTest::newRow("spreadsheet CRLF") << "x1\ty1\r\nx2\ty2\r\n"
                                      << QStringList { "x1|y1|1c", "x2|y2|2c", "3a|3b|3c" };
    QTest::newRow("plain LF, no final break")
        << "x1\ty1\nx2\ty2" << QStringList { "x1|y1|1c", "x2|y2|2c", "3a|3b|3c" };
    // The text before the first tab is an empty field, which is written and clears "1a". Skipping
    // it would shift y1 and y2 one column to the left.
    QTest::newRow("leading empty field") << "\ty1\ty2\r\n"
                                         << QStringList { "|y1|y2", "2a|2b|2c", "3a|3b|3c" };
    // An empty line is a row with one empty field: it clears "2a" and leaves "2b" and "2c" alone.
    QTest::newRow("empty line in the middle") << "x1\n\nx3\n"
                                              << QStringList { "x1|1b|1c", "|2b|2c", "x3|3b|3c" };
    // Blanks belong to the value, so the fields are "x1 " and " y1". Only tabs and line breaks
    // divide the text.
    QTest::newRow("trailing blanks kept") << "x1 \t y1\n"
                                          << QStringList { "x1 | y1|1c", "2a|2b|2c", "3a|3b|3c" };
}

void TestViewClipboard::pasteSpreadsheetText()
{
    QFETCH(QString, clipboard);
    QFETCH(QStringList, expectedRows);
    RecordingModel model;
    fillLettered(model, 3);
    QCopyableTableView view;
    view.setModel(&model);
    // The selected cell is the top left corner of the paste; the block spreads right and down from
    // it.
    view.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select);
    QGuiApplication::clipboard()->setText(clipboard);
    pasteIntoTable(&view);

    QStringList rows;
    for (int r = 0; r < 3; ++r) {
        QStringList cells;
        for (int c = 0; c < 3; ++c)
            cells << model.index(r, c).data().toString();
        rows << cells.join('|');
    }
    QCOMPARE(rows, expectedRows);
    // The size is checked first because first() and last() need a list with entries, and because
    // the batch roles are used only for pastes of more than one cell.
    QVERIFY(model.calls.size() > 1);
    QCOMPARE(model.calls.first().role, int(PasteFirstRole));
    QCOMPARE(model.calls.last().role, int(PasteLastRole));
    // A block of 2 by 2 gives First, Next, Next, Last. With two cells there is no middle, and the
    // loop does not run.
    for (int i = 1; i < model.calls.size() - 1; ++i)
        QCOMPARE(model.calls.at(i).role, int(PasteNextRole));
}

void TestViewClipboard::pasteSingleValue()
{
    RecordingModel model;
    fillLettered(model, 3);
    QCopyableTableView view;
    view.setModel(&model);
    QItemSelection block;
    // Four cells are selected, but the single value goes only to the top left one at (1, 1) and
    // does not fill the block. It arrives under the ordinary EditRole, with its line break
    // removed.
    block.select(model.index(1, 1), model.index(2, 2));
    view.selectionModel()->select(block, QItemSelectionModel::Select);
    QGuiApplication::clipboard()->setText("v\r\n");
    pasteIntoTable(&view);
    QCOMPARE(model.calls.size(), 1);
    QCOMPARE(model.calls.at(0).row, 1);
    QCOMPARE(model.calls.at(0).column, 1);
    QCOMPARE(model.calls.at(0).value, QStringLiteral("v"));
    QCOMPARE(model.calls.at(0).role, int(Qt::EditRole));
}

void TestViewClipboard::pasteBlockAtEdgeAndReadOnly()
{
    RecordingModel model;
    fillLettered(model, 3);
    model.item(2, 2)->setEditable(false);
    QCopyableTableView view;
    view.setModel(&model);
    view.selectionModel()->select(model.index(1, 1), QItemSelectionModel::Select);
    // Nine values start at (1, 1) of a 3 by 3 table. The values r and u fall beyond the last
    // column and v, w and x beyond the last row. Of the four that fit, t would land on the
    // read-only cell (2, 2) and is skipped.
    QGuiApplication::clipboard()->setText("p\tq\tr\ns\tt\tu\nv\tw\tx\n");
    pasteIntoTable(&view);

    QCOMPARE(model.calls.size(), 3);
    // The last role goes to the last cell really written, here "s" at (2, 1), not to the last cell
    // of the block. A model that finishes its batch on that role would otherwise wait for a call
    // that never comes.
    const QList<std::tuple<int, int, QString, int>> expected { { 1, 1, "p", PasteFirstRole },
        { 1, 2, "q", PasteNextRole }, { 2, 1, "s", PasteLastRole } };
    for (int i = 0; i < 3; ++i) {
        const auto& call = model.calls.at(i);
        QCOMPARE(std::make_tuple(call.row, call.column, call.value, call.role), expected.at(i));
    }
    QCOMPARE(model.item(2, 2)->text(), QStringLiteral("3c"));
}

void TestViewClipboard::roundTrip()
{
    // Copy a block with empty cells from one table and paste it into another: every
    // value lands in the cell it came from.
    QStandardItemModel source;
    // Four rows are filled but three are selected below, so no column is fully selected and the
    // copied text has no header line. A header would be pasted as a row of data.
    fillLettered(source, 4);
    source.item(0, 0)->setText(QString());
    source.item(1, 0)->setText(QString());
    source.item(1, 1)->setText(QString());
    QCopyableTableView from;
    from.setModel(&source);
    QItemSelection block;
    block.select(source.index(0, 0), source.index(2, 1));
    from.selectionModel()->select(block, QItemSelectionModel::Select);
    const QString copied = copyTableSelection(&from, false, false, "\t", QLocale::c());
    QCOMPARE(copied, QStringLiteral("\t1b\n\t\n3a\t3b\n"));

    QStandardItemModel target(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            target.setItem(r, c, new QStandardItem("old"));
    QCopyableTableView to;
    to.setModel(&target);
    to.selectionModel()->select(target.index(0, 0), QItemSelectionModel::Select);
    QGuiApplication::clipboard()->setText(copied);
    pasteIntoTable(&to);
    // Multi-cell pastes arrive in the batch roles; a QStandardItemModel keeps them there.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) {
            const QModelIndex index = target.index(r, c);
            // Each cell was written once, under one of three roles: (0, 0) as first, (2, 1) as
            // last and the four between as next. The lookup takes whichever role holds a value. A
            // variant with an empty string is still valid, so cleared cells are found too.
            const QString pasted = (index.data(PasteFirstRole).isValid() ? index.data(PasteFirstRole)
                    : index.data(PasteNextRole).isValid()                ? index.data(PasteNextRole)
                                                                         : index.data(PasteLastRole))
                                       .toString();
            QCOMPARE(pasted, source.index(r, c).data().toString());
        }
}

void TestViewClipboard::keys()
{
    QStandardItemModel model;
    fillLettered(model, 2);
    QCopyableTableView table;
    table.setModel(&model);
    table.selectionModel()->select(model.index(0, 1), QItemSelectionModel::Select);

    QKeyEvent copy = keyFor(QKeySequence::Copy);
    // The filter is called directly, as Qt would for an event sent to the table. A result of true
    // means the key was handled and goes no further.
    QVERIFY(table.eventFilter(&table, &copy));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1b\n"));

    // Without edit triggers Paste is swallowed and changes nothing.
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    QGuiApplication::clipboard()->setText("new");
    QKeyEvent paste = keyFor(QKeySequence::Paste);
    QVERIFY(table.eventFilter(&table, &paste));
    QCOMPARE(model.item(0, 1)->text(), QStringLiteral("1b"));
    // One trigger is enough to allow pasting. The same paste event now writes "new", which a plain
    // model shows at once because a single value uses EditRole.
    table.setEditTriggers(QAbstractItemView::DoubleClicked);
    QVERIFY(table.eventFilter(&table, &paste));
    QCOMPARE(model.item(0, 1)->text(), QStringLiteral("new"));

    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    // A key that is neither Copy nor Paste is passed on, so normal key handling still gets it.
    QVERIFY(!table.eventFilter(&table, &other));

    // The constructor flag decides whether the tree accepts Paste. With false the key is passed
    // on, unlike the table without edit triggers, which swallows it.
    QCopyableTreeView readOnlyTree(false);
    readOnlyTree.setModel(&model);
    readOnlyTree.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select);
    QVERIFY(readOnlyTree.eventFilter(&readOnlyTree, &copy));
    // The tree's text for one cell ends without a line break, where the table gave "1b\n".
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2a"));
    QVERIFY(!readOnlyTree.eventFilter(&readOnlyTree, &paste));
    // Events of another object are left alone, even when the key is one the tree would handle
    // itself.
    QVERIFY(!readOnlyTree.eventFilter(&table, &copy));

    QCopyableTreeView pasteTree(true);
    pasteTree.setModel(&model);
    pasteTree.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select);
    QGuiApplication::clipboard()->setText("tree");
    QVERIFY(pasteTree.eventFilter(&pasteTree, &paste));
    QCOMPARE(model.item(1, 0)->text(), QStringLiteral("tree"));
}

void TestViewClipboard::frozenColumn()
{
    QStandardItemModel model;
    fillLettered(model, 40);
    // The nine added columns hold no items. They make the content wider than the 300 pixel view,
    // so that it can scroll sideways.
    model.setColumnCount(12);
    FrozenColumnTableView view;
    view.resize(300, 200);
    view.setModel(&model);
    view.show();
    // Scroll ranges and cell positions depend on the laid out window, so the checks wait until it
    // is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QTableView* frozen = view.frozenView();
    QCOMPARE(frozen->model(), &model);
    // With a shared selection model, a cell selected in one view is also selected in the other.
    QCOMPARE(frozen->selectionModel(), view.selectionModel());
    QVERIFY(!frozen->isColumnHidden(0));
    for (int c = 1; c < 12; ++c)
        QVERIFY(frozen->isColumnHidden(c));
    // The frozen view is one pixel narrower than its column, so a width of 140 below gives 139.
    QCOMPARE(frozen->width(), view.columnWidth(0) - 1);

    view.setColumnWidth(0, 140);
    QCOMPARE(frozen->columnWidth(0), 140);
    QCOMPARE(frozen->width(), 139);
    // Resizing a column other than the first must leave the frozen view's width alone.
    view.setColumnWidth(3, 10);
    QCOMPARE(frozen->columnWidth(0), 140);
    QCOMPARE(frozen->width(), 139);
    view.setRowHeight(5, 50);
    QCOMPARE(frozen->rowHeight(5), 50);

    // The value 60 exceeds the number of rows, so the bar counts pixels and not rows. The two bars
    // are tied in both directions: whichever view is scrolled, the other follows.
    view.verticalScrollBar()->setValue(60);
    QCOMPARE(frozen->verticalScrollBar()->value(), 60);
    frozen->verticalScrollBar()->setValue(30);
    QCOMPARE(view.verticalScrollBar()->value(), 30);

    // Both headers show one sort indicator.
    view.horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    QCOMPARE(frozen->horizontalHeader()->sortIndicatorSection(), 0);
    QCOMPARE(frozen->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    frozen->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    QCOMPARE(view.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);

    // Scrolling to a frozen cell leaves the view where it is.
    view.horizontalScrollBar()->setValue(150);
    // Column 0 is on screen at any scroll position. Only a target outside it, such as column 11,
    // may move the bar.
    view.scrollTo(model.index(0, 0));
    QCOMPARE(view.horizontalScrollBar()->value(), 150);
    view.scrollTo(model.index(0, 11));
    QVERIFY(view.horizontalScrollBar()->value() > 150);

    // Moving left never leaves the current cell under the frozen column.
    view.setFocus();
    // The view is scrolled far to the right here, so moving left has to scroll back. A cell counts
    // as clear of the frozen column when its left edge is at or beyond that column's width, 140
    // here.
    view.setCurrentIndex(model.index(0, 5));
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(&view, Qt::Key_Left);
        QVERIFY(view.visualRect(view.currentIndex()).left() >= view.columnWidth(0));
    }
    // Four steps from column 5 end at column 1, the first one beside the frozen column.
    QCOMPARE(view.currentIndex().column(), 1);
}

// The views and the clipboard need a running QApplication, which this main() creates before the
// tests start.
QTEST_MAIN(TestViewClipboard)
#include "tst_viewclipboard.moc"
