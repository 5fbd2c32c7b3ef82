// The well tables keep the user's place: on a fully grouped 384-well plate an edit, its undo and a
// paste leave the table's current cell, selection and scroll position as they were; wells that
// join or leave a group come and go as rows, never by a reset; and after every kind of plate edit
// the rows are those of a table built afresh from the plate.

#include "../common/TestDocumentFixture.h"
#include "Commands.h"
#include "CustomDataRole.h"
#include "MultiAnalytePlateTableModel.h"
#include "PlateEditorWidget.h"
#include "SingleAnalytePlateTableModel.h"
#include "WellTableChain.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QIcon>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QUndoStack>

#include <functional>
#include <memory>

using namespace TestDocumentFixture;

namespace {

// A test whose one 384-well plate has every well grouped, in replicate pairs across: standards in
// columns 1-2, controls in 3-4 and unknowns in 5-24, with sample ids on the unknowns.
QSharedPointer<CTest> fullPlate(int* plateId)
{
    // The three groups cover the plate with no well left over: 32 standards, 32 controls and 320
    // unknowns make 384.
    auto test = newTest();
    test->setDataType(QStringLiteral("Generic"));
    test->analytes()->add(il6Name());
    test->analytes()->add(tnfName());
    CPlates* plates = test->plates();
    *plateId = plates->add(QStringLiteral("Full"));
    // The size comes before the grouping because the blocks reach row 15 and column 23, which
    // exist only on a 384-well plate.
    plates->setPlateSize(*plateId, CPlateData::Plate384);
    plates->groupWells(*plateId, block(0, 15, 0, 1), CGroupData::Standard,
        detail::layout(2, 1, 1000.0, 500.0, 2.0, true), QStringLiteral("Standards"));
    plates->groupWells(*plateId, block(0, 15, 2, 3), CGroupData::Control,
        detail::layout(2, 1, 100.0, 50.0, 1.0, false), QStringLiteral("Controls"));
    const QList<CWellLocation> unknowns = block(0, 15, 4, 23);
    plates->groupWells(*plateId, unknowns, CGroupData::Unknown, detail::layout(2, 1, 0.0, 0.0, 4.0, false),
        QStringLiteral("Unknowns"));
    // Each id is made from the well's own name, so no two wells share one and a row that shows the
    // data of another well is noticed.
    for (const CWellLocation& well : unknowns)
        plates->setSampleId(*plateId, well, QStringLiteral("U-") + well.toString());
    return test;
}

std::unique_ptr<QStandardItemModel> newModel(
    bool single, const QSharedPointer<CTest>& test, int plateId, CWellLocation::LocationType type)
{
    // The two models take the same arguments in a different order. Both are handed back through
    // their common base, so callers need not know which table they test.
    if (single)
        return std::make_unique<SingleAnalytePlateTableModel>(test, plateId, nullptr, type);
    return std::make_unique<MultiAnalytePlateTableModel>(plateId, test, type);
}

// The first difference between two tables, cell by cell under every role the tables carry; empty
// when there is none.
QString firstDifference(const QAbstractItemModel& actual, const QAbstractItemModel& expected)
{
    // Sizes are compared first, so that each index made below exists in both tables.
    if (actual.rowCount() != expected.rowCount() || actual.columnCount() != expected.columnCount())
        return QStringLiteral("%1 x %2 cells, expected %3 x %4")
            .arg(actual.rowCount())
            .arg(actual.columnCount())
            .arg(expected.rowCount())
            .arg(expected.columnCount());
    // These roles hold values that can be compared directly. Well data and icons need the separate
    // treatment further down.
    const QList<int> roles { Qt::DisplayRole, Qt::TextAlignmentRole, AnalyteIdRole, AnalyteNameRole,
        ColumnNameRole, ReplicateRole, WellLocationRole };
    for (int row = 0; row < actual.rowCount(); ++row) {
        for (int column = 0; column < actual.columnCount(); ++column) {
            const QModelIndex a = actual.index(row, column);
            const QModelIndex e = expected.index(row, column);
            const QString where = QStringLiteral("row %1 column %2").arg(row).arg(column);
            for (int role : roles) {
                if (a.data(role) != e.data(role))
                    return where + QStringLiteral(" role %1: ").arg(role) + a.data(role).toString()
                        + QStringLiteral(" instead of ") + e.data(role).toString();
            }
            // Validity is compared on its own because a cell without well data converts to a
            // default well and would otherwise pass as equal to a cell that really holds one.
            if (a.data(WellDataRole).isValid() != e.data(WellDataRole).isValid()
                || a.data(WellDataRole).value<CWellData>() != e.data(WellDataRole).value<CWellData>())
                return where + QStringLiteral(": other well data");
            // Icons made separately have different cache keys even when they look alike, so the
            // keys are not compared with each other. A key of 0 means a null icon, and what is
            // reported is an icon missing where the fresh table has one.
            if (a.data(Qt::DecorationRole).value<QIcon>().cacheKey() == 0
                && e.data(Qt::DecorationRole).value<QIcon>().cacheKey() != 0)
                return where + QStringLiteral(": no icon");
        }
    }
    return QString();
}

struct Page
{
    // Has to stay ahead of the test member. The plate's making writes the id through a pointer
    // while the test is initialized, and if this member came later its own initializer would then
    // set it back to 0.
    int plateId = 0; // set by the test's making
    QSharedPointer<CTest> test;
    std::unique_ptr<PlateEditorWidget> page;

