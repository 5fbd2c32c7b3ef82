/*
 * Drives the metadata editor of one plate through key presses and focus changes, then compares
 * three places: the editor's fields, the plates manager and the undo stack. Qt Test calls init()
 * before each test function and each data row, so every case starts from a fresh document with two
 * plates, one analyte and an empty undo stack. The fields are reached through their object names,
 * which the widget must therefore keep. An accepted edit has to show up as one command, and a
 * refused or pointless one as none, with the field back at the stored text.
 */
#include "../Commands/CommandFixture.h"
#include "../Shell/ShellTestSupport.h"
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "Commands.h"
#include "QEditMetadataWidget.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

class tst_QEditMetadataWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void fields();
    void rename_data();
    void rename();
    void renameRefusedByThePolicy();
    void description_data();
    void description();
    void undoAndRedoKeysActOnTheTest_data();
    void undoAndRedoKeysActOnTheTest();
    void undoFromElsewhereShowsTheOldName();
    void notEnabled();

private:
    void commitName(QEditMetadataWidget& editor, const QString& text);
    // Shared with the document built in init(), so a test can add a refusal later and the next
    // command meets it.
    QSharedPointer<ShellTest::ScriptedPolicy> m_policy;
    QSharedPointer<CTest> m_test;
    int m_plateId = -1;
};

void tst_QEditMetadataWidget::initTestCase()
{
    ShellTest::isolateAndStartUp();
}

// The second plate gives the rename rows a name that is already taken, and the analyte gives the
// undo key test something to change that has nothing to do with plates.
void tst_QEditMetadataWidget::init()
{
    m_policy = QSharedPointer<ShellTest::ScriptedPolicy>::create();
    m_test = CommandFixture::newTest(m_policy);
    m_plateId = m_test->plates()->add(QStringLiteral("Plate 1"));
    m_test->plates()->add(QStringLiteral("Plate 2"));
    m_test->plates()->setDescription(m_plateId, QStringLiteral("first plate"));
    m_test->analytes()->add(QStringLiteral("IL-6"));
    // Filling the managers is not what is being tested: with the flag cleared here, isModified()
    // in rename() answers for the rename alone.
    m_test->setModified(false);
}

void tst_QEditMetadataWidget::commitName(QEditMetadataWidget& editor, const QString& text)
{
    auto* name = editor.findChild<QLineEdit*>(QStringLiteral("nameEdit"));
    name->setFocus();
    name->selectAll();
    // Needed for the empty row: keyClicks() with an empty text sends no key, so without the
    // Backspace the old name would still be there when Return is pressed.
    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClicks(name, text);
    // Return makes the line edit emit editingFinished(), which setting the text from code would
    // not do.
    QTest::keyClick(name, Qt::Key_Return);
}

void tst_QEditMetadataWidget::fields()
{
    QEditMetadataWidget editor(m_plateId, m_test->plates(), true);
    const CTestData* plate = m_test->plates()->byId(m_plateId);
    auto* name = editor.findChild<QLineEdit*>(QStringLiteral("nameEdit"));
    auto* description = editor.findChild<QPlainTextEdit*>(QStringLiteral("descriptionEdit"));
    auto* createdBy = editor.findChild<QLineEdit*>(QStringLiteral("createdByEdit"));
    auto* createdOn = editor.findChild<QLineEdit*>(QStringLiteral("dateTimeEdit"));
    QCOMPARE(name->text(), QStringLiteral("Plate 1"));
    QCOMPARE(name->maxLength(), 100);
    QVERIFY(!name->isReadOnly());
    QCOMPARE(description->toPlainText(), QStringLiteral("first plate"));
    // With the text field's own undo history off, Ctrl+Z has no typing to take back there and can
    // serve the document's undo stack.
    QVERIFY(!description->isUndoRedoEnabled());
    QCOMPARE(createdBy->text(), plate->createdBy());
    QCOMPARE(createdBy->text(), QStringLiteral("analyst"));
    QVERIFY(createdBy->isReadOnly());
    QCOMPARE(createdOn->text(), plate->createdOn().toString(Qt::TextDate));
    QVERIFY(createdOn->isReadOnly());
    // The standard context menus of these two field classes offer an Undo and Redo of their own,
    // which would act on the typed text and not on the document.
    QCOMPARE(name->contextMenuPolicy(), Qt::NoContextMenu);
    QCOMPARE(description->contextMenuPolicy(), Qt::NoContextMenu);
}

// Each row gives the keys typed, the name expected afterwards in both the manager and the field,
// and the number of commands pushed.
void tst_QEditMetadataWidget::rename_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("commands");
    QTest::newRow("new name") << "Serum plate"
                              << "Serum plate" << 1;
    QTest::newRow("blanks trimmed") << "  Serum plate  "
                                    << "Serum plate" << 1;
    // Names are compared with case: "Plate 2" is taken and refused, while "plate 2" in the next
    // row counts as a different name and goes through.
    QTest::newRow("another plate's name") << "Plate 2"
                                          << "Plate 1" << 0;
    QTest::newRow("another plate's name, other case") << "plate 2"
                                                      << "plate 2" << 1;
    QTest::newRow("only blanks") << "   "
                                 << "Plate 1" << 0;
    QTest::newRow("empty") << ""
                           << "Plate 1" << 0;
    QTest::newRow("unchanged") << "Plate 1"
                               << "Plate 1" << 0;
    // The field stops at its maximum length, so the last 20 of the 120 typed characters are
    // dropped and the remaining 100 are committed as a valid name.
    QTest::newRow("longer than 100") << QString(120, QLatin1Char('p')) << QString(100, QLatin1Char('p')) << 1;
}

