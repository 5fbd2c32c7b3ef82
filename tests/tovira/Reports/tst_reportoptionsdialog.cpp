/*
 * Operates the report options dialog and the source data type dialog as a user would, then reads
 * their answers back through their accessors. Widgets are found by object name, so a name changed
 * in a dialog makes findChild return null and the test crash rather than fail neatly. The test
 * class holds no state: each test builds its own dialog, and where analytes matter, a document
 * filled before it is handed to the dialog. The last test saves pictures for a person to look at.
 */
#include "../Commands/CommandFixture.h"
#include "../Shell/ShellTestSupport.h"
#include "CAnalytes.h"
#include "ExcelDataTypeDialog.h"
#include "ReportOptionsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {
// Where a user clicks a radio button or check box: its indicator.
void clickIndicator(QWidget* button)
{
    // A click without a position lands in the widget's centre, which can be empty space when the
    // button is wider than its label, and Qt ignores a click there. For a button 20 pixels high
    // this one lands at (8, 10).
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}
} // namespace

class tst_ReportOptionsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tabs_data();
    void tabs();
    void answers_data();
    void answers();
    void excelDataType_data();
    void excelDataType();
    void excelDataTypeKeepsTheLastChoice();
    void render();
};

void tst_ReportOptionsDialog::initTestCase()
{
    ShellTest::isolateAndStartUp();
}

// The first two columns are the constructor's arguments in their order. A single page needs no
// choice, so the tab bar is expected only when both pages exist.
void tst_ReportOptionsDialog::tabs_data()
{
    QTest::addColumn<bool>("columns");
    QTest::addColumn<bool>("analytes");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<bool>("tabBarShown");
    QTest::newRow("both") << true << true << QStringList { "Columns", "Analytes" } << true;
    QTest::newRow("analytes only") << false << true << QStringList { "Analytes" } << false;
    QTest::newRow("columns only") << true << false << QStringList { "Columns" } << false;
}

void tst_ReportOptionsDialog::tabs()
{
    QFETCH(bool, columns);
    QFETCH(bool, analytes);
    QFETCH(QStringList, titles);
    QFETCH(bool, tabBarShown);
    ReportOptionsDialog dialog(columns, analytes);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Report Options"));
    auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("m_optionsTabWidget"));
    QStringList shown;
    for (int i = 0; i < tabs->count(); ++i)
        shown << tabs->tabText(i);
    QCOMPARE(shown, titles);
    // isVisible() is true only once the window itself is shown, so before show() this would be
    // false for every row.
    QCOMPARE(tabs->tabBar()->isVisible(), tabBarShown);
    QCOMPARE(tabs->currentIndex(), 0);
}

void tst_ReportOptionsDialog::answers_data()
{
    QTest::addColumn<bool>("allColumns");
    QTest::addColumn<bool>("dontAsk");
    QTest::addColumn<bool>("unselectAll");
    QTest::addColumn<QStringList>("uncheck");
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("as shown at first")
        << false << false << false << QStringList() << QStringList { "IL-6", "TNF-a" };
    // The choice of columns and the analyte selection are independent: both analytes stay selected
    // here.
    QTest::newRow("all columns, don't ask again")
        << true << true << false << QStringList() << QStringList { "IL-6", "TNF-a" };
    QTest::newRow("one analyte") << false << false << false << QStringList { "IL-6" }
                                 << QStringList { "TNF-a" };
    // An empty selection is a valid answer: OK still accepts the dialog, and the list comes back
    // empty.
    QTest::newRow("no analyte") << false << false << true << QStringList() << QStringList();
}

