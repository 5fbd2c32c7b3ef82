/*
 * Tests a table model that turns a test document into rows, one per measured well and analyte,
 * with flag, place, raw signal and exclusion columns. A case builds a document from the fixture
 * helpers, puts the model on it, and compares cells, roles, signals and the undo stack with values
 * computed from the fixture and not from the model. Edits run from the model into the document,
 * and the cases then read both sides to see that they agree. The documents are local to the test
 * functions, so cases share no document state, but startUp() must have run first.
 */
#include "../common/PermissionPolicy.h"
#include "../common/RawDataExpectations.h"
#include "AnalyteFilterProxyModel.h"
#include "CPlates.h"
#include "CustomDataRole.h"
#include "FlagDataRule.h"
#include "FuzzyCompare.h"
#include "SingleAnalyteRawDataTableModel.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

using namespace TestDocumentFixture;
using namespace RawDataExpectations;

// Qt Test calls initTestCase() once before the other slots. A slot with a partner ending in _data
// runs once per row which that partner adds, so column names and types in the two must match.
class tst_SingleAnalyteRawDataTableModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void titles_data();
    void titles();
    void rows();
    void flagRules_data();
    void flagRules();
    void flagStateOrder();
    void ruleChangeRemarksWithoutRebuild();
    void excludeFlagged_data();
    void excludeFlagged();
    void excludeFlaggedNothingFlagged();
    void edits_data();
    void edits();
    void withoutPermission();
    void plateRenameRebuilds();
};

namespace {

// The order matters: entry s is expected in column 4 + s, so Defects is column 4 and Scan Mode
// column 8. That puts Exclude at 9 and Exclude Reason at 10 in a document with raw values.
const QStringList signalTitles { "Defects", "Noise", "Response", "SNR", "Scan Mode" };

// Texts are collected in column order, so a position in the list is also the column number.
// columnOf() relies on this.
QStringList headers(const QAbstractItemModel& model)
{
    QStringList texts;
    for (int c = 0; c < model.columnCount(); ++c)
        texts.append(model.headerData(c, Qt::Horizontal).toString());
    return texts;
}

// A rule list for one data type, with the test switched to "RovurIRI" (Noise written with 3 decimals).
QSharedPointer<CTest> rawTest(const FlagRuleMap& rules, QSharedPointer<SecurityPolicy> policy = {})
{
    // The policy came in by value, so moving it here leaves the caller's own pointer usable.
    // withoutPermission() needs that to grant a right later.
    auto test = buildWithRawData(std::move(policy));
    test->setDataType(QStringLiteral("RovurIRI"));
    test->userConfiguration()->setAutoFlagRules(rules);
    return test;
}

// The comparison is strict: 4.9 is flagged, 5.0 is not. The tool tip expected from this rule is
// "Noise is < 5.000".
FlagRuleMap noiseBelow5()
{
    return { { QStringLiteral("RovurIRI"),
        { FlagDataRule(QStringLiteral("Noise"), FlagDataRule::LessThan, 5.0) } } };
}

// Gives -1 when no header has exactly this text; the comparison is case-sensitive. Looking the
// column up spares callers a fixed number that depends on which signals the document has.
int columnOf(const QAbstractItemModel& model, const QString& title)
{
    return int(headers(model).indexOf(title));
}

} // namespace

// The number in "document" picks a branch in titles(): 0 has raw values, 1 has wells without them,
// 2 has an analyte but no plate, and 3 a plate but no analyte. Signal columns are expected for 0
// alone.
void tst_SingleAnalyteRawDataTableModel::titles_data()
{
    QTest::addColumn<int>("document");
    QTest::addColumn<QStringList>("expected");
    const QStringList leading { "Flag", "Plate", "Location", "Well ID" };
    const QStringList trailing { "Exclude", "Exclude Reason" };
    // Raw signal names in the key order of the first measured well's map.
    QTest::newRow("raw values") << 0 << leading + signalTitles + trailing;
    QTest::newRow("no raw values") << 1 << leading + trailing;
    QTest::newRow("no plates") << 2 << leading + trailing;
    QTest::newRow("no analytes") << 3 << leading + trailing;
}

