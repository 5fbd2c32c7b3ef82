// The colour and fit editors and their delegates, in real views over the curve models: a single pick
// commits and closes; a fit nobody picked is never written back; "Custom..." goes through the colour
// dialog.

#include "../common/TestDocumentFixture.h"
#include "ColorPickerDelegate.h"
#include "ColorPickerWidget.h"
#include "CurveFitEditor.h"
#include "CurveFitPickerDelegate.h"
#include "CustomDataRole.h"
#include "DisplayFormatProxyModel.h"
#include "MultiAnalyteCurveDataModel.h"
#include "QStandardCurveTreeModel.h"
#include "SingleAnalyteCurveDataModel.h"

#include <QColorDialog>
#include <QComboBox>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUndoStack>

using namespace TestDocumentFixture;

namespace {

// The tests address these colours by position and expect seven swatches plus "Custom...", so
// adding or moving one shifts the expected numbers. The first curve's colour (31, 119, 180) must
// stay out, since one test needs a colour the palette lacks.
const QList<QColor> palette { QColor(15, 105, 175), QColor(165, 205, 80), QColor(228, 0, 43),
    QColor(45, 190, 205), QColor(80, 50, 145), QColor(235, 60, 150), QColor(20, 155, 95) };

// Picks the combo's item at index as a user does: opens the list and clicks the item.
void pick(QComboBox* combo, int index)
{
    // Clicking in the list makes the combo emit activated, which a call to setCurrentIndex() does
    // not. That is the difference between a user's pick and a change by the program.
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    // The list may appear with a delay, and its item rectangles count only once it is shown. A
    // failure here returns from this helper alone, so the calling test goes on.
    QTRY_VERIFY(list->isVisible());
    const QRect item = list->visualRect(list->model()->index(index, 0));
    // visualRect() is in viewport coordinates, so the click must go to the viewport and not to the
    // list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
}

// The curve tree in a shown view whose colour column edits with the picker.
void showWithColourDelegate(QTreeView& view, QAbstractItemModel& model)
{
    view.setModel(&model);
    // The view does not take ownership of a delegate set for a column, so the delegate gets the
    // view as parent to be deleted with it.
    auto* delegate = new ColorPickerDelegate(&view);
    delegate->setColors(palette);
    view.setItemDelegateForColumn(1, delegate);
    // A row under a collapsed parent has no place on screen for an editor, and one test edits such
    // a child row.
    view.expandAll();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
}

// Reads the stored fits from the document, not through a model, so that a test sees what was
// really written. The curve is a position in the experiment's list and must exist.
CCurveFitMap fitMap(CTest& test, int curve)
{
    return test.experiments()->byId(experiment)->curves().at(curve).fitMap();
}

} // namespace

// Each test gets a new document, opens an editor on it and judges the outcome mainly by the undo
// stack: one command for a pick, none for an editor that was merely opened and left.
class tst_CurveEditors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void init();
    void cleanup() { m_test.reset(); }

    void colourPickerItems();
    void colourPickerSetColourSelectsWithoutSignal();
    void colourPickerSwatchAndCustomDialog();
    void colourDelegateCommitsAndClosesAtOnce();
    void colourDelegateWithoutPickWritesNothing();
    void fitEditorForm();
    void fitEditorOffersAFitItLacks();
    void fitDelegateCommitsAPickAtOnce();
    void fitDelegateNeverWritesAnUnpickedFit_data();
    void fitDelegateNeverWritesAnUnpickedFit();
    void fitDelegateClosesWhenTheCellChanges();
    void fitDelegateMenuCarriesThePageActions();

private:
    // Shared with the models of each test, built in init() and released in cleanup().
    QSharedPointer<CTest> m_test;
};

void tst_CurveEditors::init()
{
    // Building the document and its second curve leaves the undo stack empty, so the tests can
    // count commands from zero.
    m_test = build();
    addSecondCurve(*m_test);
}