    explicit Page(bool single)
        : test(fullPlate(&plateId))
        , page(std::make_unique<PlateEditorWidget>(plateId, test, nullptr, CWellLocation::WholePlate))
    {
        // Chosen before the page is shown, and it decides which table the lookup below finds.
        single ? page->switchToSingleAnalyteMode() : page->switchToMultiAnalyteMode();
        page->resize(1000, 600);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        // Lets pending layout work finish, so that scroll positions read later are settled ones.
        QCoreApplication::processEvents();
    }
    QTableView* table() const
    {
        // Looks only inside the stack's current page, so the result depends on the mode set in the
        // constructor and not on the order of the tables among the children.
        return page->findChild<QStackedWidget*>(QStringLiteral("m_tableStackedWidget"))
            ->currentWidget()
            ->findChild<QTableView*>();
    }
};

// Where the user is in a table: the current cell by its well, analyte and row kind, its place,
// the selected cells and the scroll position.
struct Place
{
    CWellLocation well;
    int analyte = 0;
    QString kind;
    int row = -1;
    int column = -1;
    // Plain indexes on purpose of comparison by position: persistent ones would move along with
    // shifted rows and hide the shift.
    QModelIndexList selected;
    int scroll = -1;

    static Place of(const QTableView* view)
    {
        Place place;
        const QModelIndex current = view->currentIndex();
        // The well and the kind of row are read from the first column of the current row, the
        // analyte from the current cell itself.
        const QModelIndex first = current.siblingAtColumn(0);
        place.well = first.data(WellLocationRole).value<CWellLocation>();
        place.analyte = current.data(AnalyteIdRole).toInt();
        place.kind = first.data(ColumnNameRole).toString();
        place.row = current.row();
        place.column = current.column();
        place.selected = view->selectionModel()->selectedIndexes();
        // The selection model promises no order, and without sorting two equal selections could
        // compare as different.
        std::sort(place.selected.begin(), place.selected.end());
        place.scroll = view->verticalScrollBar()->value();
        return place;
    }
    // Returns the first difference found, or an empty string if there is none. What the current
    // cell stands for is compared before where it is, so a cursor that jumped to another well is
    // reported as that and not just as a changed row number.
    QString differenceFrom(const Place& other) const
    {
        if (well != other.well || analyte != other.analyte || kind != other.kind)
            return QStringLiteral("current cell on %1 (%2, %3) instead of %4 (%5, %6)")
                .arg(well.toString())
                .arg(analyte)
                .arg(kind, other.well.toString())
                .arg(other.analyte)
                .arg(other.kind);
        // Reached only if the well, analyte and kind agree, so a difference here means that the
        // same cell has moved within the table.
        if (row != other.row || column != other.column)
            return QStringLiteral("current cell at %1, %2 instead of %3, %4")
                .arg(row)
                .arg(column)
                .arg(other.row)
                .arg(other.column);
        if (selected != other.selected)
            return QStringLiteral("%1 cells selected instead of %2")
                .arg(selected.size())
                .arg(other.selected.size());
        if (scroll != other.scroll)
            return QStringLiteral("scrolled to %1 instead of %2").arg(scroll).arg(other.scroll);
        return QString();
    }
};

} // namespace

