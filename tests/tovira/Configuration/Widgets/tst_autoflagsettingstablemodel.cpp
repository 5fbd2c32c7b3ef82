/*
 * Checks the editable table of auto-flag rules, one rule per row with its active state, parameter,
 * comparison and limit in four columns. Edits go through setData and are read back from ruleList,
 * so the tests see both what the table shows and what it stores. A successful edit changes one
 * field and signals one cell; a refused or pointless edit returns false and signals nothing. The
 * model also keeps a separate default list, which reverting copies over the working list and which
 * clearing leaves alone.
 */
#include "AutoFlagSettingsTableModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// Sample rules shared by several tests. The last two form a band: a recovery below 0.7 or above
// 1.3 matches one of them, while 1.0 matches neither. The two also differ only in comparison and
// limit, so row order matters to the checks.
QList<FlagDataRule> luminexRules()
{
    return { FlagDataRule("Count", FlagDataRule::LessThan, 35),
        FlagDataRule("Result CV", FlagDataRule::GreaterThan, 0.2),
        FlagDataRule("Recovery", FlagDataRule::LessThan, 0.7),
        FlagDataRule("Recovery", FlagDataRule::GreaterThan, 1.3) };
}

} // namespace

class TestAutoFlagSettingsTableModel : public QObject
{
    Q_OBJECT

private slots:
    void tableShowsRules();
    void headerAndFlags();
    void ruleColumnSetsCodeFromSymbol_data();
    void ruleColumnSetsCodeFromSymbol();
    void editsChangeOneFieldAndSignalOneCell_data();
    void editsChangeOneFieldAndSignalOneCell();
    void unchangedOrForeignEditsStoreNothing_data();
    void unchangedOrForeignEditsStoreNothing();
    void insertAndRemoveRows();
    void resetGoesBackToTheDefaultList();
};

void TestAutoFlagSettingsTableModel::tableShowsRules()
{
    AutoFlagSettingsTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRuleList(luminexRules());
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.columnCount(), 4);
    // A flat table has no children below a cell; a row count other than 0 here would make it look
    // like a tree.
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);

    const QModelIndex count = model.index(0, 0);
    QCOMPARE(count.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The first column carries only a check state. Text here would be drawn beside the box.
    QVERIFY(!count.data(Qt::DisplayRole).isValid());
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Count"));
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("<"));
    QCOMPARE(model.index(0, 3).data(Qt::EditRole).toDouble(), 35.0);
    QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral(">"));
    // The model hands out the stored fraction. Turning 0.2 into a percentage is left to the
    // delegate that draws the cell.
    QCOMPARE(model.index(1, 3).data().toDouble(), 0.2);
    QVERIFY(!model.index(1, 1).data(Qt::CheckStateRole).isValid());
    QCOMPARE(model.index(2, 3).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QVERIFY(!model.index(2, 3).data(Qt::ToolTipRole).isValid());
}

void TestAutoFlagSettingsTableModel::headerAndFlags()
{
    AutoFlagSettingsTableModel model;
    model.setRuleList(luminexRules());
    QStringList titles;
    for (int column = 0; column < model.columnCount(); ++column)
        titles << model.headerData(column, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList { "Active", "Parameter", "Rule", "Limit" }));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());

    // The active cell is checkable but not editable, so a click toggles it and no text editor
    // opens over the box.
    QCOMPARE(
        model.flags(model.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    for (int column = 1; column < 4; ++column)
        QCOMPARE(model.flags(model.index(0, column)),
            Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    // An invalid index gets no flags, not even Qt::ItemIsEnabled.
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
}

// The symbol "<" has no row, because the rule under test already starts with it and setting it
// again would count as no change.
void TestAutoFlagSettingsTableModel::ruleColumnSetsCodeFromSymbol_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("words");
    QTest::newRow("less or equal") << "<=" << 1 << "less than or equal to";
    QTest::newRow("greater") << ">" << 2 << "greater than";
    QTest::newRow("greater or equal") << ">=" << 3 << "greater than or equal to";
    QTest::newRow("equal") << "=" << 4 << "equal to";
    // The sign is the single character U+2260, not the two characters "!=".
    QTest::newRow("not equal") << "\u2260" << 5 << "does not equal";
}

void TestAutoFlagSettingsTableModel::ruleColumnSetsCodeFromSymbol()
{
    QFETCH(QString, symbol);
    QFETCH(int, code);
    QFETCH(QString, words);
    AutoFlagSettingsTableModel model;
    model.setRuleList({ FlagDataRule("Count", FlagDataRule::LessThan, 35) });
    // No role is given, so this is an edit with Qt::EditRole, as a delegate would send it.
    QVERIFY(model.setData(model.index(0, 2), symbol));
    // One symbol has to settle the code, the symbol and the words together, so all three are read
    // from the stored rule.
    const FlagDataRule rule = model.ruleList().constFirst();
    QCOMPARE(rule.rule(), code);
    QCOMPARE(rule.ruleSymbol(), symbol);
    QCOMPARE(rule.ruleWords(), words);
    QCOMPARE(model.index(0, 2).data().toString(), symbol);
}

// Each row gives the complete rule expected afterwards, so a field changed by accident fails the
// test as well as a missing edit.
void TestAutoFlagSettingsTableModel::editsChangeOneFieldAndSignalOneCell_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<FlagDataRule>("expected");
    QTest::newRow("active off") << 0 << int(Qt::CheckStateRole) << QVariant(int(Qt::Unchecked))
                                << FlagDataRule("Count", FlagDataRule::LessThan, 35, false);
    QTest::newRow("parameter") << 1 << int(Qt::EditRole) << QVariant("Recovery")
                               << FlagDataRule("Recovery", FlagDataRule::LessThan, 35);
    QTest::newRow("limit") << 3 << int(Qt::EditRole) << QVariant(12.5)
                           << FlagDataRule("Count", FlagDataRule::LessThan, 12.5);
    // Text that parses as a number is accepted, so "40" is stored as 40.0.
    QTest::newRow("limit as text") << 3 << int(Qt::EditRole) << QVariant("40")
                                   << FlagDataRule("Count", FlagDataRule::LessThan, 40);
}