void tst_CurveEditors::colourPickerItems()
{
    ColorPickerWidget picker;
    QCOMPARE(picker.objectName(), QStringLiteral("ColorPickerWidget"));
    QVERIFY(!picker.color().isValid());
    // Qt's own dialog is an ordinary widget, which the tests can fill and accept from code.
    QVERIFY(picker.colorDialog()->testOption(QColorDialog::DontUseNativeDialog));
    // As a child of the picker the dialog is deleted with it.
    QCOMPARE(picker.colorDialog()->parent(), &picker);
    picker.setColors(palette);
    QComboBox* combo = picker.comboBox();
    // Seven swatches and "Custom..." make eight.
    QCOMPARE(combo->count(), 8);
    for (int i = 0; i < 7; ++i) {
        QVERIFY(combo->itemText(i).isEmpty());
        QCOMPARE(combo->itemData(i).value<QColor>(), palette.at(i));
        const QImage swatch = combo->itemIcon(i).pixmap(15, 15).toImage();
        // Pixel (7, 7) is the middle of the 15 by 15 swatch, clear of any border.
        QCOMPARE(swatch.pixelColor(7, 7), palette.at(i));
    }
    QCOMPARE(combo->itemText(7), QStringLiteral("Custom..."));
    QVERIFY(combo->itemIcon(7).isNull());
    // "Custom..." carries no colour, which sets it apart from the swatches.
    QVERIFY(!combo->itemData(7).isValid());
    // Filling again replaces the items.
    picker.setColors(palette.mid(0, 2));
    // Two swatches and "Custom..." make three; adding to the old items would have given eleven.
    QCOMPARE(combo->count(), 3);
}

void tst_CurveEditors::colourPickerSetColourSelectsWithoutSignal()
{
    ColorPickerWidget picker;
    picker.setColors(palette);
    // The signal stands for a user's choice. If setColor() emitted it, merely filling the picker
    // would look like a pick.
    QSignalSpy selected(&picker, &ColorPickerWidget::colorSelected);
    picker.setColor(palette.at(4));
    QCOMPARE(picker.comboBox()->currentIndex(), 4);
    QCOMPARE(picker.color(), palette.at(4));
    // A colour outside the palette: held, while the combo stays where it was.
    picker.setColor(QColor(1, 2, 3));
    QCOMPARE(picker.comboBox()->currentIndex(), 4);
    QCOMPARE(picker.color(), QColor(1, 2, 3));
    QCOMPARE(selected.count(), 0);
}

void tst_CurveEditors::colourPickerSwatchAndCustomDialog()
{
    ColorPickerWidget picker;
    picker.setColors(palette);
    picker.setColor(palette.at(0));
    picker.show();
    QSignalSpy selected(&picker, &ColorPickerWidget::colorSelected);

    pick(picker.comboBox(), 2);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.last().at(0).value<QColor>(), palette.at(2));
    QCOMPARE(picker.color(), palette.at(2));

    // "Custom..." opens the dialog on the current colour; cancelling changes nothing.
    pick(picker.comboBox(), 7);
    // pick() has already returned when the dialog comes up, so the picker does not block and the
    // test can go on to drive the dialog.
    QTRY_VERIFY(picker.colorDialog()->isVisible());
    QCOMPARE(picker.colorDialog()->currentColor(), palette.at(2));
    QCOMPARE(picker.colorDialog()->windowModality(), Qt::WindowModal);
    picker.colorDialog()->reject();
    // Still the one signal from the swatch picked above.
    QCOMPARE(selected.count(), 1);
    QCOMPARE(picker.color(), palette.at(2));

    // Accepting a colour outside the palette selects it; the combo keeps "Custom...".
    picker.comboBox()->setCurrentIndex(2);
    pick(picker.comboBox(), 7);
    QTRY_VERIFY(picker.colorDialog()->isVisible());
    picker.colorDialog()->setCurrentColor(QColor(12, 34, 56));
    picker.colorDialog()->accept();
    QCOMPARE(selected.count(), 2);
    QCOMPARE(selected.last().at(0).value<QColor>(), QColor(12, 34, 56));
    QCOMPARE(picker.comboBox()->currentText(), QStringLiteral("Custom..."));

    // A palette colour from the dialog selects its swatch.
    pick(picker.comboBox(), 7);
    // The combo already stood on "Custom...", so this pick does not change its index. The dialog
    // has to open all the same, which a handler for index changes alone would miss.
    QTRY_VERIFY(picker.colorDialog()->isVisible());
    picker.colorDialog()->setCurrentColor(palette.at(5));
    picker.colorDialog()->accept();
    QCOMPARE(picker.comboBox()->currentIndex(), 5);
}

