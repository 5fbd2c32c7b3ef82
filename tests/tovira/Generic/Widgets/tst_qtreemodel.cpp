/*
 * Checks a tree node class and the item model built on it, first as bare nodes and then through
 * QModelIndex calls. The node tests build small trees by hand and cover reading, writing, row
 * lookup and construction from role maps. The model tests load nested row lists with setRows() and
 * walk from a top-level index down to its children and back up. Two of them attach Qt's own model
 * tester, which watches the signals while rows or columns change.
 */
#include "CTreeItem.h"
#include "TestTreeModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

class TestQTreeModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order of declaration, each on objects it builds
    // itself, so no slot depends on the result of another.
    void childOutOfRange();
    void dataAndSetData();
    void rowOfNode();
    void mapConstructors();
    void modelUnderTester();
    void parentsAndCounts();
    void childColumnsFollowParent();
    void removeColumns();
};

void TestQTreeModel::childOutOfRange()
{
    CTreeItem root;
    root.appendChild(new CTreeItem(&root));
    // With one child the valid range is 0 to 0, so -1 and 1 are the nearest misses on either side.
    // Both must give a null pointer.
    QCOMPARE(root.child(-1), nullptr);
    QCOMPARE(root.child(1), nullptr);
    QVERIFY(root.child(0) != nullptr);

    TestTreeModel model({ "A" });
    model.setRows({ { { "x" }, {} } });
    QVERIFY(!model.index(-1, 0).isValid());
    QVERIFY(!model.index(1, 0).isValid());
    QVERIFY(model.index(0, 0).isValid());
}

void TestQTreeModel::dataAndSetData()
{
    CTreeItem item;
    QVERIFY(!item.data(0, Qt::DisplayRole).isValid());
    QCOMPARE(item.columnCount(Qt::DisplayRole), 0);

    // Writing column 1 of an empty node pads column 0 with an invalid value, so the count becomes
    // 2 while data(0) stays invalid. Values are kept per role: the same column read under EditRole
    // finds nothing.
    QVERIFY(item.setData(1, QStringLiteral("b"), Qt::DisplayRole));
    QCOMPARE(item.columnCount(Qt::DisplayRole), 2);
    QVERIFY(!item.data(0, Qt::DisplayRole).isValid());
    QVERIFY(!item.data(2, Qt::DisplayRole).isValid());
    QVERIFY(!item.data(-1, Qt::DisplayRole).isValid());
    QVERIFY(!item.data(1, Qt::EditRole).isValid());

    // The same value again reports no change.
    QVERIFY(!item.setData(1, QStringLiteral("b"), Qt::DisplayRole));
    // A change of type counts as a change as well: the string "b" gives way to the integer 7.
    QVERIFY(item.setData(1, 7, Qt::DisplayRole));
    QCOMPARE(item.data(1, Qt::DisplayRole), QVariant(7));

    // An invalid value in a new column is no change, yet the list grows.
    QVERIFY(!item.setData(4, QVariant(), Qt::DisplayRole));
    QCOMPARE(item.columnCount(Qt::DisplayRole), 5);
}

void TestQTreeModel::rowOfNode()
{
    CTreeItem root;
    auto* a = new CTreeItem(&root);
    auto* b = new CTreeItem(&root);
    root.appendChild(a);
    // Inserting at 0 pushes the earlier child back, so b gets row 0 and a moves from 0 to 1. A
    // node without a parent reports row 0.
    root.insertChild(0, b);
    QCOMPARE(b->row(), 0);
    QCOMPARE(a->row(), 1);
    QCOMPARE(root.row(), 0);

    // A node that names a parent which does not list it.
    CTreeItem stray(&root);
    QCOMPARE(stray.row(), -1);

    // Removing row 0 takes out b, and a moves up from row 1 to 0. A row is therefore valid only
    // until the next change to the sibling list.
    root.removeChild(0);
    QCOMPARE(root.childCount(), 1);
    QCOMPARE(a->row(), 0);
    root.removeAllChildren();
    QCOMPARE(root.childCount(), 0);
}

void TestQTreeModel::mapConstructors()
{
    // This map holds one value per role, and each value lands in column 0.
    QMap<int, QVariant> single { { Qt::DisplayRole, QStringLiteral("d") }, { Qt::UserRole + 1, 5 } };
    CTreeItem fromSingle(single);
    QCOMPARE(fromSingle.data(0, Qt::DisplayRole).toString(), QStringLiteral("d"));
    QCOMPARE(fromSingle.data(0, Qt::UserRole + 1).toInt(), 5);
    QCOMPARE(fromSingle.columnCount(Qt::DisplayRole), 1);

    // Here each role maps to a list with one entry per column, so "y" is the display value of
    // column 1.
    QMap<int, QList<QVariant>> prepared { { Qt::DisplayRole, { QStringLiteral("x"), QStringLiteral("y") } } };
    CTreeItem first(prepared);
    CTreeItem second(prepared);
    QVERIFY(first.setData(1, QStringLiteral("changed"), Qt::DisplayRole));
    // Writing one node leaves the others built from the same map untouched.
    QCOMPARE(second.data(1, Qt::DisplayRole).toString(), QStringLiteral("y"));
    QCOMPARE(prepared.value(Qt::DisplayRole).at(1).toString(), QStringLiteral("y"));
    QCOMPARE(first.data(1, Qt::DisplayRole).toString(), QStringLiteral("changed"));
}