// The two tests come at the tables from two sides: one works through a shown page with a cursor
// and a scroll bar, the other drives bare models with commands and compares their contents.
class WellTablePlaceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void cleanup() { QGuiApplication::clipboard()->clear(); }
    void keepsPlace_data();
    void keepsPlace();
    void followsThePlate_data();
    void followsThePlate();
};

void WellTablePlaceTest::keepsPlace_data()
{
    QTest::addColumn<bool>("single");
    // The column number is given per row of data because each model has its own enumeration of
    // columns.
    QTest::addColumn<int>("sampleIdColumn");
    QTest::newRow("single-analyte table") << true << int(SingleAnalytePlateTableModel::SampleIdColumn);
    QTest::newRow("multi-analyte table") << false << int(MultiAnalytePlateTableModel::SampleIdColumn);
}

// An edit, its undo, a paste of several cells and its undo, each made from a cell in the lower part
// of a long table.
void WellTablePlaceTest::keepsPlace()
{
    QFETCH(bool, single);
    QFETCH(int, sampleIdColumn);
    Page page(single);
    QTableView* view = page.table();
    QAbstractItemModel* model = view->model();
    // Listens to the model for the rest of the test and reports inconsistent signals or indexes as
    // test failures.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The table must be much longer than the view, or there would be no scroll position to lose.
    QVERIFY2(model->rowCount() > 300, qPrintable(QString::number(model->rowCount())));

    // Two thirds down leaves rows both above and below the cell. In a table of 384 rows this would
    // be row 256.
    const QModelIndex start = model->index(model->rowCount() * 2 / 3, sampleIdColumn);
    // Makes sure that the column number from the data really is the sample id column before
    // anything is written to it.
    QCOMPARE(model->headerData(sampleIdColumn, Qt::Horizontal).toString(), QStringLiteral("Sample ID"));
    QVERIFY(start.flags().testFlag(Qt::ItemIsEditable));
    const CWellLocation startWell = start.siblingAtColumn(0).data(WellLocationRole).value<CWellLocation>();
    view->setFocus();
    view->setCurrentIndex(start);
    view->scrollTo(start, QAbstractItemView::PositionAtCenter);
    QCoreApplication::processEvents();
    const Place before = Place::of(view);
    // At position 0 a table that jumped back to its top would look unchanged, so the test needs a
    // start further down.
    QVERIFY(before.scroll > 0);
    QCOMPARE(before.selected.size(), 1);

    // Asks the plate and not the table, so an edit that only changed the display would be caught.
    auto sampleId = [&page](const CWellLocation& well) {
        return page.test->plates()->byId(page.plateId)->well(well).sampleId();
    };
    const QString original = sampleId(startWell);
    // Every step is measured against the same first state, so small shifts cannot add up unseen.
    // Pending events run first, because a view may move its scroll bar only when it lays itself
    // out again.
    auto check = [&](const char* step) {
        QCoreApplication::processEvents();
        const QString difference = Place::of(view).differenceFrom(before);
        QVERIFY2(difference.isEmpty(), qPrintable(QLatin1String(step) + QStringLiteral(": ") + difference));
    };

    // As the delegate commits an edit.
    QVERIFY(model->setData(start, QStringLiteral("edited"), Qt::EditRole));
    QCOMPARE(sampleId(startWell), QStringLiteral("edited"));
    QCOMPARE(view->currentIndex().data().toString(), QStringLiteral("edited"));
    check("edit");
    page.test->undoStack()->undo();
    QCOMPARE(sampleId(startWell), original);
    // The undo has to keep the place as well, as it changes the table from the plate's side and
    // not through the cell.
    check("undo of the edit");

    // Three lines pasted from the current cell down: one undo step.
    QGuiApplication::clipboard()->setText(QStringLiteral("p1\np2\np3\n"));
    pasteIntoTable(view);
    // The undo of the edit brought the stack back to index 0, and the paste then replaced the
    // undone step. Hence the index is 1 and not 2, and the paste is found at text 0.
    QCOMPARE(page.test->undoStack()->index(), 1);
    QCOMPARE(page.test->undoStack()->text(0), QStringLiteral("Paste Well Data"));
    // The last line's well takes it whichever row of the well it landed in.
    QCOMPARE(model->index(start.row() + 2, sampleIdColumn).data().toString(), QStringLiteral("p3"));
    check("paste");
    page.test->undoStack()->undo();
    // A single undo is enough to restore the first of the pasted cells, as the three belong to one
    // step.
    QCOMPARE(sampleId(startWell), original);
    check("undo of the paste");
}

