/*
 * Checks the item models that RawDataReportTable hands out in its two layouts, chosen by the
 * constructor flag. With true a row belongs to one analyte, the raw signals are columns and rows()
 * takes an analyte name; with false each analyte has a column and rows() takes a raw signal name.
 * Each test first calls setColumns() with titles and sorting, then asks for rows and compares them
 * with the wells and signals that the shared expectations compute. Without a sort column the rows
 * must follow measuredWells(), which is why row r can be compared with well r.
 */
#include "../common/RawDataExpectations.h"
#include "CustomDataRole.h"
#include "FuzzyCompare.h"
#include "RawDataReportTable.h"

#include <QStandardItemModel>
#include <QTest>

using namespace TestDocumentFixture;
using namespace RawDataExpectations;

class tst_RawDataReportTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void singleAnalyteRows_data();
    void singleAnalyteRows();
    void multiAnalyteRows_data();
    void multiAnalyteRows();
    void sorting_data();
    void sorting();
};

namespace {

QStringList headers(const QAbstractItemModel& model)
{
    QStringList texts;
    for (int c = 0; c < model.columnCount(); ++c)
        texts.append(model.headerData(c, Qt::Horizontal).toString());
    return texts;
}

// Reads the displayed values as text from top to bottom, so a comparison covers the order of the
// rows as well as their number.
QStringList column(const QAbstractItemModel& model, int c)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts.append(model.index(r, c).data().toString());
    return texts;
}

// The locations in the table's unsorted order. The plate is not part of the text, so the same
// location on two plates gives equal entries.
QStringList expectedLocations()
{
    QStringList wells;
    for (const ExpectedWell& w : measuredWells())
        wells.append(w.well.toString());
    return wells;
}

} // namespace

void tst_RawDataReportTable::singleAnalyteRows_data()
{
    QTest::addColumn<QStringList>("columns");
    // The titles expected to remain, in the order asked for; they differ from the request only
    // where it names a column that does not exist.
    QTest::addColumn<QStringList>("taken");
    const QStringList all { "Flag", "Plate", "Location", "Well ID", "Defects", "Noise", "Response", "SNR",
        "Scan Mode", "Exclude", "Exclude Reason" };
    QTest::newRow("all columns") << all << all;
    // The column that carries the analyte hidden, another moved to the front.
    QTest::newRow("Flag hidden, Noise moved first") << QStringList { "Noise", "Plate", "Location", "Well ID",
        "Exclude Reason" } << QStringList { "Noise", "Plate", "Location", "Well ID", "Exclude Reason" };
    // A title the table does not have is no column and no label.
    QTest::newRow("unknown title") << QStringList { "Bogus", "Location", "Noise" }
                                   << QStringList { "Location", "Noise" };
}

void tst_RawDataReportTable::singleAnalyteRows()
{
    QFETCH(QStringList, columns);
    QFETCH(QStringList, taken);
    auto test = buildWithRawData();
    RawDataReportTable table(test, true);
    // The empty sort column keeps the table's own order, on which the row-by-row comparison below
    // relies.
    table.setColumns(columns, QString(), Qt::AscendingOrder);
    QCOMPARE(table.titles(), taken);
    for (int analyte : { il6, tnf }) {
        const QString name = analyte == il6 ? il6Name() : tnfName();
        const auto rows = table.rows(name);
        QCOMPARE(headers(*rows), taken);
        QCOMPARE(column(*rows, taken.indexOf("Location")), expectedLocations());
        const int noise = int(taken.indexOf("Noise"));
        const QList<ExpectedWell> wells = measuredWells();
        for (int r = 0; r < rows->rowCount(); ++r) {
            // The analyte name has to be on every cell and not just on "Flag", so that it is still
            // there when that column is hidden.
            for (int c = 0; c < rows->columnCount(); ++c)
                QCOMPARE(rows->index(r, c).data(AnalyteNameRole).toString(), name);
            COMPARE_DOUBLE(
                rows->index(r, noise).data().toDouble(), rawNoise(wells.at(r).well, analyte), 1e-12);
            // The role keeps the column's own title wherever the column was moved to.
            QCOMPARE(rows->index(r, noise).data(ColumnNameRole).toString(), QStringLiteral("Noise"));
        }
    }
    // An empty name filters nothing: each measured well then appears once for each of the two
    // analytes.
    QCOMPARE(table.rows(QString())->rowCount(), int(measuredWells().size()) * 2);
}