// Three top-level rows, nested up to three levels: Plate 1 holds Std and Unk, and Std holds the
// wells A1 and A2. The tests below rely on this order and on these texts.
static QList<TestNode> sampleRows()
{
    return {
        { { "Plate 1", "96" },
            { { { "Std", "8" }, { { { "A1", "1" }, {} }, { { "A2", "2" }, {} } } },
                { { "Unk", "4" }, {} } } },
        { { "Plate 2", "384" }, {} },
        { { "Plate 3", "96" }, { { { "Ctl", "2" }, {} } } },
    };
}

void TestQTreeModel::modelUnderTester()
{
    TestTreeModel model({ "Name", "Wells" });
    // The tester is attached before the first setRows(), so it sees the model being filled,
    // emptied and filled again. In QtTest mode a broken model rule is reported as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(sampleRows());
    model.setRows({});
    model.setRows(sampleRows());
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Wells"));
    QVERIFY(!model.headerData(1, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
}

void TestQTreeModel::parentsAndCounts()
{
    TestTreeModel model({ "Name", "Wells" });
    model.setRows(sampleRows());
    const QModelIndex plate = model.index(0, 0);
    QVERIFY(!model.parent(plate).isValid());

    // Column 1 of a child row is reached through the parent's column 0 index, so this is the "8"
    // beside "Std".
    const QModelIndex group = model.index(0, 1, plate);
    QCOMPARE(group.data().toString(), QStringLiteral("8"));
    const QModelIndex well = model.index(1, 1, model.index(0, 0, plate));
    QCOMPARE(well.data().toString(), QStringLiteral("2"));
    // The well index sits in column 1, yet its parent comes back in column 0. Views compare parent
    // indexes, so siblings in different columns must agree on the same one.
    const QModelIndex wellParent = model.parent(well);
    QCOMPARE(wellParent.column(), 0);
    QCOMPARE(wellParent.row(), 0);
    QCOMPARE(wellParent.data().toString(), QStringLiteral("Std"));

    // Only column 0 carries children.
    QCOMPARE(model.rowCount(plate), 2);
    QCOMPARE(model.rowCount(model.index(0, 1)), 0);
}

void TestQTreeModel::childColumnsFollowParent()
{
    TestTreeModel model({ "Name", "Wells", "Type" });
    model.setRows({ { { "Plate 1" }, { { { "Std", "8", "S" }, {} } } } });
    const QModelIndex plate = model.index(0, 0);
    QCOMPARE(model.columnCount(), 3);
    // The parent holds one display value, so its children show one column.
    QCOMPARE(model.columnCount(plate), 1);
    // The row stores three values, but with a column count of 1 under this parent the "8" in
    // column 1 cannot be reached by an index.
    QVERIFY(!model.index(0, 1, plate).isValid());
}

void TestQTreeModel::removeColumns()
{
    TestTreeModel model({ "A", "B", "C" });
    model.setRows({ { { "a0", "b0", "c0" }, { { { "a1", "b1", "c1" }, {} } } } });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Removal below a valid parent is refused, and the top-level columns stay at 3.
    QVERIFY(!model.removeColumns(0, 1, model.index(0, 0)));
    QCOMPARE(model.columnCount(), 3);

    QSignalSpy about(&model, &QAbstractItemModel::columnsAboutToBeRemoved);
    // The arguments are first column and count, whereas the signal carries parent, first and last.
    // Removing one column at 1 therefore announces 1 to 1, and "C" moves from section 2 to 1.
    QVERIFY(model.removeColumns(1, 1));
    QCOMPARE(about.count(), 1);
    QCOMPARE(about.at(0).at(1).toInt(), 1);
    QCOMPARE(about.at(0).at(2).toInt(), 1);
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("C"));
    const QModelIndex top = model.index(0, 0);
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("c0"));
    // Rows below the top level keep their values.
    CTreeItem* child = model.rootItem()->child(0)->child(0);
    QCOMPARE(child->columnCount(Qt::DisplayRole), 3);
    QCOMPARE(child->data(1, Qt::DisplayRole).toString(), QStringLiteral("b1"));
    Q_UNUSED(top);

    // A root too short for the range reports no change.
    QVERIFY(!model.rootItem()->removeColumns(1, 5));
    QVERIFY(!model.rootItem()->removeColumns(0, 0));
}

// The macro supplies main() with an application object. The .moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestQTreeModel)
#include "tst_qtreemodel.moc"
