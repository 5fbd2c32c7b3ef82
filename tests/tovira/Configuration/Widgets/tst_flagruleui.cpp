/*
 * Drives the auto-flag rule editor as a user would, with clicks and keys, then reads the rules
 * back from the page or from the whole editor. A selector and a stack of pages, one per data type,
 * have to stay index for index in step. Each page shows a table whose delegates choose the editor
 * and the text for a cell. The helpers open and commit these editors, and answer the modal dialogs
 * from a timer because addRuleSet blocks while they are up. Built-in rules from the configuration
 * class serve as both the starting state and the reset target.
 */
#include "CUserConfigurationFile.h"
#include "FlagRuleTableView.h"
#include "FlagRuleUI.h"
#include "FlagRuleValueDelegate.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Looks the table up by object name, so renaming it in the page breaks nearly every test here.
QTableView* tableOf(FlagRuleTableView* page)
{
    return page->findChild<QTableView*>(QStringLiteral("tableView"));
}

// Returns the limit as the delegate words it, not as the model stores it: 0.2 comes back as "20%".
// The C locale keeps the text independent of the machine.
QString shownLimit(FlagRuleTableView* page, int row)
{
    QTableView* table = tableOf(page);
    auto* delegate = qobject_cast<FlagRuleValueDelegate*>(table->itemDelegateForColumn(3));
    return delegate->cellText(table->model()->index(row, 3), QLocale::c());
}

QPushButton* button(FlagRuleTableView* page, const char* name)
{
    return page->findChild<QPushButton*>(QLatin1String(name));
}

// Opens the cell's editor and returns it.
template <typename Editor> Editor* openEditor(FlagRuleTableView* page, int row, int column)
{
    QTableView* table = tableOf(page);
    const QModelIndex index = table->model()->index(row, column);
    table->setCurrentIndex(index);
    // Making the cell current may already have opened an editor, depending on the view's edit
    // triggers. Asking for a second one would then fail, so edit is called only when none is
    // found.
    if (!table->viewport()->findChild<Editor*>())
        table->edit(index);
    // The search goes by type alone and not by cell, so an editor left over from an earlier cell
    // would be returned instead. Close it with commit first.
    return table->viewport()->findChild<Editor*>();
}

QStringList itemsOf(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

void commit(QWidget* editor)
{
    // Return is what makes the delegate store the value; destroying the editor without it would
    // lose the input.
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits on a queued call; the closed editor then goes at once, so the next
    // one found is the one opened next.
    QApplication::processEvents();
    // The view closes an editor with deleteLater, and processEvents leaves such deletions pending
    // here, so they are carried out explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Answers the input dialogs that addRuleSet shows, one answer each; an empty optional cancels.
void answerInputDialogs(const QList<std::optional<QString>>& answers)
{
    // Shared because this function returns before the first dialog appears, while the timer
    // callback still needs the list.
    auto remaining = std::make_shared<QList<std::optional<QString>>>(answers);
    // Has to be running before the blocking call: the dialog's own event loop is what fires it.
    // Give exactly one answer per expected dialog, since one dialog more would wait forever.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [remaining, poll]() {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        // No dialog is up yet, so the answer is kept for a later tick.
        if (!dialog)
            return;
        const std::optional<QString> answer = remaining->takeFirst();
        if (answer) {
            dialog->setTextValue(*answer);
            dialog->accept();
        } else {
            dialog->reject();
        }
        // The last answer ends the polling, so the timer cannot reach into a later test.
        if (remaining->isEmpty())
            poll->deleteLater();
    });
    poll->start(10);
}

} // namespace

class TestFlagRuleUI : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pagesOfferTheirParametersSorted_data();
    void pagesOfferTheirParametersSorted();
    void builtInLuminexRulesShowAndEdit();
    void parameterChangeTurnsLimitIntoPercent();
    void ruleColumnOffersTheSymbols_data();
    void ruleColumnOffersTheSymbols();
    void unofferedParameterIsKeptWhenEditorCommits();
    void buttonsAddRemoveAndReset();
    void activeBoxTogglesOneRule();
    void selectorKeepsEditsOfEveryPage();
    void emptiedListIsCollected();
    void addRuleSetKeepsSelectorAndPagesInStep_data();
    void addRuleSetKeepsSelectorAndPagesInStep();

private:
    // Loads the same built-in rules as defaults and as current rules, so any later difference
    // comes from the test's own edits. Reset goes back to the defaults, not to the rules set
    // second.
    void fill(FlagRuleUI& editor)
    {
        editor.setDefaultRuleMap(CUserConfigurationFile::builtInAutoFlagRules());
        editor.setRuleMap(CUserConfigurationFile::builtInAutoFlagRules());
    }
};

