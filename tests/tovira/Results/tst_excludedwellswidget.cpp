/*
 * Drives an ExcludedWellsWidget over a fixture document and checks what its two tables show and
 * what its edits do to the document. Each test case builds its own document and page, so an
 * exclusion removed in one case is present again in the next. Edits enter through the Restore All
 * action or through simulated mouse and key events, and are then read back from the plates, the
 * table models and the undo stack. The page has a mode, single-analyte or multi-analyte, and a
 * filter value lands on the table of the current mode, so the mode has to be set before the
 * filter.
 */
#include "../common/PermissionPolicy.h"
#include "../common/TestDocumentFixture.h"
#include "CPlates.h"
#include "CustomDataRole.h"
#include "ExcludedWellsWidget.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QUndoStack>

using namespace TestDocumentFixture;

class tst_ExcludedWellsWidget : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once, before the first test case, so the fixture is started before a
    // document is built.
    void initTestCase() { startUp(); }
    void pageContract();
    void startsSortedByWellId();
    void restoreAllSingleAnalyte_data();
    void restoreAllSingleAnalyte();
    void restoreAllMultiAnalyte();
    void withoutPermission();
    void uncheckByMouse();
    void reasonByKeyboard_data();
    void reasonByKeyboard();
    void picture();
};

namespace {

using WellAnalytes = QList<QPair<QString, int>>;

// Collects the display text of column c from top to bottom, in the order the model currently
// presents its rows.
QStringList column(const QAbstractItemModel* model, int c)
{
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts.append(model->index(r, c).data().toString());
    return texts;
}

// Asks the plates, not the page, which of the fixture's exclusions still hold. The result keeps
// the order of exclusions(), and list comparison depends on order, so expected lists have to
// follow that order too.
WellAnalytes exclusionsOf(const QSharedPointer<CTest>& test)
{
    WellAnalytes result;
    for (const Exclusion& e : exclusions()) {
        if (test->plates()->byId(e.plateId)->well(CWellLocation(e.well)).isOutlier(e.analyteId))
            result.append({ e.well, e.analyteId });
    }
    return result;
}

// Shows the page with its single-analyte table filtered to one analyte.
QTableView* showSingleAnalyte(ExcludedWellsWidget& page, const QString& analyte)
{
    page.resize(900, 400);
    page.show();
    page.switchToSingleAnalyteMode();
    page.applyFilterValue(analyte);
    return page.singleAnalyteTable();
}

// One entry per well and analyte: C1 is excluded for both analytes and therefore appears twice.
const WellAnalytes allExclusions { { "A5", tnf }, { "C1", il6 }, { "C1", tnf }, { "J17", tnf },
    { "H12", il6 } };

} // namespace

void tst_ExcludedWellsWidget::pageContract()
{
    auto test = buildWithRawData();
    ExcludedWellsWidget page(test);
    QCOMPARE(page.title(), QStringLiteral("Excluded Wells"));
    QCOMPARE(page.filterValues(), QStringList({ "Exclude", "Reason" }));
    // Multi-analyte table first.
    QVERIFY(!page.isSingleAnalyteMode());
    page.switchToSingleAnalyteMode();
    QVERIFY(page.isSingleAnalyteMode());

    // Hidden beforehand so the check below proves that populateToolBar() itself makes the bar
    // visible.
    QToolBar bar;
    bar.hide();
    page.populateToolBar(&bar);
    QVERIFY(!bar.isHidden());
    QCOMPARE(bar.actions(), QList<QAction*>({ page.restoreAllAction() }));
    QCOMPARE(page.restoreAllAction()->text(), QStringLiteral("Restore All"));
    QMenu edit;
    page.populateEditMenu(&edit);
    QCOMPARE(edit.actions().size(), 2);
    QVERIFY(edit.actions().at(0)->isSeparator());
    QCOMPARE(edit.actions().at(1), page.restoreAllAction());
    // A new QMenu is enabled, so the disabled state checked below comes from the page.
    QMenu exportMenu;
    page.populateExportMenu(&exportMenu);
    QVERIFY(!exportMenu.isEnabled());

    // The filter goes to the table on show: an analyte, then a row kind.
    page.applyFilterValue(il6Name());
    QCOMPARE(page.singleAnalyteTable()->model()->rowCount(), 1);
    page.switchToMultiAnalyteMode();
    page.applyFilterValue(QStringLiteral("Reason"));
    // C1 has two excluded analytes but gives a single "Reason" row here. The names are sorted
    // because the table is ordered by column 2, not by well name.
    QStringList wells = column(page.multiAnalyteTable()->model(), 1);
    std::sort(wells.begin(), wells.end());
    QCOMPARE(wells, QStringList({ "A5", "C1", "J17" }));
    // Still one row: filtering the multi-analyte table leaves the filter of the other table alone.
    QCOMPARE(page.singleAnalyteTable()->model()->rowCount(), 1);
}