void tst_SingleAnalyteRawDataTableModel::titles()
{
    QFETCH(int, document);
    QFETCH(QStringList, expected);
    QSharedPointer<CTest> test;
    if (document == 0)
        test = buildWithRawData();
    else if (document == 1)
        test = build();
    else if (document == 2) {
        test = newTest();
        test->analytes()->add(il6Name());
    } else {
        test = newTest();
        test->plates()->add(plate96Name());
    }
    // The model is made after the document is filled, so these checks cover the first build and
    // not a later update.
    SingleAnalyteRawDataTableModel model(test);
    // The tester stays attached to the model until the end of the function and reports breaches of
    // the item model contract as test failures, also those that happen during later changes.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(headers(model), expected);
    // With the five signals this is 4 + 5 = 9; without them the column moves up to 4. Code that
    // needs the column must therefore ask the model.
    QCOMPARE(model.excludeColumn(), int(expected.indexOf("Exclude")));
    for (int c = 0; c < model.columnCount(); ++c) {
        // A header that returns no alignment counts as not right-aligned. Signal headers must be
        // right-aligned and centred vertically, and the other headers must not carry that same
        // value.
        const QVariant alignment = model.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole);
        const bool signal = signalTitles.contains(expected.at(c));
        QCOMPARE(alignment.isValid() && alignment.toInt() == int(Qt::AlignRight | Qt::AlignVCenter), signal);
    }
    // Without plates or analytes only the headers; without raw values the wells still have rows.
    QCOMPARE(model.rowCount(), document >= 2 ? 0 : int(measuredWells().size()) * 2);
}

