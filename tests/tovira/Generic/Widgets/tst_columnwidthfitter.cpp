// Column widths that follow their content within the view's width: the sharing of too little room
// among the columns, and a tree view whose widths follow a longer value, a sort, new rows and a
// narrower view, with every row of one height; measured on the rows on show, a column widens for a
// row that comes into sight.

#include "ColumnWidthFitter.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

class TestColumnWidthFitter : public QObject
{
    Q_OBJECT

private slots:
    void fit_data();
    void fit();
    void followsTheRows();
    void followsAWiderValueOnShow_data();
    void followsAWiderValueOnShow();
    void staysWithinTheView();
    void widensForRowsComingIntoSight_data();
    void widensForRowsComingIntoSight();
    void oneRowHeight();
};

void TestColumnWidthFitter::fit_data()
{
    QTest::addColumn<QList<int>>("wanted");
    QTest::addColumn<QList<int>>("floors");
    QTest::addColumn<int>("available");
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("room for all") << QList<int> { 50, 120, 80 } << QList<int> { 40, 40, 40 } << 300
                                  << QList<int> { 50, 120, 80 };
    QTest::newRow("exactly enough") << QList<int> { 50, 120, 80 } << QList<int> { 40, 40, 40 } << 250
                                    << QList<int> { 50, 120, 80 };
    // 300 wanted in 200: the two wide ones share 200 - 50 = 150, 75 each.
    QTest::newRow("the widest give way")
        << QList<int> { 50, 150, 100 } << QList<int> { 30, 30, 30 } << 200 << QList<int> { 50, 75, 75 };
    // A cap of 60 would leave the third at its floor of 90: 60 + 60 + 90 > 200, so the cap is 55.
    QTest::newRow("a floor above the cap")
        << QList<int> { 100, 100, 120 } << QList<int> { 20, 20, 90 } << 200 << QList<int> { 55, 55, 90 };
    QTest::newRow("floors beyond the room")
        << QList<int> { 100, 100, 100 } << QList<int> { 70, 80, 90 } << 200 << QList<int> { 70, 80, 90 };
    QTest::newRow("a floor wider than its content")
        << QList<int> { 30, 200 } << QList<int> { 60, 40 } << 150 << QList<int> { 30, 120 };
    QTest::newRow("no columns") << QList<int>() << QList<int>() << 100 << QList<int>();
    QTest::newRow("no room") << QList<int> { 40, 40 } << QList<int> { 10, 20 } << 0 << QList<int> { 10, 20 };
}

void TestColumnWidthFitter::fit()
{
    QFETCH(QList<int>, wanted);
    QFETCH(QList<int>, floors);
    QFETCH(int, available);
    QFETCH(QList<int>, widths);
    QCOMPARE(ColumnWidthFitter::fit(wanted, floors, available), widths);
}

namespace {

struct View
{
    QStandardItemModel model { 0, 3 };
    QTreeView view;
    ColumnWidthFitter* fitter = nullptr;

