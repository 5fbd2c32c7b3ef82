// The multi-analyte well table (each well as an expected-concentration row and a dilution-factor
// row, one column per analyte) and the plate filter in front of the well tables.

#include "../common/PermissionPolicy.h"
#include "../common/TestDocumentFixture.h"
#include "CustomDataRole.h"
#include "MultiAnalytePlateTableModel.h"
#include "WellTableChain.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QUndoStack>

using namespace TestDocumentFixture;

namespace {

using Model = MultiAnalytePlateTableModel;
// The two kinds are the values column 0 gives for ColumnNameRole, so the tests use them both to
// find a row and to set the statistic filter. They are compared as whole strings, so a change of
// wording in the model has to be made here too.
const QString expectedKind = QStringLiteral("Expected Concentration");
const QString dilutionKind = QStringLiteral("Dilution Factor");

// Matches well and kind together, since each well has two rows that differ only in kind. It reads
// column 0 because that column holds both roles for a row. The result is -1 when no row matches,
// for example for a well in no group.
int rowOf(const Model& model, const QString& well, const QString& kind)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex first = model.index(row, 0);
        if (first.data(WellLocationRole).value<CWellLocation>() == CWellLocation(well)
            && first.data(ColumnNameRole).toString() == kind)
            return row;
    }
    return -1;
}

// A fresh document with its model. The order of the members matters: the model is built on the
// test and the tester on the model, and destruction runs the other way round. The tester listens
// for the whole life of the table, so a wrong model signal during an edit or undo also fails the
// running test.
struct Table
{
    QSharedPointer<CTest> test;
    Model model;
    QAbstractItemModelTester tester;

    // Without a policy the document is built with an empty pointer, which the editing tests rely
    // on; withoutPermission passes a restricted one.
    explicit Table(QSharedPointer<SecurityPolicy> policy = {})
        : test(build(policy))
        , model(plate96, test, CWellLocation::WholePlate)
        , tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
    }
    // Looks the row up on each call. An edit can rebuild the table, which would make a kept index
    // stale, so tests ask for the cell again after a change.
    QModelIndex cell(const QString& well, const QString& kind, int column) const
    {
        return model.index(rowOf(model, well, kind), column);
    }
    // Reads the document, not the model, so a test can tell a stored value from one that is merely
    // displayed. It returns by value, which lets analyteEdits keep a state to compare with after
    // undo.
    CWellData well(const QString& name) const
    {
        return test->plates()->byId(plate96)->well(CWellLocation(name));
    }
    // Lists the steps from oldest to newest. QUndoStack::count() includes steps that have been
    // undone, so call this before undo when the list should mean applied changes.
    QStringList undoTexts() const
    {
        QStringList texts;
        for (int i = 0; i < test->undoStack()->count(); ++i)
            texts.append(test->undoStack()->text(i));
        return texts;
    }
};

} // namespace

// Each test builds its own Table, so no edit carries over to another test or data row. Edits enter
// through setData or a pasted text and are then checked in three places: the undo stack, the
// document's well and the model's cell. The last three tests put a PlateFilterProxyModel in front
// of a source and count what is left.
class MultiAnalytePlateTableModelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void columnsAndRows();
    // QtTest pairs the functions by name: the one ending in _data fills a table, and the other
    // then runs once for each row in it.
    void cellsByKind_data();
    void cellsByKind();
    void sampleIdFromEitherRow_data();
    void sampleIdFromEitherRow();
    void analyteEdits_data();
    void analyteEdits();
    void withoutPermission();
    void paste_data();
    void paste();
    void analyteRename();
    void filterReplicates();
    void filterStatistic();
    void filterUngrouped();
};

void MultiAnalytePlateTableModelTest::columnsAndRows()
{
    Table table;
    // Five fixed columns and one for each of the two analytes, so IL-6 is column 5 and TNF-a
    // column 6 throughout these tests.
    QCOMPARE(table.model.columnCount(), 7);
    const QStringList headers { "Row", "Column", "Well ID", "Group Name", "Sample ID", il6Name(), tnfName() };
    for (int c = 0; c < headers.size(); ++c)
        QCOMPARE(table.model.headerData(c, Qt::Horizontal).toString(), headers.at(c));
    // 28 grouped wells, two rows each: expected first, then dilution.
    QCOMPARE(table.model.rowCount(), 56);
    QCOMPARE(table.model.index(0, 0).data(ColumnNameRole).toString(), expectedKind);
    QCOMPARE(table.model.index(1, 0).data(ColumnNameRole).toString(), dilutionKind);
    QCOMPARE(table.model.index(1, 0).data(WellLocationRole).value<CWellLocation>(),
        CWellLocation(QStringLiteral("A1")));
    // Well n in the listing takes rows 2n and 2n+1: rows 0 and 1 are A1, and row 2 starts A2.
    QCOMPARE(table.model.index(2, 0).data(WellLocationRole).value<CWellLocation>(),
        CWellLocation(QStringLiteral("A2")));
    // Only column 0 carries the well; the column names of the two rows differ.
    QCOMPARE(table.model.index(0, 1).data(ColumnNameRole).toString(), QStringLiteral("Column"));
    QVERIFY(!table.model.index(1, 1).data(ColumnNameRole).isValid());
    QVERIFY(!table.model.index(0, 3).data(WellDataRole).isValid());
}

