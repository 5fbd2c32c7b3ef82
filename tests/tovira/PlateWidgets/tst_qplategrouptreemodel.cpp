// The plate and group tree: its levels, where each group sits, renames through commands with their
// refusals, plates added and removed, the group drag format, and the permission.

#include "../common/PermissionPolicy.h"
#include "../common/TestDocumentFixture.h"
#include "Commands.h"
#include "CustomDataRole.h"
#include "QPlateGroupTreeModel.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <memory>

using namespace TestDocumentFixture;

namespace {

// Each test builds a fresh document with a model on top of it, makes one kind of change, and reads
// the rows back as texts. Changes enter by three routes: through the model's own editing calls,
// through commands run on the document, or straight through its plate manager. The first two leave
// a text on the undo stack, which serves as the evidence that an edit was carried out or refused.
// A model tester watches throughout, so an inconsistent row signal fails the test that caused it.
// Tests with a data function run once per data row.
struct Tree
{
    // The order of these three members matters: the model is built from the document and the
    // tester from the model. Destruction runs backwards, so the tester lets go first and the
    // document handle last.
    QSharedPointer<CTest> test;
    QPlateGroupTreeModel model;
    QAbstractItemModelTester tester;

    // Hands the built document to the other constructor, so the members are set up in one place.
    // Without an argument the policy is a null pointer, which is passed on to build().
    explicit Tree(QSharedPointer<SecurityPolicy> policy = {})
        : Tree(build(policy))
    {
    }
    // Takes a document prepared by the test, for cases that build() does not cover, such as a
    // plate without groups.
    explicit Tree(QSharedPointer<CTest> document)
        : test(std::move(document))
        , model(test)
        , tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
    }
    // Asks the model again at each call. A full rebuild replaces the rows, so an index should be
    // fetched after a change rather than kept across it.
    QModelIndex plate(int row) const { return model.index(row, 0); }
    QModelIndex child(int plateRow, int row) const { return model.index(row, 0, plate(plateRow)); }
    // Lists the direct children of one row in row order, without descending. A row without
    // children gives an empty list, which is how an empty quadrant is recognised.
    QStringList texts(const QModelIndex& parent) const
    {
        QStringList result;
        for (int row = 0; row < model.rowCount(parent); ++row)
            result.append(model.index(row, 0, parent).data().toString());
        return result;
    }
    // Lists the commands from oldest to newest. The stack's count includes commands that have been
    // undone, so a text stays in this list after undo().
    QStringList undoTexts() const
    {
        QStringList result;
        for (int i = 0; i < test->undoStack()->count(); ++i)
            result.append(test->undoStack()->text(i));
        return result;
    }
};

} // namespace

class QPlateGroupTreeModelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void levels();
    void itemData();
    void groupMovesWithItsWells();
    void groupsAddedAndRemoved();
    void rename_data();
    void rename();
    void renameGroupInQuadrant();
    void plateChangeAnnouncedForItsRows();
    void addAndRemovePlates();
    void refusedPlateEditsChangeNoRow();
    void flags_data();
    void flags();
    void dragFormat_data();
    void dragFormat();
};