    // The first rows hold that many wells each, shown. Columns are measured on as many rows around
    // those on show as the precision says, zero for only those on show.
    View(int width, int rowsWithWells = 0, int precision = 1000, int rows = 20)
    {
        model.setHorizontalHeaderLabels({ "Name", "Fit", "Message" });
        for (int row = 0; row < rows; ++row) {
            model.appendRow({ new QStandardItem(QStringLiteral("Sample %1").arg(row)),
                new QStandardItem(QStringLiteral("4PL")), new QStandardItem(QStringLiteral("EX")) });
        }
        for (int row = 0; row < rowsWithWells; ++row) {
            model.item(row)->appendRow({ new QStandardItem(QStringLiteral("Well %1").arg(row)),
                new QStandardItem(QStringLiteral("4PL")), new QStandardItem(QStringLiteral("EX")) });
        }
        view.setModel(&model);
        view.expandAll();
        view.header()->setStretchLastSection(false);
        view.header()->setResizeContentsPrecision(precision);
        view.resize(width, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        fitter = new ColumnWidthFitter(&view);
        fitter->start();
    }
    int textWidth(const QString& text) const { return view.fontMetrics().horizontalAdvance(text); }
    int width(int column) const { return view.header()->sectionSize(column); }
    int rightEdge(int column) const
    {
        return view.header()->sectionViewportPosition(column) + view.header()->sectionSize(column);
    }
};

} // namespace

void TestColumnWidthFitter::followsTheRows()
{
    View fixture(800);
    QVERIFY(fixture.width(1) < fixture.textWidth(QStringLiteral("Robust 5PL")));
    // A longer value widens its column once the change is over.
    fixture.model.setData(fixture.model.index(3, 1), QStringLiteral("Robust 5PL"));
    QTRY_VERIFY(fixture.width(1) > fixture.textWidth(QStringLiteral("Robust 5PL")));
    // A new row with a longer flag.
    fixture.model.appendRow({ new QStandardItem(QStringLiteral("Sample 20")),
        new QStandardItem(QStringLiteral("4PL")), new QStandardItem(QStringLiteral("EXT, BLOQ, ND")) });
    QTRY_VERIFY(fixture.width(2) > fixture.textWidth(QStringLiteral("EXT, BLOQ, ND")));
    // Gone again: the column narrows to what is left.
    fixture.model.removeRow(20);
    QTRY_VERIFY(fixture.width(2) < fixture.textWidth(QStringLiteral("EXT, BLOQ, ND")));
    QVERIFY(fixture.width(2) >= fixture.view.header()->sectionSizeHint(2));
}

void TestColumnWidthFitter::followsAWiderValueOnShow_data()
{
    QTest::addColumn<bool>("child");
    QTest::addColumn<int>("column");
    // The tree's column indents a child: a name wider than the others by less than the indentation
    // still widens the column.
    QTest::newRow("child, tree column") << true << 0;
    QTest::newRow("child, another column") << true << 1;
    QTest::newRow("top level, tree column") << false << 0;
    QTest::newRow("top level, another column") << false << 2;
}

void TestColumnWidthFitter::followsAWiderValueOnShow()
{
    QFETCH(bool, child);
    QFETCH(int, column);
    View fixture(800, 3);
    // What the view measures the column to, title included.
    const auto measured = [&fixture](int c) {
        return qMax(static_cast<const QAbstractItemView&>(fixture.view).sizeHintForColumn(c),
            fixture.view.header()->sectionSizeHint(c));
    };
    QCOMPARE(fixture.width(column), measured(column));
    const int before = fixture.width(column);

    // The shortest text that makes the column's content wider, written into a cell on show.
    const QModelIndex cell
        = fixture.model.index(child ? 0 : 2, column, child ? fixture.model.index(1, 0) : QModelIndex());
    QString text;
    while (measured(column) <= before) {
        text += QLatin1Char('x');
        fixture.model.setData(cell, text);
    }
    QTRY_COMPARE(fixture.width(column), measured(column));
    QVERIFY(fixture.width(column) > before);
}

// Long names take the room; the view narrows: the names give way and the flags stay in sight.
void TestColumnWidthFitter::staysWithinTheView()
{
    View fixture(900);
    const QString longName = QStringLiteral("A sample name far longer than anything else in the table");
    fixture.model.setData(fixture.model.index(0, 0), longName);
    QTRY_VERIFY(fixture.width(0) > fixture.textWidth(longName));
    QVERIFY(fixture.rightEdge(2) <= fixture.view.viewport()->width());

    // Room halfway between the titles and the content.
    int titles = 0;
    int content = 0;
    for (int column = 0; column < 3; ++column) {
        titles += fixture.view.header()->sectionSizeHint(column);
        content += fixture.width(column);
    }
    const int room = (titles + content) / 2;
    fixture.view.resize(fixture.view.width() - fixture.view.viewport()->width() + room, 300);
    QTRY_VERIFY(fixture.width(0) < fixture.textWidth(longName));
    QCOMPARE(fixture.view.viewport()->width(), room);
    QCOMPARE(fixture.rightEdge(2), room);
    QVERIFY(fixture.width(0) >= fixture.view.header()->sectionSizeHint(0));
    for (int column : { 1, 2 })
        QVERIFY(fixture.width(column)
            >= static_cast<const QAbstractItemView&>(fixture.view).sizeHintForColumn(column));

    // Narrower than anything can go: short content stays whole, the long name keeps sixteen digits'
    // width, and the view scrolls.
    fixture.view.resize(120, 300);
    const int sixteenDigits = fixture.textWidth(QStringLiteral("0000000000000000"));
    QTRY_VERIFY(fixture.width(0) < fixture.textWidth(longName) / 2);
    QVERIFY(fixture.width(0) > sixteenDigits);
    for (int column : { 1, 2 })
        QVERIFY(fixture.width(column)
            >= static_cast<const QAbstractItemView&>(fixture.view).sizeHintForColumn(column));
}

void TestColumnWidthFitter::widensForRowsComingIntoSight_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("scrolled to") << "scroll";
    QTest::newRow("a row expanded") << "expand";
    QTest::newRow("the view made taller") << "taller";
}