void WellTablePlaceTest::followsThePlate_data()
{
    QTest::addColumn<bool>("single");
    QTest::addColumn<int>("quadrant");
    QTest::newRow("single-analyte, whole plate") << true << int(CWellLocation::WholePlate);
    QTest::newRow("multi-analyte, whole plate") << false << int(CWellLocation::WholePlate);
    QTest::newRow("single-analyte, quadrant 1") << true << int(CWellLocation::Quadrant1);
    QTest::newRow("multi-analyte, quadrant 4") << false << int(CWellLocation::Quadrant4);
}

// Every kind of plate edit, then every undo: after each the table equals one built afresh, with no
// reset on the way; joining wells arrive as inserted rows and leaving ones go as removed rows.
void WellTablePlaceTest::followsThePlate()
{
    QFETCH(bool, single);
    QFETCH(int, quadrant);
    const auto type = CWellLocation::LocationType(quadrant);
    // The fixture's 384-well plate, grouped in a few places only.
    const QSharedPointer<CTest> test = build();
    const int plateId = plate384;
    CPlates* plates = test->plates();
    // Built before the first edit and kept to the end, so it has to follow each change by itself.
    const std::unique_ptr<QStandardItemModel> model = newModel(single, test, plateId, type);
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    WellTableChain chain(test, model.get());
    // A second tester watches the filter on top of the model, because signals that are wrong in
    // the model may show only in a proxy that maps its rows.
    QAbstractItemModelTester chainTester(
        &chain.filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // This spy is never cleared, so a reset in any step fails the comparisons after it. The other
    // two are cleared before each step.
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);

    auto matchesFresh = [&](const QString& step) {
        // The fresh table is built from the plate as it is at this moment, so no expected contents
        // have to be written down for any step.
        const std::unique_ptr<QStandardItemModel> fresh = newModel(single, test, plateId, type);
        const QString difference = firstDifference(*model, *fresh);
        QVERIFY2(difference.isEmpty(), qPrintable(step + QStringLiteral(": ") + difference));
        QCOMPARE(resets.count(), 0);
    };

    const CWellLocation standardWell(2, 8); // C9, quadrant 1
    const CWellLocation unknownWell(11, 18); // L19, quadrant 4
    // One command that changes a sample id in one well and a concentration in another, so several
    // rows are updated by a single step.
    PlateValueMaps pasted;
    pasted.setSampleId(unknownWell, QStringLiteral("pasted"));
    pasted.setExpectedConcentration(il6, standardWell, 77.0);
    QMap<CWellLocation, CWellData> copied;
    for (const CWellLocation& target : { CWellLocation(0, 0), CWellLocation(0, 1), CWellLocation(1, 1) }) {
        // The data of A9 is read before any step runs, so the regrouping of A9 further down does
        // not alter what is pasted into A1, A2 and B2.
        CWellData well = plates->byId(plateId)->well(CWellLocation(0, 8));
        well.setSampleId(QStringLiteral("copy of A9"));
        copied.insert(target, well);
    }
    // A step holds a function and not a finished command, so that each command is made only when
    // its turn comes and finds the plate as the earlier steps left it.
    struct Step
    {
        QString name;
        std::function<QUndoCommand*()> command;
        bool joins; // rows come (in the whole-plate table)
        bool leaves; // rows go (in the whole-plate table)
    };
    // The order matters. L19 gets its new dilution and sample ids before the block K17 to N20,
    // which contains it, is cleared, and C9 gets its concentrations before it moves to the control
    // group.
    const QList<Step> steps {
        { QStringLiteral("expected concentration"),
            [&] { return Commands::setExpectedConcentration(plateId, 12.5, standardWell, plates, il6); },
            false, false },
        { QStringLiteral("dilution factor"),
            [&] { return Commands::setDilutionFactor(plateId, 8.0, unknownWell, plates, tnf); }, false,
            false },
        { QStringLiteral("sample id"),
            [&] { return Commands::setSampleId(plateId, QStringLiteral("new id"), unknownWell, plates); },
            false, false },
        { QStringLiteral("paste of cells"), [&] { return Commands::pasteValues(plateId, pasted, test); },
            false, false },
        { QStringLiteral("free wells grouped among others"),
            [&] {
                // Columns 15 and 16 over all 16 rows, a block of 32 wells.
                return Commands::groupWells(plateId, QStringLiteral("New unknowns"), CGroupData::Unknown,
                    block(0, 15, 14, 15), detail::layout(2, 0, 0.0, 0.0, 3.0, false), test);
            },
            true, false },
        { QStringLiteral("group extended, replicate sets renumbered"),
            [&] {
                // I9, I10, J9 and J10 join a group that already exists, so besides the new rows
                // the existing ones may have to show other replicate numbers.
                return Commands::groupWells(plateId, standard384(), CGroupData::Standard, block(8, 9, 8, 9),
                    detail::layout(1, 0, 50.0, 20.0, 2.0, false), test);
            },
            true, false },
        { QStringLiteral("wells moved to another group"),
            [&] {
                // A9 to D10 are in a group already. Moving to another one must update their rows
                // in place, which is why the step expects neither inserted nor removed rows.
                return Commands::groupWells(plateId, control384(), CGroupData::Control, block(0, 3, 8, 9),
                    detail::layout(2, 1, 10.0, 5.0, 2.0, false), test);
            },
            false, false },
        { QStringLiteral("wells cleared"),
            [&] { return Commands::clearWells(plateId, block(10, 13, 16, 19), test); }, false, true },
        { QStringLiteral("wells pasted"), [&] { return Commands::pasteWells(plateId, copied, plates); }, true,
            false },
        { QStringLiteral("replicates renumbered"),
            [&] { return Commands::renumberReplicates(plateId, plates); }, false, false },
    };

    // Shows that the two tables agree before any edit, so a later difference comes from the step
    // just made.
    matchesFresh(QStringLiteral("start"));
    for (const Step& step : steps) {
        inserted.clear();
        removed.clear();
        // A command that was refused would leave plate and table equal and pass the comparison, so
        // its success is checked first.
        QVERIFY2(test->executeCommand(step.command()), qPrintable(step.name));
        matchesFresh(step.name);
        // A quadrant table shows only part of the wells, and a step may touch none of them, so the
        // row signals are judged on the whole plate alone.
        if (type == CWellLocation::WholePlate) {
            // Checks both directions: a step that brings wells in must insert rows, and any other
            // must insert none.
            QVERIFY2(step.joins == !inserted.isEmpty(), qPrintable(step.name));
            QVERIFY2(step.leaves == !removed.isEmpty(), qPrintable(step.name));
        }
    }
    // Goes backwards because the stack takes back the latest step first, which keeps the names in
    // the messages right. The counter is signed, so the loop can end below zero.
    for (qsizetype i = steps.size() - 1; i >= 0; --i) {
        test->undoStack()->undo();
        matchesFresh(QStringLiteral("undo of ") + steps.at(i).name);
    }
    // Index 0 confirms that each step had pushed exactly one command, as there was one undo for
    // each.
    QCOMPARE(test->undoStack()->index(), 0);
}

// Creates the application object that the widgets, icons and clipboard need before the slots run.
QTEST_MAIN(WellTablePlaceTest)
#include "tst_welltableplace.moc"
