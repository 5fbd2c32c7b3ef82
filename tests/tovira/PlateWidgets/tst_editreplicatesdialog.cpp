// The group details dialog: what each request shows, the replicate pattern it guesses, what it
// remembers between requests, and the replicate data it hands back.

#include "../common/TestDocumentFixture.h"
#include "CustomDataRole.h"
#include "DecimalNumberDelegate.h"
#include "EditReplicatesDialog.h"
#include "QPlateMapModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using namespace TestDocumentFixture;

namespace {

// Drives the group details dialog through requests like those of the plate widget and checks both
// its widgets and the replicate data it returns. A Setup holds the test document, plate model and
// dialog; its request() installs the concentrations model and prepares the dialog for a group type
// and a list of wells. Tests then act on child widgets found by object name and read the outcome
// from replicateData(). Several send two or more requests to one dialog, because what it keeps or
// resets between them is what they check.
QList<CWellLocation> wellsOf(const QString& names)
{
    QList<CWellLocation> wells;
    // Skipping empty parts makes an empty string an empty list, and trimming lets the data rows
    // write "A1, B1" with spaces.
    for (const QString& name : names.split(QLatin1Char(','), Qt::SkipEmptyParts))
        wells.append(CWellLocation(name.trimmed()));
    return wells;
}

// Both the object name and the widget class must match. A renamed or retyped widget stops at the
// assert, in builds that have asserts, instead of at a later use of a null pointer.
template <typename T> T* child(EditReplicatesDialog& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QLatin1String(name));
    Q_ASSERT(widget);
    return widget;
}

// A dialog set up as the well plate widget sets it up, for the fixture's 384-well plate.
struct Setup
{
    // The member order matters: the model is built from the test, and since members are destroyed
    // in reverse, the dialog goes before the model whose data it shows.
    QSharedPointer<CTest> test = build();
    QPlateMapModel model { test, plate384, nullptr, 0 };
    EditReplicatesDialog dialog;

    // The dialog is the delegate's parent and so deletes it.
    Setup() { dialog.setConcentrationsDelegate(new DecimalNumberDelegate(true, &dialog)); }
    // The type is 0 for standards, 1 for controls and 2 for unknowns; it selects the existing
    // names offered and is also handed on as a plain number. The default name "New" serves tests
    // that don't look at the name.
    void request(int type, const QString& wells, const QString& name = QStringLiteral("New"))
    {
        dialog.setConcentrationsModel(model.dilutionModel());
        const QList<CWellLocation> list = wellsOf(wells);
        dialog.prepare(name, model.groupNames(CGroupData::GroupType(type)), type, list, int(list.size()));
    }
    // Call it after request(), which gives the view its model. Going through the view's model
    // makes edits take the same path as a user's.
    QAbstractItemModel* table() { return child<QTableView>(dialog, "m_ConcentrationsTableView")->model(); }
};

} // namespace

// Each test function makes its own Setup, so what one dialog object remembers ends with that
// function or data row.
class EditReplicatesDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void request_data();
    void request();
    void patternGuess_data();
    void patternGuess();
    void remembersFactorsPerType();
    void raisesCountLimitFirst();
    void arrowsThenOk();
    void appendMessage();
    void returnInTableKeepsDialogOpen();
    void autofill_data();
    void autofill();
    void topConcentrationsAreStoredValues();
    void groupNameIsTrimmedAndBounded();
};

void EditReplicatesDialogTest::request_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("optionsShown");
    QTest::addColumn<bool>("insertBlank");
    // The trailing space is part of the label's expected text.
    QTest::newRow("standard") << 0 << "Standard Group Name: " << true << true;
    QTest::newRow("control") << 1 << "Control Group Name: " << true << false;
    QTest::newRow("unknown") << 2 << "Unknown Group Name: " << false << false;
}

