// The curve editor page on the shared test document: the start page that takes a dropped standard,
// the editor with its tree and property tables, the copy-fit actions as one step each, the optimise
// dialog and its commands, the permission gating, and a picture of the page.

#include "../common/PermissionPolicy.h"
#include "../common/TestDocumentFixture.h"
#include "CheckBoxDelegate.h"
#include "ColorPickerDelegate.h"
#include "Commands.h"
#include "CurveFitEditor.h"
#include "CurveFitPickerDelegate.h"
#include "DragDropGroup.h"
#include "MultiAnalyteCurveDataModel.h"
#include "OptimizeOptionsDialog.h"
#include "QAuditTrail.h"
#include "QCurveDroppableWidget.h"
#include "QStandardCurveTableWidget.h"
#include "QStandardCurveTreeModel.h"
#include "SingleAnalyteCurveDataModel.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QUndoStack>

using namespace TestDocumentFixture;

namespace {

// Returns the map by value, so a result taken before an edit is a snapshot that later commands
// cannot change. The fit editor test relies on this to compare the state before an edit with the
// state after undo. The curve argument has to be the index of an existing curve.
CCurveFitMap fitMap(CTest& test, int curve)
{
    return test.experiments()->byId(experiment)->curves().at(curve).fitMap();
}

// The QVERIFY checks here leave only this helper when they fail. The test is marked as failed, but
// the calling slot goes on with its next statement.
void savePicture(QWidget& widget, const QString& name)
{
    // The folder is worked out from the build's binary folder and not from the working directory,
    // so the pictures land in the same place however the test is started.
    const QString folder = QDir(QStringLiteral(TOVIRA_BIN_DIR)).absoluteFilePath("../screenshots");
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).absoluteFilePath(name);
    // No format is passed, so QImage picks it from the suffix of the file name; a name without a
    // known suffix makes the save fail.
    QVERIFY(widget.grab().toImage().save(path));
    qInfo().noquote() << "wrote" << path;
}

} // namespace

// Each slot starts from a new document made by init() and calls page() to get the widget under
// test. The assertions then look at three places: the child widgets found by object name, the
// models behind them, and the document with its undo stack and audit trail.
class tst_QStandardCurveTableWidget : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first slot, whereas init() and cleanup() run around every slot and
    // around every data row.
    void initTestCase() { startUp(); }
    void init();
    void cleanup();

    void formAndDelegates();
    void startPageTakesADroppedStandard();
    void selectionFollowsTheTree();
    void undoingTheLastCurveShowsTheStartPage();
    void copyFitToAllAnalytes();
    void copyFitRefusesATextThatIsNoFit();
    void setFitForAllCurvesFromTheFitEditorMenu();
    void optimiseCommands_data();
    void optimiseCommands();
    void optimiseOffersOnlyTheFitForAStandardOnNoPlate_data();
    void optimiseOffersOnlyTheFitForAStandardOnNoPlate();
    void withoutPermission104();
    void toolbarContract();
    void pictures();

private:
    // A page for an experiment, hosted in a window of its own as the page host would.
    QStandardCurveTableWidget* page(int experimentId);
    // Searches the whole window, so it also finds actions and widgets nested deep in the form. The
    // name has to match the object name in the form and the type has to fit, otherwise the result
    // is null, and callers dereference it directly. It needs a preceding page() call.
    template <typename T> T* child(const char* name) const
    {
        return m_window->findChild<T*>(QLatin1String(name));
    }

    // The same object is handed to the document, so a test changes what is permitted by changing
    // this one.
    QSharedPointer<PermissionPolicy> m_policy;
    QSharedPointer<CTest> m_test;
    // Owns the page and the tree model as its children, so resetting it deletes both.
    std::unique_ptr<QWidget> m_window;
    // Not owned here: it belongs to the window and is only valid until the window is reset or
    // page() is called again.
    QStandardCurveTreeModel* m_model = nullptr;
};