// Walks the fixture's wells and the table side by side. Well i of measuredWells() takes rows 2i
// for IL-6 and 2i + 1 for TNF-a, so a change in either order fails here.
void tst_SingleAnalyteRawDataTableModel::rows()
{
    auto test = buildWithRawData();
    SingleAnalyteRawDataTableModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QList<ExpectedWell> wells = measuredWells();
    QCOMPARE(model.rowCount(), int(wells.size()) * 2);
    // The last column is Exclude Reason, the one cell that stays readable, without strike-out, in
    // an excluded row.
    const int last = model.columnCount() - 1;
    int r = 0;
    for (const ExpectedWell& expected : wells) {
        const CWellData data = test->plates()->byId(expected.plateId)->well(expected.well);
        for (int analyte : { il6, tnf }) {
            const QString name = analyte == il6 ? il6Name() : tnfName();
            // In the fixture an empty reason means the well is not excluded for this analyte, so
            // one string gives the expected check state, reason text and font. Exclusion is per
            // analyte: a well can be struck out in one of its two rows and not in the other.
            const QString reason = fixtureReason(expected.plateId, expected.well, analyte);
            const bool excluded = !reason.isEmpty();
            QCOMPARE(model.index(r, 1).data().toString(), expected.plateName);
            QCOMPARE(model.index(r, 2).data().toString(), expected.well.toString());
            QCOMPARE(model.index(r, 3).data().toInt(), data.replicateGroup());
            QCOMPARE(model.index(r, 3).data(ColumnNameRole).toString(), QStringLiteral("Well ID"));
            const QMap<QString, double> values = rawSignalsOf(data, expected.well, analyte);
            for (int s = 0; s < signalTitles.size(); ++s) {
                const QModelIndex cell = model.index(r, 4 + s);
                QCOMPARE(cell.data(ColumnNameRole).toString(), signalTitles.at(s));
                COMPARE_DOUBLE(cell.data().toDouble(), values.value(signalTitles.at(s)), 1e-12);
                QCOMPARE(cell.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
            }
            QCOMPARE(model.index(r, 9).data(Qt::CheckStateRole).toInt(),
                int(excluded ? Qt::Checked : Qt::Unchecked));
            QCOMPARE(model.index(r, 10).data().toString(), reason);
            // Identity and exclusion roles must answer in every column, not just in the one that
            // displays the value, so that a caller can ask whichever cell it holds.
            for (int c = 0; c <= last; ++c) {
                const QModelIndex cell = model.index(r, c);
                QCOMPARE(cell.data(AnalyteNameRole).toString(), name);
                QCOMPARE(cell.data(AnalyteIdRole).toInt(), analyte);
                QCOMPARE(cell.data(PlateIdRole).toInt(), expected.plateId);
                QCOMPARE(cell.data(WellLocationRole).value<CWellLocation>(), expected.well);
                QCOMPARE(cell.data(ExcludedRole).toBool(), excluded);
                // An excluded row is struck out but for its reason.
                QCOMPARE(cell.data(Qt::FontRole).value<QFont>().strikeOut(), excluded && c != last);
            }
            ++r;
        }
    }
}

// "limit" restates the rules as one bound for noiseBelow(), which gives the expected flags without
// the model's rule code. A limit of 0.0 marks rows where no cell may be flagged: the rule is
// inactive, belongs to another data type, or names the signal in another letter case.
void tst_SingleAnalyteRawDataTableModel::flagRules_data()
{
    QTest::addColumn<FlagRuleMap>("rules");
    QTest::addColumn<double>("limit");
    QTest::addColumn<QString>("toolTip");
    const QString type = QStringLiteral("RovurIRI");
    using R = FlagDataRule;
    QTest::newRow("active rule") << noiseBelow5() << 5.0 << "Noise is < 5.000";
    QTest::newRow("inactive rule") << FlagRuleMap { { type, { R("Noise", R::LessThan, 5.0, false) } } } << 0.0
                                   << "";
    QTest::newRow("rule of another data type")
        << FlagRuleMap { { QStringLiteral("Generic"), { R("Noise", R::LessThan, 5.0) } } } << 0.0 << "";
    QTest::newRow("other letter case")
        << FlagRuleMap { { type, { R("noise", R::LessThan, 5.0) } } } << 0.0 << "";
    // Both match below 5: the first in list order writes the text.
    QTest::newRow("first of two matching rules")
        << FlagRuleMap { { type, { R("Noise", R::LessThan, 5.5), R("Noise", R::LessThan, 5.0) } } } << 5.5
        << "Noise is < 5.500";
    // The inactive rule must be passed over, or values between 4.3 and 6 would be flagged as well.
    // The limit is 4.31 and not 4.3 because the active rule includes 4.3 itself, while the limit
    // is meant as a bound to stay below.
    QTest::newRow("inactive first, active second")
        << FlagRuleMap { { type, { R("Noise", R::LessThan, 6.0, false), R("Noise", R::LessOrEqual, 4.3) } } }
        << 4.31 << "Noise is <= 4.300";
}

// Compares the Noise cell of every row with noiseBelow() and then the row's flag state. A flagged
// cell must have a tool tip and an icon, and an unflagged one neither.
void tst_SingleAnalyteRawDataTableModel::flagRules()
{
    QFETCH(FlagRuleMap, rules);
    QFETCH(double, limit);
    QFETCH(QString, toolTip);
    auto test = rawTest(rules);
    SingleAnalyteRawDataTableModel model(test);
    const int noise = columnOf(model, "Noise");
    int flaggedRows = 0;
    for (int r = 0; r < model.rowCount(); ++r) {
        const CWellLocation well = model.index(r, 2).data(WellLocationRole).value<CWellLocation>();
        const int analyte = model.index(r, 0).data(AnalyteIdRole).toInt();
        const bool expected = noiseBelow(well, analyte, limit);
        const QModelIndex cell = model.index(r, noise);
        QCOMPARE(cell.data(FlaggedRole).toBool(), expected);
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(), expected ? toolTip : QString());
        QCOMPARE(cell.data(Qt::DecorationRole).value<QIcon>().isNull(), !expected);
        // No other column has a rule.
        for (int c = 4; c < model.excludeColumn(); ++c) {
            if (c != noise)
                QVERIFY(!model.index(r, c).data(FlaggedRole).toBool());
        }
        // Three states come from two facts: 2 is no flag, 1 is a flag on an already excluded row,
        // and 0 is a flag still open. An excluded row without a flag is thus 2, not 1.
        const bool excluded = model.index(r, 0).data(ExcludedRole).toBool();
        QCOMPARE(model.index(r, 0).data(FlagStateRole).toInt(), !expected ? 2 : excluded ? 1 : 0);
        flaggedRows += expected;
    }
    // A fixed point beside the computed expectations: should the helper and the model drift the
    // same way, the known value 4.9 would still have to be flagged under 5.0.
    if (limit == 5.0) {
        // Plate 1 C1 holds 4.9 for IL-6, just below the limit.
        bool seen = false;
        for (int r = 0; r < model.rowCount(); ++r) {
            if (model.index(r, 2).data().toString() == "C1"
                && model.index(r, 1).data().toString() == plate96Name()
                && model.index(r, 0).data(AnalyteIdRole).toInt() == il6) {
                COMPARE_DOUBLE(model.index(r, noise).data().toDouble(), 4.9, 1e-12);
                QVERIFY(model.index(r, noise).data(FlaggedRole).toBool());
                seen = true;
            }
        }
        // Without this check the loop above would pass silently if no row matched plate, well and
        // analyte.
        QVERIFY(seen);
    }
    // Guards against an empty proof: a row with a positive limit must flag at least one cell, and
    // a row with limit 0.0 must flag none.
    QCOMPARE(flaggedRows > 0, limit > 0.0);
}