void tst_CurveEditors::colourDelegateCommitsAndClosesAtOnce()
{
    QStandardCurveTreeModel model(experiment, m_test);
    QTreeView view;
    showWithColourDelegate(view, model);

    // The third child row under the second curve; column 1 is the one with the colour delegate.
    const QModelIndex cell = model.index(2, 1, model.index(1, 0));
    // This overload of edit() opens the editor whatever the view's edit triggers are.
    view.edit(cell);
    auto* picker = view.findChild<ColorPickerWidget*>();
    QVERIFY(picker);
    // The picker starts with the cell's own colour, which is not in the palette.
    QCOMPARE(picker->color(), QColor(255, 205, 205));
    QCOMPARE(picker->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    pick(picker->comboBox(), 3);

    // Checked without waiting: the commit happens within the click itself.
    QCOMPARE(m_test->undoStack()->count(), 1);
    QCOMPARE(m_test->undoStack()->undoText(), QStringLiteral("Change Sample Group Color"));
    QCOMPARE(cell.data(CurveColorRole).value<QColor>(), palette.at(3));
    // The view deletes a closed editor later from the event loop, hence the wait.
    QTRY_VERIFY(!view.findChild<ColorPickerWidget*>());
}

void tst_CurveEditors::colourDelegateWithoutPickWritesNothing()
{
    QStandardCurveTreeModel model(experiment, m_test);
    QTreeView view;
    showWithColourDelegate(view, model);

    // The first curve's colour is not in the palette: the editor shows the first swatch but holds it.
    const QModelIndex cell = model.index(0, 1);
    view.setCurrentIndex(cell);
    view.edit(cell);
    auto* picker = view.findChild<ColorPickerWidget*>();
    QVERIFY(picker);
    QCOMPARE(picker->comboBox()->currentIndex(), 0);
    QCOMPARE(picker->color(), QColor(31, 119, 180));
    // Moving the current cell makes the view commit and close the editor. The picker returns the
    // colour it holds, not the swatch it shows; otherwise the cell would turn from (31, 119, 180)
    // to (15, 105, 175).
    view.setCurrentIndex(model.index(1, 0));
    QTRY_VERIFY(!view.findChild<ColorPickerWidget*>());
    QCOMPARE(m_test->undoStack()->count(), 0);
    QCOMPARE(cell.data(CurveColorRole).value<QColor>(), QColor(31, 119, 180));
}

void tst_CurveEditors::fitEditorForm()
{
    CurveFitEditor editor;
    QCOMPARE(editor.objectName(), QStringLiteral("CurveFitEditor"));
    QVERIFY(editor.styleSheet().contains(QStringLiteral("QToolButton::menu-indicator")));
    QCOMPARE(editor.toolButton()->text(), QStringLiteral("..."));
    // With InstantPopup a click opens the menu at once and triggers no action of the button's own.
    QCOMPARE(editor.toolButton()->popupMode(), QToolButton::InstantPopup);
    QCOMPARE(editor.toolButton()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // The editor's two actions exist as its children, but the button offers none until a delegate
    // hands over the actions to show.
    QVERIFY(editor.toolButton()->actions().isEmpty());
    auto* own = editor.findChild<QAction*>(QStringLiteral("actionSet_for_All_Analytes"));
    QVERIFY(own);
    QCOMPARE(own->text(), QStringLiteral("Set for All Analytes"));
    QCOMPARE(editor.findChild<QAction*>(QStringLiteral("actionOptimize_Fit"))->text(),
        QStringLiteral("Optimize Fit"));

    QSignalSpy finished(&editor, &CurveFitEditor::editingFinished);
    // Triggering the editor's own action ends the editing, so the signal comes without any pick in
    // the combo.
    own->trigger();
    QCOMPARE(finished.count(), 1);

    QList<int> options;
    for (CCurveFit::FitOption option : CCurveFit::availableFitOptions())
        options.append(option);
    editor.setFitOptions(options);
    QStringList texts;
    for (int i = 0; i < editor.comboBox()->count(); ++i)
        texts.append(editor.comboBox()->itemText(i));
    // The positions matter to the other tests, which pick by index: item 2 is "Robust 4PL".
    QCOMPARE(texts, (QStringList { "4PL", "5PL", "Robust 4PL", "Robust 5PL", "Linear", "Cubic Spline" }));

    editor.setCurrentFit(QStringLiteral("Linear"));
    // Setting a fit by program emits editingFinished too, so the signal alone does not prove a
    // pick. hasUserChoice() tells the two apart and stays false here.
    QCOMPARE(finished.count(), 2);
    QCOMPARE(editor.currentFit(), QStringLiteral("Linear"));
    QVERIFY(!editor.hasUserChoice());
}

void tst_CurveEditors::fitEditorOffersAFitItLacks()
{
    CurveFitEditor editor;
    // Six options, none of which reads "2C 4PL"; setting that text adds a seventh item, so the
    // combo can show a stored fit it does not normally offer.
    editor.setFitOptions({ 0, 1, 5, 4, 6, 7 });
    editor.setCurrentFit(QStringLiteral("2C 4PL"));
    QCOMPARE(editor.currentFit(), QStringLiteral("2C 4PL"));
    QCOMPARE(editor.comboBox()->count(), 7);
    // Set again, it is not offered twice.
    editor.setCurrentFit(QStringLiteral("2C 4PL"));
    QCOMPARE(editor.comboBox()->count(), 7);
    // An empty text adds no item.
    editor.setCurrentFit(QString());
    QCOMPARE(editor.comboBox()->count(), 7);
}

void tst_CurveEditors::fitDelegateCommitsAPickAtOnce()
{
    SingleAnalyteCurveDataModel model(experiment, m_test);
    model.setAnalyteId(tnf);
    model.setCurveIndex(1);
    DisplayFormatProxyModel proxy(m_test);
    // The view edits through the proxy, so a pick has to pass from the proxy to the curve model
    // before it reaches the document.
    proxy.setSourceModel(&model);
    QTableView view;
    view.setModel(&proxy);
    auto* delegate = new CurveFitPickerDelegate(&view);
    // In this table the properties are rows and row 1 is the fit, so the delegate is set for a row
    // and not for a column.
    view.setItemDelegateForRow(1, delegate);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    view.edit(proxy.index(1, 1));
    auto* editor = view.findChild<CurveFitEditor*>();
    QVERIFY(editor);
    QCOMPARE(editor->currentFit(), QStringLiteral("4PL"));
    pick(editor->comboBox(), 2);
    QCOMPARE(m_test->undoStack()->count(), 1);
    QCOMPARE(m_test->undoStack()->undoText(), QStringLiteral("Change Curve Parameters"));
    // The other analyte keeps its 5PL: the edit replaces one entry, not the whole map.
    QCOMPARE(
        fitMap(*m_test, 1), (CCurveFitMap { { il6, CCurveFit::FivePL }, { tnf, CCurveFit::Robust4PL } }));
    QCOMPARE(proxy.index(1, 1).data().toString(), QStringLiteral("Robust 4PL"));
    QTRY_VERIFY(!view.findChild<CurveFitEditor*>());

    // Re-choosing the current fit commits it; the model sees no change.
    view.edit(proxy.index(1, 1));
    editor = view.findChild<CurveFitEditor*>();
    QVERIFY(editor);
    // Item 2 is now the current one, so the combo's index does not change. The editor closes
    // because the pick itself counts, not a change of index.
    pick(editor->comboBox(), 2);
    QTRY_VERIFY(!view.findChild<CurveFitEditor*>());
    QCOMPARE(m_test->undoStack()->count(), 1);
}

void tst_CurveEditors::fitDelegateNeverWritesAnUnpickedFit_data()
{
    // The 2C fits are not among the offered ones. If the editor fell back to an offered fit,
    // leaving the cell could write that one over the stored fit.
    QTest::addColumn<int>("fit");
    QTest::newRow("a fit it offers") << int(CCurveFit::FivePL);
    QTest::newRow("2C 4PL") << int(CCurveFit::TwoComponent4PL);
    QTest::newRow("2C 5PL") << int(CCurveFit::TwoComponent5PL);
}

void tst_CurveEditors::fitDelegateNeverWritesAnUnpickedFit()
{
    QFETCH(int, fit);
    // Changes the document directly and records no undo command, so the count below starts from
    // zero.
    m_test->experiments()->replaceCurve(experiment, 0, standard96(),
        { { il6, fit }, { tnf, CCurveFit::FourPL } }, QColor(31, 119, 180), true);
    MultiAnalyteCurveDataModel model(experiment, m_test);
    model.setCurveIndex(0);
    QTableView view;
    view.setModel(&model);
    // This table has one row per analyte with the fit in column 1, so the delegate is set for the
    // column.
    view.setItemDelegateForColumn(1, new CurveFitPickerDelegate(&view));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QString text = CCurveFit::curveFitEnumToString(CCurveFit::FitOption(fit));
    view.setCurrentIndex(model.index(0, 1));
    view.edit(model.index(0, 1));
    auto* editor = view.findChild<CurveFitEditor*>();
    QVERIFY(editor);
    QCOMPARE(editor->currentFit(), text);
    // Leaving the cell closes the editor and commits: nothing was picked, nothing is written.
    view.setCurrentIndex(model.index(1, 0));
    QTRY_VERIFY(!view.findChild<CurveFitEditor*>());
    QCOMPARE(m_test->undoStack()->count(), 0);
    // The stored value is checked as well as the text, since a silent rewrite would not need to
    // show in the undo count.
    QCOMPARE(fitMap(*m_test, 0).value(il6), fit);
    QCOMPARE(model.index(0, 1).data().toString(), text);
}

void tst_CurveEditors::fitDelegateClosesWhenTheCellChanges()
{
    SingleAnalyteCurveDataModel model(experiment, m_test);
    model.setAnalyteId(il6);
    model.setCurveIndex(0);
    QTableView view;
    view.setModel(&model);
    view.setItemDelegateForRow(1, new CurveFitPickerDelegate(&view));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.edit(model.index(1, 1));
    QVERIFY(view.findChild<CurveFitEditor*>());

    // Another view of the test changes the fit: the open editor takes the new text and closes.
    m_test->experiments()->replaceCurve(experiment, 0, standard96(),
        { { il6, CCurveFit::Linear }, { tnf, CCurveFit::FourPL } }, QColor(31, 119, 180), true);
    QTRY_VERIFY(!view.findChild<CurveFitEditor*>());
    // replaceCurve() adds no command, so zero shows that the closing editor wrote nothing back.
    QCOMPARE(m_test->undoStack()->count(), 0);
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("Linear"));
}

void tst_CurveEditors::fitDelegateMenuCarriesThePageActions()
{
    QAction first(QStringLiteral("Copy Fit to All Analytes"));
    QAction second(QStringLiteral("Copy Fit to All Analytes, All Curves"));
    // The delegate keeps pointers to the actions. They are declared before it and so outlive it.
    CurveFitPickerDelegate delegate;
    delegate.addAction(&first);
    delegate.addAction(&second);
    QCOMPARE(delegate.actions(), (QList<QAction*> { &first, &second }));

    MultiAnalyteCurveDataModel model(experiment, m_test);
    model.setCurveIndex(0);
    // Declared before the editor's unique_ptr, so the editor is destroyed first and leaves its
    // parent's child list. In the reverse order the parent would delete it and the pointer would
    // delete it again.
    QWidget parent;
    std::unique_ptr<QWidget> widget(
        delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 1)));
    auto* editor = qobject_cast<CurveFitEditor*>(widget.get());
    QVERIFY(editor);
    // The button shows the delegate's actions in the order they were added.
    QCOMPARE(editor->toolButton()->actions(), (QList<QAction*> { &first, &second }));
    QCOMPARE(editor->comboBox()->count(), 6);

    // An action of the menu runs the page's handler and commits nothing by itself.
    QSignalSpy committed(&delegate, &QAbstractItemDelegate::commitData);
    first.trigger();
    QCOMPARE(committed.count(), 0);
    delegate.setEditorData(editor, model.index(0, 1));
    QCOMPARE(editor->currentFit(), QStringLiteral("4PL"));
    // The editor is in no view and not shown: filling it commits nothing either.
    QCOMPARE(committed.count(), 0);
    // A child widget counts as visible only when its parent is shown too, so both are shown before
    // the next fill.
    parent.show();
    editor->show();
    delegate.setEditorData(editor, model.index(1, 1));
    // Filling a visible editor a second time commits. This is how an open editor closes when its
    // cell changes elsewhere.
    QCOMPARE(committed.count(), 1);
}

QTEST_MAIN(tst_CurveEditors)
#include "tst_curveeditors.moc"