// Expected concentrations belong to standards and controls, dilution factors to unknowns. The row
// of the other kind still exists for the well, but its analyte cells are empty and locked.
void MultiAnalytePlateTableModelTest::cellsByKind_data()
{
    QTest::addColumn<QString>("well");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariantList>("analyteValues");
    QTest::addColumn<bool>("editable");
    // The second analyte starts from a third of 1000, about 333.33. QCOMPARE on doubles allows a
    // tiny relative difference, so the division needs no rounding.
    QTest::newRow("standard, expected row")
        << "B2" << expectedKind << QVariantList { 1000.0, 1000.0 / 3 } << true;
    QTest::newRow("standard, dilution row")
        << "B2" << dilutionKind << QVariantList { QVariant(), QVariant() } << false;
    QTest::newRow("control, expected row") << "A4" << expectedKind << QVariantList { 400.0, 150.0 } << true;
    QTest::newRow("unknown, expected row")
        << "C5" << expectedKind << QVariantList { QVariant(), QVariant() } << false;
    QTest::newRow("unknown, dilution row") << "C5" << dilutionKind << QVariantList { 2.0, 2.0 } << true;
}

void MultiAnalytePlateTableModelTest::cellsByKind()
{
    QFETCH(QString, well);
    QFETCH(QString, kind);
    QFETCH(QVariantList, analyteValues);
    QFETCH(bool, editable);
    Table table;
    const int row = rowOf(table.model, well, kind);
    QVERIFY(row >= 0);
    const QList<int> ids { il6, tnf };
    for (int k = 0; k < 2; ++k) {
        const QModelIndex cell = table.model.index(row, 5 + k);
        // Validity is compared first because an invalid QVariant converts to 0.0, which would make
        // an empty cell look like a real zero.
        QCOMPARE(cell.data().isValid(), analyteValues.at(k).isValid());
        if (cell.data().isValid())
            QCOMPARE(cell.data().toDouble(), analyteValues.at(k).toDouble());
        QCOMPARE(cell.data(AnalyteIdRole).toInt(), ids.at(k));
        QCOMPARE(cell.data(ColumnNameRole).toString(), kind);
        QCOMPARE(table.model.flags(cell).testFlag(Qt::ItemIsEditable), editable);
    }
    // The sample id is editable in both rows, the fixed columns never.
    QVERIFY(table.model.flags(table.model.index(row, 4)).testFlag(Qt::ItemIsEditable));
    for (int column = 0; column < 4; ++column)
        QVERIFY(!table.model.flags(table.model.index(row, column)).testFlag(Qt::ItemIsEditable));
    QCOMPARE(table.model.index(row, 3).data().toString(), table.well(well).group().name());
}

void MultiAnalytePlateTableModelTest::sampleIdFromEitherRow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("expected row") << expectedKind;
    QTest::newRow("dilution row") << dilutionKind;
}

// The sample ID belongs to the replicate pair, not to the row or the single well: setting it on B5
// changes B6 too, in one undo step, whichever of the two rows was edited.
void MultiAnalytePlateTableModelTest::sampleIdFromEitherRow()
{
    QFETCH(QString, kind);
    Table table;
    QVERIFY(table.model.setData(table.cell("B5", kind, 4), QStringLiteral("patient 2"), Qt::EditRole));
    QCOMPARE(table.undoTexts(), QStringList { "Change Sample ID" });
    QCOMPARE(table.well("B5").sampleId(), QStringLiteral("patient 2"));
    QCOMPARE(table.well("B6").sampleId(), QStringLiteral("patient 2"));
    // Both rows of the well show it after the rebuild.
    QCOMPARE(table.cell("B5", expectedKind, 4).data().toString(), QStringLiteral("patient 2"));
    QCOMPARE(table.cell("B5", dilutionKind, 4).data().toString(), QStringLiteral("patient 2"));
    // Setting the value it already has is refused and adds no step, so the stack still holds one.
    QVERIFY(!table.model.setData(table.cell("B5", kind, 4), QStringLiteral("patient 2"), Qt::EditRole));
    QCOMPARE(table.test->undoStack()->count(), 1);
}