void TestFlagRuleUI::initTestCase()
{
    // A fixed style keeps cell and check box geometry the same on every platform, which matters to
    // tests that click at computed positions. Both settings come before any widget exists.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QLocale::setDefault(QLocale::c());
}

void TestFlagRuleUI::pagesOfferTheirParametersSorted_data()
{
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QStringList>("parameters");
    QTest::newRow("Luminex") << "Luminex"
                             << QStringList { "Count", "MFI", "MFI CV", "Recovery", "Result CV" };
    // Capitals sort before small letters: "RP/sec" comes ahead of "Recovery" because P has a lower
    // code than e, and "SNR" ahead of "Scan Time (sec)" for the same reason.
    QTest::newRow("RovurIRI") << "RovurIRI"
                              << QStringList { "Avg Ph/RE", "Defect Bins", "Defect Score", "Defects",
                                     "Focus Inner", "Focus Outer", "Focus Peaks", "Noise", "Noise StdDev",
                                     "RP/sec", "Recovery", "Response", "Response CV", "Result CV", "SNR",
                                     "Scan Time (sec)", "TP/sec", "Temp." };
    QTest::newRow("Generic") << "Generic"
                             << QStringList { "Recovery", "Response", "Response CV", "Result CV" };
}

void TestFlagRuleUI::pagesOfferTheirParametersSorted()
{
    QFETCH(QString, dataType);
    QFETCH(QStringList, parameters);
    FlagRuleUI editor;
    auto* selector = editor.findChild<QComboBox*>(QStringLiteral("ruleBox"));
    auto* stack = editor.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    const QStringList entries = itemsOf(selector);
    QCOMPARE(entries, (QStringList { "Luminex", "RovurIRI", "Generic" }));
    QCOMPARE(stack->currentIndex(), 0);

    FlagRuleTableView* page = editor.page(dataType);
    QVERIFY(page);
    QCOMPARE(page->parameters(), parameters);
    // An independent order: UTF-16 code units compared one by one.
    QStringList byCodeUnits = parameters;
    // Ignores locale and case rules, which would put "Recovery" before "RP/sec".
    std::sort(byCodeUnits.begin(), byCodeUnits.end(), [](const QString& a, const QString& b) {
        return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
    });
    QCOMPARE(page->parameters(), byCodeUnits);

    // Choosing an entry must bring up the page of the same name, which ties the selector's order
    // to the stack's.
    selector->setCurrentIndex(int(entries.indexOf(dataType)));
    QCOMPARE(stack->currentWidget(), page);

    // The Parameter editor offers exactly these, in this order.
    editor.show();
    // A default rule uses "Recovery", which all three pages offer, so the editor opens with a
    // current entry on each of them.
    page->setRuleList({ FlagDataRule() });
    auto* combo = openEditor<QComboBox>(page, 0, 1);
    QVERIFY(combo);
    QCOMPARE(itemsOf(combo), parameters);
    // Free text would let a name in that the page does not offer.
    QVERIFY(!combo->isEditable());
    QCOMPARE(combo->currentText(), QStringLiteral("Recovery"));
}

void TestFlagRuleUI::builtInLuminexRulesShowAndEdit()
{
    FlagRuleUI editor;
    fill(editor);
    editor.show();
    FlagRuleTableView* page = editor.page(QStringLiteral("Luminex"));
    // The parameter decides the wording: a count is shown as it is, the others as fractions times
    // 100, so 1.3 becomes "130%".
    QCOMPARE(shownLimit(page, 0), QStringLiteral("35"));
    QCOMPARE(shownLimit(page, 1), QStringLiteral("20%"));
    QCOMPARE(shownLimit(page, 2), QStringLiteral("70%"));
    QCOMPARE(shownLimit(page, 3), QStringLiteral("130%"));

    // A count is edited with a spin box.
    auto* spin = openEditor<QDoubleSpinBox>(page, 0, 3);
    QVERIFY(spin);
    QCOMPARE(spin->value(), 35.0);
    // Selects the old text so that the typed digits replace it instead of being added to it.
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("40"));
    commit(spin);
    QCOMPARE(page->ruleList().at(0).limit(), 40.0);

    // A fraction is edited as percent: 25 stores 0.25.
    auto* percent = openEditor<QLineEdit>(page, 1, 3);
    QVERIFY(percent);
    // The field holds the bare number; the percent sign belongs only to the displayed cell.
    QCOMPARE(percent->text(), QStringLiteral("20"));
    percent->selectAll();
    QTest::keyClicks(percent, QStringLiteral("25"));
    commit(percent);
    QCOMPARE(page->ruleList().at(1).limit(), 0.25);
    QCOMPARE(shownLimit(page, 1), QStringLiteral("25%"));

    // A minus sign cannot be typed: "-5" enters as 5%.
    percent = openEditor<QLineEdit>(page, 1, 3);
    percent->selectAll();
    QTest::keyClicks(percent, QStringLiteral("-5"));
    QCOMPARE(percent->text(), QStringLiteral("5"));
    commit(percent);
    QCOMPARE(page->ruleList().at(1).limit(), 0.05);
}