void EditReplicatesDialogTest::request()
{
    QFETCH(int, type);
    QFETCH(QString, label);
    QFETCH(bool, optionsShown);
    QFETCH(bool, insertBlank);
    Setup setup;
    EditReplicatesDialog& dialog = setup.dialog;
    // A previous request of another kind must not leak into this one.
    setup.request(type == 0 ? 2 : 0, QStringLiteral("A1,A2"));
    // click() works on a hidden button too, which the standard row needs: its first request is for
    // unknowns, where this button is hidden. The click sets order 0, so the unknown row's expected
    // 1 can't be a leftover.
    child<QRadioButton>(dialog, "m_AscendingRadioButton")->click();
    setup.request(type, QStringLiteral("A1,B1"));

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Group Details"));
    QCOMPARE(child<QLabel>(dialog, "m_groupNameLabel")->text(), label);
    // For unknowns the hidden box keeps whatever it showed; the data ignores it.
    if (type != 2)
        QCOMPARE(child<QCheckBox>(dialog, "m_InsertBlankCheckbox")->isChecked(), type == 0);
    // The dialog is never shown here, so isVisible() would be false for every widget; isHidden()
    // tells which ones were hidden explicitly.
    for (const char* name : { "m_AscendingRadioButton", "m_DescendingRadioButton", "m_DilutionTypeLabel",
             "m_BlankWellLabel", "m_InsertBlankCheckbox", "m_ConcentrationsGroupBox" })
        QCOMPARE(dialog.findChild<QWidget*>(QLatin1String(name))->isHidden(), !optionsShown);
    const CReplicateData data = dialog.replicateData();
    QCOMPARE(data.insertBlank(), insertBlank);
    // Unknowns always descend; the others keep the dilution-type buttons of the previous request.
    QCOMPARE(data.order(), type == 2 ? 1 : 0);
    QCOMPARE(dialog.groupType(), type);
    QCOMPARE(dialog.wells(), wellsOf(QStringLiteral("A1,B1")));
}

// Direction 0 means replicates run down a column, 1 along a row. A1, A2, A3 share row A before B1
// begins, which gives direction 1 and count 3. Replicates need not be neighbours: A1 and C1 still
// make a pair. A single well falls back to direction 0 and count 1.
void EditReplicatesDialogTest::patternGuess_data()
{
    QTest::addColumn<QString>("wells");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("count");
    QTest::newRow("pairs down the columns") << "A1, B1, A2, B2, A3, B3" << 0 << 2;
    QTest::newRow("triples across the rows") << "A1, A2, A3, B1, B2, B3" << 1 << 3;
    QTest::newRow("skipped rows") << "A1, C1, A3, C3" << 0 << 2;
    QTest::newRow("one column") << "A1, B1, C1, D1" << 0 << 4;
    QTest::newRow("one well") << "D4" << 0 << 1;
}

void EditReplicatesDialogTest::patternGuess()
{
    QFETCH(QString, wells);
    QFETCH(int, direction);
    QFETCH(int, count);
    Setup setup;
    setup.request(0, wells);
    const CReplicateData data = setup.dialog.replicateData();
    QCOMPARE(data.direction(), direction);
    QCOMPARE(data.replicateCount(), count);
    QCOMPARE(child<QSpinBox>(setup.dialog, "m_ReplicateCountSpinBox")->value(), count);
    QCOMPARE(child<QRadioButton>(setup.dialog, "m_HorizontalRadioButton")->isChecked(), direction == 1);
}

void EditReplicatesDialogTest::remembersFactorsPerType()
{
    Setup setup;
    auto* factor = child<QDoubleSpinBox>(setup.dialog, "m_DilutionFactorSpinBox");
    setup.request(0, QStringLiteral("A1,A2"));
    factor->setValue(2.5);
    // setValue() doesn't emit editingFinished(), so the signal is sent by hand to stand for the
    // user leaving the box.
    emit factor->editingFinished();
    setup.request(1, QStringLiteral("A1,A2"));
    // The control request must show its own factor of 1.0, not the 2.5 entered for standards,
    // which returns with the next standard request.
    QCOMPARE(factor->value(), 1.0);
    QCOMPARE(setup.dialog.replicateData().dilutionFactor(), 1.0);
    setup.request(0, QStringLiteral("A1,A2"));
    QCOMPARE(factor->value(), 2.5);
    QCOMPARE(setup.dialog.replicateData().dilutionFactor(), 2.5);
}

