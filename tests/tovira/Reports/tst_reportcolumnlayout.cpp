/*
 * Checks which column titles and which sort column ReportColumnLayout takes from a table's header.
 * The bool argument of its getters picks one of two views: true follows what the user sees, with
 * hidden sections, moved sections and the sort indicator, while false follows the model's order
 * and a default sort column. The tests build a new Table, change its header and compare the
 * answers with titles written out in the data rows.
 */
#include "ReportColumnLayout.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

class tst_ReportColumnLayout : public QObject
{
    Q_OBJECT

private slots:
    void columnTitles_data();
    void columnTitles();
    void sorting_data();
    void sorting();
    void headerGivenLater();
};

namespace {

const QStringList titles { "Plate", "Group", "Location", "Well ID", "Result", "Recovery" };

// A table like the results view: one header per title, no rows needed.
struct Table
{
    // The labels also give the empty model its six columns, and without them the header would have
    // no sections to move, hide or sort by.
    Table()
    {
        model.setHorizontalHeaderLabels(titles);
        view.setModel(&model);
        view.setSortingEnabled(true);
    }
    // Declared before the view, which does not own its model, so that the view is destroyed first.
    QStandardItemModel model;
    QTableView view;
};

using Moves = QList<QPair<int, int>>;

} // namespace

void tst_ReportColumnLayout::columnTitles_data()
{
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<Moves>("moves"); // visual from, visual to
    QTest::addColumn<QStringList>("displayed");

    QTest::newRow("untouched") << QList<int>() << Moves() << titles;
    QTest::newRow("hidden left out") << QList<int> { 1, 4 } << Moves()
                                     << QStringList { "Plate", "Location", "Well ID", "Recovery" };
    QTest::newRow("moved column at its visual place")
        << QList<int>() << Moves { { 5, 0 } }
        << QStringList { "Recovery", "Plate", "Group", "Location", "Well ID", "Result" };
    // Moving visual 4 to 1 gives Plate, Result, Group, Location, Well ID, Recovery; hiding logical
    // 0 then drops Plate and leaves Result in front.
    QTest::newRow("moved and hidden") << QList<int> { 0 } << Moves { { 4, 1 } }
                                      << QStringList { "Result", "Group", "Location", "Well ID", "Recovery" };
    QTest::newRow("everything hidden") << QList<int> { 0, 1, 2, 3, 4, 5 } << Moves() << QStringList();
}

void tst_ReportColumnLayout::columnTitles()
{
    QFETCH(QList<int>, hidden);
    QFETCH(Moves, moves);
    QFETCH(QStringList, displayed);

    Table table;
    QHeaderView* header = table.view.horizontalHeader();
    for (const auto& move : moves)
        header->moveSection(move.first, move.second);
    // hideSection() takes logical numbers, unlike moveSection() above, so the numbers in "hidden"
    // mean model columns whatever has moved.
    for (int section : hidden)
        header->hideSection(section);

    const ReportColumnLayout layout(header);
    QCOMPARE(layout.columnTitles(true), displayed);
    // All columns: every logical section in model order, whatever is hidden or moved.
    QCOMPARE(layout.columnTitles(false), titles);
}

void tst_ReportColumnLayout::sorting_data()
{
    QTest::addColumn<int>("indicatorSection");
    QTest::addColumn<int>("indicatorOrder");
    QTest::addColumn<int>("defaultColumn"); // -1: not set
    QTest::addColumn<QString>("displayedTitle");
    QTest::addColumn<QString>("allTitle");

    QTest::newRow("indicator on Result, default 3") << 4 << int(Qt::DescendingOrder) << 3 << "Result"
                                                    << "Well ID";
    // With no default set, the report of all columns sorts by the first one, Plate.
    QTest::newRow("indicator on Plate, default untouched") << 0 << int(Qt::AscendingOrder) << -1 << "Plate"
                                                           << "Plate";
    QTest::newRow("indicator on Recovery, default 0") << 5 << int(Qt::DescendingOrder) << 0 << "Recovery"
                                                      << "Plate";
}

void tst_ReportColumnLayout::sorting()
{
    QFETCH(int, indicatorSection);
    QFETCH(int, indicatorOrder);
    QFETCH(int, defaultColumn);
    QFETCH(QString, displayedTitle);
    QFETCH(QString, allTitle);

    Table table;
    QHeaderView* header = table.view.horizontalHeader();
    // Nothing has moved yet, so this logical number is also the visual position moveSection()
    // needs below. In the first row Result goes from 4 to 2 and Well ID ends up at visual 4, so a
    // title looked up by visual place would be wrong.
    header->setSortIndicator(indicatorSection, Qt::SortOrder(indicatorOrder));
    // A moved section keeps its logical number: the titles come from the model.
    header->moveSection(indicatorSection, 2);

    ReportColumnLayout layout(header);
    // Skipped for -1, so that row tests the layout's own default.
    if (defaultColumn >= 0)
        layout.setDefaultSortColumn(defaultColumn);
    QCOMPARE(layout.sortColumnTitle(true), displayedTitle);
    QCOMPARE(layout.sortOrder(true), Qt::SortOrder(indicatorOrder));
    QCOMPARE(layout.sortColumnTitle(false), allTitle);
    // Ascending in each row, even where the indicator is descending: the indicator's order counts
    // for the displayed columns alone.
    QCOMPARE(layout.sortOrder(false), Qt::AscendingOrder);
}

void tst_ReportColumnLayout::headerGivenLater()
{
    // A layout without a header answers with an empty list and an empty title; once
    // setHeaderView() is called, the same object reads the titles from that header.
    ReportColumnLayout layout;
    QCOMPARE(layout.columnTitles(true), QStringList());
    QCOMPARE(layout.sortColumnTitle(true), QString());
    Table table;
    layout.setHeaderView(table.view.horizontalHeader());
    QCOMPARE(layout.columnTitles(false), titles);
}

QTEST_MAIN(tst_ReportColumnLayout)
#include "tst_reportcolumnlayout.moc"