void TestColumnWidthFitter::widensForRowsComingIntoSight()
{
    QFETCH(QString, how);
    View fixture(800, 1, 0, 60);
    const QString longName = QStringLiteral("A sample name longer than any other");
    const int rowHeight = fixture.view.visualRect(fixture.model.index(0, 0)).height();
    QVERIFY(rowHeight > 0);
    // Out of sight: below the rows on show, or the child of a collapsed row on show.
    if (how == QLatin1String("expand")) {
        fixture.view.collapseAll();
        fixture.model.setData(fixture.model.index(0, 0, fixture.model.index(0, 0)), longName);
    } else {
        fixture.model.setData(fixture.model.index(40, 0), longName);
    }
    QTest::qWait(0);
    QCoreApplication::processEvents();
    const int before = fixture.width(0);
    QVERIFY(before < fixture.textWidth(longName));

    if (how == QLatin1String("scroll"))
        fixture.view.scrollTo(fixture.model.index(40, 0));
    else if (how == QLatin1String("expand"))
        fixture.view.expand(fixture.model.index(0, 0));
    else
        fixture.view.resize(fixture.view.width(), 45 * rowHeight + 60);
    QTRY_VERIFY(fixture.width(0) > fixture.textWidth(longName));
    const int wide = fixture.width(0);

    // Out of sight again, the column keeps its width until the rows change.
    if (how == QLatin1String("scroll"))
        fixture.view.scrollToTop();
    else if (how == QLatin1String("expand"))
        fixture.view.collapse(fixture.model.index(0, 0));
    else
        fixture.view.resize(fixture.view.width(), 300);
    QCoreApplication::processEvents();
    QCOMPARE(fixture.width(0), wide);
    fixture.model.appendRow({ new QStandardItem(QStringLiteral("Sample 60")),
        new QStandardItem(QStringLiteral("4PL")), new QStandardItem(QStringLiteral("EX")) });
    QTRY_COMPARE(fixture.width(0), before);
}

void TestColumnWidthFitter::oneRowHeight()
{
    View fixture(600);
    QVERIFY(fixture.view.uniformRowHeights());
    QPixmap tall(16, 40);
    tall.fill(Qt::red);
    fixture.model.setData(fixture.model.index(5, 2), QIcon(tall), Qt::DecorationRole);
    fixture.model.setData(fixture.model.index(7, 0), QStringLiteral("two\nlines"));
    QCoreApplication::processEvents();
    const int height = fixture.view.visualRect(fixture.model.index(0, 0)).height();
    QVERIFY(height > 0);
    for (int row = 0; row < fixture.model.rowCount(); ++row)
        QCOMPARE(fixture.view.visualRect(fixture.model.index(row, 0)).height(), height);
}

QTEST_MAIN(TestColumnWidthFitter)
#include "tst_columnwidthfitter.moc"
