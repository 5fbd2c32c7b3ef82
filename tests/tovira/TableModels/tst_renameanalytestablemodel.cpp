/*
 * Covers the table in which analytes are renamed and their units and precision edited. init gives
 * every test a new document with three analytes; most tests edit cells through the model and then
 * compare the model, the undo stack and the dataChanged signals. The permission test uses the
 * policy shared with that document, and the editor test opens real editors in a view to check
 * their limits. Rows stand in the order in which init adds the analytes, so row 1 is TNF-a
 * throughout.
 */
#include "../Commands/CommandFixture.h"
#include "../Shell/ShellTestSupport.h"
#include "AnalytesTableDelegate.h"
#include "CAnalytes.h"
#include "RenameAnalytesTableModel.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QUndoStack>

class tst_RenameAnalytesTableModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void contents();
    void flagsFollowTheLayoutPermission_data();
    void flagsFollowTheLayoutPermission();
    void edits_data();
    void edits();
    void undoAndRedoUpdateOneCell_data();
    void undoAndRedoUpdateOneCell();
    void editorLimits_data();
    void editorLimits();
    void analyteAddedLaterIsIgnored();

private:
    // Shared with m_test, so a test can add a refusal after init and the document obeys it.
    QSharedPointer<ShellTest::ScriptedPolicy> m_policy;
    QSharedPointer<CTest> m_test;
    QList<int> m_ids;
};

void tst_RenameAnalytesTableModel::initTestCase()
{
    ShellTest::isolateAndStartUp();
}

// Qt Test calls this before every test function and every data row, so no edit carries over from
// one to the next.
void tst_RenameAnalytesTableModel::init()
{
    m_policy = QSharedPointer<ShellTest::ScriptedPolicy>::create();
    m_test = CommandFixture::newTest(m_policy);
    CAnalytes* analytes = m_test->analytes();
    m_ids.clear();
    const QList<std::tuple<QString, QString, int, QString, int>> rows {
        { "IL-6", "IL6 raw", 19, "pg/mL", 2 },
        { "TNF-a", "TNF raw", 35, "ng/mL", 3 },
        { "IL-10", "IL10 raw", 42, "IU/mL", 0 },
    };
    for (const auto& [name, original, bead, units, precision] : rows) {
        const int id = analytes->add(name);
        analytes->setOriginalName(id, original);
        analytes->setBeadId(id, bead);
        analytes->setUnits(id, units);
        analytes->setPrecision(id, precision);
        m_ids << id;
    }
    // edits() takes isModified() as a sign of the edit alone, so the flag is cleared once the
    // analytes are set up.
    m_test->setModified(false);
}

void tst_RenameAnalytesTableModel::contents()
{
    RenameAnalytesTableModel model(m_test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 5);
    QStringList headers;
    for (int c = 0; c < model.columnCount(); ++c)
        headers << model.headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({ "Original Name", "Current Name", "ID", "Units", "Precision" }));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());

    const QList<QVariantList> expected {
        { "IL6 raw", "IL-6", 19, "pg/mL", 2 },
        { "TNF raw", "TNF-a", 35, "ng/mL", 3 },
        { "IL10 raw", "IL-10", 42, "IU/mL", 0 },
    };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 5; ++column) {
            QCOMPARE(model.data(model.index(row, column)), expected.at(row).at(column));
            QCOMPARE(model.data(model.index(row, column), Qt::EditRole), expected.at(row).at(column));
            QVERIFY(!model.data(model.index(row, column), Qt::ToolTipRole).isValid());
        }
    }
    // The "ID" column is the bead id, not the analyte's id in the test.
    QVERIFY(m_ids.first() != 19);
}

void tst_RenameAnalytesTableModel::flagsFollowTheLayoutPermission_data()
{
    QTest::addColumn<bool>("granted");
    QTest::newRow("layout may be edited") << true;
    QTest::newRow("read-only without permission 104") << false;
}

