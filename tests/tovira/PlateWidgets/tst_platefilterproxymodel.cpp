// The order of a well table's filter: whatever its own shortcuts, rows come in the order its base
// class gives them, when sorted and while rows arrive, empty at first and then given their cells.

#include "AnalyteFilterProxyModel.h"
#include "CustomDataRole.h"
#include "PlateFilterProxyModel.h"

#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTest>

namespace {

// A cell written as text: "" no cell at all, "-" a cell without data, "n:2.5" a number, "t:abc" a
// text, "c:2" only a check state, "f:1" only a flag state.
QStandardItem* cellOf(const QString& text)
{
    if (text.isEmpty())
        return nullptr;
    auto* item = new QStandardItem;
    item->setData(QVariant(), Qt::DisplayRole);
    const QString value = text.mid(2);
    if (text.startsWith(QLatin1String("n:")))
        item->setData(value.toDouble(), Qt::DisplayRole);
    else if (text.startsWith(QLatin1String("t:")))
        item->setData(value, Qt::DisplayRole);
    else if (text.startsWith(QLatin1String("c:")))
        item->setData(value.toInt(), Qt::CheckStateRole);
    else if (text.startsWith(QLatin1String("f:")))
        item->setData(value.toInt(), FlagStateRole);
    return item;
}

// The source rows in the proxy's order.
QList<int> order(const QSortFilterProxyModel& proxy)
{
    QList<int> rows;
    for (int row = 0; row < proxy.rowCount(); ++row)
        rows.append(proxy.mapToSource(proxy.index(row, 0)).row());
    return rows;
}

void fill(QStandardItemModel* model, int firstRow, const QStringList& cells)
{
    for (int i = 0; i < cells.size(); ++i) {
        if (QStandardItem* item = cellOf(cells.at(i)))
            model->setItem(firstRow + i, 0, item);
    }
}

} // namespace

class PlateFilterProxyModelTest : public QObject
{
    Q_OBJECT

private slots:
    void orderOfTheBase_data();
    void orderOfTheBase();
};

void PlateFilterProxyModelTest::orderOfTheBase_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("arriving");
    QTest::addColumn<int>("at");
    const QStringList numbers { "n:3", "n:1", "n:2.5", "n:1", "n:-4" };
    QTest::newRow("numbers, rows arrive among them") << numbers << QStringList { "n:2", "n:1", "n:7" } << 2;
    QTest::newRow("numbers, empty cells among them")
        << QStringList { "n:3", "", "n:1", "-", "n:2.5" } << QStringList { "", "n:0" } << 0;
    QTest::newRow("texts and empty texts")
        << QStringList { "t:b", "", "t:a", "t:", "-", "t:B" } << QStringList { "t:c", "" } << 6;
    QTest::newRow("well names") << QStringList { "t:B2", "", "t:A10", "t:A2" } << QStringList { "t:A1" } << 1;
    QTest::newRow("check and flag states")
        << QStringList { "c:2", "", "c:0", "f:1", "-", "f:2" } << QStringList { "c:1", "f:0", "" } << 3;
    QTest::newRow("all kinds") << QStringList { "n:3", "t:x", "", "t:C3", "t:", "c:2", "f:0", "-", "n:0" }
                               << QStringList { "-", "t:A1", "n:1", "" } << 4;
    QTest::newRow("nothing but empty cells")
        << QStringList { "", "-", "", "-" } << QStringList { "", "-" } << 1;
}

// Both proxies read one source: sorted either way, then with empty rows inserted, then with those
// rows' cells put in and announced, the plate filter keeps its base's order at every step.
void PlateFilterProxyModelTest::orderOfTheBase()
{
    QFETCH(QStringList, cells);
    QFETCH(QStringList, arriving);
    QFETCH(int, at);
    for (const Qt::SortOrder sortOrder : { Qt::AscendingOrder, Qt::DescendingOrder }) {
        QStandardItemModel source(int(cells.size()), 1);
        fill(&source, 0, cells);
        AnalyteFilterProxyModel base;
        base.setSourceModel(&source);
        PlateFilterProxyModel plate(true, true);
        plate.setSourceModel(&source);
        base.sort(0, sortOrder);
        plate.sort(0, sortOrder);
        QCOMPARE(order(plate), order(base));

        source.insertRows(at, int(arriving.size()));
        QCOMPARE(order(plate), order(base));

        {
            // As a table puts in a run's cells: quietly, then announced once.
            const QSignalBlocker quiet(&source);
            fill(&source, at, arriving);
        }
        emit source.dataChanged(source.index(at, 0), source.index(at + int(arriving.size()) - 1, 0));
        QCOMPARE(order(plate), order(base));
        QCOMPARE(plate.rowCount(), int(cells.size() + arriving.size()));
    }
}

QTEST_MAIN(PlateFilterProxyModelTest)
#include "tst_platefilterproxymodel.moc"
