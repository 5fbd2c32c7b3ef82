#include "AnalyteFilterProxyModel.h"
#include "CustomDataRole.h"

#include <QAbstractItemModelTester>
#include <QStandardItemModel>

#include <QTest>
#include <memory>
#include <utility>

namespace {

// Exposes the comparison so that its ordering can be checked pair by pair.
class ExposedProxy : public AnalyteFilterProxyModel
{
public:
    using AnalyteFilterProxyModel::lessThan;
};

QStandardItem* cell(const QString& text)
{
    return new QStandardItem(text);
}

CGroupData groupOf(CGroupData::GroupType type)
{
    CGroupData group(type);
    group.setName(CGroupData::typeText(type));
    return group;
}

// Rows: analyte name on column 0 (with the row's group), statistic on column 1.
void addRow(QStandardItemModel& model, const QString& analyte, const QString& statistic, int groupType)
{
    QStandardItem* first = cell(analyte);
    first->setData(analyte, AnalyteNameRole);
    if (groupType >= 0)
        first->setData(QVariant::fromValue(groupOf(CGroupData::GroupType(groupType))), GroupDataRole);
    QStandardItem* second = cell(statistic);
    second->setData(statistic, ColumnNameRole);
    model.appendRow({ first, second });
}

// Counts the rows it filters.
class CountingProxy : public AnalyteFilterProxyModel
{
public:
    mutable int filtered = 0;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override
    {
        ++filtered;
        return AnalyteFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
    }
};

QStringList column(const QAbstractItemModel& model, int column = 0)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, column).data().toString());
    return texts;
}

QStandardItemModel* sortModel(const QStringList& texts, QObject* parent)
{
    auto* model = new QStandardItemModel(parent);
    for (const QString& text : texts)
        model->appendRow(cell(text));
    return model;
}

// Rows with many ties: a text, a number, a well name, a second text and a number, then the row's
// own id; the first rows have child rows of the same kind.
QList<QStandardItem*> tieRow(int id, quint32& seed)
{
    auto next = [&seed](int count) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(count));
    };
    static const QStringList texts { QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c") };
    static const QStringList numbers { QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("1.5") };
    static const QStringList wells { QStringLiteral("A10"), QStringLiteral("B2"), QStringLiteral("A2") };
    return { cell(texts.at(next(3))), cell(numbers.at(next(3))), cell(wells.at(next(3))),
        cell(texts.at(next(2))), cell(numbers.at(next(2))), cell(QString::number(id)) };
}

QStandardItemModel* tieModel(QObject* parent)
{
    auto* model = new QStandardItemModel(parent);
    quint32 seed = 7;
    for (int row = 0; row < 60; ++row) {
        QList<QStandardItem*> items = tieRow(row, seed);
        if (row < 5) {
            for (int child = 0; child < 8; ++child)
                items.first()->appendRow(tieRow(1000 + 10 * row + child, seed));
        }
        model->appendRow(items);
    }
    return model;
}

// The ids of the rows in the proxy's order, each followed by those of its children.
QStringList idOrder(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        ids << model.index(row, 5, parent).data().toString();
        ids << idOrder(model, model.index(row, 0, parent));
    }
    return ids;
}

} // namespace

class TestAnalyteFilterProxyModel : public QObject
{
    Q_OBJECT

private slots:
    void defaults()
    {
        AnalyteFilterProxyModel proxy;
        QVERIFY(proxy.dynamicSortFilter());
        QCOMPARE(proxy.analyteColumn(), 0);
        QCOMPARE(proxy.statisticColumn(), 0);
        QCOMPARE(proxy.groupColumn(), 0);
        QCOMPARE(proxy.groupTypeRowFilter(), int(CGroupData::Blank));
    }