// Columns 1, 3 and 4 can be edited with the permission; original name and bead id stay read-only
// either way. Cells remain selectable and enabled without it.
void tst_RenameAnalytesTableModel::flagsFollowTheLayoutPermission()
{
    QFETCH(bool, granted);
    if (!granted)
        m_policy->refused.insert(SecurityPolicy::EditLayout);
    RenameAnalytesTableModel model(m_test);
    for (int column = 0; column < 5; ++column) {
        const Qt::ItemFlags flags = model.flags(model.index(1, column));
        QVERIFY(flags.testFlag(Qt::ItemIsSelectable));
        QVERIFY(flags.testFlag(Qt::ItemIsEnabled));
        const bool editableColumn = column == 1 || column == 3 || column == 4;
        QCOMPARE(flags.testFlag(Qt::ItemIsEditable), editableColumn && granted);
    }
    // Without the permission the test refuses the command too.
    QCOMPARE(model.setData(model.index(1, 3), QStringLiteral("mg/L")), granted);
    QCOMPARE(m_test->undoStack()->count(), granted ? 1 : 0);
}

// All rows aim at TNF-a, whose cells start as "TNF raw", "TNF-a", 35, "ng/mL" and 3. undoText is
// empty for refused edits, and shown is what the cell must read afterwards, which is then its old
// value.
void tst_RenameAnalytesTableModel::edits_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("undoText");
    QTest::addColumn<QVariant>("shown");

    QTest::newRow("rename") << 1 << QVariant("IL-6 high") << true << "Rename Analyte"
                            << QVariant("IL-6 high");
    // A change of case only is still a change: "tnf-A" must be neither dropped as the same name
    // nor refused as one already in use.
    QTest::newRow("rename, other case")
        << 1 << QVariant("tnf-A") << true << "Rename Analyte" << QVariant("tnf-A");
    QTest::newRow("units") << 3 << QVariant("mg/L") << true << "Change Units of Measure" << QVariant("mg/L");
    QTest::newRow("precision") << 4 << QVariant(5) << true << "Set Precision" << QVariant(5);
    QTest::newRow("same name") << 1 << QVariant("TNF-a") << false << "" << QVariant("TNF-a");
    QTest::newRow("same units") << 3 << QVariant("ng/mL") << false << "" << QVariant("ng/mL");
    QTest::newRow("same precision") << 4 << QVariant(3) << false << "" << QVariant(3);
    QTest::newRow("another analyte's name") << 1 << QVariant("IL-10") << false << "" << QVariant("TNF-a");
    QTest::newRow("empty name") << 1 << QVariant("") << false << "" << QVariant("TNF-a");
    // The pair around the limit: 100 characters are accepted, 101 are refused whole and not cut to
    // fit.
    QTest::newRow("name of 101 characters")
        << 1 << QVariant(QString(101, 'n')) << false << "" << QVariant("TNF-a");
    QTest::newRow("name of 100 characters")
        << 1 << QVariant(QString(100, 'n')) << true << "Rename Analyte" << QVariant(QString(100, 'n'));
    // Columns 0 and 2 are refused by setData itself, not just marked as read-only by flags().
    QTest::newRow("original name") << 0 << QVariant("other") << false << "" << QVariant("TNF raw");
    QTest::newRow("bead id") << 2 << QVariant(7) << false << "" << QVariant(35);
}

// Edits of the TNF-a row: accepted ones are one undo step each with the command's text; refused
// ones push nothing and leave the test unmodified.
void tst_RenameAnalytesTableModel::edits()
{
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QString, undoText);
    QFETCH(QVariant, shown);

    RenameAnalytesTableModel model(m_test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QModelIndex cell = model.index(1, column);
    QCOMPARE(model.setData(cell, value), accepted);
    QCOMPARE(model.data(cell), shown);
    QCOMPARE(m_test->undoStack()->count(), accepted ? 1 : 0);
    // On an empty stack undoText() is an empty string, which is why refused rows expect one.
    QCOMPARE(m_test->undoStack()->undoText(), undoText);
    QCOMPARE(m_test->isModified(), accepted);
    // One signal per accepted edit, with the same cell as both corners. A refused edit must send
    // none.
    QCOMPARE(changed.size(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(changed.first().at(0).toModelIndex(), cell);
        QCOMPARE(changed.first().at(1).toModelIndex(), cell);
    }
    // The other rows never change.
    QCOMPARE(model.data(model.index(0, 1)), QVariant("IL-6"));
    QCOMPARE(model.data(model.index(2, 1)), QVariant("IL-10"));
}

void tst_RenameAnalytesTableModel::undoAndRedoUpdateOneCell_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("before");
    QTest::newRow("name") << 1 << QVariant("IL-10b") << QVariant("IL-10");
    QTest::newRow("units") << 3 << QVariant("U/mL") << QVariant("IU/mL");
    QTest::newRow("precision") << 4 << QVariant(6) << QVariant(0);
}