void tst_ReportOptionsDialog::answers()
{
    QFETCH(bool, allColumns);
    QFETCH(bool, dontAsk);
    QFETCH(bool, unselectAll);
    QFETCH(QStringList, uncheck);
    QFETCH(QStringList, selected);

    QSharedPointer<CTest> test = CommandFixture::newTest(QSharedPointer<ShellTest::ScriptedPolicy>::create());
    test->analytes()->add(QStringLiteral("IL-6"));
    test->analytes()->add(QStringLiteral("TNF-a"));
    ReportOptionsDialog dialog;
    dialog.setTest(test);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The starting answers are checked before any click, so a difference found at the end comes
    // from the clicks.
    QVERIFY(dialog.asDisplayed());
    QVERIFY(!dialog.dontAskAgain());
    if (allColumns)
        clickIndicator(dialog.findChild<QRadioButton*>(QStringLiteral("m_allColumnsButton")));
    if (dontAsk)
        clickIndicator(dialog.findChild<QCheckBox*>(QStringLiteral("m_dontAskCheckBox")));
    // Index 1 is the analytes page, as both pages exist here. It is brought to the front before
    // its widgets are used.
    dialog.findChild<QTabWidget*>(QStringLiteral("m_optionsTabWidget"))->setCurrentIndex(1);
    if (unselectAll)
        QTest::mouseClick(
            dialog.findChild<QToolButton*>(QStringLiteral("m_unselectAllButton")), Qt::LeftButton);
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("m_listWidget"));
    // The name must be in the list, because first() on an empty result is not allowed. The state
    // is set on the item directly, as a list item is not a widget that could be clicked by itself.
    for (const QString& name : uncheck)
        list->findItems(name, Qt::MatchExactly).first()->setCheckState(Qt::Unchecked);
    dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Negated because the accessor tells of the other choice: picking all columns makes
    // asDisplayed() false.
    QCOMPARE(dialog.asDisplayed(), !allColumns);
    QCOMPARE(dialog.dontAskAgain(), dontAsk);
    QCOMPARE(dialog.selectedAnalytes(), selected);
}

void tst_ReportOptionsDialog::excelDataType_data()
{
    QTest::addColumn<bool>("chooseGeneric");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("genericInput");
    QTest::newRow("Bio-Plex at first") << false << true << false;
    QTest::newRow("generic input") << true << true << true;
    // Cancelling does not undo the click: isGenericInput() stays true while the result is
    // Rejected, so a caller has to look at the result before using the answer.
    QTest::newRow("cancelled") << true << false << true;
}

void tst_ReportOptionsDialog::excelDataType()
{
    QFETCH(bool, chooseGeneric);
    QFETCH(bool, accept);
    QFETCH(bool, genericInput);
    ExcelDataTypeDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Source Data Type"));
    auto* always = dialog.findChild<QCheckBox*>(QStringLiteral("m_alwaysDoThisBox"));
    QCOMPARE(always->text(), QStringLiteral("Always do this for files of this type (change in Settings)"));
    // The check box exists and has its text, but stays hidden even though the dialog is on screen.
    QVERIFY(!always->isVisible());
    if (chooseGeneric)
        clickIndicator(dialog.findChild<QRadioButton*>(QStringLiteral("m_genericInputBox")));
    dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
        ->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
        ->click();
    // click() runs the button's slots before it returns, so the result can be read without
    // waiting.
    QCOMPARE(dialog.result(), int(accept ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(dialog.isGenericInput(), genericInput);
}

// Shows one dialog object twice. Accepting merely hides it, so the second showing must start from
// the generic choice made in the first, in the accessor as well as in the radio button.
void tst_ReportOptionsDialog::excelDataTypeKeepsTheLastChoice()
{
    ExcelDataTypeDialog dialog;
    QVERIFY(!dialog.isGenericInput());
    dialog.show();
    clickIndicator(dialog.findChild<QRadioButton*>(QStringLiteral("m_genericInputBox")));
    dialog.accept();
    dialog.show();
    QVERIFY(dialog.isGenericInput());
    QVERIFY(dialog.findChild<QRadioButton*>(QStringLiteral("m_genericInputBox"))->isChecked());
    // Closes the second showing; the choice has been checked by then.
    dialog.reject();
}

// Only the saving is checked, not the look: save() returns false if the picture cannot be written,
// but a wrong layout passes.
void tst_ReportOptionsDialog::render()
{
    QSharedPointer<CTest> test = CommandFixture::newTest(QSharedPointer<ShellTest::ScriptedPolicy>::create());
    for (const char* name : { "IL-6", "TNF-a", "IL-10" })
        test->analytes()->add(QString::fromLatin1(name));
    ReportOptionsDialog both;
    both.setTest(test);
    both.show();
    QVERIFY(QTest::qWaitForWindowExposed(&both));
    QVERIFY(both.grab().save(ShellTest::screenshotPath(QStringLiteral("report-options-columns.png"))));
    // The same dialog is pictured again after the switch, so the two pictures differ by page and
    // not by setup.
    both.findChild<QTabWidget*>(QStringLiteral("m_optionsTabWidget"))->setCurrentIndex(1);
    QVERIFY(both.grab().save(ShellTest::screenshotPath(QStringLiteral("report-options-analytes.png"))));
    ExcelDataTypeDialog dataType;
    dataType.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dataType));
    QVERIFY(dataType.grab().save(ShellTest::screenshotPath(QStringLiteral("excel-data-type.png"))));
}

QTEST_MAIN(tst_ReportOptionsDialog)
#include "tst_reportoptionsdialog.moc"