// The second curve is added to the document without a command. The undo stack is therefore still
// empty when a test starts, and the tests can compare its count with exact numbers such as 0 and
// 1.
void tst_QStandardCurveTableWidget::init()
{
    m_policy = QSharedPointer<PermissionPolicy>::create();
    m_test = build(m_policy);
    addSecondCurve(*m_test);
}

// The window goes first, so the page and its model are destroyed while this class still holds the
// document they work on.
void tst_QStandardCurveTableWidget::cleanup()
{
    m_window.reset();
    m_test.reset();
}

// A second call replaces the window, which deletes the earlier page and model, so pointers from
// the first call must not be used afterwards. The returned page belongs to the window.
QStandardCurveTableWidget* tst_QStandardCurveTableWidget::page(int experimentId)
{
    m_window = std::make_unique<QWidget>();
    m_model = new QStandardCurveTreeModel(experimentId, m_test, m_window.get());
    auto* page = new QStandardCurveTableWidget(experimentId, m_test, m_model, m_window.get());
    // The window has no layout, so page and window are given the same size by hand; resizing one
    // alone would leave a gap or cut the page off.
    page->resize(383, 628);
    m_window->resize(383, 628);
    // Comes after the page is created, because showing a parent also shows its existing children,
    // while a child added later would stay hidden until shown itself.
    m_window->show();
    return page;
}

// Pins what the other slots take for granted: the object names, the start in multi-analyte mode
// with the first analyte chosen, and which delegate serves which row or column.
void tst_QStandardCurveTableWidget::formAndDelegates()
{
    QStandardCurveTableWidget* editor = page(experiment);
    QCOMPARE(editor->objectName(), QStringLiteral("QStandardCurveTableWidget"));
    QCOMPARE(editor->windowTitle(), QStringLiteral("Form"));
    QCOMPARE(editor->name(), experimentName());
    auto* stack = child<QStackedWidget>("stackedWidget");
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("m_curveEditor"));
    QCOMPARE(child<QStackedWidget>("m_curveTableStackedWidget")->currentWidget()->objectName(),
        QStringLiteral("m_multiAnalytePage"));
    QVERIFY(!editor->isSingleAnalyteMode());

    auto* tree = child<QTreeView>("treeView");
    QCOMPARE(tree->model(), m_model);
    QVERIFY(tree->acceptDrops());
    // The tree takes standards and sample groups from elsewhere but is no drag source, so its own
    // rows cannot be dragged about.
    QCOMPARE(tree->dragDropMode(), QAbstractItemView::DropOnly);
    auto* colours = qobject_cast<ColorPickerDelegate*>(tree->itemDelegateForColumn(1));
    QVERIFY(colours);
    QCOMPARE(colours->colors(), CExperimentData::defaultPalette);
    QVERIFY(qobject_cast<CheckBoxDelegate*>(tree->itemDelegateForColumn(2)));
    // The second curve is checked as well as usable, because the selection test clicks one of its
    // child rows, which has no visible rectangle while the curve is collapsed.
    QVERIFY(tree->isExpanded(m_model->index(1, 0)));

    auto* single = child<QTableView>("m_singleAnalyteTable");
    // The single-analyte table lists one property per row, so the fit delegate sits on row 1. The
    // multi-analyte table has the fits in column 1, so there it is set for a column.
    auto* fit = dynamic_cast<CurveFitPickerDelegate*>(single->itemDelegateForRow(1));
    QVERIFY(fit);
    // Compares the action pointers themselves and their order. The order counts, since the fit
    // editor's menu is later addressed by position, with the all-curves action at 1.
    QCOMPARE(fit->actions(),
        (QList<QAction*> {
            child<QAction>("actionSet_for_All_Analytes"), child<QAction>("actionSet_for_All_Curves") }));
    QCOMPARE(child<QAction>("actionSet_for_All_Curves")->text(),
        QStringLiteral("Copy Fit to All Analytes, All Curves"));
    QVERIFY(dynamic_cast<CurveFitPickerDelegate*>(
        child<QTableView>("m_multiAnalyteTable")->itemDelegateForColumn(1)));
    QCOMPARE(editor->analyteId(), il6);
    QCOMPARE(child<QPushButton>("m_singleOptimizeButton")->text(), QStringLiteral("Optimize..."));
    QVERIFY(child<QTextEdit>("m_startHereText")
                ->toPlainText()
                .contains(QStringLiteral("Drag a standard group from a plate and drop it here to add a "
                                         "standard curve to this experiment.")));
}