// QSpinBox clamps a value to its current maximum. With a limit of 2 left from the two-well
// request, setting 6 before raising the limit would leave 2 in the box.
void EditReplicatesDialogTest::raisesCountLimitFirst()
{
    Setup setup;
    setup.request(0, QStringLiteral("A1,B1"));
    setup.request(0, QStringLiteral("A1,B1,C1,D1,E1,F1"));
    QCOMPARE(child<QSpinBox>(setup.dialog, "m_ReplicateCountSpinBox")->value(), 6);
    QCOMPARE(child<QSpinBox>(setup.dialog, "m_ReplicateCountSpinBox")->maximum(), 6);
}

// The box loses the focus to OK and finishes editing before the dialog is accepted.
void EditReplicatesDialogTest::arrowsThenOk()
{
    Setup setup;
    setup.request(0, QStringLiteral("A1,B1,C1,D1"));
    QSignalSpy accepted(&setup.dialog, &QDialog::accepted);
    setup.dialog.show();
    // Keyboard focus, and with it the loss of focus on clicking OK, needs an active window.
    QVERIFY(QTest::qWaitForWindowActive(&setup.dialog));
    auto* count = child<QSpinBox>(setup.dialog, "m_ReplicateCountSpinBox");
    count->setFocus();
    QTest::keyClick(count, Qt::Key_Down);
    QTest::keyClick(count, Qt::Key_Down);
    // One column of four wells starts the box at 4, and the two steps go 4, 3, 2. The 3 must stand
    // in between although it doesn't divide four wells.
    QCOMPARE(count->value(), 2);
    QTest::mouseClick(
        child<QDialogButtonBox>(setup.dialog, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(setup.dialog.replicateData().replicateCount(), 2);
}

void EditReplicatesDialogTest::appendMessage()
{
    Setup setup;
    auto* message = setup.dialog.findChild<QWidget*>(QStringLiteral("m_appendMsgWidget"));
    auto* label = child<QLabel>(setup.dialog, "m_appendLabel");
    // "Fresh" names no existing group, so the message starts hidden; afterwards each edit of the
    // name alone must switch it.
    setup.request(2, QStringLiteral("J1"), QStringLiteral("Fresh"));
    QVERIFY(message->isHidden());
    auto* combo = child<QComboBox>(setup.dialog, "m_groupComboBox");
    combo->setEditText(unknown384());
    QVERIFY(!message->isHidden());
    QCOMPARE(label->text(), QStringLiteral("Appending to existing group \"Unknown 2\""));
    combo->setEditText(QStringLiteral("Unknown 3"));
    QVERIFY(message->isHidden());
    // The proposed name of an Append request is an existing group's: the message shows at once.
    setup.request(2, QStringLiteral("J1"), unknown384());
    QVERIFY(!message->isHidden());
    QCOMPARE(setup.dialog.groupName(), unknown384());
}

// A key press that a child widget ignores travels up to the dialog, where Return and Enter trigger
// the default button. The table has to stop both keys, which Qt treats as different ones.
void EditReplicatesDialogTest::returnInTableKeepsDialogOpen()
{
    Setup setup;
    setup.request(0, QStringLiteral("A1,B1"));
    QSignalSpy accepted(&setup.dialog, &QDialog::accepted);
    setup.dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&setup.dialog));
    auto* table = child<QTableView>(setup.dialog, "m_ConcentrationsTableView");
    table->setFocus();
    QVERIFY(table->hasFocus());
    QTest::keyClick(table, Qt::Key_Return);
    QTest::keyClick(table, Qt::Key_Enter);
    QCOMPARE(accepted.count(), 0);
    QVERIFY(setup.dialog.isVisible());
    // Nor while a cell is being edited: Return commits the value and the dialog stays.
    const QModelIndex cell = table->model()->index(1, 1);
    table->edit(cell);
    // The open cell editor is a child of the view, so it can be found by its class.
    auto* editor = table->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("250"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(accepted.count(), 0);
    QVERIFY(setup.dialog.isVisible());
    // Qt's item delegates commit on Return through a queued call, so the model may hold the new
    // value only after events are processed.
    QCoreApplication::processEvents();
    QCOMPARE(table->model()->index(1, 1).data(Qt::EditRole).toDouble(), 250.0);
    // Elsewhere Return accepts as usual.
    child<QComboBox>(setup.dialog, "m_groupComboBox")->setFocus();
    QTest::keyClick(child<QComboBox>(setup.dialog, "m_groupComboBox"), Qt::Key_Return);
    QCOMPARE(accepted.count(), 1);
}

// The button copies its row's value to the rows below and leaves those above alone. From 250, 75,
// 10, row 1 gives 250, 75, 75, while the last row has nothing below and changes nothing.
void EditReplicatesDialogTest::autofill_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("first row") << 0 << QList<double> { 250.0, 250.0, 250.0 };
    QTest::newRow("middle row") << 1 << QList<double> { 250.0, 75.0, 75.0 };
    QTest::newRow("last row") << 2 << QList<double> { 250.0, 75.0, 10.0 };
}