void TestFlagRuleUI::parameterChangeTurnsLimitIntoPercent()
{
    FlagRuleUI editor;
    fill(editor);
    editor.show();
    FlagRuleTableView* page = editor.page(QStringLiteral("Luminex"));
    auto* combo = openEditor<QComboBox>(page, 0, 1);
    QVERIFY(combo);
    QCOMPARE(combo->currentText(), QStringLiteral("Count"));
    combo->setCurrentIndex(combo->findText(QStringLiteral("Recovery")));
    commit(combo);
    QCOMPARE(page->ruleList().at(0).parameter(), QStringLiteral("Recovery"));
    // Changing the parameter does not rescale the limit. The stored 35 stays and is now read as a
    // fraction, so 35 times 100 shows as "3500%".
    QCOMPARE(page->ruleList().at(0).limit(), 35.0);
    QCOMPARE(shownLimit(page, 0), QStringLiteral("3500%"));
}

void TestFlagRuleUI::ruleColumnOffersTheSymbols_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("code");
    QTest::newRow("not equal") << "\u2260" << 5;
    QTest::newRow("less or equal") << "<=" << 1;
    QTest::newRow("equal") << "=" << 4;
}

void TestFlagRuleUI::ruleColumnOffersTheSymbols()
{
    QFETCH(QString, symbol);
    QFETCH(int, code);
    FlagRuleUI editor;
    fill(editor);
    editor.show();
    // Needs the filled editor, since row 0 has to hold a rule before its cell can be opened.
    FlagRuleTableView* page = editor.page(QStringLiteral("Generic"));
    auto* combo = openEditor<QComboBox>(page, 0, 2);
    QVERIFY(combo);
    // The order follows the rule codes: "<=" stands at position 1 and stores 1, and the last sign
    // stands at position 5 and stores 5.
    QCOMPARE(itemsOf(combo), (QStringList { "<", "<=", ">", ">=", "=", "\u2260" }));
    combo->setCurrentIndex(combo->findText(symbol));
    commit(combo);
    QCOMPARE(page->ruleList().at(0).rule(), code);
    QCOMPARE(page->ruleList().at(0).ruleSymbol(), symbol);
}

void TestFlagRuleUI::unofferedParameterIsKeptWhenEditorCommits()
{
    FlagRuleUI editor;
    editor.show();
    FlagRuleTableView* page = editor.page(QStringLiteral("Generic"));
    // This page does not offer "Count", though a stored rule may still name it.
    page->setRuleList({ FlagDataRule(QStringLiteral("Count"), FlagDataRule::LessThan, 35) });
    auto* combo = openEditor<QComboBox>(page, 0, 1);
    QVERIFY(combo);
    // No entry matches, so nothing is selected. A commit that wrote the combo's current text would
    // replace the name with an empty one.
    QCOMPARE(combo->currentIndex(), -1);
    commit(combo);
    QCOMPARE(page->ruleList().at(0).parameter(), QStringLiteral("Count"));
}