void tst_QStandardCurveTableWidget::startPageTakesADroppedStandard()
{
    // An experiment without curves is what makes the page open on its start page.
    const int empty = m_test->experiments()->add(QStringLiteral("Empty"));
    QStandardCurveTableWidget* editor = page(empty);
    auto* stack = child<QStackedWidget>("stackedWidget");
    auto* start = child<QCurveDroppableWidget>("m_startHere");
    QCOMPARE(stack->currentWidget(), start);
    QVERIFY(start->acceptDrops());
    QCOMPARE(start->experimentId(), empty);

    std::unique_ptr<QMimeData> data(DragDropGroup::pack(standard384()));
    // The event only refers to the mime data, so the data has to outlive it. QWidget declares
    // event() as protected while QObject has it public, which is why the call goes through a
    // QObject pointer and still reaches the widget's override.
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // Straight to the widget, as the drag manager hands a drop over.
    static_cast<QObject*>(start)->event(&drop);
    QVERIFY(drop.isAccepted());
    // The drop has to arrive as an undoable command, not as a direct change of the document.
    QCOMPARE(m_test->undoStack()->undoText(), QStringLiteral("Add Standard Curve"));
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("m_curveEditor"));
    QCOMPARE(editor->selectedCurveIndex(), 0);
    const QModelIndexList selected = child<QTreeView>("treeView")->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    // The new curve is selected in the tree as well as in the page, so both must agree on row 0
    // without any click.
    QCOMPARE(selected.first(), m_model->index(0, 0));
    QCOMPARE(editor->multiAnalyteModel()->rowCount(), 2);
}

void tst_QStandardCurveTableWidget::selectionFollowsTheTree()
{
    QStandardCurveTableWidget* editor = page(experiment);
    auto* tree = child<QTreeView>("treeView");
    QCOMPARE(editor->selectedCurveIndex(), 0);
    // Row 1 below the second curve, a sample group and not the curve itself. Choosing a group has
    // to select the curve that owns it, here index 1.
    const QModelIndex control = m_model->index(1, 0, m_model->index(1, 0));
    // visualRect() gives viewport coordinates, so the click has to go to the viewport and not to
    // the tree.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(control).center());
    QCOMPARE(editor->selectedCurveIndex(), 1);
    QCOMPARE(editor->singleAnalyteModel()->curveIndex(), 1);
    // The first analyte has a 5PL fit on curve 1 and a 4PL fit on curve 0, so this cell tells
    // which of the two curves the table shows.
    QCOMPARE(editor->multiAnalyteModel()->index(0, 1).data().toString(), QStringLiteral("5PL"));

    // Removing the selected curve moves the selection to the first one left.
    m_test->experiments()->removeCurve(experiment, 1);
    QCOMPARE(editor->selectedCurveIndex(), 0);
    QCOMPARE(editor->multiAnalyteModel()->index(0, 1).data().toString(), QStringLiteral("4PL"));
}

void tst_QStandardCurveTableWidget::undoingTheLastCurveShowsTheStartPage()
{
    const int empty = m_test->experiments()->add(QStringLiteral("Empty"));
    page(empty);
    // Goes through a command, unlike the direct calls on the experiments elsewhere, because undo
    // and redo need an entry on the stack to work on.
    QVERIFY(
        m_test->executeCommand(Commands::addStandardCurve(empty, m_test->experiments(), standard96(), true)));
    auto* stack = child<QStackedWidget>("stackedWidget");
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("m_curveEditor"));
    // Undo takes away the only curve, so the page has to notice the change in the document and
    // leave the editor by itself.
    m_test->undoStack()->undo();
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("m_startHere"));
    m_test->undoStack()->redo();
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("m_curveEditor"));
}