void EditReplicatesDialogTest::autofill()
{
    QFETCH(int, row);
    QFETCH(QList<double>, expected);
    Setup setup;
    // The third analyte joins the fixture's two before the request, so the table has a middle row
    // to test.
    setup.test->analytes()->add(QStringLiteral("IL-10"));
    setup.request(0, QStringLiteral("A1,B1"));
    QAbstractItemModel* table = setup.table();
    const QList<double> start { 250.0, 75.0, 10.0 };
    for (int r = 0; r < 3; ++r)
        QVERIFY(table->setData(table->index(r, 1), start.at(r), Qt::EditRole));
    auto* view = child<QTableView>(setup.dialog, "m_ConcentrationsTableView");
    auto* button = qobject_cast<QPushButton*>(view->indexWidget(table->index(row, 2)));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Autofill"));
    button->click();
    const CReplicateData data = setup.dialog.replicateData();
    // The ids are taken in table order, so position r is the analyte of row r.
    const QList<int> ids = setup.test->analytes()->ids();
    for (int r = 0; r < 3; ++r)
        QCOMPARE(data.topConcentration(ids.at(r)), expected.at(r));
}

// The table shows the rule's rounded text; the group gets the number as entered.
void EditReplicatesDialogTest::topConcentrationsAreStoredValues()
{
    Setup setup;
    setup.request(0, QStringLiteral("A1,B1"));
    QAbstractItemModel* table = setup.table();
    QVERIFY(table->setData(table->index(0, 1), 1234.5678, Qt::EditRole));
    QVERIFY(table->index(0, 1).data(Qt::DisplayRole).toString() != QStringLiteral("1234.5678"));
    const CReplicateData data = setup.dialog.replicateData();
    QCOMPARE(data.topConcentration(il6), 1234.5678);
    // An analyte whose cell wasn't edited still reports its starting value of 1000.
    QCOMPARE(data.topConcentration(tnf), 1000.0);
    QCOMPARE(data.analytes(), QList<int>({ il6, tnf }));
}

// The spaces around the name are dropped by the time groupName() returns it; the length limit sits
// on the combo box's line edit and so holds while typing.
void EditReplicatesDialogTest::groupNameIsTrimmedAndBounded()
{
    Setup setup;
    setup.request(0, QStringLiteral("A1,B1"), QStringLiteral("  Spaced  "));
    QCOMPARE(setup.dialog.groupName(), QStringLiteral("Spaced"));
    QCOMPARE(child<QComboBox>(setup.dialog, "m_groupComboBox")->lineEdit()->maxLength(), 100);
}

QTEST_MAIN(EditReplicatesDialogTest)
#include "tst_editreplicatesdialog.moc"