void tst_ExcludedWellsWidget::startsSortedByWellId()
{
    auto test = buildWithRawData();
    ExcludedWellsWidget page(test);
    for (QTableView* view : { page.singleAnalyteTable(), page.multiAnalyteTable() }) {
        QCOMPARE(view->horizontalHeader()->sortIndicatorSection(), 2);
        QCOMPARE(view->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        QVERIFY(view->isSortingEnabled());
        // Compared as numbers, since text order would put 10 before 9.
        QList<int> ids;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            ids.append(view->model()->index(r, 2).data().toInt());
        QVERIFY(std::is_sorted(ids.begin(), ids.end()));
    }
    QCOMPARE(
        page.singleAnalyteTable()->horizontalHeader()->sectionResizeMode(5), QHeaderView::ResizeToContents);
}

void tst_ExcludedWellsWidget::restoreAllSingleAnalyte_data()
{
    // Each row names the filter and the exclusions that must survive Restore All. With TNF-a, the
    // entries for A5, C1 and J17 go, while C1 keeps its IL-6 exclusion because only the filtered
    // analyte is restored.
    QTest::addColumn<QString>("analyte");
    QTest::addColumn<WellAnalytes>("left");
    QTest::newRow("IL-6") << il6Name()
                          << WellAnalytes { { "A5", tnf }, { "C1", tnf }, { "J17", tnf }, { "H12", il6 } };
    QTest::newRow("TNF-a") << tnfName() << WellAnalytes { { "C1", il6 }, { "H12", il6 } };
    // No analyte chosen: every listed well; H12 (in no group) is not listed and stays.
    QTest::newRow("no filter") << QString() << WellAnalytes { { "H12", il6 } };
}

void tst_ExcludedWellsWidget::restoreAllSingleAnalyte()
{
    QFETCH(QString, analyte);
    QFETCH(WellAnalytes, left);
    auto test = buildWithRawData();
    ExcludedWellsWidget page(test);
    page.switchToSingleAnalyteMode();
    page.applyFilterValue(analyte);
    page.restoreAllAction()->trigger();
    QCOMPARE(exclusionsOf(test), left);
    // However many wells are restored, there is one undo step. The TNF-a row clears three
    // exclusions, and the single undo() below has to bring all three back.
    QCOMPARE(test->undoStack()->count(), 1);
    QCOMPARE(test->undoStack()->undoText(), QStringLiteral("Modify Outliers"));
    test->undoStack()->undo();
    QCOMPARE(exclusionsOf(test), allExclusions);
    // Reasons come back with the exclusions.
    QCOMPARE(test->plates()->byId(plate96)->well(CWellLocation("A5")).outlierReason(tnf),
        QStringLiteral("pipetting"));
}

void tst_ExcludedWellsWidget::restoreAllMultiAnalyte()
{
    auto test = buildWithRawData();
    ExcludedWellsWidget page(test);
    page.switchToMultiAnalyteMode();
    page.applyFilterValue(QStringLiteral("Reason"));
    page.restoreAllAction()->trigger();
    // The filter shows three wells, yet four exclusions go: A5, J17 and both analytes of C1.
    QCOMPARE(exclusionsOf(test), (WellAnalytes { { "H12", il6 } }));
    QCOMPARE(test->undoStack()->count(), 1);
    QCOMPARE(page.multiAnalyteTable()->model()->rowCount(), 0);
    // Nothing left to restore: no second step.
    page.restoreAllAction()->trigger();
    QCOMPARE(test->undoStack()->count(), 1);
}

void tst_ExcludedWellsWidget::withoutPermission()
{
    auto policy = PermissionPolicy::without(SecurityPolicy::ExcludeData);
    auto test = buildWithRawData(policy);
    ExcludedWellsWidget page(test);
    // Both modes are tried on the same document, so the untouched undo stack and exclusions
    // checked at the end cover both Restore All attempts.
    for (bool single : { true, false }) {
        single ? page.switchToSingleAnalyteMode() : page.switchToMultiAnalyteMode();
        page.restoreAllAction()->trigger();
        QTableView* view = single ? page.singleAnalyteTable() : page.multiAnalyteTable();
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            for (int c = 0; c < view->model()->columnCount(); ++c) {
                const Qt::ItemFlags flags = view->model()->flags(view->model()->index(r, c));
                // The mask is non-zero if either flag is set, so a cell passes only when it can be
                // neither checked nor edited.
                QVERIFY(!(flags & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable)));
            }
        }
    }
    QCOMPARE(test->undoStack()->count(), 0);
    QCOMPARE(exclusionsOf(test), allExclusions);
}

