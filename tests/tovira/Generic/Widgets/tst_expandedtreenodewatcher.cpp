/*
 * Replaces the rows of a tree model under an open QTreeView and checks which rows are expanded
 * afterwards. The tests fill a TestTreeModel, give it to the view, start an
 * ExpandedTreeNodeWatcher on that view, expand or collapse some rows and then call setRows() with
 * new content. The order matters: the model is set before the watcher is made, and watching starts
 * before the first row is expanded. The outcome is read from the view itself, as the numbers of
 * its expanded top-level rows.
 */
#include "ExpandedTreeNodeWatcher.h"
#include "TestTreeModel.h"

#include <QSortFilterProxyModel>
#include <QTest>
#include <QTreeView>

class TestExpandedTreeNodeWatcher : public QObject
{
    Q_OBJECT

private slots:
    void shiftWhenRowsAddedInFront_data();
    void shiftWhenRowsAddedInFront();
    void rowBeyondCountIsForgotten();
    void childRowsComeBackUnderTheirParents();
    void keyColumnsDecideWhatRowZeroIs();
    void collapsedRowsStayCollapsed();
};

// The child takes the row's value as well, so row("b", "w") differs from row("b") in both levels:
// b and b.child each hold w.
static TestNode row(const QString& name, const QString& value = QStringLiteral("v"))
{
    // Every row has a child so that it can be expanded.
    return { { name, value }, { { { name + QStringLiteral(".child"), value }, {} } } };
}

// The indexes come from the view's own model, so the same check serves a view on the source model
// and one on a proxy. Row numbers come out in ascending order, and expected lists have to be
// written that way.
static QList<int> expandedTopRows(const QTreeView& view)
{
    QList<int> rows;
    for (int r = 0; r < view.model()->rowCount(); ++r) {
        if (view.isExpanded(view.model()->index(r, 0)))
            rows.append(r);
    }
    return rows;
}

void TestExpandedTreeNodeWatcher::shiftWhenRowsAddedInFront_data()
{
    QTest::addColumn<bool>("proxy");
    QTest::addColumn<QList<TestNode>>("rowsAfter");
    QTest::addColumn<QList<int>>("expected");

    // With a and c expanded at rows 0 and 2, one new row in front moves both down by one, to 1 and
    // 3.
    const QList<TestNode> front { row("0"), row("a"), row("b"), row("c") };
    const QList<TestNode> behind { row("a"), row("b"), row("c"), row("d") };
    // Only row 0 is unchanged here. Row 2 still has to be expanded again although c and its child
    // carry a new value, so nothing counts as added in front.
    const QList<TestNode> changedBelow { row("a"), row("b", "w"), row("c", "w") };
    QTest::newRow("row added in front") << false << front << QList<int> { 1, 3 };
    QTest::newRow("row added behind") << false << behind << QList<int> { 0, 2 };
    QTest::newRow("values changed below") << false << changedBelow << QList<int> { 0, 2 };
    QTest::newRow("row added in front, proxy") << true << front << QList<int> { 1, 3 };
}

void TestExpandedTreeNodeWatcher::shiftWhenRowsAddedInFront()
{
    QFETCH(bool, proxy);
    QFETCH(QList<TestNode>, rowsAfter);
    QFETCH(QList<int>, expected);

    TestTreeModel model({ "Name", "Value" });
    model.setRows({ row("a"), row("b"), row("c") });
    QSortFilterProxyModel sorter;
    sorter.setSourceModel(&model);
    QTreeView view;
    // The proxy is never told to sort, so it keeps the source order and the expected row numbers
    // are the same as without it.
    view.setModel(proxy ? static_cast<QAbstractItemModel*>(&sorter) : &model);
    auto* watcher = new ExpandedTreeNodeWatcher(&view);
    watcher->startWatching();

    view.expand(view.model()->index(0, 0));
    view.expand(view.model()->index(2, 0));
    model.setRows(rowsAfter);
    QCOMPARE(expandedTopRows(view), expected);
}

