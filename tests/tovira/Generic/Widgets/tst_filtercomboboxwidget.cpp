/*
 * Drives a labelled, editable combo box that announces its text as a filter value, the validator
 * for such texts, and the default behaviour of a toolbar listener page. The combo box tests fill
 * the widget with setFilterValues(), act on it through its methods or on the inner combo box found
 * by object name, and count filterValueChanged with a signal spy. What matters throughout is when
 * that signal is sent: not while the list is replaced, but on a selection, a rename that touches
 * the current text, and typing.
 */
#include "FilterComboBoxWidget.h"
#include "StringListValidator.h"
#include "ToolbarListenerWidget.h"

#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

class TestFilterComboBoxWidget : public QObject
{
    Q_OBJECT

private slots:
    void validator_data();
    void validator();
    void form();
    void replacingValuesIsSilent();
    void selectByExactText();
    void rename_data();
    void rename();
    void typedTextIsAFilter();
    void toolbarListenerDefaults();
};

void TestFilterComboBoxWidget::validator_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("state");

    const QStringList stats { "Mean", "Mean Conc", "CV" };
    QTest::newRow("empty text, entries") << stats << "" << int(QValidator::Intermediate);
    // With no entries there is nothing that even an empty text could grow into, so it is Invalid
    // rather than Intermediate.
    QTest::newRow("empty text, no entries") << QStringList() << "" << int(QValidator::Invalid);
    // "Mean" is a prefix of the first entry and equal to the second. An answer given at the first
    // prefix match would be Intermediate, so equality has to be looked for in the whole list.
    QTest::newRow("equal to later entry after a prefix match")
        << QStringList { "Mean Conc", "Mean" } << "Mean" << int(QValidator::Acceptable);
    QTest::newRow("prefix") << stats << "Mea" << int(QValidator::Intermediate);
    QTest::newRow("case differs") << stats << "mean" << int(QValidator::Invalid);
    QTest::newRow("no match") << stats << "SD" << int(QValidator::Invalid);
}

void TestFilterComboBoxWidget::validator()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, input);
    QFETCH(int, state);
    StringListValidator validator;
    validator.setStringList(entries);
    QString text = input;
    // validate() takes text and cursor position by reference and could change both. The checks
    // below require that it leaves them alone, even for the empty text, where position 1 lies past
    // the end.
    int pos = 1;
    QCOMPARE(int(validator.validate(text, pos)), state);
    QCOMPARE(text, input);
    QCOMPARE(pos, 1);
}

void TestFilterComboBoxWidget::form()
{
    FilterComboBoxWidget widget;
    QCOMPARE(widget.objectName(), QStringLiteral("FilterComboBoxWidget"));
    QCOMPARE(widget.maximumWidth(), 300);
    // The children are found by object name, so renaming m_label or m_comboBox in the form breaks
    // these tests.
    auto* label = widget.findChild<QLabel*>("m_label");
    auto* combo = widget.findChild<QComboBox*>("m_comboBox");
    QVERIFY(label && combo);
    QCOMPARE(label->text(), QStringLiteral("Value:"));
    QVERIFY(combo->isEditable());
    // With NoInsert, text confirmed with Return does not become a new entry of the list.
    QCOMPARE(combo->insertPolicy(), QComboBox::NoInsert);
    QCOMPARE(widget.focusProxy(), combo);
    QVERIFY(combo->completer());
    QCOMPARE(combo->completer()->completionMode(), QCompleter::PopupCompletion);
    widget.setLabelText("Analyte:");
    QCOMPARE(label->text(), QStringLiteral("Analyte:"));
}

void TestFilterComboBoxWidget::replacingValuesIsSilent()
{
    FilterComboBoxWidget widget;
    QSignalSpy changed(&widget, &FilterComboBoxWidget::filterValueChanged);
    widget.setFilterValues({ "IL-6", "TNF" });
    QCOMPARE(changed.count(), 0);
    // Filling the list makes its first entry current, which changes the text, yet no signal may
    // reach the spy.
    QCOMPARE(widget.filterValue(), QStringLiteral("IL-6"));
    auto* combo = widget.findChild<QComboBox*>("m_comboBox");
    QCOMPARE(combo->completer()->model()->rowCount(), 2);

    widget.setFilterValues({});
    QCOMPARE(changed.count(), 0);
    QCOMPARE(widget.filterValue(), QString());
    QCOMPARE(combo->count(), 0);

    // The connection is back after the replacement.
    widget.setFilterValues({ "a", "b" });
    // Index 0 is already current after filling, so selecting it would change nothing; index 1 is a
    // real change.
    combo->setCurrentIndex(1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("b"));

    widget.clear();
    QCOMPARE(combo->count(), 0);
}