// An empty undoText marks an edit that must be refused. The text "4" counts as a number, while
// "n/a" and -2 do not qualify as values.
void MultiAnalytePlateTableModelTest::analyteEdits_data()
{
    QTest::addColumn<QString>("well");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("undoText");
    QTest::newRow("expected of TNF-a")
        << "A3" << expectedKind << 6 << QVariant(77.0) << "Change Expected Concentration";
    QTest::newRow("dilution of IL-6")
        << "A5" << dilutionKind << 5 << QVariant("4") << "Change Dilution Factor";
    QTest::newRow("not a number") << "A3" << expectedKind << 6 << QVariant("n/a") << "";
    QTest::newRow("negative") << "A5" << dilutionKind << 5 << QVariant(-2.0) << "";
    QTest::newRow("group name column") << "A3" << expectedKind << 3 << QVariant("x") << "";
}

void MultiAnalytePlateTableModelTest::analyteEdits()
{
    QFETCH(QString, well);
    QFETCH(QString, kind);
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(QString, undoText);
    Table table;
    const CWellData before = table.well(well);
    QCOMPARE(table.model.setData(table.cell(well, kind, column), value, Qt::EditRole), !undoText.isEmpty());
    QCOMPARE(table.undoTexts(), undoText.isEmpty() ? QStringList() : QStringList { undoText });
    if (undoText.isEmpty()) {
        // A refused edit must leave the whole well as it was, not just the edited field.
        QCOMPARE(table.well(well), before);
        return;
    }
    const int analyte = column == 5 ? il6 : tnf;
    const double number = value.toDouble();
    QCOMPARE(kind == expectedKind ? table.well(well).expectedConcentration(analyte)
                                  : table.well(well).dilutionFactor(analyte),
        number);
    QCOMPARE(table.cell(well, kind, column).data().toDouble(), number);
    // Comparing the whole well after undo also catches side effects on the other analyte or the
    // sample ID.
    table.test->undoStack()->undo();
    QCOMPARE(table.well(well), before);
}

void MultiAnalytePlateTableModelTest::withoutPermission()
{
    Table table(PermissionPolicy::without(104));
    for (int row = 0; row < table.model.rowCount(); ++row) {
        for (int column = 0; column < table.model.columnCount(); ++column)
            QVERIFY(!table.model.flags(table.model.index(row, column)).testFlag(Qt::ItemIsEditable));
    }
    // Views respect the item flags, but code can call setData or paste without looking at them.
    // Both routes are tried here, as the refusal must not depend on the flags alone.
    WellTableChain chain(table.test, &table.model);
    chain.paste(QStringLiteral("1\t2\t3"), 0, 4);
    QVERIFY(!table.model.setData(table.cell("A3", expectedKind, 5), 1.0, Qt::EditRole));
    QCOMPARE(table.test->undoStack()->count(), 0);
}

void MultiAnalytePlateTableModelTest::paste_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("undoTexts");
    QTest::addColumn<QString>("sampleId");
    QTest::addColumn<double>("il6");
    QTest::addColumn<double>("tnf");
    // Across the expected-concentration row of A3: sample id, IL-6, TNF-a.
    QTest::newRow("three cells, one step")
        << "C-7\t12\t3.5" << QStringList { "Paste Well Data" } << "C-7" << 12.0 << 3.5;
    QTest::newRow("non-number cell skipped")
        << "C-7\tlots\t3.5" << QStringList { "Paste Well Data" } << "C-7" << 400.0 << 3.5;
    // The empty first cell equals the present sample ID, "x" is no number and -1 is negative, so
    // nothing is left to change and no empty step may appear.
    QTest::newRow("unchanged and unreadable, no step") << "\tx\t-1" << QStringList() << "" << 400.0 << 150.0;
}