void tst_RenameAnalytesTableModel::undoAndRedoUpdateOneCell()
{
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(QVariant, before);
    RenameAnalytesTableModel model(m_test);
    const QModelIndex cell = model.index(2, column);
    QVERIFY(model.setData(cell, value));
    // Created after setData, so the two signals counted below belong to the undo and the redo.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    m_test->undoStack()->undo();
    QCOMPARE(model.data(cell), before);
    m_test->undoStack()->redo();
    QCOMPARE(model.data(cell), value);
    QCOMPARE(changed.size(), 2);
    for (const QList<QVariant>& signal : changed) {
        QCOMPARE(signal.at(0).toModelIndex(), cell);
        QCOMPARE(signal.at(1).toModelIndex(), cell);
    }
}

// maximum is compared only for the spin box; rows with a text editor carry 0 there.
void tst_RenameAnalytesTableModel::editorLimits_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("maxLength"); // -1: a spin box
    QTest::addColumn<int>("maximum");
    QTest::newRow("name") << 1 << 100 << 0;
    QTest::newRow("units") << 3 << 10 << 0;
    QTest::newRow("precision") << 4 << -1 << 6;
}

// The limits belong to the editor widget, so the test has to open one through the delegate in a
// visible view.
void tst_RenameAnalytesTableModel::editorLimits()
{
    QFETCH(int, column);
    QFETCH(int, maxLength);
    QFETCH(int, maximum);
    RenameAnalytesTableModel model(m_test);
    QTableView view;
    AnalytesTableDelegate delegate;
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QModelIndex cell = model.index(0, column);
    view.setCurrentIndex(cell);
    view.edit(cell);
    // If the view gives no widget for the cell, the widget holding the focus is taken instead, as
    // an opened editor normally gets the focus. The casts below then check that it is of the
    // expected kind.
    QWidget* editor = view.indexWidget(cell);
    if (!editor)
        editor = QApplication::focusWidget();
    QVERIFY(editor);
    if (maxLength >= 0) {
        auto* line = qobject_cast<QLineEdit*>(editor);
        QVERIFY(line);
        QCOMPARE(line->maxLength(), maxLength);
        // Typing past the limit stops at it.
        line->clear();
        // Five keys more than the limit: for units 15 are sent and 10 characters stay.
        QTest::keyClicks(line, QString(maxLength + 5, QLatin1Char('k')));
        QCOMPARE(line->text().size(), maxLength);
    } else {
        auto* spin = qobject_cast<QSpinBox*>(editor);
        QVERIFY(spin);
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), maximum);
    }
}

// The model keeps to the analytes it was built with. One added afterwards gets no row, and its
// changes of units and name must not send dataChanged, as no cell of the table belongs to it.
void tst_RenameAnalytesTableModel::analyteAddedLaterIsIgnored()
{
    RenameAnalytesTableModel model(m_test);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const int later = m_test->analytes()->add(QStringLiteral("IP-10"));
    m_test->analytes()->setUnits(later, QStringLiteral("pg/mL"));
    m_test->analytes()->rename(later, QStringLiteral("IP-10b"));
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(changed.size(), 0);
}

QTEST_MAIN(tst_RenameAnalytesTableModel)
#include "tst_renameanalytestablemodel.moc"