// Sorting the Flag column through the proxy must follow the state number: ascending puts open
// flags (0) first, then flags of excluded wells (1), then rows without a flag (2).
void tst_SingleAnalyteRawDataTableModel::flagStateOrder()
{
    auto test = rawTest(noiseBelow5());
    SingleAnalyteRawDataTableModel model(test);
    AnalyteFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (Qt::SortOrder order : { Qt::AscendingOrder, Qt::DescendingOrder }) {
        proxy.sort(0, order);
        QList<int> states;
        for (int r = 0; r < proxy.rowCount(); ++r)
            states.append(proxy.index(r, 0).data(FlagStateRole).toInt());
        // Every state is present: open flags, flags of excluded wells (C1 IL-6, A5 TNF-a), none.
        QVERIFY(states.contains(0) && states.contains(1) && states.contains(2));
        // The expected order is the proxy's own list, sorted as plain numbers and turned round for
        // descending: 2, 0, 1, 0 becomes 0, 0, 1, 2 or 2, 1, 0, 0. Rows of equal state may
        // therefore come in any order.
        QList<int> sorted = states;
        std::sort(sorted.begin(), sorted.end());
        if (order == Qt::DescendingOrder)
            std::reverse(sorted.begin(), sorted.end());
        QCOMPARE(states, sorted);
    }
    // The icons follow the state.
    for (int r = 0; r < model.rowCount(); ++r) {
        const int state = model.index(r, 0).data(FlagStateRole).toInt();
        QCOMPARE(model.index(r, 0).data(Qt::DecorationRole).value<QIcon>().isNull(), state == 2);
    }
}