    void filters()
    {
        QStandardItemModel source;
        addRow(source, QStringLiteral("IL-6"), QStringLiteral("Mean"), CGroupData::Standard);
        addRow(source, QStringLiteral("IL-6"), QStringLiteral("CV"), CGroupData::Unknown);
        addRow(source, QStringLiteral("TNF"), QStringLiteral("Mean"), CGroupData::Standard);
        addRow(source, QStringLiteral("TNF"), QStringLiteral("CV"), -1);

        AnalyteFilterProxyModel proxy;
        proxy.setSourceModel(&source);
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(proxy.rowCount(), 4);

        proxy.setAnalyteRowFilter(QStringLiteral("IL-6"));
        QCOMPARE(column(proxy), (QStringList { QStringLiteral("IL-6"), QStringLiteral("IL-6") }));
        proxy.setAnalyteRowFilter(QStringLiteral("il-6"));
        QCOMPARE(proxy.rowCount(), 0);
        proxy.setAnalyteRowFilter(QString());
        QCOMPARE(proxy.rowCount(), 4);

        proxy.setStatisticColumn(1);
        proxy.setStatisticRowFilter(QStringLiteral("CV"));
        QCOMPARE(column(proxy, 1), (QStringList { QStringLiteral("CV"), QStringLiteral("CV") }));
        proxy.setStatisticRowFilter(QString());

        // Group type 3 shows every row, also the one without group data; any other type hides it.
        proxy.setGroupTypeRowFilter(CGroupData::Standard);
        QCOMPARE(column(proxy), (QStringList { QStringLiteral("IL-6"), QStringLiteral("TNF") }));
        proxy.setGroupTypeRowFilter(CGroupData::Unknown);
        QCOMPARE(proxy.rowCount(), 1);
        proxy.setGroupTypeRowFilter(CGroupData::Blank);
        QCOMPARE(proxy.rowCount(), 4);

        // Filters combine, and the base class's own pattern applies first.
        proxy.setAnalyteRowFilter(QStringLiteral("TNF"));
        proxy.setStatisticRowFilter(QStringLiteral("Mean"));
        QCOMPARE(proxy.rowCount(), 1);
        proxy.setFilterFixedString(QStringLiteral("IL"));
        QCOMPARE(proxy.rowCount(), 0);
        proxy.setFilterFixedString(QString());

        // A row added later is filtered at once, and so is a row whose analyte changes.
        addRow(source, QStringLiteral("TNF"), QStringLiteral("Mean"), CGroupData::Control);
        QCOMPARE(proxy.rowCount(), 2);
        source.item(0)->setData(QStringLiteral("TNF"), AnalyteNameRole);
        QCOMPARE(proxy.rowCount(), 3);
        source.item(0)->setData(QStringLiteral("IL-6"), AnalyteNameRole);
        QCOMPARE(proxy.rowCount(), 2);

        proxy.setAnalyteColumn(1);
        QCOMPARE(proxy.rowCount(), 0);
    }

    // The rows follow their values by themselves, so a filter set to the value it has filters no row.
    void sameFilterFiltersNothingAgain()
    {
        QStandardItemModel source;
        addRow(source, QStringLiteral("IL-6"), QStringLiteral("Mean"), CGroupData::Standard);
        addRow(source, QStringLiteral("TNF"), QStringLiteral("CV"), CGroupData::Unknown);
        CountingProxy proxy;
        proxy.setStatisticColumn(1);
        proxy.setAnalyteRowFilter(QStringLiteral("TNF"));
        proxy.setStatisticRowFilter(QStringLiteral("CV"));
        proxy.setGroupTypeRowFilter(CGroupData::Unknown);
        proxy.setSourceModel(&source);
        QCOMPARE(column(proxy), QStringList { QStringLiteral("TNF") });
        proxy.filtered = 0;
        proxy.setAnalyteRowFilter(QStringLiteral("TNF"));
        proxy.setStatisticRowFilter(QStringLiteral("CV"));
        proxy.setGroupTypeRowFilter(CGroupData::Unknown);
        QCOMPARE(proxy.filtered, 0);
        proxy.setAnalyteRowFilter(QStringLiteral("IL-6"));
        QVERIFY(proxy.filtered > 0);
        QCOMPARE(proxy.rowCount(), 0);
    }