void tst_RawDataReportTable::multiAnalyteRows_data()
{
    QTest::addColumn<QStringList>("columns");
    const QStringList all { "Flag", "Plate", "Location", "Well ID", il6Name(), tnfName(), "Exclude" };
    QTest::newRow("all columns") << all;
    // The first analyte column carries the raw signal name: hidden, and the rest moved.
    QTest::newRow("first analyte hidden") << QStringList { tnfName(), "Location", "Plate" };
    QTest::newRow("analytes moved to the front") << QStringList { tnfName(), il6Name(), "Location" };
}

void tst_RawDataReportTable::multiAnalyteRows()
{
    QFETCH(QStringList, columns);
    auto test = buildWithRawData();
    RawDataReportTable table(test, false);
    table.setColumns(columns, QString(), Qt::AscendingOrder);
    // The columns appear in the order asked for, so the position in the request is also the
    // position in the model.
    const int tnfColumn = int(columns.indexOf(tnfName()));
    const QList<ExpectedWell> wells = measuredWells();
    for (const QString& name : rawSignalNames()) {
        const auto rows = table.rows(name);
        QCOMPARE(headers(*rows), columns);
        QCOMPARE(column(*rows, columns.indexOf("Location")), expectedLocations());
        for (int r = 0; r < rows->rowCount(); ++r) {
            const QModelIndex cell = rows->index(r, tnfColumn);
            // In this layout the role names the raw signal, while the header shows the analyte; in
            // the other layout role and header are the same.
            QCOMPARE(cell.data(ColumnNameRole).toString(), name);
            // A location alone is ambiguous between the plates, so the well is looked up by plate
            // id too.
            const CWellData data = test->plates()->byId(wells.at(r).plateId)->well(wells.at(r).well);
            COMPARE_DOUBLE(
                cell.data().toDouble(), rawSignalsOf(data, wells.at(r).well, tnf).value(name), 1e-12);
        }
    }
}

void tst_RawDataReportTable::sorting_data()
{
    QTest::addColumn<QString>("sortColumn");
    QTest::addColumn<int>("order");
    QTest::newRow("Well ID descending") << "Well ID" << int(Qt::DescendingOrder);
    QTest::newRow("Location ascending") << "Location" << int(Qt::AscendingOrder);
    // This column exists in the table but is not among those requested in sorting().
    QTest::newRow("sort column not reported") << "Defects" << int(Qt::AscendingOrder);
}

void tst_RawDataReportTable::sorting()
{
    QFETCH(QString, sortColumn);
    QFETCH(int, order);
    auto test = buildWithRawData();
    RawDataReportTable table(test, true);
    const QStringList columns { "Plate", "Location", "Well ID" };
    table.setColumns(columns, sortColumn, Qt::SortOrder(order));
    const auto rows = table.rows(il6Name());
    QCOMPARE(rows->rowCount(), int(measuredWells().size()));
    // Sorting by a column that is not reported has no effect: the rows keep their original order.
    if (sortColumn == "Defects") {
        QCOMPARE(column(*rows, 1), expectedLocations());
        return;
    }
    // Compares neighbouring rows and lets equal ones pass. Well IDs are compared as numbers,
    // because as texts "10" would come before "9", and locations as CWellLocation for the same
    // reason. The fixed indexes 1 and 2 are "Location" and "Well ID" in the list above.
    for (int r = 1; r < rows->rowCount(); ++r) {
        if (sortColumn == "Well ID")
            QVERIFY(rows->index(r - 1, 2).data().toInt() >= rows->index(r, 2).data().toInt());
        else
            QVERIFY(!(CWellLocation(rows->index(r, 1).data().toString())
                < CWellLocation(rows->index(r - 1, 1).data().toString())));
    }
}

QTEST_MAIN(tst_RawDataReportTable)
#include "tst_rawdatareporttable.moc"