// A rule change must alter the marks in place. A reset would invalidate the indexes that views
// hold, and with them selection and current cell.
void tst_SingleAnalyteRawDataTableModel::ruleChangeRemarksWithoutRebuild()
{
    auto test = rawTest({});
    SingleAnalyteRawDataTableModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The spies are attached after the model is built, so they count just what the rule changes
    // cause.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // A persistent index becomes invalid on a model reset, so its validity below is a second
    // proof, beside the signal counts, that the rows were kept.
    const QPersistentModelIndex first = model.index(0, columnOf(model, "Noise"));

    test->userConfiguration()->setAutoFlagRules(noiseBelow5());
    QCOMPARE(resets.count(), 0);
    QCOMPARE(removed.count(), 0);
    // One signal for the whole pass, however many cells changed.
    QCOMPARE(changed.count(), 1);
    QVERIFY(first.isValid());
    int flagged = 0;
    for (int r = 0; r < model.rowCount(); ++r)
        flagged += model.index(r, columnOf(model, "Noise")).data(FlaggedRole).toBool();
    QVERIFY(flagged > 0);

    // The same rules again change nothing and announce nothing.
    changed.clear();
    // Taking the rules away must also clear marks set before: the Noise flags go and every row
    // returns to state 2, again with a single signal.
    test->userConfiguration()->setAutoFlagRules({});
    QCOMPARE(changed.count(), 1);
    for (int r = 0; r < model.rowCount(); ++r) {
        QVERIFY(!model.index(r, columnOf(model, "Noise")).data(FlaggedRole).toBool());
        QCOMPARE(model.index(r, 0).data(FlagStateRole).toInt(), 2);
    }
    changed.clear();
    // Nothing has changed since the last pass, so running it again must find no difference and
    // stay silent.
    model.determineFlaggedWells();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(resets.count(), 0);
}

// An empty name means every analyte. The lower-case "il-6" differs from the real name in case
// alone, which shows that names are matched exactly.
void tst_SingleAnalyteRawDataTableModel::excludeFlagged_data()
{
    QTest::addColumn<QString>("analyte");
    QTest::newRow("all analytes") << QString();
    QTest::newRow("IL-6") << il6Name();
    QTest::newRow("TNF-a") << tnfName();
    QTest::newRow("no such analyte") << QStringLiteral("il-6");
}

// Excludes flagged wells in one command, then goes through undo, redo and undo again, checking the
// document after each step.
void tst_SingleAnalyteRawDataTableModel::excludeFlagged()
{
    QFETCH(QString, analyte);
    auto test = rawTest(noiseBelow5());
    SingleAnalyteRawDataTableModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QUndoStack* stack = test->undoStack();
    const QList<ExpectedWell> wells = measuredWells();

    // Reads the document afresh at each call, not the table, so the result shows what was stored
    // and not what is displayed.
    auto state = [&](const ExpectedWell& w, int id) {
        const CWellData data = test->plates()->byId(w.plateId)->well(w.well);
        return qMakePair(data.isOutlier(id), data.outlierReason(id));
    };
    // What each well and analyte must hold after the exclusion and after its undo.
    auto check = [&](bool done) {
        for (const ExpectedWell& w : wells) {
            for (int id : { il6, tnf }) {
                const QString name = id == il6 ? il6Name() : tnfName();
                const QString before = fixtureReason(w.plateId, w.well, id);
                const bool taken
                    = done && (analyte.isEmpty() || analyte == name) && noiseBelow(w.well, id, 5.0);
                const auto now = state(w, id);
                if (!before.isEmpty())
                    QCOMPARE(now, qMakePair(true, before)); // "pipetting" and "bubble" stay as they were
                else if (taken)
                    QCOMPARE(now, qMakePair(true, QStringLiteral("Noise is < 5.000")));
                else
                    QCOMPARE(now, qMakePair(false, QString()));
            }
        }
    };

    const bool expectsCommand = analyte != QStringLiteral("il-6");
    // The return value and the undo stack must agree: true comes with exactly one new command for
    // all wells together, false with none.
    QCOMPARE(model.removeFlagged(analyte), expectsCommand);
    QCOMPARE(stack->count(), expectsCommand ? 1 : 0);
    if (!expectsCommand)
        return;
    QCOMPARE(stack->text(0), QStringLiteral("Exclude Flagged Wells"));
    check(true);
    // The table was rebuilt: the excluded rows are now struck out with the check-mark state.
    for (int r = 0; r < model.rowCount(); ++r) {
        const bool flagged = model.index(r, columnOf(model, "Noise")).data(FlaggedRole).toBool();
        const bool excluded = model.index(r, 0).data(ExcludedRole).toBool();
        QCOMPARE(model.index(r, model.excludeColumn()).data(Qt::CheckStateRole).toInt(),
            int(excluded ? Qt::Checked : Qt::Unchecked));
        // State 1 is right both for wells excluded just now and for those the fixture had excluded
        // before. With one analyte chosen, flagged rows of the other are left out of this check,
        // as they may still be open.
        if (flagged && (analyte.isEmpty() || model.index(r, 0).data(AnalyteNameRole) == analyte))
            QCOMPARE(model.index(r, 0).data(FlagStateRole).toInt(), 1);
    }
    stack->undo();
    check(false);
    stack->redo();
    check(true);
    // The second undo shows that the command still restores the old state after it has been
    // redone, including the reasons that were there before.
    stack->undo();
    check(false);
}