void tst_QEditMetadataWidget::rename()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(int, commands);
    QEditMetadataWidget editor(m_plateId, m_test->plates(), true);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    commitName(editor, typed);
    QCOMPARE(m_test->plates()->byId(m_plateId)->name(), name);
    QCOMPARE(editor.findChild<QLineEdit*>(QStringLiteral("nameEdit"))->text(), name);
    QCOMPARE(m_test->undoStack()->count(), commands);
    if (commands)
        QCOMPARE(m_test->undoStack()->undoText(), QStringLiteral("Rename"));
    QCOMPARE(m_test->isModified(), commands > 0);
}

void tst_QEditMetadataWidget::renameRefusedByThePolicy()
{
    // Refused only after the document was filled; init() makes a new policy for each test, so the
    // refusal does not reach the others.
    m_policy->refused.insert(SecurityPolicy::EditLayout);
    QEditMetadataWidget editor(m_plateId, m_test->plates(), true);
    editor.show();
    commitName(editor, QStringLiteral("Serum plate"));
    QCOMPARE(m_test->plates()->byId(m_plateId)->name(), QStringLiteral("Plate 1"));
    QCOMPARE(editor.findChild<QLineEdit*>(QStringLiteral("nameEdit"))->text(), QStringLiteral("Plate 1"));
    QCOMPARE(m_test->undoStack()->count(), 0);
}

void tst_QEditMetadataWidget::description_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("commands");
    QTest::newRow("new text") << "serum, diluted 1:2"
                              << "serum, diluted 1:2" << 1;
    QTest::newRow("unchanged") << "first plate"
                               << "first plate" << 0;
    QTest::newRow("1500 characters") << QString(1500, QLatin1Char('d')) << QString(1000, QLatin1Char('d'))
                                     << 1;
    // An empty description is a valid value and takes a command, unlike an empty name.
    QTest::newRow("emptied") << ""
                             << "" << 1;
}

// The description is committed when its field loses the focus, cut to 1000 characters.
void tst_QEditMetadataWidget::description()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(int, commands);
    QWidget window;
    auto* editor = new QEditMetadataWidget(m_plateId, m_test->plates(), true, &window);
    auto* elsewhere = new QLineEdit(&window);
    // Placed below the editor so that the two children of the window do not overlap.
    elsewhere->move(0, 320);
    window.resize(420, 360);
    window.show();
    // Focus events are delivered only in an active window, so being exposed is not enough here:
    // without activation the focus change below would commit nothing.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* description = editor->findChild<QPlainTextEdit*>(QStringLiteral("descriptionEdit"));
    description->setFocus();
    // Replaces the whole text without key events; nothing is expected in the manager until the
    // focus moves on.
    description->setPlainText(typed);
    elsewhere->setFocus();
    QCOMPARE(m_test->plates()->byId(m_plateId)->description(), stored);
    QCOMPARE(description->toPlainText(), stored);
    QCOMPARE(m_test->undoStack()->count(), commands);
    if (commands)
        QCOMPARE(m_test->undoStack()->undoText(), QStringLiteral("Change Description"));
}

void tst_QEditMetadataWidget::undoAndRedoKeysActOnTheTest_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("in the name") << "nameEdit";
    QTest::newRow("in the description") << "descriptionEdit";
}

// Ctrl+Z and Ctrl+Y in either field undo and redo the test's last command, whatever it was.
void tst_QEditMetadataWidget::undoAndRedoKeysActOnTheTest()
{
    QFETCH(QString, field);
    const int analyteId = m_test->analytes()->idAt(0);
    // The command changes an analyte, not the plate being edited, so an undo limited to the field
    // or to the plate would leave the units at ng/mL and fail the test.
    QVERIFY(
        m_test->executeCommand(Commands::setUnits(analyteId, m_test->analytes(), QStringLiteral("ng/mL"))));
    QEditMetadataWidget editor(m_plateId, m_test->plates(), true);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QWidget* target = editor.findChild<QWidget*>(field);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_test->analytes()->byId(analyteId)->units(), QStringLiteral("pg/mL"));
    QTest::keyClick(target, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(m_test->analytes()->byId(analyteId)->units(), QStringLiteral("ng/mL"));
    QTest::keyClick(target, Qt::Key_Escape);
}

// The rename runs as a command beside the open editor, so both the field and name() have to follow
// the manager, on execution as well as on undo.
void tst_QEditMetadataWidget::undoFromElsewhereShowsTheOldName()
{
    QEditMetadataWidget editor(m_plateId, m_test->plates(), true);
    QVERIFY(m_test->executeCommand(Commands::renameItem(
        m_plateId, QStringLiteral("Plate 1"), QStringLiteral("Renamed"), m_test->plates())));
    auto* name = editor.findChild<QLineEdit*>(QStringLiteral("nameEdit"));
    QCOMPARE(name->text(), QStringLiteral("Renamed"));
    QCOMPARE(editor.name(), QStringLiteral("Renamed"));
    m_test->undoStack()->undo();
    QCOMPARE(name->text(), QStringLiteral("Plate 1"));
    QCOMPARE(editor.name(), QStringLiteral("Plate 1"));
}

void tst_QEditMetadataWidget::notEnabled()
{
    QEditMetadataWidget editor(m_plateId, m_test->plates(), false);
    QVERIFY(!editor.isEnabled());
    // Qt disables the children of a disabled widget, so the name field refuses input without a
    // setting of its own.
    QVERIFY(!editor.findChild<QLineEdit*>(QStringLiteral("nameEdit"))->isEnabled());
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_QEditMetadataWidget)
#include "tst_qeditmetadatawidget.moc"