void MultiAnalytePlateTableModelTest::paste()
{
    QFETCH(QString, text);
    QFETCH(QStringList, undoTexts);
    QFETCH(QString, sampleId);
    // These locals hide the analyte ids of the same names, which is why the checks below write
    // TestDocumentFixture::il6 and tnf in full.
    QFETCH(double, il6);
    QFETCH(double, tnf);
    Table table;
    WellTableChain chain(table.test, &table.model);
    // The row counts in the chain's filter, not in the table model, so it must be used with
    // chain.filter only. The next check makes sure it is the expected-concentration row; on the
    // dilution row the numbers would mean something else.
    const int row = chain.rowOf(QStringLiteral("A"), 3);
    QCOMPARE(chain.filter.index(row, 0).data(ColumnNameRole).toString(), expectedKind);
    // Tabs move one column to the right from column 4, so "C-7\t12\t3.5" fills columns 4, 5 and 6.
    chain.paste(text, row, 4);
    QCOMPARE(table.undoTexts(), undoTexts);
    QCOMPARE(table.well("A3").sampleId(), sampleId);
    QCOMPARE(table.well("A3").expectedConcentration(TestDocumentFixture::il6), il6);
    QCOMPARE(table.well("A3").expectedConcentration(TestDocumentFixture::tnf), tnf);
}

void MultiAnalytePlateTableModelTest::analyteRename()
{
    Table table;
    QSignalSpy headers(&table.model, &QAbstractItemModel::headerDataChanged);
    table.test->analytes()->rename(tnf, QStringLiteral("TNF-alpha"));
    QCOMPARE(table.model.headerData(6, Qt::Horizontal).toString(), QStringLiteral("TNF-alpha"));
    QCOMPARE(table.model.headerData(5, Qt::Horizontal).toString(), il6Name());
    QCOMPARE(headers.count(), 1);
    // Argument 1 of headerDataChanged is the first changed section. Only the renamed analyte's
    // column, 6, may be announced.
    QCOMPARE(headers.first().at(1).toInt(), 6);
}

// Hiding replicates drops both rows of every later replicate; showing them brings them back
// without a rebuild of the table.
void MultiAnalytePlateTableModelTest::filterReplicates()
{
    Table table;
    PlateFilterProxyModel filter(false, true);
    filter.setSourceModel(&table.model);
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Watches the source table, so a filter switch that worked by rebuilding it would be counted.
    QSignalSpy resets(&table.model, &QAbstractItemModel::modelReset);
    QCOMPARE(filter.rowCount(), 56);
    filter.setShowReplicates(false);
    QCOMPARE(filter.rowCount(), 28);
    for (int row = 0; row < filter.rowCount(); ++row) {
        const CWellLocation well = filter.index(row, 0).data(WellLocationRole).value<CWellLocation>();
        // Columns count from 0: A1 is column 0 and stays, A2 is column 1 and goes.
        QVERIFY2(well.column() % 2 == 0, qPrintable(well.toString())); // the first of each pair
    }
    filter.setShowReplicates(true);
    QCOMPARE(filter.rowCount(), 56);
    QCOMPARE(resets.count(), 0);
}

void MultiAnalytePlateTableModelTest::filterStatistic()
{
    Table table;
    PlateFilterProxyModel filter(false, false);
    filter.setSourceModel(&table.model);
    filter.setStatisticRowFilter(dilutionKind);
    // Both filters apply together: 56 rows, halved to 28 by hiding replicates and to 14 by keeping
    // one kind.
    QCOMPARE(filter.rowCount(), 14);
    for (int row = 0; row < filter.rowCount(); ++row)
        QCOMPARE(filter.index(row, 0).data(ColumnNameRole).toString(), dilutionKind);
}

// The plate tables never list wells in no group; a source that does has them hidden.
void MultiAnalytePlateTableModelTest::filterUngrouped()
{
    // A plain item model serves as source because it can hold a well without a group, which the
    // real table does not list.
    QStandardItemModel source(3, 1);
    CWellData free;
    CWellData grouped;
    grouped.setGroup(CGroupData(CGroupData::Unknown));
    source.setData(source.index(0, 0), QVariant::fromValue(free), WellDataRole);
    source.setData(source.index(1, 0), QVariant::fromValue(grouped), WellDataRole);
    // A row without well data must pass the filter: of the three rows only the ungrouped well
    // goes, leaving two.
    source.setData(source.index(2, 0), QStringLiteral("no well data"), Qt::DisplayRole);
    PlateFilterProxyModel filter(true, true);
    filter.setSourceModel(&source);
    QCOMPARE(filter.rowCount(), 3);
    filter.setShowUngrouped(false);
    QCOMPARE(filter.rowCount(), 2);
    // The grouped well has moved up to row 0, which proves that the hidden row was the ungrouped
    // one.
    QCOMPARE(
        filter.index(0, 0).data(WellDataRole).value<CWellData>().group().type(), int(CGroupData::Unknown));
    QVERIFY(!filter.showUngrouped());
}

// The .moc include must stay below: the class has Q_OBJECT but is defined in a .cpp file, so its
// meta-object code is compiled in from here.
QTEST_MAIN(MultiAnalytePlateTableModelTest)
#include "tst_multianalyteplatetablemodel.moc"