// A flagged cell counts for the command only while its row is not yet excluded. With every flagged
// row excluded beforehand, removeFlagged() must return false and leave the stack alone.
void tst_SingleAnalyteRawDataTableModel::excludeFlaggedNothingFlagged()
{
    // Every flagged cell already excluded: nothing left to exclude, nothing pushed.
    FlagRuleMap rules { { QStringLiteral("RovurIRI"),
        { FlagDataRule(QStringLiteral("Noise"), FlagDataRule::Equal, 4.9) } } };
    auto test = rawTest(rules);
    SingleAnalyteRawDataTableModel model(test);
    // Only C1 IL-6 holds 4.9 among the rows of IL-6; exclude the IL-6 4.9 wells first by hand.
    for (int r = 0; r < model.rowCount(); ++r) {
        // Rows that are already excluded are skipped, since setting the same check state again is
        // refused and would fail the QVERIFY. Indexes are asked for anew at each use, so none has
        // to outlive the edit.
        if (model.index(r, columnOf(model, "Noise")).data(FlaggedRole).toBool()
            && !model.index(r, 0).data(ExcludedRole).toBool())
            QVERIFY(model.setData(model.index(r, model.excludeColumn()), Qt::Checked, Qt::CheckStateRole));
    }
    // The edits above leave their own steps on the stack, so the count is compared with this value
    // and not with zero.
    const int steps = test->undoStack()->count();
    QVERIFY(!model.removeFlagged(QString()));
    QCOMPARE(test->undoStack()->count(), steps);
}

// The role also decides the column in edits(): the check state goes to Exclude, text to Exclude
// Reason. A row with accepted false must leave the well excluded for "pipetting" and push nothing.
void tst_SingleAnalyteRawDataTableModel::edits_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("undoText");
    QTest::addColumn<bool>("excludedAfter");
    QTest::addColumn<QString>("reasonAfter");
    // Plate 1 A5 for TNF-a: excluded for "pipetting".
    QTest::newRow("uncheck restores") << int(Qt::CheckStateRole) << QVariant(int(Qt::Unchecked)) << true
                                      << "Modify Outliers" << false << "";
    QTest::newRow("same check state")
        << int(Qt::CheckStateRole) << QVariant(int(Qt::Checked)) << false << "" << true << "pipetting";
    // The longest reason taken is 100 characters. The next row has one more and must be refused
    // whole, not cut to fit.
    QTest::newRow("reason of 100 characters") << int(Qt::EditRole) << QVariant(QString(100, QLatin1Char('r')))
                                              << true << "Change Outlier Reason" << true << QString(100, 'r');
    QTest::newRow("reason of 101 characters refused")
        << int(Qt::EditRole) << QVariant(QString(101, 'r')) << false << "" << true << "pipetting";
    QTest::newRow("same reason") << int(Qt::EditRole) << QVariant(QStringLiteral("pipetting")) << false << ""
                                 << true << "pipetting";
}