void TestFilterComboBoxWidget::selectByExactText()
{
    FilterComboBoxWidget widget;
    widget.setFilterValues({ "Mean", "CV", "Mean Conc" });
    QSignalSpy changed(&widget, &FilterComboBoxWidget::filterValueChanged);
    // The comparison is case-sensitive: "mean conc" matches no entry, so the selection stays on
    // the first one and nothing is announced.
    widget.setFilterValue("mean conc");
    QCOMPARE(widget.filterValue(), QStringLiteral("Mean"));
    QCOMPARE(changed.count(), 0);
    widget.setFilterValue("Mean Conc");
    QCOMPARE(widget.filterValue(), QStringLiteral("Mean Conc"));
    QCOMPARE(changed.count(), 1);
}

void TestFilterComboBoxWidget::rename_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("renamed");
    QTest::addColumn<QString>("expectedValue");
    QTest::addColumn<QStringList>("emitted");
    // The expected signals add up from two sources: one if the renamed entry is the current one,
    // and one from selecting the entry again if it is not the first. The four rows thus give 0 +
    // 1, 1 + 1, 1 + 0 and 0 + 0.
    QTest::newRow("other entry renamed") << 2 << 0 << "TNF" << QStringList { "TNF" };
    // The current entry's new text is announced as it changes and again when re-selected.
    QTest::newRow("current entry renamed")
        << 1 << 1 << "IL-10 new" << QStringList { "IL-10 new", "IL-10 new" };
    QTest::newRow("first entry current, renamed") << 0 << 0 << "IL-6 new" << QStringList { "IL-6 new" };
    QTest::newRow("first entry current, other renamed") << 0 << 1 << "IL-6" << QStringList {};
}

void TestFilterComboBoxWidget::rename()
{
    QFETCH(int, current);
    QFETCH(int, renamed);
    QFETCH(QString, expectedValue);
    QFETCH(QStringList, emitted);

    FilterComboBoxWidget widget;
    const QStringList names { "IL-6", "IL-10", "TNF" };
    widget.setFilterValues(names);
    widget.findChild<QComboBox*>("m_comboBox")->setCurrentIndex(current);
    // The spy starts after the selection, so the signal that setCurrentIndex() may send is not
    // counted.
    QSignalSpy changed(&widget, &FilterComboBoxWidget::filterValueChanged);
    widget.renameFilterValue(renamed, names.at(renamed) + (renamed == 2 ? "" : " new"));
    QCOMPARE(widget.filterValue(), expectedValue);
    QStringList texts;
    for (const QList<QVariant>& args : std::as_const(changed))
        texts << args.at(0).toString();
    QCOMPARE(texts, emitted);
}

void TestFilterComboBoxWidget::typedTextIsAFilter()
{
    FilterComboBoxWidget widget;
    widget.setFilterValues({ "Mean", "CV" });
    widget.show();
    widget.focusFilter();
    auto* edit = widget.findChild<QComboBox*>("m_comboBox")->lineEdit();
    // focusFilter() selects the whole text, so the first key typed replaces "Mean" instead of
    // adding to it.
    QCOMPARE(edit->selectedText(), QStringLiteral("Mean"));
    QSignalSpy changed(&widget, &FilterComboBoxWidget::filterValueChanged);
    QTest::keyClicks(edit, "xyz");
    // The number of signals during typing is left open; the last one has to carry the full text,
    // although "xyz" is no entry of the list.
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed.last().at(0).toString(), QStringLiteral("xyz"));
}

void TestFilterComboBoxWidget::toolbarListenerDefaults()
{
    ToolbarListenerWidget page;
    QObject* object = &page;
    ToolbarListener* listener = qobject_cast<ToolbarListener*>(object);
    QVERIFY(listener);
    // Casting by interface id and casting by C++ type have to end at the same object, whichever
    // way a caller takes.
    QCOMPARE(dynamic_cast<ToolbarListener*>(object), listener);
    QVERIFY(page.inherits("ToolbarListenerWidget"));
    QVERIFY(page.qt_metacast("ToolbarListener"));
    // qobject_cast to an interface asks qt_metacast() for its id, so the id has to be known to the
    // class as well as the plain name.
    QVERIFY(page.qt_metacast(ToolbarListener_iid));

    QToolBar toolBar;
    QMenu edit, view, exportMenu, importMenu;
    listener->populateToolBar(&toolBar);
    listener->populateEditMenu(&edit);
    listener->populateViewMenu(&view);
    listener->populateExportMenu(&exportMenu);
    listener->populateImportMenu(&importMenu);
    listener->switchToMultiAnalyteMode();
    listener->applyFilterValue("x");
    QVERIFY(toolBar.actions().isEmpty());
    QVERIFY(edit.actions().isEmpty() && edit.isEnabled());
    QVERIFY(view.isEnabled());
    // The defaults differ by menu: edit and view stay enabled, while export and import are
    // disabled when a page has nothing to add to them.
    QVERIFY(!exportMenu.isEnabled());
    QVERIFY(!importMenu.isEnabled());
    QVERIFY(listener->filterValues().isEmpty());
    QVERIFY(listener->title().isEmpty());
}

QTEST_MAIN(TestFilterComboBoxWidget)
#include "tst_filtercomboboxwidget.moc"