void tst_ExcludedWellsWidget::uncheckByMouse()
{
    auto test = buildWithRawData();
    ExcludedWellsWidget page(test);
    QTableView* view = showSingleAnalyte(page, il6Name());
    // The row and check box positions used below are only meaningful once the window is on show
    // and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(view->model()->rowCount(), 1);
    // Column 5 holds the check box. With the IL-6 filter, the only row is C1.
    const QModelIndex box = view->model()->index(0, 5);
    // Asks the style where it draws the check box, because a click elsewhere in the cell would not
    // toggle it. The HasCheckIndicator feature tells the style that the item has one.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(box);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect indicator
        = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // view itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, indicator.center());
    // Once unchecked, the well is no longer excluded and its row leaves the table; undo brings the
    // row back.
    QCOMPARE(view->model()->rowCount(), 0);
    QCOMPARE(test->undoStack()->undoText(), QStringLiteral("Modify Outliers"));
    QVERIFY(!test->plates()->byId(plate96)->well(CWellLocation("C1")).isOutlier(il6));
    test->undoStack()->undo();
    QCOMPARE(view->model()->rowCount(), 1);
}

void tst_ExcludedWellsWidget::reasonByKeyboard_data()
{
    // The two rows sit on either side of the length limit: 100 characters are accepted, 101 are
    // refused.
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("stored");
    QTest::newRow("100 characters") << 100 << true;
    QTest::newRow("101 characters") << 101 << false;
}

void tst_ExcludedWellsWidget::reasonByKeyboard()
{
    QFETCH(int, length);
    QFETCH(bool, stored);
    auto test = buildWithRawData();
    ExcludedWellsWidget page(test);
    QTableView* view = showSingleAnalyte(page, il6Name());
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    view->setFocus();
    // Column 6 holds the reason, and F2 opens the editor on the current cell, so that cell has to
    // be set first.
    view->setCurrentIndex(view->model()->index(0, 6));
    QTest::keyClick(view, Qt::Key_F2);
    // The editor is found through the keyboard focus it takes on opening. QPointer becomes null
    // when the editor is deleted, which the wait below relies on.
    QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    // Typing then replaces the existing reason instead of adding to it, which keeps the length
    // exact.
    editor->selectAll();
    const QString reason(length, QLatin1Char('q'));
    QTest::keyClicks(editor, reason);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits from the event loop; the editor goes once it has.
    QTRY_VERIFY(editor.isNull());
    // A refused reason leaves the old text "bubble" in place. It is not cut to 100 characters, and
    // no undo step is added.
    const QString expected = stored ? reason : QStringLiteral("bubble");
    QCOMPARE(test->plates()->byId(plate96)->well(CWellLocation("C1")).outlierReason(il6), expected);
    QCOMPARE(view->model()->index(0, 6).data().toString(), expected);
    QCOMPARE(test->undoStack()->count(), stored ? 1 : 0);
}

void tst_ExcludedWellsWidget::picture()
{
    auto test = buildWithRawData();
    ExcludedWellsWidget page(test);
    page.resize(900, 300);
    for (bool single : { true, false }) {
        single ? page.switchToSingleAnalyteMode() : page.switchToMultiAnalyteMode();
        // TOVIRA_BIN_DIR must expand to a string literal, since it is joined to the literal after
        // it. The images land one level above that directory, one per mode, and the check covers
        // only that they could be saved.
        const QString path
            = QStringLiteral(TOVIRA_BIN_DIR "/../excludedwells_%1.png").arg(single ? "single" : "multi");
        QVERIFY(page.grab().save(path));
    }
}

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(tst_ExcludedWellsWidget)
#include "tst_excludedwellswidget.moc"