    void naturalOrder_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("well names") << QStringList { "A10", "B1", "A2" } << QStringList { "A2", "A10", "B1" };
        QTest::newRow("numbers") << QStringList { "10", "9", "100" } << QStringList { "9", "10", "100" };
        QTest::newRow("decimals") << QStringList { "2.5", "-1", "0.25" }
                                  << QStringList { "-1", "0.25", "2.5" };
        QTest::newRow("wells before numbers")
            << QStringList { "7", "P24", "A1" } << QStringList { "A1", "P24", "7" };
    }

    void naturalOrder()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, sorted);
        QStandardItemModel* source = sortModel(texts, this);
        AnalyteFilterProxyModel proxy;
        proxy.setSourceModel(source);
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.sort(0);
        QCOMPARE(column(proxy), sorted);
    }

    void checkAndFlagStates()
    {
        QStandardItemModel source;
        for (int state : { Qt::Checked, Qt::Unchecked, Qt::PartiallyChecked }) {
            auto* item = new QStandardItem;
            item->setData(state, Qt::CheckStateRole);
            source.appendRow(item);
        }
        AnalyteFilterProxyModel proxy;
        proxy.setSourceModel(&source);
        proxy.sort(0);
        QList<int> states;
        for (int row = 0; row < proxy.rowCount(); ++row)
            states.append(proxy.index(row, 0).data(Qt::CheckStateRole).toInt());
        QCOMPARE(states, (QList<int> { Qt::Unchecked, Qt::PartiallyChecked, Qt::Checked }));

        QStandardItemModel flags;
        for (int state : { 2, 0, 1 }) {
            auto* item = new QStandardItem(QStringLiteral("flag"));
            item->setData(state, FlagStateRole);
            flags.appendRow(item);
        }
        proxy.setSourceModel(&flags);
        proxy.sort(0);
        QList<int> keys;
        for (int row = 0; row < proxy.rowCount(); ++row)
            keys.append(proxy.index(row, 0).data(FlagStateRole).toInt());
        QCOMPARE(keys, (QList<int> { 0, 1, 2 }));
    }

    // Numbers, well names, text, check and flag cells in one column: every pair must be ordered one
    // way at most, and the order must be transitive, or sorting is undefined.
    void mixedColumnIsAStrictWeakOrder()
    {
        QStandardItemModel source;
        const QStringList texts { "B1", "10", "abc", "A2", "9", "5x", "A1x", "", "Z9", "nan", "" };
        for (int i = 0; i < texts.size(); ++i) {
            auto* item = new QStandardItem(texts.at(i));
            if (texts.at(i).isEmpty())
                item->setData(i % 2 ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
            if (texts.at(i) == QLatin1String("abc") || texts.at(i) == QLatin1String("Z9"))
                item->setData(i % 3, FlagStateRole);
            source.appendRow(item);
        }
        ExposedProxy proxy;
        proxy.setSourceModel(&source);
        const int n = source.rowCount();
        auto less = [&](int a, int b) { return proxy.lessThan(source.index(a, 0), source.index(b, 0)); };
        for (int a = 0; a < n; ++a) {
            QVERIFY(!less(a, a));
            for (int b = 0; b < n; ++b) {
                QVERIFY2(!(less(a, b) && less(b, a)),
                    qPrintable(texts.at(a) + QLatin1String(" / ") + texts.at(b)));
                for (int c = 0; c < n; ++c) {
                    if (less(a, b) && less(b, c))
                        QVERIFY2(less(a, c),
                            qPrintable(texts.at(a) + QLatin1String(" < ") + texts.at(b) + QLatin1String(" < ")
                                + texts.at(c)));
                }
            }
        }
        proxy.sort(0);
        const QStringList sorted = column(proxy);
        QCOMPARE(sorted.mid(0, 2), (QStringList { QStringLiteral("A2"), QStringLiteral("B1") }));
    }

    // One pass gives the order of stable sorts by each column in turn, on top-level and child rows,
    // and leaves no tie-break behind for a later sort by another column.
    void sortInTurnEqualsSortsInTurn_data()
    {
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::newRow("five columns ascending") << QList<int> { 2, 0, 4, 1, 3 } << Qt::AscendingOrder;
        QTest::newRow("five columns descending") << QList<int> { 2, 0, 4, 1, 3 } << Qt::DescendingOrder;
        QTest::newRow("two columns") << QList<int> { 1, 3 } << Qt::AscendingOrder;
        QTest::newRow("one column") << QList<int> { 4 } << Qt::AscendingOrder;
    }

    void sortInTurnEqualsSortsInTurn()
    {
        QFETCH(QList<int>, columns);
        QFETCH(Qt::SortOrder, order);
        QStandardItemModel* source = tieModel(this);
        AnalyteFilterProxyModel inTurn;
        AnalyteFilterProxyModel oneByOne;
        for (AnalyteFilterProxyModel* proxy : { &inTurn, &oneByOne }) {
            proxy->setSourceModel(source);
            // Child rows are mapped before sorting, as an expanded view maps them.
            QCOMPARE(idOrder(*proxy).size(), 100);
        }
        QAbstractItemModelTester tester(&inTurn, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int column : columns)
            oneByOne.sort(column, order);
        inTurn.sortInTurn(columns, order);
        QCOMPARE(inTurn.sortColumn(), columns.last());
        QCOMPARE(inTurn.sortOrder(), order);
        QCOMPARE(idOrder(inTurn), idOrder(oneByOne));
        QVERIFY(idOrder(inTurn) != idOrder(*source));

        // Again while already sorted by the last column, then a sort by another column alone.
        inTurn.sortInTurn(columns, order);
        QCOMPARE(idOrder(inTurn), idOrder(oneByOne));
        inTurn.sort(0, Qt::AscendingOrder);
        oneByOne.sort(0, Qt::AscendingOrder);
        QCOMPARE(idOrder(inTurn), idOrder(oneByOne));
        delete source;
    }

    void changedValuesArePlacedAsAfresh_data()
    {
        QTest::addColumn<bool>("nested");
        QTest::newRow("one change at a time") << false;
        // A view of the proxy changes another value while the proxy places the first.
        QTest::newRow("a change within a change") << true;
    }

    // Rows whose sort values change are placed where a proxy sorted afresh puts them.
    void changedValuesArePlacedAsAfresh()
    {
        QFETCH(bool, nested);
        std::unique_ptr<QStandardItemModel> source(tieModel(nullptr));
        AnalyteFilterProxyModel proxy;
        proxy.setSourceModel(source.get());
        QCOMPARE(idOrder(proxy).size(), 100);
        proxy.sort(5);
        bool within = false;
        if (nested) {
            connect(&proxy, &QAbstractItemModel::dataChanged, this, [&] {
                if (std::exchange(within, true))
                    return;
                // The row next to where the first change is placed, whose key the proxy has taken.
                source->setData(source->index(59, 5), QStringLiteral("-7"));
            });
        }
        // Unique ids, so that no ties leave the order open.
        source->setData(source->index(3, 5), QStringLiteral("59.5"));
        source->setData(source->index(2, 5, source->index(1, 0)), QStringLiteral("999"));
        source->setData(source->index(50, 5), QStringLiteral("0.25"));

        AnalyteFilterProxyModel fresh;
        fresh.setSourceModel(source.get());
        QCOMPARE(idOrder(fresh).size(), 100);
        fresh.sort(5);
        QCOMPARE(idOrder(proxy), idOrder(fresh));
        QVERIFY(idOrder(proxy).contains(QStringLiteral("-7")) == nested);
    }
};

QTEST_MAIN(TestAnalyteFilterProxyModel)
#include "tst_analytefilterproxymodel.moc"