void TestAutoFlagSettingsTableModel::editsChangeOneFieldAndSignalOneCell()
{
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, value);
    QFETCH(FlagDataRule, expected);
    AutoFlagSettingsTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A second rule that must come through unchanged, which catches an edit landing in the wrong
    // row.
    const FlagDataRule other("Result CV", FlagDataRule::GreaterThan, 0.2);
    model.setRuleList({ FlagDataRule("Count", FlagDataRule::LessThan, 35), other });
    // Connected after setRuleList, so only the edit can add to the count.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    QVERIFY(model.setData(model.index(0, column), value, role));
    QCOMPARE(model.ruleList(), (QList<FlagDataRule> { expected, other }));
    // Compared separately, so the active flag is covered whatever rule equality takes into
    // account.
    QCOMPARE(model.ruleList().constFirst().isActive(), expected.isActive());
    QCOMPARE(changed.count(), 1);
    // Top left and bottom right are the same index, so a view repaints one cell and not the row.
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(0, column));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), model.index(0, column));
    // Only the edited role is announced, for example Qt::CheckStateRole when the box is switched
    // off.
    QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int> { role });
}

void TestAutoFlagSettingsTableModel::unchangedOrForeignEditsStoreNothing_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    // The state arrives as the enum here and as an int in other rows; both forms have to be
    // understood, or this would not be recognised as unchanged.
    QTest::newRow("same active") << 0 << int(Qt::CheckStateRole) << QVariant::fromValue(Qt::Checked);
    QTest::newRow("same parameter") << 1 << int(Qt::EditRole) << QVariant("Count");
    QTest::newRow("same symbol") << 2 << int(Qt::EditRole) << QVariant("<");
    QTest::newRow("same limit") << 3 << int(Qt::EditRole) << QVariant(35.0);
    // The active column takes only the check state and the other columns only Qt::EditRole. This
    // row and the next cross the two.
    QTest::newRow("text into active") << 0 << int(Qt::EditRole) << QVariant("x");
    QTest::newRow("check state on limit") << 3 << int(Qt::CheckStateRole) << QVariant(int(Qt::Unchecked));
    QTest::newRow("tool tip") << 1 << int(Qt::ToolTipRole) << QVariant("tip");
    // "many" does not convert to a number. It must be refused, not stored as 0, so the limit stays
    // 35.
    QTest::newRow("limit not a number") << 3 << int(Qt::EditRole) << QVariant("many");
}

void TestAutoFlagSettingsTableModel::unchangedOrForeignEditsStoreNothing()
{
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, value);
    AutoFlagSettingsTableModel model;
    const QList<FlagDataRule> rules { FlagDataRule("Count", FlagDataRule::LessThan, 35) };
    model.setRuleList(rules);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(!model.setData(model.index(0, column), value, role));
    QCOMPARE(model.ruleList(), rules);
    // Covers the rows that aim a check state at some column: the rule has to stay active.
    QVERIFY(model.ruleList().constFirst().isActive());
    QCOMPARE(changed.count(), 0);
}

void TestAutoFlagSettingsTableModel::insertAndRemoveRows()
{
    AutoFlagSettingsTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // There is no row to remove in an empty model, so the call is refused.
    QVERIFY(!model.removeRows(0, 1));
    model.setRuleList(luminexRules());
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Row 4 is one past the last of four rows, which appends. Both new rows arrive in one
    // insertion, hence a single signal.
    QVERIFY(model.insertRows(4, 2));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.rowCount(), 6);
    // Inserted rows are filled with a default rule: active, with recovery below 0.7.
    for (int row : { 4, 5 }) {
        QCOMPARE(model.index(row, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model.index(row, 1).data().toString(), QStringLiteral("Recovery"));
        QCOMPARE(model.index(row, 2).data().toString(), QStringLiteral("<"));
        QCOMPARE(model.index(row, 3).data().toDouble(), 0.7);
    }

    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // With 6 rows, removing 2 from row 5 would reach row 6, which does not exist. The whole
    // request is refused instead of being cut down to the one row that does.
    QVERIFY(!model.removeRows(5, 2));
    QVERIFY(!model.removeRows(-1, 1));
    QCOMPARE(removed.count(), 0);
    QVERIFY(model.removeRows(0, 2));
    QCOMPARE(removed.count(), 1);
    // Rows 0 and 1 are gone, so the two recovery rules have moved up from 2 and 3.
    QCOMPARE(model.ruleList().mid(0, 2), luminexRules().mid(2, 2));
    QCOMPARE(model.rowCount(), 4);
}

void TestAutoFlagSettingsTableModel::resetGoesBackToTheDefaultList()
{
    AutoFlagSettingsTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDefaultRuleList(luminexRules());
    // Setting the defaults does not fill the table; they only show after a revert.
    QCOMPARE(model.rowCount(), 0);
    // Makes the working list differ from the defaults in both content and length before the
    // revert.
    model.setRuleList({ FlagDataRule("MFI", FlagDataRule::Equal, 3) });
    model.insertRows(0, 1);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.revertToDefault();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.ruleList(), luminexRules());
    // Clearing empties the working list only, so a later revert still has the defaults to go back
    // to.
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.defaultRuleList(), luminexRules());
}

QTEST_MAIN(TestAutoFlagSettingsTableModel)
#include "tst_autoflagsettingstablemodel.moc"
