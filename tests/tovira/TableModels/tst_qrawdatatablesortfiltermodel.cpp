/*
 * Feeds single-column lists of text to the raw data sort proxy and compares the row order after an
 * ascending sort, with well names ordered by row and column number and other text compared as
 * text.
 */
#include "QRawDataTableSortFilterModel.h"

#include <QAbstractItemModelTester>
#include <QStandardItemModel>
#include <QTest>

class tst_QRawDataTableSortFilterModel : public QObject
{
    Q_OBJECT

private slots:
    void order_data();
    void order();
};

void tst_QRawDataTableSortFilterModel::order_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("ascending");
    // Row first, then column as a number.
    QTest::newRow("well names") << QStringList { "B1", "A10", "A2", "P24", "A1" }
                                << QStringList { "A1", "A2", "A10", "B1", "P24" };
    QTest::newRow("plain texts") << QStringList { "b", "a", "c" } << QStringList { "a", "b", "c" };
    // Digits without a row letter are not read as numbers: "10" precedes "100" as its prefix, and
    // "9" comes last because '1' sorts before '9'.
    QTest::newRow("numbers as the base compares them")
        << QStringList { "10", "9", "100" } << QStringList { "10", "100", "9" };
}

void tst_QRawDataTableSortFilterModel::order()
{
    QFETCH(QStringList, cells);
    QFETCH(QStringList, ascending);
    QStandardItemModel source;
    for (const QString& text : cells)
        source.appendRow(new QStandardItem(text));
    QRawDataTableSortFilterModel proxy;
    proxy.setSourceModel(&source);
    // Attached before the sort, so the signals the proxy sends while sorting are checked too.
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.sort(0, Qt::AscendingOrder);
    QStringList sorted;
    for (int r = 0; r < proxy.rowCount(); ++r)
        sorted.append(proxy.index(r, 0).data().toString());
    QCOMPARE(sorted, ascending);
}

QTEST_MAIN(tst_QRawDataTableSortFilterModel)
#include "tst_qrawdatatablesortfiltermodel.moc"