// Fixes the row layout the other tests rely on: a 96-well plate lists its groups directly, while a
// 384-well plate puts four quadrant rows first. Its plate-level group standard384() therefore has
// row 4, the number used again for the flags and the drag.
void QPlateGroupTreeModelTest::levels()
{
    Tree tree;
    QCOMPARE(tree.model.columnCount(), 1);
    QCOMPARE(tree.model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    QCOMPARE(tree.texts(QModelIndex()), QStringList({ plate96Name(), plate384Name() }));
    QCOMPARE(tree.texts(tree.plate(0)), QStringList({ standard96(), control96(), unknown96() }));
    QCOMPARE(tree.texts(tree.plate(1)),
        QStringList({ "Quadrant 1", "Quadrant 2", "Quadrant 3", "Quadrant 4", standard384() }));
    // Quadrants 1 and 4 hold no group of their own but keep their rows, so a quadrant's row number
    // does not depend on what it contains.
    QCOMPARE(tree.texts(tree.child(1, 0)), QStringList());
    QCOMPARE(tree.texts(tree.child(1, 1)), QStringList({ control384() }));
    QCOMPARE(tree.texts(tree.child(1, 2)), QStringList({ unknown384() }));
    QCOMPARE(tree.texts(tree.child(1, 3)), QStringList());

    // A 384-well plate without groups shows exactly its four quadrants.
    auto empty = newTest();
    empty->plates()->addDefault();
    Tree bare(empty);
    QCOMPARE(
        bare.texts(bare.plate(0)), QStringList({ "Quadrant 1", "Quadrant 2", "Quadrant 3", "Quadrant 4" }));
}

// The two custom roles tell the kinds of row apart: plate and quadrant rows answer PlateIdRole,
// group rows answer GroupDataRole, and the role that does not apply gives an invalid value instead
// of a zero or an empty group.
void QPlateGroupTreeModelTest::itemData()
{
    Tree tree;
    const QModelIndex plate = tree.plate(1);
    QCOMPARE(plate.data(PlateIdRole).toInt(), plate384);
    QCOMPARE(plate.data(Qt::EditRole).toString(), plate384Name());
    QVERIFY(!plate.data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(!plate.data(GroupDataRole).isValid());
    const QModelIndex quadrant = tree.child(1, 2);
    // A quadrant row answers with the id of the plate above it, so a caller holding such an index
    // need not walk up the tree.
    QCOMPARE(quadrant.data(PlateIdRole).toInt(), plate384);
    const QModelIndex group = tree.model.index(0, 0, quadrant);
    QVERIFY(!group.data(PlateIdRole).isValid());
    const CGroupData data = group.data(GroupDataRole).value<CGroupData>();
    QCOMPARE(data.name(), unknown384());
    // QCOMPARE wants both sides of one type, hence the cast of the enumerator.
    QCOMPARE(data.type(), int(CGroupData::Unknown));
    QVERIFY(!group.data(Qt::DecorationRole).value<QIcon>().isNull());
}

// A group in quadrants 1 and 2 sits under the plate; once all its wells lie in quadrant 3 it sits
// under the third quadrant row.
void QPlateGroupTreeModelTest::groupMovesWithItsWells()
{
    Tree tree;
    const auto test = tree.test;
    // A1 lies in quadrant 1 and A2 in quadrant 2, so no single quadrant row could hold the group.
    QVERIFY(test->executeCommand(Commands::groupWells(plate384, QStringLiteral("Moving"), CGroupData::Control,
        { CWellLocation(QStringLiteral("A1")), CWellLocation(QStringLiteral("A2")) }, CReplicateData(),
        test)));
    QVERIFY(tree.texts(tree.plate(1)).contains(QStringLiteral("Moving")));
    // Grouping under the same name on the same plate extends the group. It now has A1, A2, B1 and
    // B3 and still spans three quadrants. Adding before clearing also means the group is never
    // left without wells in between.
    QVERIFY(test->executeCommand(Commands::groupWells(plate384, QStringLiteral("Moving"), CGroupData::Control,
        { CWellLocation(QStringLiteral("B1")), CWellLocation(QStringLiteral("B3")) }, CReplicateData(),
        test)));
    // What remains is B1 and B3, both in quadrant 3, and this is the step that moves the row.
    QVERIFY(test->executeCommand(Commands::clearWells(
        plate384, { CWellLocation(QStringLiteral("A1")), CWellLocation(QStringLiteral("A2")) }, test)));
    QVERIFY(!tree.texts(tree.plate(1)).contains(QStringLiteral("Moving")));
    // In the plate's order of groups: B1 comes before J17.
    QCOMPARE(tree.texts(tree.child(1, 2)), QStringList({ QStringLiteral("Moving"), unknown384() }));
    // Takes back the clearing alone. With A1 and A2 returned the group spans several quadrants
    // once more and goes back to plate level.
    test->undoStack()->undo();
    QCOMPARE(tree.texts(tree.child(1, 2)), QStringList({ unknown384() }));
    QVERIFY(tree.texts(tree.plate(1)).contains(QStringLiteral("Moving")));
}

void QPlateGroupTreeModelTest::groupsAddedAndRemoved()
{
    Tree tree;
    const auto test = tree.test;
    QSignalSpy inserted(&tree.model, &QAbstractItemModel::rowsInserted);
    QVERIFY(test->executeCommand(Commands::groupWells(plate96, QStringLiteral("Late sera"),
        CGroupData::Unknown, { CWellLocation(QStringLiteral("H11")), CWellLocation(QStringLiteral("H12")) },
        CReplicateData(), test)));
    // The test asks for at least one insertion, because the model may announce more than one row
    // when it brings a plate up to date.
    QVERIFY(inserted.count() >= 1);
    QVERIFY(tree.texts(tree.plate(0)).contains(QStringLiteral("Late sera")));
    // This block covers the control group's wells. A group without wells has no row, so the
    // control disappears while the newly added group keeps its place at the end.
    QVERIFY(
        test->executeCommand(Commands::clearWells(plate96, TestDocumentFixture::block(0, 1, 2, 3), test)));
    QCOMPARE(
        tree.texts(tree.plate(0)), QStringList({ standard96(), unknown96(), QStringLiteral("Late sera") }));
}

// The fifth column decides what is expected: with an undo text the edit must succeed and leave
// exactly that command, with an empty one setData must return false, the stack must stay empty and
// the old text must remain.
void QPlateGroupTreeModelTest::rename_data()
{
    QTest::addColumn<bool>("permitted");
    QTest::addColumn<int>("plateRow");
    QTest::addColumn<int>("childRow"); // -1: the plate row itself
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("undoText"); // empty: refused
    QTest::addColumn<QString>("shown"); // the row's text afterwards
    // These two strings stand on either side of the length limit: 99 characters are accepted and
    // 100 are refused.
    const QString long99(99, QLatin1Char('x'));
    const QString long100(100, QLatin1Char('x'));
    QTest::newRow("plate") << true << 0 << -1 << "Run 7"
                           << "Rename"
                           << "Run 7";
    QTest::newRow("plate to another plate's name")
        << true << 0 << -1 << plate384Name() << "" << plate96Name();
    // Giving a plate the name it already has counts as refused, so no command without effect lands
    // on the undo stack.
    QTest::newRow("plate to its own name") << true << 0 << -1 << plate96Name() << "" << plate96Name();
    QTest::newRow("empty") << true << 0 << -1 << ""
                           << "" << plate96Name();
    QTest::newRow("99 characters") << true << 0 << -1 << long99 << "Rename" << long99;
    QTest::newRow("100 characters") << true << 0 << -1 << long100 << "" << plate96Name();
    // Names are stored as typed; a trimmed name would show as "Run" and fail here.
    QTest::newRow("leading blank kept") << true << 0 << -1 << " Run"
                                        << "Rename"
                                        << " Run";
    QTest::newRow("quadrant") << true << 1 << 1 << "North"
                              << "Rename Quadrant"
                              << "North";
    // Quadrant names must differ within their plate. Row 1 is the second quadrant, so after the
    // refusal it still reads "Quadrant 2".
    QTest::newRow("quadrant to a quadrant's name") << true << 1 << 1 << "Quadrant 4"
                                                   << ""
                                                   << "Quadrant 2";
    QTest::newRow("group") << true << 0 << 1 << "QC high"
                           << "Rename Group"
                           << "QC high";
    QTest::newRow("group to a group of its plate") << true << 0 << 1 << unknown96() << "" << control96();
    // The same text is accepted in the row named "group", so here the missing permission is the
    // sole reason for the refusal.
    QTest::newRow("without permission 104") << false << 0 << 1 << "QC high"
                                            << "" << control96();
}

void QPlateGroupTreeModelTest::rename()
{
    QFETCH(bool, permitted);
    QFETCH(int, plateRow);
    QFETCH(int, childRow);
    QFETCH(QString, text);
    QFETCH(QString, undoText);
    QFETCH(QString, shown);
    Tree tree(permitted ? nullptr : PermissionPolicy::without(104));
    const QModelIndex index = childRow < 0 ? tree.plate(plateRow) : tree.child(plateRow, childRow);
    // The return value has to agree with the data row: true exactly when a command text is
    // expected.
    QCOMPARE(tree.model.setData(index, text, Qt::EditRole), !undoText.isEmpty());
    QCOMPARE(tree.undoTexts(), undoText.isEmpty() ? QStringList() : QStringList { undoText });
    // Fetched anew, so that the checks read the row as the model holds it after the edit.
    const QModelIndex after = childRow < 0 ? tree.plate(plateRow) : tree.child(plateRow, childRow);
    QCOMPARE(after.data().toString(), shown);
    QCOMPARE(after.data(Qt::EditRole).toString(), shown);
    if (!undoText.isEmpty()) {
        tree.test->undoStack()->undo();
        QCOMPARE((childRow < 0 ? tree.plate(plateRow) : tree.child(plateRow, childRow)).data().toString(),
            index.data().toString() == shown ? QString() : index.data().toString());
    }
}

// A group under a quadrant is renamed on the plate of its quadrant row.
void QPlateGroupTreeModelTest::renameGroupInQuadrant()
{
    Tree tree;
    QSignalSpy changed(&tree.model, &QAbstractItemModel::dataChanged);
    // Three levels deep: plate row 1, its second quadrant, and there the first group, which is
    // control384().
    const QModelIndex group = tree.model.index(0, 0, tree.child(1, 1));
    QVERIFY(tree.model.setData(group, QStringLiteral("QC 2"), Qt::EditRole));
    QCOMPARE(tree.undoTexts(), QStringList { "Rename Group" });
    QCOMPARE(tree.model.index(0, 0, tree.child(1, 1)).data().toString(), QStringLiteral("QC 2"));
    // A group rename is announced once and for its own row. A rebuild of the plate would show up
    // here as extra or different signals.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex(), tree.model.index(0, 0, tree.child(1, 1)));
    // Checks the document as well as the row, since the model could show a new text that never
    // reached the plate.
    QVERIFY(tree.test->plates()->byId(plate384)->hasGroup(QStringLiteral("QC 2")));
}

// A plate rename announces the plate row and its quadrant rows, with valid indexes.
void QPlateGroupTreeModelTest::plateChangeAnnouncedForItsRows()
{
    Tree tree;
    QSignalSpy changed(&tree.model, &QAbstractItemModel::dataChanged);
    // Both edits go to the plate manager without a command, so the model can learn of them through
    // the manager's signals alone.
    tree.test->plates()->setQuad2Name(plate384, QStringLiteral("East"));
    tree.test->plates()->rename(plate384, QStringLiteral("Run 8"));
    QVERIFY(changed.count() >= 2);
    bool plateRow = false;
    bool quadrantRows = false;
    for (const QList<QVariant>& signal : std::as_const(changed)) {
        const QModelIndex topLeft = signal.at(0).toModelIndex();
        const QModelIndex bottomRight = signal.at(1).toModelIndex();
        QVERIFY(topLeft.isValid() && bottomRight.isValid());
        // The two findings are collected over all signals, because neither their order nor their
        // number is fixed. A signal from the first to the fourth quadrant row satisfies the second
        // condition, one starting at the plate row the first.
        plateRow |= topLeft == tree.plate(1);
        quadrantRows |= topLeft == tree.child(1, 0) && bottomRight == tree.child(1, 3);
    }
    QVERIFY(plateRow);
    QVERIFY(quadrantRows);
    QCOMPARE(tree.plate(1).data().toString(), QStringLiteral("Run 8"));
    QCOMPARE(tree.child(1, 1).data().toString(), QStringLiteral("East"));
}

void QPlateGroupTreeModelTest::addAndRemovePlates()
{
    Tree tree;
    // Plates exist at the top level only, so an insertion below a plate row is refused and leaves
    // no command.
    QVERIFY(!tree.model.insertRows(0, 1, tree.plate(0)));
    QVERIFY(tree.model.insertRows(tree.model.rowCount(), 1));
    QCOMPARE(tree.undoTexts(), QStringList { "Add Plate" });
    QCOMPARE(tree.model.rowCount(), 3);
    QCOMPARE(tree.model.rowCount(tree.plate(2)), 4); // a new plate has 384 wells
    QCOMPARE(tree.plate(2).data(PlateIdRole).toInt(), tree.test->plates()->idAt(2));

    // Undo arrives through the manager's signals: a full rebuild, every row announced again.
    QSignalSpy removed(&tree.model, &QAbstractItemModel::rowsRemoved);
    // Both spies start after the insertion above, so they count what the undo causes and nothing
    // earlier.
    QSignalSpy inserted(&tree.model, &QAbstractItemModel::rowsInserted);
    tree.test->undoStack()->undo();
    QCOMPARE(tree.model.rowCount(), 2);
    // The old top-level rows leave together in one signal, while the new ones arrive singly.
    QCOMPARE(removed.count(), 1);
    // The sum is 12: two plates, three groups of the 96-well plate, five rows of the 384-well
    // plate (four quadrants and a standard), and two groups inside quadrants.
    QVERIFY(inserted.count() >= 2 + 3 + 5 + 2); // plates, then their rows one by one
    QCOMPARE(tree.texts(tree.plate(1)).size(), 5);

    QVERIFY(!tree.model.removeRows(0, 1, tree.plate(1)));
    QVERIFY(tree.model.removeRows(0, 1));
    QCOMPARE(tree.texts(QModelIndex()), QStringList { plate384Name() });
    // The command before the stack's index is the one executed last. Pushing the removal discarded
    // the undone "Add Plate", so the index is 1 and the text is read from position 0.
    QCOMPARE(
        tree.test->undoStack()->text(tree.test->undoStack()->index() - 1), QStringLiteral("Remove Plate"));
    // The plate comes back at its old place in front, not appended behind the other.
    tree.test->undoStack()->undo();
    QCOMPARE(tree.texts(QModelIndex()), QStringList({ plate96Name(), plate384Name() }));
}

// A refusal has to show in three places: the model's rows, the document's plates and the undo
// stack. Checking the model alone would miss a plate removed without a signal.
void QPlateGroupTreeModelTest::refusedPlateEditsChangeNoRow()
{
    Tree tree(PermissionPolicy::without(104));
    QVERIFY(!tree.model.insertRows(tree.model.rowCount(), 1));
    QVERIFY(!tree.model.removeRows(0, 1));
    QCOMPARE(tree.model.rowCount(), 2);
    QCOMPARE(tree.test->plates()->count(), 2);
    QCOMPARE(tree.test->undoStack()->count(), 0);
}

void QPlateGroupTreeModelTest::flags_data()
{
    QTest::addColumn<bool>("permitted");
    QTest::addColumn<int>("childRow"); // under the 384-well plate; -1 the plate row
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("draggable");
    QTest::newRow("plate") << true << -1 << true << false;
    QTest::newRow("quadrant") << true << 0 << true << false;
    // Row 4 is the group below the four quadrant rows. Group rows are the kind that can be
    // dragged, and without the permission they lose dragging along with editing.
    QTest::newRow("group") << true << 4 << true << true;
    QTest::newRow("plate, read-only") << false << -1 << false << false;
    QTest::newRow("group, read-only") << false << 4 << false << false;
}

void QPlateGroupTreeModelTest::flags()
{
    QFETCH(bool, permitted);
    QFETCH(int, childRow);
    QFETCH(bool, editable);
    QFETCH(bool, draggable);
    Tree tree(permitted ? nullptr : PermissionPolicy::without(104));
    const QModelIndex index = childRow < 0 ? tree.plate(1) : tree.child(1, childRow);
    const Qt::ItemFlags flags = tree.model.flags(index);
    // Expected in read-only cases too: a missing permission takes away changes, not selection.
    QVERIFY(flags.testFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    QCOMPARE(flags.testFlag(Qt::ItemIsEditable), editable);
    QCOMPARE(flags.testFlag(Qt::ItemIsDragEnabled), draggable);
}

void QPlateGroupTreeModelTest::dragFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "Standard 2";
    // The accented and Greek letters take two bytes each in UTF-8, so these 10 characters become
    // 13 bytes. A conversion through a narrower encoding would lose some of them.
    QTest::newRow("non-ASCII letters") << "Étalon µ-α";
}

// The drag carries the group's name as UTF-8 and nothing else.
void QPlateGroupTreeModelTest::dragFormat()
{
    QFETCH(QString, name);
    Tree tree;
    // The rename is skipped when the row already has the name, since an edit that changes nothing
    // may be refused, as it is for plates.
    if (name != standard384())
        QVERIFY(tree.model.setData(tree.child(1, 4), name, Qt::EditRole));
    QCOMPARE(tree.model.mimeTypes(), QStringList { "DragDropGroup" });
    // The caller owns the object returned by mimeData(), so the smart pointer frees it.
    std::unique_ptr<QMimeData> data(tree.model.mimeData({ tree.child(1, 4) }));
    // The exact list also rules out the item list format that Qt's default implementation would
    // supply.
    QCOMPARE(data->formats(), QStringList { "DragDropGroup" });
    QCOMPARE(data->data(QStringLiteral("DragDropGroup")), name.toUtf8());
    QCOMPARE(QString::fromUtf8(data->data(QStringLiteral("DragDropGroup"))), name);
    QVERIFY(tree.model.supportedDragActions().testFlag(Qt::CopyAction));
}

QTEST_MAIN(QPlateGroupTreeModelTest)
#include "tst_qplategrouptreemodel.moc"