void TestExpandedTreeNodeWatcher::rowBeyondCountIsForgotten()
{
    TestTreeModel model({ "Name", "Value" });
    model.setRows({ row("a"), row("b"), row("c") });
    QTreeView view;
    view.setModel(&model);
    auto* watcher = new ExpandedTreeNodeWatcher(&view);
    watcher->startWatching();

    view.expand(model.index(2, 0));
    // Row 2 has no counterpart among two rows, so nothing is expanded. When a third row returns,
    // the earlier expansion must not come back with it.
    model.setRows({ row("a"), row("b") });
    QCOMPARE(expandedTopRows(view), QList<int> {});
    model.setRows({ row("a"), row("b"), row("c") });
    QCOMPARE(expandedTopRows(view), QList<int> {});
}

void TestExpandedTreeNodeWatcher::childRowsComeBackUnderTheirParents()
{
    // Both b0 and b1 have a child, so either could be expanded. Only b1 is, which tells restoring
    // one child from expanding all children of b.
    const QList<TestNode> rows {
        row("a"),
        { { "b", "v" },
            { { { "b0", "v" }, { { { "b00", "v" }, {} } } },
                { { "b1", "v" }, { { { "b10", "v" }, {} } } } } },
    };
    TestTreeModel model({ "Name", "Value" });
    model.setRows(rows);
    QTreeView view;
    view.setModel(&model);
    auto* watcher = new ExpandedTreeNodeWatcher(&view);
    watcher->startWatching();

    const QModelIndex b = model.index(1, 0);
    view.expand(b);
    view.expand(model.index(1, 0, b));
    model.setRows(rows);

    // The index is looked up anew, since the one taken before setRows() belongs to the replaced
    // rows.
    const QModelIndex newB = model.index(1, 0);
    QVERIFY(view.isExpanded(newB));
    QVERIFY(view.isExpanded(model.index(1, 0, newB)));
    QVERIFY(!view.isExpanded(model.index(0, 0, newB)));
    // The child's row number must not expand a top-level row of that number.
    QVERIFY(!view.isExpanded(model.index(0, 0)));
    QCOMPARE(expandedTopRows(view), QList<int> { 1 });
}

void TestExpandedTreeNodeWatcher::keyColumnsDecideWhatRowZeroIs()
{
    TestTreeModel model({ "Name", "Value" });
    model.setRows({ row("a"), row("b") });
    QTreeView view;
    view.setModel(&model);
    auto* watcher = new ExpandedTreeNodeWatcher(&view);
    // The rows also grow from two to three. If the value column counted, the changed row 0 could
    // pass for a new row in front and the expansion would move to row 1.
    watcher->setKeyColumns({ 0 });
    watcher->startWatching();

    view.expand(model.index(0, 0));
    // Row 0 keeps its name but not its value: by the key column it is the same row.
    model.setRows({ row("a", "changed"), row("b"), row("c") });
    QCOMPARE(expandedTopRows(view), QList<int> { 0 });
}

void TestExpandedTreeNodeWatcher::collapsedRowsStayCollapsed()
{
    TestTreeModel model({ "Name", "Value" });
    model.setRows({ row("a"), row("b") });
    QTreeView view;
    view.setModel(&model);
    auto* watcher = new ExpandedTreeNodeWatcher(&view);
    watcher->startWatching();

    view.expand(model.index(0, 0));
    view.expand(model.index(1, 0));
    // The watcher has to take note of a collapse too, or row 0 would be expanded again with row 1.
    view.collapse(model.index(0, 0));
    model.setRows({ row("a"), row("b") });
    QCOMPARE(expandedTopRows(view), QList<int> { 1 });
}

QTEST_MAIN(TestExpandedTreeNodeWatcher)
#include "tst_expandedtreenodewatcher.moc"