// Makes one edit on a fresh document, then checks the return value, the undo stack, the stored
// well and the displayed row against each other.
void tst_SingleAnalyteRawDataTableModel::edits()
{
    QFETCH(int, role);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QString, undoText);
    QFETCH(bool, excludedAfter);
    QFETCH(QString, reasonAfter);
    auto test = buildWithRawData();
    SingleAnalyteRawDataTableModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The row is searched for, not written as a number, because it depends on the order of the
    // wells. Location alone is not enough: A5 has a row per analyte and may exist on another plate
    // too.
    int row = -1;
    for (int r = 0; r < model.rowCount() && row < 0; ++r) {
        if (model.index(r, 2).data().toString() == "A5"
            && model.index(r, 0).data(AnalyteIdRole).toInt() == tnf
            && model.index(r, 0).data(PlateIdRole).toInt() == plate96)
            row = r;
    }
    QVERIFY(row >= 0);
    const int column = role == Qt::CheckStateRole ? model.excludeColumn() : model.excludeReasonColumn();
    QCOMPARE(model.setData(model.index(row, column), value, role), accepted);
    QCOMPARE(test->undoStack()->count(), accepted ? 1 : 0);
    if (accepted)
        QCOMPARE(test->undoStack()->text(0), undoText);
    // Fetched after the edit on purpose: the well is held by value here, and a copy taken earlier
    // would not show the change.
    const CWellData well = test->plates()->byId(plate96)->well(CWellLocation("A5"));
    QCOMPARE(well.isOutlier(tnf), excludedAfter);
    QCOMPARE(well.outlierReason(tnf), reasonAfter);
    // The table shows what the test holds.
    QCOMPARE(model.index(row, model.excludeReasonColumn()).data().toString(), reasonAfter);
    QCOMPARE(model.index(row, 0).data(ExcludedRole).toBool(), excludedAfter);
    // Other columns take no edit.
    QVERIFY(!model.setData(model.index(row, 4), 1.0, Qt::EditRole));
    // The right column with the wrong role is refused as well, so column and role must fit
    // together.
    QVERIFY(!model.setData(model.index(row, model.excludeReasonColumn()), "x", Qt::CheckStateRole));
}

// The right to exclude data governs the flags of the cells as well as both edits and the bulk
// exclusion. Cells stay selectable and enabled without it, so the table can still be read.
void tst_SingleAnalyteRawDataTableModel::withoutPermission()
{
    auto policy = PermissionPolicy::without(SecurityPolicy::ExcludeData);
    auto test = rawTest(noiseBelow5(), policy);
    SingleAnalyteRawDataTableModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (int c = 0; c < model.columnCount(); ++c)
        QCOMPARE(model.flags(model.index(0, c)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QVERIFY(!model.setData(model.index(0, model.excludeColumn()), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(!model.setData(model.index(0, model.excludeReasonColumn()), "typo", Qt::EditRole));
    QVERIFY(!model.removeFlagged(QString()));
    // One check for the three refused calls above: none of them may have left a command.
    QCOMPARE(test->undoStack()->count(), 0);

    // The right is granted to the same policy object while the model exists, and the next flags()
    // call must already show it. The model may therefore not keep the answer from when it was
    // built.
    policy->grant(SecurityPolicy::ExcludeData);
    QCOMPARE(model.flags(model.index(0, model.excludeColumn())),
        Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    QCOMPARE(model.flags(model.index(0, model.excludeReasonColumn())),
        Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
    // Even with the right, a signal column gains nothing: measured values are never editable.
    QCOMPARE(model.flags(model.index(0, 4)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

// Unlike a rule change, a new plate name is answered with a full rebuild. It must happen once,
// show the new name and keep the number of rows.
void tst_SingleAnalyteRawDataTableModel::plateRenameRebuilds()
{
    auto test = buildWithRawData();
    SingleAnalyteRawDataTableModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QVERIFY(test->plates()->rename(plate96, QStringLiteral("Plate A"), false));
    QCOMPARE(resets.count(), 1);
    // Row 0 belongs to the renamed plate, and a new index is made because the reset has
    // invalidated earlier ones.
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Plate A"));
    QCOMPARE(model.rowCount(), int(measuredWells().size()) * 2);
}

// Supplies main() with an application object and runs the slots. The .moc include after it is
// needed because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_SingleAnalyteRawDataTableModel)
#include "tst_singleanalyterawdatatablemodel.moc"
