// The single-analyte well table: its rows and cells, what may be edited, every edit as its command
// (a paste of several cells as one), and the cells a paste must skip.

#include "../common/PermissionPolicy.h"
#include "../common/TestDocumentFixture.h"
#include "CustomDataRole.h"
#include "SingleAnalytePlateTableModel.h"
#include "WellTableChain.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

using namespace TestDocumentFixture;

namespace {

using Model = SingleAnalytePlateTableModel;

// The model row of a well (whole-plate name) and analyte.
int rowOf(const Model& model, const QString& well, int analyte)
{
    // A plain scan over all rows, so it makes no assumption about their order. Both values come
    // from roles on column 0. A result of -1 means the table has no row for that well and analyte,
    // and Table::cell passes that -1 straight on to index(), so a test that misspells a well works
    // on a cell that does not exist.
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, 0).data(WellLocationRole).value<CWellLocation>() == CWellLocation(well)
            && model.index(row, 0).data(AnalyteIdRole).toInt() == analyte)
            return row;
    }
    return -1;
}

// One document with the well table over it. The member order matters: test is built first because
// model takes it, and tester comes last because it watches model; destruction runs in reverse. The
// tester checks the model's own consistency each time the model signals a change and reports
// problems as ordinary test failures, so even a test without row checks exercises the model
// contract.
struct Table
{
    QSharedPointer<CTest> test;
    Model model;
    QAbstractItemModelTester tester;

    explicit Table(QSharedPointer<SecurityPolicy> policy = {}, int plate = plate96,
        CWellLocation::LocationType type = CWellLocation::WholePlate)
        : test(build(policy))
        , model(test, plate, nullptr, type)
        , tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
    }
    // Looks the row up anew on every call, so the index is right for the table as it stands now.
    // Indexes are not persistent; call this again after an edit instead of keeping an old result.
    QModelIndex cell(const QString& well, int analyte, int column) const
    {
        return model.index(rowOf(model, well, analyte), column);
    }
    // Lists the commands oldest first. A macro counts as one entry, which is how a paste of
    // several cells can be told from several single edits. Undone commands stay in the list until
    // something new is pushed, so compare it before calling undo().
    QStringList undoTexts() const
    {
        QStringList texts;
        for (int i = 0; i < test->undoStack()->count(); ++i)
            texts.append(test->undoStack()->text(i));
        return texts;
    }
    // Reads the well from the document and not through the model, so a test can hold what the
    // table shows against what is really stored.
    CWellData well(const QString& name, int plate = plate96) const
    {
        return test->plates()->byId(plate)->well(CWellLocation(name));
    }
};

} // namespace

// Qt Test runs the private slots in the order declared, and a slot named with the suffix _data
// supplies the rows for the slot of the same name. Each test, and each data row, builds its own
// Table, so edits never carry over from one case to the next.
class SingleAnalytePlateTableModelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void rowsAndOrder();
    void cells_data();
    void cells();
    void editable_data();
    void editable();
    void edits_data();
    void edits();
    void refusedEditReturnsFalse();
    void paste_data();
    void paste();
    void replicateRole();
    void quadrantRows();
    void followsOnlyItsPlate();
    void analyteRename();
};