void TestFlagRuleUI::buttonsAddRemoveAndReset()
{
    FlagRuleUI editor;
    fill(editor);
    editor.show();
    FlagRuleTableView* page = editor.page(QStringLiteral("Luminex"));
    QTableView* table = tableOf(page);

    QTest::mouseClick(button(page, "addButton"), Qt::LeftButton);
    QCOMPARE(page->ruleList().size(), 5);
    // The new rule goes to the end, at index 4 behind the four built-in ones, and equals a default
    // rule.
    QCOMPARE(
        page->ruleList().at(4), FlagDataRule(QStringLiteral("Recovery"), FlagDataRule::LessThan, 0.7, true));
    QCOMPARE(shownLimit(page, 4), QStringLiteral("70%"));

    // Nothing current: Remove Rule does nothing.
    table->setCurrentIndex(QModelIndex());
    QTest::mouseClick(button(page, "removeButton"), Qt::LeftButton);
    QCOMPARE(page->ruleList().size(), 5);

    // The clicked row goes.
    const QRect second = table->visualRect(table->model()->index(1, 1));
    // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
    // table.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    QCOMPARE(table->currentIndex().row(), 1);
    // The click may open the cell's editor, possibly a little later. It is committed first, so the
    // row is not removed underneath an open editor.
    QApplication::processEvents();
    if (QWidget* open = table->viewport()->findChild<QComboBox*>())
        commit(open);
    QTest::mouseClick(button(page, "removeButton"), Qt::LeftButton);
    QCOMPARE(page->ruleList().size(), 4);
    // "Result CV" was at row 1; with it gone, the first recovery rule moves up into its place.
    QCOMPARE(page->ruleList().at(1).parameter(), QStringLiteral("Recovery"));

    // Reset undoes both the added and the removed rule by putting back the whole default list.
    QTest::mouseClick(button(page, "resetButton"), Qt::LeftButton);
    QCOMPARE(
        page->ruleList(), CUserConfigurationFile::builtInAutoFlagRules().value(QStringLiteral("Luminex")));

    QCOMPARE(table->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Active"));
    QVERIFY(!table->verticalHeader()->isVisible());
    QCOMPARE(
        button(page, "addButton")->toolTip(), QStringLiteral("Add a new auto-flag rule for this data type"));
}

void TestFlagRuleUI::activeBoxTogglesOneRule()
{
    FlagRuleUI editor;
    fill(editor);
    editor.resize(600, 400);
    editor.show();
    // The position of a cell is reliable only once the window is shown and laid out, so the click
    // waits for that.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    FlagRuleTableView* page = editor.page(QStringLiteral("Luminex"));
    QTableView* table = tableOf(page);
    const QList<FlagDataRule> before = page->ruleList();
    // The click lands in the middle of the cell, and that alone must toggle the box, without
    // selecting the row first.
    const QRect cell = table->visualRect(table->model()->index(2, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QList<FlagDataRule> expected = before;
    expected[2].setActive(false);
    QCOMPARE(page->ruleList(), expected);
    // Checks the flags themselves, so the result does not rest on how rules are compared.
    QVERIFY(!page->ruleList().at(2).isActive());
    for (int row : { 0, 1, 3 })
        QVERIFY(page->ruleList().at(row).isActive());
}

void TestFlagRuleUI::selectorKeepsEditsOfEveryPage()
{
    FlagRuleUI editor;
    fill(editor);
    editor.show();
    auto* selector = editor.findChild<QComboBox*>(QStringLiteral("ruleBox"));
    FlagRuleTableView* luminex = editor.page(QStringLiteral("Luminex"));
    FlagRuleTableView* generic = editor.page(QStringLiteral("Generic"));
    QTest::mouseClick(button(luminex, "addButton"), Qt::LeftButton);
    // Index 2 is "Generic". The rule just added on the page now hidden must survive the switch.
    selector->setCurrentIndex(2);
    // The list still equals its defaults, so the reset changes nothing and the two clicks after it
    // leave the defaults plus two rules.
    QTest::mouseClick(button(generic, "resetButton"), Qt::LeftButton);
    QTest::mouseClick(button(generic, "addButton"), Qt::LeftButton);
    QTest::mouseClick(button(generic, "addButton"), Qt::LeftButton);
    selector->setCurrentIndex(0);

    FlagRuleMap expected = CUserConfigurationFile::builtInAutoFlagRules();
    expected[QStringLiteral("Luminex")].append(FlagDataRule());
    expected[QStringLiteral("Generic")].append({ FlagDataRule(), FlagDataRule() });
    // The map covers every page, not just the visible one, so "RovurIRI" has to be there with its
    // rules untouched.
    QCOMPARE(editor.ruleMap(), expected);
    QCOMPARE(luminex->ruleList().size(), 5);
}

void TestFlagRuleUI::emptiedListIsCollected()
{
    FlagRuleUI editor;
    fill(editor);
    editor.show();
    FlagRuleTableView* generic = editor.page(QStringLiteral("Generic"));
    QTableView* table = tableOf(generic);
    // The page starts with two rules. The second moves up to row 0 after the first removal, so the
    // same index serves twice.
    for (int i = 0; i < 2; ++i) {
        table->setCurrentIndex(table->model()->index(0, 0));
        QTest::mouseClick(button(generic, "removeButton"), Qt::LeftButton);
    }
    const FlagRuleMap collected = editor.ruleMap();
    // Looking up a missing key would also give an empty list, so the key's presence is checked
    // separately. An emptied page must be reported as empty and not left out.
    QVERIFY(collected.contains(QStringLiteral("Generic")));
    QVERIFY(collected.value(QStringLiteral("Generic")).isEmpty());
    // Keys come in alphabetical order, unlike the selector's entries.
    QCOMPARE(collected.keys(), (QStringList { "Generic", "Luminex", "RovurIRI" }));

    // Keys without a page are ignored; pages without a key keep their lists.
    FlagRuleMap partial;
    partial.insert(QStringLiteral("Custom"), { FlagDataRule() });
    partial.insert(QStringLiteral("Luminex"), {});
    editor.setRuleMap(partial);
    // An empty list under a known key is a real value and clears the page, whereas a missing key
    // leaves the page alone.
    QVERIFY(editor.ruleMap().value(QStringLiteral("Luminex")).isEmpty());
    QCOMPARE(editor.ruleMap().value(QStringLiteral("RovurIRI")),
        CUserConfigurationFile::builtInAutoFlagRules().value(QStringLiteral("RovurIRI")));
    QVERIFY(!editor.ruleMap().contains(QStringLiteral("Custom")));
}

void TestFlagRuleUI::addRuleSetKeepsSelectorAndPagesInStep_data()
{
    QTest::addColumn<QList<std::optional<QString>>>("answers");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("parameters");
    using Answers = QList<std::optional<QString>>;
    const QStringList builtIn { "Luminex", "RovurIRI", "Generic" };
    // Cancelling is a missing optional, while an empty string is a dialog accepted without text.
    // Both must leave the editor as it was, at either dialog.
    QTest::newRow("name cancelled") << Answers { std::nullopt } << builtIn << QStringList();
    QTest::newRow("name empty") << Answers { QString() } << builtIn << QStringList();
    QTest::newRow("parameters cancelled")
        << Answers { QStringLiteral("Custom"), std::nullopt } << builtIn << QStringList();
    QTest::newRow("parameters empty")
        << Answers { QStringLiteral("Custom"), QString() } << builtIn << QStringList();
    // The text is split at each comma without trimming, so the last comma gives an empty name and
    // " beta" keeps its space. Sorted by code, the empty name comes first, then the space, then
    // the capitals.
    QTest::newRow("added") << Answers { QStringLiteral("Custom"), QStringLiteral("Zeta,Alpha, beta,") }
                           << (builtIn + QStringList { "Custom" })
                           << QStringList { "", " beta", "Alpha", "Zeta" };
    // Only one answer is given, because a name already in use must be turned down before any
    // parameters are asked for.
    QTest::newRow("taken name") << Answers { QStringLiteral("Generic") } << builtIn << QStringList();
}

void TestFlagRuleUI::addRuleSetKeepsSelectorAndPagesInStep()
{
    QFETCH(QList<std::optional<QString>>, answers);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, parameters);
    FlagRuleUI editor;
    fill(editor);
    editor.show();
    // Must come before addRuleSet, which does not return until its dialogs are closed.
    answerInputDialogs(answers);
    editor.addRuleSet();

    auto* selector = editor.findChild<QComboBox*>(QStringLiteral("ruleBox"));
    auto* stack = editor.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    const QStringList shown = itemsOf(selector);
    // Walks through every entry and asks the page that comes up for its data type. A page without
    // an entry, or the reverse, would shift the pairs or fail the count below.
    for (int i = 0; i < selector->count(); ++i) {
        selector->setCurrentIndex(i);
        QCOMPARE(qobject_cast<FlagRuleTableView*>(stack->currentWidget())->dataType(), selector->itemText(i));
    }
    QCOMPARE(shown, entries);
    QCOMPARE(stack->count(), selector->count());
    if (entries.contains(QStringLiteral("Custom"))) {
        FlagRuleTableView* custom = editor.page(QStringLiteral("Custom"));
        QCOMPARE(custom->parameters(), parameters);
        QTest::mouseClick(button(custom, "addButton"), Qt::LeftButton);
        QCOMPARE(editor.ruleMap().value(QStringLiteral("Custom")).size(), 1);
        // A new set has no default rules, so resetting it empties the list. Its key still has to
        // appear in the map.
        QTest::mouseClick(button(custom, "resetButton"), Qt::LeftButton);
        QVERIFY(editor.ruleMap().value(QStringLiteral("Custom")).isEmpty());
        QVERIFY(editor.ruleMap().contains(QStringLiteral("Custom")));
    }
    // Applies to every row, and above all to the taken name: a refused addition must not replace
    // or empty the rules already held under it.
    QCOMPARE(editor.ruleMap().value(QStringLiteral("Generic")),
        CUserConfigurationFile::builtInAutoFlagRules().value(QStringLiteral("Generic")));
}

QTEST_MAIN(TestFlagRuleUI)
#include "tst_flagruleui.moc"