void tst_QStandardCurveTableWidget::copyFitToAllAnalytes()
{
    // A third analyte that the curve's fit map does not name yet.
    const int il8 = m_test->analytes()->add(QStringLiteral("IL-8"));
    QStandardCurveTableWidget* editor = page(experiment);
    editor->switchToSingleAnalyteMode();
    QVERIFY(editor->isSingleAnalyteMode());
    QCOMPARE(child<QStackedWidget>("m_curveTableStackedWidget")->currentWidget()->objectName(),
        QStringLiteral("m_singleAnalytePage"));
    editor->setAnalyteName(il6Name());
    auto* tree = child<QTreeView>("treeView");
    // Replaces the selection by the whole row of curve 1. Setting only the current index without
    // these flags would not ask for that selection.
    tree->selectionModel()->setCurrentIndex(
        m_model->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Makes sure the fit about to be copied is 5PL; with 4PL the copy would leave the two known
    // entries of this curve looking almost right.
    QCOMPARE(editor->singleAnalyteModel()->index(1, 1).data().toString(), QStringLiteral("5PL"));

    QTest::mouseClick(child<QPushButton>("m_singleSetAllAnalytesButton"), Qt::LeftButton);
    // Three analytes get the fit, yet the user has to be able to take it back in one step.
    QCOMPARE(m_test->undoStack()->count(), 1);
    QCOMPARE(m_test->undoStack()->undoText(), QStringLiteral("Change Curve Parameters"));
    // The analyte that had no entry gains one, so the copy runs over the analytes of the document
    // and not just over the keys already in the map.
    QCOMPARE(fitMap(*m_test, 1),
        (CCurveFitMap {
            { il6, CCurveFit::FivePL }, { tnf, CCurveFit::FivePL }, { il8, CCurveFit::FivePL } }));
    QCOMPARE(fitMap(*m_test, 0), (CCurveFitMap { { il6, CCurveFit::FourPL }, { tnf, CCurveFit::FourPL } }));
    // The command rewrites the parameters of the curve, and its colour must come through that
    // unchanged.
    QCOMPARE(m_test->experiments()->byId(experiment)->curveColor(1), secondCurveColor());
    m_test->undoStack()->undo();
    // Undo restores the old map exactly: TNF is back at 4PL, and the third analyte has no entry
    // again instead of keeping one with some default fit.
    QCOMPARE(fitMap(*m_test, 1), (CCurveFitMap { { il6, CCurveFit::FivePL }, { tnf, CCurveFit::FourPL } }));
}

void tst_QStandardCurveTableWidget::copyFitRefusesATextThatIsNoFit()
{
    QStandardCurveTableWidget* editor = page(experiment);
    editor->switchToSingleAnalyteMode();
    // An analyte name that matches none: the property table is empty and there is no fit to copy.
    editor->applyFilterValue(QStringLiteral("No such analyte"));
    QCOMPARE(editor->analyteId(), -1);
    QVERIFY(!editor->singleAnalyteModel()->index(1, 1).data().isValid());
    // Has to be registered before the trigger, and one registration covers one message. If the
    // warning does not come, the test fails, so this also asserts that the refusal is reported.
    // Nothing follows the colon because the text of the fit is empty.
    QTest::ignoreMessage(QtWarningMsg, "No fit to copy: ");
    child<QAction>("actionSet_for_All_Analytes")->trigger();
    QTest::ignoreMessage(QtWarningMsg, "No fit to copy: ");
    child<QAction>("actionSet_for_All_Curves")->trigger();
    QCOMPARE(m_test->undoStack()->count(), 0);
    QCOMPARE(fitMap(*m_test, 0), (CCurveFitMap { { il6, CCurveFit::FourPL }, { tnf, CCurveFit::FourPL } }));
    // The refusal must not touch the tree either: both curves are still there.
    QCOMPARE(m_model->rowCount(), 2);

    // Multi-analyte mode without a current fit cell: nothing either.
    editor->switchToMultiAnalyteMode();
    QTest::ignoreMessage(QtWarningMsg, "No fit to copy: ");
    child<QAction>("actionSet_for_All_Curves")->trigger();
    QCOMPARE(m_test->undoStack()->count(), 0);

    // The tree never stays without a selection: clearing it selects the first curve again.
    auto* tree = child<QTreeView>("treeView");
    // Curve 1 is chosen first so that the return to index 0 below proves a new selection; starting
    // from curve 0 the index would look right even if nothing happened.
    tree->selectionModel()->setCurrentIndex(
        m_model->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(editor->selectedCurveIndex(), 1);
    // Clears the current index along with the selection, and the page has to select again before
    // this call returns, as the next line checks at once.
    tree->selectionModel()->clear();
    QVERIFY(tree->selectionModel()->hasSelection());
    QCOMPARE(editor->selectedCurveIndex(), 0);
}

void tst_QStandardCurveTableWidget::setFitForAllCurvesFromTheFitEditorMenu()
{
    QStandardCurveTableWidget* editor = page(experiment);
    editor->switchToMultiAnalyteMode();
    auto* table = child<QTableView>("m_multiAnalyteTable");
    // Gives curve 0 a fit that no other entry has, so a copy shows up in its other analyte and in
    // both analytes of curve 1. The call is direct, so it adds nothing to the undo stack or the
    // audit trail counted below.
    m_test->experiments()->replaceCurve(experiment, 0, standard96(),
        { { il6, CCurveFit::FourPL }, { tnf, CCurveFit::Robust5PL } }, QColor(31, 119, 180), true);
    const QModelIndex tnfFit = editor->multiAnalyteModel()->index(1, 1);
    QCOMPARE(tnfFit.data().toString(), QStringLiteral("Robust 5PL"));
    table->setCurrentIndex(tnfFit);
    // Opens the delegate's editor in place. The editor becomes a descendant of the table, which is
    // how the next line finds it.
    table->edit(tnfFit);
    auto* fitEditor = table->findChild<CurveFitEditor*>();
    QVERIFY(fitEditor);
    const QList<QAction*> menu = fitEditor->toolButton()->actions();
    QCOMPARE(menu.size(), 2);
    QCOMPARE(menu.at(1)->text(), QStringLiteral("Copy Fit to All Analytes, All Curves"));
    // Both maps are kept whole, since the single undo has to bring back two curves with different
    // fits.
    const CCurveFitMap before0 = fitMap(*m_test, 0);
    const CCurveFitMap before1 = fitMap(*m_test, 1);

    menu.at(1)->trigger();
    // Two curves change but only one step is on the stack, whereas the audit trail gets an entry
    // for each curve, 2 in all.
    QCOMPARE(m_test->undoStack()->count(), 1);
    QCOMPARE(m_test->undoStack()->undoText(), QStringLiteral("Set Fit for All Curves"));
    const CCurveFitMap all { { il6, CCurveFit::Robust5PL }, { tnf, CCurveFit::Robust5PL } };
    QCOMPARE(fitMap(*m_test, 0), all);
    QCOMPARE(fitMap(*m_test, 1), all);
    // Each curve's change is in the audit trail.
    QCOMPARE(m_test->auditTrail()->count(), 2);

    // One undo reverses both curves and also withdraws both of their audit entries.
    m_test->undoStack()->undo();
    QCOMPARE(fitMap(*m_test, 0), before0);
    QCOMPARE(fitMap(*m_test, 1), before1);
    QCOMPARE(m_test->auditTrail()->count(), 0);
}

void tst_QStandardCurveTableWidget::optimiseCommands_data()
{
    // Holds the object name of a radio button, so renaming one in the dialog's form breaks the
    // matching row.
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("undoText");
    QTest::newRow("fit and outliers") << "m_optimizeFitAndOutliers"
                                      << "Optimize Curve Fit and Outliers";
    QTest::newRow("fit only") << "m_optimizeCurveFit"
                              << "Optimize Curve Fit";
    QTest::newRow("outliers only") << "m_removeOutliers"
                                   << "Optimize Outliers";
}

void tst_QStandardCurveTableWidget::optimiseCommands()
{
    QFETCH(QString, choice);
    QFETCH(QString, undoText);
    QStandardCurveTableWidget* editor = page(experiment);
    QTest::mouseClick(child<QPushButton>("m_multiOptimizeButton"), Qt::LeftButton);
    // The test goes on while the dialog is open, so the click must open it without blocking; an
    // exec() inside the click handler would hold the test here.
    OptimizeOptionsDialog* dialog = editor->optimizeDialog();
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->parent(), editor);
    // All three choices are open here because the standard is on a plate and the needed
    // permissions are granted; the next test covers the opposite.
    for (const char* name : { "m_optimizeFitAndOutliers", "m_optimizeCurveFit", "m_removeOutliers" })
        QVERIFY(dialog->findChild<QRadioButton*>(QLatin1String(name))->isEnabled());
    QTest::mouseClick(dialog->findChild<QRadioButton*>(choice), Qt::LeftButton);
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(m_test->undoStack()->count(), 1);
    QCOMPARE(m_test->undoStack()->undoText(), undoText);

    // Cancel runs nothing.
    QTest::mouseClick(child<QPushButton>("m_multiOptimizeButton"), Qt::LeftButton);
    // The same pointer is used for the second round, so the page has to keep its dialog and show
    // it again instead of deleting it on close.
    QTRY_VERIFY(dialog->isVisible());
    QTest::mouseClick(
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    QCOMPARE(m_test->undoStack()->count(), 1);
}

// Two separate causes lead to the same restricted dialog. Each row sets only one of them, so
// neither can hide a failure of the other.
void tst_QStandardCurveTableWidget::optimiseOffersOnlyTheFitForAStandardOnNoPlate_data()
{
    QTest::addColumn<bool>("external");
    QTest::addColumn<bool>("mayExclude");
    QTest::newRow("standard on no plate") << true << true;
    QTest::newRow("without permission 102") << false << false;
}

void tst_QStandardCurveTableWidget::optimiseOffersOnlyTheFitForAStandardOnNoPlate()
{
    QFETCH(bool, external);
    QFETCH(bool, mayExclude);
    m_policy->setPermission(SecurityPolicy::ExcludeData, mayExclude);
    // Replaces curve 1 by a standard that no plate group carries. This has to happen before the
    // page is built, so the page starts with it.
    if (external)
        m_test->experiments()->replaceCurve(
            experiment, 1, QStringLiteral("Ext: Standard 9"), {}, Qt::red, false);
    QStandardCurveTableWidget* editor = page(experiment);
    child<QTreeView>("treeView")
        ->selectionModel()
        ->setCurrentIndex(
            m_model->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    editor->switchToSingleAnalyteMode();
    QTest::mouseClick(child<QPushButton>("m_singleOptimizeButton"), Qt::LeftButton);
    OptimizeOptionsDialog* dialog = editor->optimizeDialog();
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(!dialog->findChild<QRadioButton*>(QStringLiteral("m_optimizeFitAndOutliers"))->isEnabled());
    QVERIFY(!dialog->findChild<QRadioButton*>(QStringLiteral("m_removeOutliers"))->isEnabled());
    // The remaining choice is also preselected, so accepting the dialog without a click still runs
    // a fit.
    QVERIFY(dialog->findChild<QRadioButton*>(QStringLiteral("m_optimizeCurveFit"))->isChecked());
    QVERIFY(dialog->optimizeFit() && !dialog->removeOutliers());
    dialog->accept();
    QCOMPARE(m_test->undoStack()->count(), 1);
    QCOMPARE(m_test->undoStack()->undoText(), QStringLiteral("Optimize Curve Fit"));
}

void tst_QStandardCurveTableWidget::withoutPermission104()
{
    // Refused before the page exists, so the test covers the state the page gives its controls at
    // the start.
    m_policy->refuse(SecurityPolicy::EditLayout);
    page(experiment);
    QVERIFY(!child<QAction>("actionSet_for_All_Analytes")->isEnabled());
    QVERIFY(!child<QAction>("actionSet_for_All_Curves")->isEnabled());
    for (const char* name : { "m_singleOptimizeButton", "m_singleSetAllAnalytesButton",
             "m_singleSetAllCurvesButton", "m_multiOptimizeButton" })
        QVERIFY(!child<QPushButton>(name)->isEnabled());
    auto* table = child<QTableView>("m_multiAnalyteTable");
    // Disabling the buttons is not enough: the fit cells here and the colour cells of the tree
    // must refuse editing too, or the document could still be changed in place.
    QVERIFY(!(table->model()->flags(table->model()->index(0, 1)) & Qt::ItemIsEditable));
    QVERIFY(!(m_model->flags(m_model->index(0, 1)) & Qt::ItemIsEditable));
}

void tst_QStandardCurveTableWidget::toolbarContract()
{
    QStandardCurveTableWidget* editor = page(experiment);
    QVERIFY(editor->filterValues().isEmpty());
    QVERIFY(editor->title().isEmpty());
    QMenu exportMenu;
    QMenu importMenu;
    editor->populateExportMenu(&exportMenu);
    editor->populateImportMenu(&importMenu);
    // The page has nothing to export or import, and it says so by disabling the menus passed to it
    // instead of leaving them empty but active.
    QVERIFY(!exportMenu.isEnabled());
    QVERIFY(!importMenu.isEnabled());
    // The filter value is the name of an analyte, which the page turns into an id and passes on to
    // its table model.
    editor->applyFilterValue(tnfName());
    QCOMPARE(editor->analyteId(), tnf);
    QCOMPARE(editor->singleAnalyteModel()->analyteId(), tnf);
    // The curve tree keeps its own analyte.
    QCOMPARE(m_model->analyteId(), il6);
    editor->setAnalyteId(il6);
    QCOMPARE(editor->singleAnalyteModel()->analyteId(), il6);

    // A renamed experiment renames the page's cached name.
    m_test->experiments()->rename(experiment, QStringLiteral("Renamed"));
    QCOMPARE(editor->name(), QStringLiteral("Renamed"));
    // The spy has to exist before the experiment is removed. The page itself outlives the removal,
    // since the window owns it, and only announces once that its data is gone.
    QSignalSpy gone(editor, &GenericTestDataWidget::dataNoLongerValid);
    m_test->experiments()->removeById(experiment);
    QCOMPARE(gone.count(), 1);
}

void tst_QStandardCurveTableWidget::pictures()
{
    QStandardCurveTableWidget* editor = page(experiment);
    editor->switchToSingleAnalyteMode();
    child<QTreeView>("treeView")
        ->selectionModel()
        ->setCurrentIndex(
            m_model->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Waits until the window is on screen, and the event processing after it lets pending layout
    // and paint work finish before the picture is taken.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCoreApplication::processEvents();
    savePicture(*m_window, QStringLiteral("curve_editor_single.png"));
    editor->switchToMultiAnalyteMode();
    QCoreApplication::processEvents();
    savePicture(*m_window, QStringLiteral("curve_editor_multi.png"));

    const int empty = m_test->experiments()->add(QStringLiteral("Empty"));
    // Builds a new window and deletes the old one, so the editor pointer from above is dead from
    // here on.
    page(empty);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCoreApplication::processEvents();
    savePicture(*m_window, QStringLiteral("curve_editor_start.png"));
}

// Creates the QApplication that widgets need. The moc file is included after it because the class
// with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(tst_QStandardCurveTableWidget)
#include "tst_qstandardcurvetablewidget.moc"