void SingleAnalytePlateTableModelTest::rowsAndOrder()
{
    // A plate without any assigned wells gives no rows, even though the document has an analyte,
    // while the seven columns are still there.
    auto empty = newTest();
    empty->analytes()->add(QStringLiteral("A"));
    const int plate = empty->plates()->addDefault();
    Model none(empty, plate, nullptr, CWellLocation::WholePlate);
    QCOMPARE(none.rowCount(), 0);
    QCOMPARE(none.columnCount(), 7);

    Table table;
    // 16 standards, 4 controls, 8 unknowns, each with both analytes.
    QCOMPARE(table.model.rowCount(), 56);
    const QStringList headers { "Row", "Column", "Well ID", "Sample ID", "Expected Concentration",
        "Dilution Factor", "Group Name" };
    for (int c = 0; c < headers.size(); ++c)
        QCOMPARE(table.model.headerData(c, Qt::Horizontal).toString(), headers.at(c));
    QCOMPARE(table.model.headerData(4, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
        int(Qt::AlignRight | Qt::AlignVCenter));
    // Well by well, each with analytes 1 and 2.
    const QList<QPair<QString, int>> first { { "A1", il6 }, { "A1", tnf }, { "A2", il6 }, { "A2", tnf },
        { "A3", il6 }, { "A3", tnf } };
    // Even rows are IL-6 and odd rows TNF-a. The roles are read from columns 0, 5 and 6 on
    // purpose: they must answer the same in whichever column they are asked.
    for (int row = 0; row < first.size(); ++row) {
        QCOMPARE(table.model.index(row, 0).data(WellLocationRole).value<CWellLocation>().toString(),
            first.at(row).first);
        QCOMPARE(table.model.index(row, 5).data(AnalyteIdRole).toInt(), first.at(row).second);
        QCOMPARE(table.model.index(row, 6).data(AnalyteNameRole).toString(), row % 2 ? tnfName() : il6Name());
    }
}

void SingleAnalytePlateTableModelTest::cells_data()
{
    // The expected concentration belongs to the well and analyte together. For TNF-a the standard
    // falls threefold per row, from 1000/3 in B1 to 1000/9 in C2, whereas IL-6 in B1 is 1000.
    // QVariant() marks a column that does not apply to the kind of well: dilution for standards
    // and controls, expected concentration for unknowns.
    QTest::addColumn<QString>("well");
    QTest::addColumn<int>("analyte");
    QTest::addColumn<QVariantList>("values"); // columns 0..6 (display role)
    QTest::newRow("standard C2 TNF-a")
        << "C2" << tnf << QVariantList { "C", 2, 3, "", 1000.0 / 9, QVariant(), standard96() };
    QTest::newRow("control B3 IL-6") << "B3" << il6
                                     << QVariantList { "B", 3, 10, "", 100.0, QVariant(), control96() };
    QTest::newRow("unknown D6 IL-6") << "D6" << il6
                                     << QVariantList { "D", 6, 14, "S-04", QVariant(), 2.0, unknown96() };
}

void SingleAnalytePlateTableModelTest::cells()
{
    QFETCH(QString, well);
    QFETCH(int, analyte);
    QFETCH(QVariantList, values);
    Table table;
    const int row = rowOf(table.model, well, analyte);
    QVERIFY(row >= 0);
    for (int column = 0; column < values.size(); ++column) {
        const QVariant actual = table.model.index(row, column).data(Qt::DisplayRole);
        // Validity is compared first because an invalid QVariant also turns into an empty string.
        // Without this check, a column that does not apply could not be told from an empty Sample
        // ID, which is a valid value.
        QCOMPARE(actual.isValid(), values.at(column).isValid());
        if (actual.isValid())
            QCOMPARE(actual.toString(), values.at(column).toString());
        // Every cell carries the well, its location and the analyte.
        QCOMPARE(table.model.index(row, column).data(WellLocationRole).value<CWellLocation>(),
            CWellLocation(well));
        QCOMPARE(table.model.index(row, column).data(AnalyteIdRole).toInt(), analyte);
        QCOMPARE(table.model.index(row, column).data(WellDataRole).value<CWellData>(), table.well(well));
    }
    // The Group Name cell also carries an icon.
    QVERIFY(!table.model.index(row, 6).data(Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(
        table.model.index(row, 4).data(ColumnNameRole).toString(), QStringLiteral("Expected Concentration"));
}

void SingleAnalytePlateTableModelTest::editable_data()
{
    // Sample ID is editable for every kind of well, expected concentration only for standards and
    // controls, and dilution only for unknowns. The last row repeats A5, so its empty list differs
    // from the row above through the permission alone.
    QTest::addColumn<bool>("permitted");
    QTest::addColumn<QString>("well");
    QTest::addColumn<QList<int>>("editableColumns");
    QTest::newRow("standard") << true << "A1" << QList<int> { 3, 4 };
    QTest::newRow("control") << true << "B4" << QList<int> { 3, 4 };
    QTest::newRow("unknown") << true << "A5" << QList<int> { 3, 5 };
    QTest::newRow("without permission 104") << false << "A5" << QList<int> {};
}

void SingleAnalytePlateTableModelTest::editable()
{
    QFETCH(bool, permitted);
    QFETCH(QString, well);
    QFETCH(QList<int>, editableColumns);
    Table table(permitted ? QSharedPointer<SecurityPolicy>() : PermissionPolicy::without(104));
    for (int column = 0; column < 7; ++column) {
        const Qt::ItemFlags flags = table.model.flags(table.cell(well, tnf, column));
        // Without the permission a cell loses only its editable flag; it must remain selectable
        // and enabled.
        QVERIFY(flags.testFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
        QCOMPARE(flags.testFlag(Qt::ItemIsEditable), editableColumns.contains(column));
    }
    QCOMPARE(table.model.flags(QModelIndex()), Qt::NoItemFlags);
}

void SingleAnalytePlateTableModelTest::edits_data()
{
    QTest::addColumn<QString>("well");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    // A5 already holds S-01, so writing that again must leave the undo stack alone. The limits
    // differ by column: a negative concentration is refused, and so is a dilution factor of 0.
    QTest::addColumn<QString>("undoText"); // empty: nothing pushed, setData false
    QTest::addColumn<QStringList>("changedWells"); // the well and its replicates
    QTest::newRow("sample id") << "A5" << 3 << QVariant("patient 9") << "Change Sample ID"
                               << QStringList { "A5", "A6" };
    QTest::newRow("same sample id") << "A5" << 3 << QVariant("S-01") << "" << QStringList();
    QTest::newRow("expected as number")
        << "B3" << 4 << QVariant(120.5) << "Change Expected Concentration" << QStringList { "B3", "B4" };
    QTest::newRow("expected as text")
        << "B3" << 4 << QVariant("7.25") << "Change Expected Concentration" << QStringList { "B3", "B4" };
    QTest::newRow("expected not a number") << "B3" << 4 << QVariant("abc") << "" << QStringList();
    QTest::newRow("expected negative") << "B3" << 4 << QVariant(-4.0) << "" << QStringList();
    QTest::newRow("dilution") << "C5" << 5 << QVariant(8.0) << "Change Dilution Factor"
                              << QStringList { "C5", "C6" };
    QTest::newRow("dilution of 0") << "C5" << 5 << QVariant(0.0) << "" << QStringList();
    QTest::newRow("read-only column") << "C5" << 2 << QVariant(99) << "" << QStringList();
}

void SingleAnalytePlateTableModelTest::edits()
{
    QFETCH(QString, well);
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(QString, undoText);
    QFETCH(QStringList, changedWells);
    Table table;
    const CWellData before = table.well(well);
    const QModelIndex index = table.cell(well, il6, column);
    // The return value and the undo stack have to agree: true with exactly one command, or false
    // with none.
    QCOMPARE(table.model.setData(index, value, Qt::EditRole), !undoText.isEmpty());
    QCOMPARE(table.undoTexts(), undoText.isEmpty() ? QStringList() : QStringList { undoText });
    if (undoText.isEmpty()) {
        QCOMPARE(table.well(well), before);
        return;
    }
    // The C locale reads a decimal point whatever the machine's settings, so both 120.5 and the
    // text "7.25" give the number expected. For a sample ID the result means nothing and is not
    // used.
    const double number = QLocale::c().toDouble(value.toString());
    // One edit reaches the whole replicate group: a new sample ID for A5 must also arrive in A6,
    // though only A5 was addressed.
    for (const QString& changed : std::as_const(changedWells)) {
        const CWellData data = table.well(changed);
        if (column == 3)
            QCOMPARE(data.sampleId(), value.toString());
        else if (column == 4)
            QCOMPARE(data.expectedConcentration(il6), number);
        else
            QCOMPARE(data.dilutionFactor(il6), number);
    }
    // The rebuilt table shows the new value in the well's row.
    const QVariant shown = table.cell(well, il6, column).data(Qt::DisplayRole);
    if (column == 3)
        QCOMPARE(shown.toString(), value.toString());
    else
        QCOMPARE(shown.toDouble(), number);
    table.test->undoStack()->undo();
    QCOMPARE(table.well(well), before);
}

// The test refuses the command: the model reports it and changes nothing.
void SingleAnalytePlateTableModelTest::refusedEditReturnsFalse()
{
    // setData is called directly, without asking flags() first as a view would, so the refusal has
    // to hold in setData as well as in the flags.
    Table table(PermissionPolicy::without(104));
    QVERIFY(!table.model.setData(table.cell("A5", il6, 3), QStringLiteral("x"), Qt::EditRole));
    QVERIFY(!table.model.setData(table.cell("B3", il6, 4), 5.0, Qt::EditRole));
    QCOMPARE(table.test->undoStack()->count(), 0);
    QCOMPARE(table.well("A5").sampleId(), QStringLiteral("S-01"));
}

void SingleAnalytePlateTableModelTest::paste_data()
{
    QTest::addColumn<bool>("permitted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("undoTexts");
    QTest::addColumn<QList<double>>("expected"); // B1 IL-6, B1 TNF-a, B3 IL-6 afterwards
    // Pasted down the Expected Concentration column from B1's IL-6 row; with later replicates hidden
    // the rows below are B1 TNF-a and B3 IL-6 (a standard, then a control).
    QTest::newRow("three cells, one step")
        << true << "11\n22\n33\n"
        << QStringList { "Paste Well Data" } << QList<double> { 11, 22, 33 };
    QTest::newRow("spreadsheet line ends")
        << true << "11\r\n22\r\n33\r\n"
        << QStringList { "Paste Well Data" } << QList<double> { 11, 22, 33 };
    QTest::newRow("one cell, its own command")
        << true << "12.5" << QStringList { "Change Expected Concentration" }
        << QList<double> { 12.5, 1000.0 / 3, 100 };
    // A skipped line still uses up its row: "abc" leaves B1 IL-6 at 1000, 22 lands on B1 TNF-a,
    // and -3 leaves B3 at 100. The step keeps the paste's name although only one value was
    // accepted.
    QTest::newRow("non-number and negative skipped")
        << true << "abc\n22\n-3\n"
        << QStringList { "Paste Well Data" } << QList<double> { 1000, 22, 100 };
    // When every line is skipped, no empty step may remain on the undo stack.
    QTest::newRow("nothing readable, no step") << true << "abc\n\n-1\n"
                                               << QStringList() << QList<double> { 1000, 1000.0 / 3, 100 };
    QTest::newRow("without permission 104") << false << "11\n22\n33\n"
                                            << QStringList() << QList<double> { 1000, 1000.0 / 3, 100 };
}

void SingleAnalytePlateTableModelTest::paste()
{
    QFETCH(bool, permitted);
    QFETCH(QString, text);
    QFETCH(QStringList, undoTexts);
    QFETCH(QList<double>, expected);
    Table table(permitted ? QSharedPointer<SecurityPolicy>() : PermissionPolicy::without(104));
    // The chain holds a pointer to the table's model, so it is declared after the table and
    // destroyed before it.
    WellTableChain chain(table.test, &table.model);
    // This is a row of the chain's filter, not of the model. Do not mix it with the result of the
    // free function rowOf.
    const int row = chain.rowOf(QStringLiteral("B"), 1);
    QVERIFY(row >= 0);
    QCOMPARE(chain.filter.index(row, 4).data(AnalyteIdRole).toInt(), il6);
    // Confirms that B2 is hidden: two rows below B1 IL-6 comes B3. If B2 were showing, the third
    // value would go to the wrong well.
    QCOMPARE(chain.filter.index(row + 2, 1).data().toInt(), 3);
    chain.paste(text, row, 4);
    QCOMPARE(table.undoTexts(), undoTexts);
    QCOMPARE(table.well("B1").expectedConcentration(il6), expected.at(0));
    QCOMPARE(table.well("B1").expectedConcentration(tnf), expected.at(1));
    QCOMPARE(table.well("B3").expectedConcentration(il6), expected.at(2));
    if (undoTexts.isEmpty())
        return;
    // A single undo has to bring back all three cells.
    table.test->undoStack()->undo();
    QCOMPARE(table.well("B1").expectedConcentration(il6), 1000.0);
    QCOMPARE(table.well("B1").expectedConcentration(tnf), 1000.0 / 3);
    QCOMPARE(table.well("B3").expectedConcentration(il6), 100.0);
}

void SingleAnalytePlateTableModelTest::replicateRole()
{
    // In each pair the left well is the first replicate and reports false, while its right
    // neighbour reports true, in every column of the row.
    Table table;
    const QList<QPair<QString, bool>> wells { { "A1", false }, { "A2", true }, { "B3", false },
        { "B4", true }, { "D5", false }, { "D6", true } };
    for (const auto& well : wells) {
        for (int column = 0; column < 7; ++column)
            QCOMPARE(table.cell(well.first, tnf, column).data(ReplicateRole).toBool(), well.second);
    }
}

void SingleAnalytePlateTableModelTest::quadrantRows()
{
    // Eight wells with two analytes each make 16 rows. WellLocationRole keeps the whole-plate
    // location, so the lookup uses C14, while the cells show the place within the quadrant. Every
    // second row and column belongs to it: C, index 2, becomes index 1, or B, and column 14
    // becomes 7.
    Table table({}, plate384, CWellLocation::Quadrant2);
    // Quadrant 2 holds "Control 2" (A12, A14, C12, C14, shown as quadrant rows A, B and columns 6, 7)
    // and the column-10 half of "Standard 2" (A10, C10, E10, G10).
    QCOMPARE(table.model.rowCount(), 16);
    const QModelIndex c14 = table.cell(QStringLiteral("C14"), il6, 0);
    QCOMPARE(c14.data().toString(), QStringLiteral("B"));
    QCOMPARE(table.model.index(c14.row(), 1).data().toInt(), 7);
    QCOMPARE(table.model.index(c14.row(), 4).data().toDouble(), 40.0);
}

void SingleAnalytePlateTableModelTest::followsOnlyItsPlate()
{
    Table table;
    QSignalSpy resets(&table.model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&table.model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&table.model, &QAbstractItemModel::dataChanged);
    // Locations are zero-based, row then column, so (0, 8) is A9 and (0, 0) below is A1. Both
    // changes go directly to the document's plates, which shows that the model follows changes it
    // did not make itself.
    table.test->plates()->setSampleId(plate384, CWellLocation(0, 8), QStringLiteral("elsewhere"));
    QCOMPARE(changed.count(), 0);
    table.test->plates()->setSampleId(plate96, CWellLocation(0, 0), QStringLiteral("here"));
    // No reset and no new rows: the rows of A1 and its replicate A2 (both analytes) announced as
    // changed, once.
    QCOMPARE(resets.count(), 0);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(changed.count(), 1);
    // The first two signal arguments are the top left and bottom right cells. A1 and A2 with two
    // analytes each fill rows 0 to 3, so one range covers them all.
    const QModelIndex first = changed.first().at(0).value<QModelIndex>();
    const QModelIndex last = changed.first().at(1).value<QModelIndex>();
    QCOMPARE(first.row(), rowOf(table.model, "A1", il6));
    QCOMPARE(last.row(), rowOf(table.model, "A2", tnf));
    QCOMPARE(first.column(), 0);
    QCOMPARE(last.column(), table.model.columnCount() - 1);
    QCOMPARE(table.cell("A1", il6, 3).data().toString(), QStringLiteral("here"));
    QCOMPARE(table.cell("A2", tnf, 3).data().toString(), QStringLiteral("here"));
}

void SingleAnalytePlateTableModelTest::analyteRename()
{
    Table table;
    // The new name must reach the renamed analyte's rows only. The headers contain no analyte
    // name, so they stay as they were.
    table.test->analytes()->rename(tnf, QStringLiteral("TNF-alpha"));
    QCOMPARE(table.cell("A1", tnf, 4).data(AnalyteNameRole).toString(), QStringLiteral("TNF-alpha"));
    QCOMPARE(table.cell("A1", il6, 4).data(AnalyteNameRole).toString(), il6Name());
    QCOMPARE(table.model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Expected Concentration"));
}

// Supplies main() and runs the class above. The class uses Q_OBJECT inside a .cpp file, so the moc
// output has to be included here, after its definition.
QTEST_MAIN(SingleAnalytePlateTableModelTest)
#include "tst_singleanalyteplatetablemodel.moc"
