/*
 * Checks the raw data table, which has one row per measured well and signal name and one column
 * per analyte between four leading columns and a closing Exclude column. Each test builds its own
 * document, puts a model on it and compares cells, flags and the undo stack with what the shared
 * fixture predicts. Documents from rawTest also carry an auto-flag rule, which the flag, removal
 * and permission tests use. Edits go through the model, and their effect is then read back from
 * the document.
 */
#include "../common/PermissionPolicy.h"
#include "../common/RawDataExpectations.h"
#include "AnalyteFilterProxyModel.h"
#include "CAnalytes.h"
#include "CPlates.h"
#include "CustomDataRole.h"
#include "FlagDataRule.h"
#include "FuzzyCompare.h"
#include "MultiAnalyteRawDataModel.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

using namespace TestDocumentFixture;
using namespace RawDataExpectations;

class tst_MultiAnalyteRawDataModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void titlesAndRows();
    void emptyDocuments_data();
    void emptyDocuments();
    void excludeStates_data();
    void excludeStates();
    void flagsAndStates();
    void removeAllFlagged_data();
    void removeAllFlagged();
    void checkExcludesEveryAnalyte();
    void withoutPermission();
    void analyteRenameKeepsColumns();
};

namespace {

// Kept in key order, because titlesAndRows walks this list in step with the model's rows. Order is
// by character code: "SNR" comes before "Scan Mode" since 'N' sorts before 'c'.
const QStringList signalNames { "Defects", "Noise", "Response", "SNR", "Scan Mode" };

// The rules are keyed by data type, and the same string is given to setDataType, which ties the
// Noise rule to this document. The rule flags a Noise value below 5.0, such as 4.9.
QSharedPointer<CTest> rawTest(QSharedPointer<SecurityPolicy> policy = {})
{
    auto test = buildWithRawData(std::move(policy));
    test->setDataType(QStringLiteral("RovurIRI"));
    test->userConfiguration()->setAutoFlagRules({ { QStringLiteral("RovurIRI"),
        { FlagDataRule(QStringLiteral("Noise"), FlagDataRule::LessThan, 5.0) } } });
    return test;
}

// Scans from the top and returns the first row whose plate id, well text and signal name all
// match, or -1 if none does. The signal name is read from column 4, the first analyte column, so
// the document needs at least one analyte.
int rowOf(const QAbstractItemModel& model, int plateId, const QString& well, const QString& signal)
{
    for (int r = 0; r < model.rowCount(); ++r) {
        if (model.index(r, 0).data(PlateIdRole).toInt() == plateId
            && model.index(r, 2).data().toString() == well
            && model.index(r, 4).data(ColumnNameRole).toString() == signal)
            return r;
    }
    return -1;
}

} // namespace

void tst_MultiAnalyteRawDataModel::titlesAndRows()
{
    auto test = buildWithRawData();
    MultiAnalyteRawDataModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList titles;
    for (int c = 0; c < model.columnCount(); ++c)
        titles.append(model.headerData(c, Qt::Horizontal).toString());
    // Four leading columns, two analytes and Exclude give seven, so the analytes take columns 4
    // and 5 and Exclude takes 6.
    QCOMPARE(
        titles, QStringList({ "Flag", "Plate", "Location", "Well ID", il6Name(), tnfName(), "Exclude" }));
    QCOMPARE(model.statisticColumn(), 4);
    QCOMPARE(model.excludeColumn(), 6);

    // One row per measured grouped well and raw signal name, names in key order.
    const QList<ExpectedWell> wells = measuredWells();
    QCOMPARE(model.rowCount(), int(wells.size() * signalNames.size()));
    // r runs on across wells and names, so the order of the rows is checked along with their
    // contents.
    int r = 0;
    for (const ExpectedWell& w : wells) {
        const CWellData data = test->plates()->byId(w.plateId)->well(w.well);
        for (const QString& name : signalNames) {
            QCOMPARE(model.index(r, 1).data().toString(), w.plateName);
            QCOMPARE(model.index(r, 2).data().toString(), w.well.toString());
            QCOMPARE(model.index(r, 3).data().toInt(), data.replicateGroup());
            for (int a = 0; a < 2; ++a) {
                const int id = a == 0 ? il6 : tnf;
                const QModelIndex cell = model.index(r, 4 + a);
                QCOMPARE(cell.data(ColumnNameRole).toString(), name);
                QCOMPARE(cell.data(AnalyteIdRole).toInt(), id);
                COMPARE_DOUBLE(cell.data().toDouble(), rawSignalsOf(data, w.well, id).value(name), 1e-12);
                // An empty fixture reason means the analyte is not excluded in this well, so
                // exclusion is compared per analyte and not per well.
                QCOMPARE(cell.data(ExcludedRole).toBool(), !fixtureReason(w.plateId, w.well, id).isEmpty());
            }
            // Plate and well can be asked of any column, not only those that display them; rowOf
            // and flagsAndStates read them from column 0.
            for (int c = 0; c < model.columnCount(); ++c) {
                QCOMPARE(model.index(r, c).data(PlateIdRole).toInt(), w.plateId);
                QCOMPARE(model.index(r, c).data(WellLocationRole).value<CWellLocation>(), w.well);
            }
            ++r;
        }
    }
}

// Five columns are there whatever the document holds, and each analyte adds one: 5 + 2 = 7, 5 + 0
// = 5 and 5 + 1 = 6.
void tst_MultiAnalyteRawDataModel::emptyDocuments_data()
{
    QTest::addColumn<int>("document");
    QTest::addColumn<int>("columns");
    QTest::newRow("no raw values") << 0 << 7;
    QTest::newRow("no analytes") << 1 << 5;
    QTest::newRow("no plates") << 2 << 6;
}

void tst_MultiAnalyteRawDataModel::emptyDocuments()
{
    QFETCH(int, document);
    QFETCH(int, columns);
    QSharedPointer<CTest> test;
    if (document == 0) {
        test = build();
    } else {
        test = newTest();
        if (document == 1)
            test->plates()->add(plate96Name());
        else
            test->analytes()->add(il6Name());
    }
    MultiAnalyteRawDataModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.columnCount(), columns);
    QCOMPARE(model.rowCount(), 0);
}

// A check state of -1 is no Qt::CheckState value; it marks a well that must have no row at all.
void tst_MultiAnalyteRawDataModel::excludeStates_data()
{
    QTest::addColumn<int>("plateId");
    QTest::addColumn<QString>("well");
    QTest::addColumn<int>("checkState");
    QTest::addColumn<bool>("allStruck");
    QTest::newRow("excluded for both analytes") << plate96 << "C1" << int(Qt::Checked) << true;
    QTest::newRow("excluded for one of two") << plate96 << "A5" << int(Qt::PartiallyChecked) << false;
    QTest::newRow("not excluded") << plate96 << "A1" << int(Qt::Unchecked) << false;
    QTest::newRow("one of two on the large plate") << plate384 << "J17" << -1 << false;
}

void tst_MultiAnalyteRawDataModel::excludeStates()
{
    QFETCH(int, plateId);
    QFETCH(QString, well);
    QFETCH(int, checkState);
    QFETCH(bool, allStruck);
    auto test = buildWithRawData();
    MultiAnalyteRawDataModel model(test);
    const int row = rowOf(model, plateId, well, "Noise");
    // J17 was not measured: no rows.
    if (checkState < 0) {
        QCOMPARE(row, -1);
        return;
    }
    // Needed before the reads below: an invalid index yields an invalid QVariant, whose toInt() is
    // 0, the same number as Qt::Unchecked, so a missing row could pass for one that is not
    // excluded.
    QVERIFY(row >= 0);
    QCOMPARE(model.index(row, model.excludeColumn()).data(Qt::CheckStateRole).toInt(), checkState);
    QCOMPARE(model.index(row, 0).data(ExcludedRole).toBool(), allStruck);
    for (int c = 0; c < model.columnCount(); ++c) {
        // For A5 just one of the columns 4 and 5 is struck out, while for C1 the whole row is, the
        // plate and Exclude cells included.
        const bool analyteExcluded = c >= 4 && c < 6 && model.index(row, c).data(ExcludedRole).toBool();
        QCOMPARE(
            model.index(row, c).data(Qt::FontRole).value<QFont>().strikeOut(), allStruck || analyteExcluded);
    }
}

// Works out the expected flag state of every row from its two analyte cells. The rule names Noise,
// so the other four rows of a well must stay without flag or tooltip even where its noise is low.
void tst_MultiAnalyteRawDataModel::flagsAndStates()
{
    auto test = rawTest();
    MultiAnalyteRawDataModel model(test);
    for (int r = 0; r < model.rowCount(); ++r) {
        const CWellLocation well = model.index(r, 0).data(WellLocationRole).value<CWellLocation>();
        const bool noiseRow = model.index(r, 4).data(ColumnNameRole).toString() == "Noise";
        bool open = false;
        bool closed = false;
        for (int a = 0; a < 2; ++a) {
            const int id = a == 0 ? il6 : tnf;
            const QModelIndex cell = model.index(r, 4 + a);
            const bool expected = noiseRow && noiseBelow(well, id, 5.0);
            QCOMPARE(cell.data(FlaggedRole).toBool(), expected);
            QCOMPARE(cell.data(Qt::ToolTipRole).toString(),
                expected ? QStringLiteral("Noise is < 5.000") : QString());
            if (expected)
                (cell.data(ExcludedRole).toBool() ? closed : open) = true;
        }
        // Open wins over closed: one flagged analyte still included gives 0 even if the other is
        // excluded. State 1 means every flagged analyte is excluded, and 2 that none is flagged.
        QCOMPARE(model.index(r, 0).data(FlagStateRole).toInt(), open ? 0 : closed ? 1 : 2);
    }
    // Plate 1 C1: IL-6 flagged (4.9) but excluded, TNF-a not flagged: the check-mark state.
    QCOMPARE(model.index(rowOf(model, plate96, "C1", "Noise"), 0).data(FlagStateRole).toInt(), 1);
}

// The only rule is on Noise, so SNR has nothing flagged, and the call must then return false and
// push nothing.
void tst_MultiAnalyteRawDataModel::removeAllFlagged_data()
{
    QTest::addColumn<QString>("statistic");
    QTest::addColumn<bool>("pushes");
    QTest::newRow("every name") << QString() << true;
    QTest::newRow("Noise") << QStringLiteral("Noise") << true;
    QTest::newRow("a name without flags") << QStringLiteral("SNR") << false;
}

void tst_MultiAnalyteRawDataModel::removeAllFlagged()
{
    QFETCH(QString, statistic);
    QFETCH(bool, pushes);
    auto test = rawTest();
    MultiAnalyteRawDataModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.removeAllFlagged(statistic), pushes);
    // However many wells are flagged, their exclusion is a single undo step.
    QCOMPARE(test->undoStack()->count(), pushes ? 1 : 0);
    if (!pushes)
        return;
    QCOMPARE(test->undoStack()->text(0), QStringLiteral("Exclude Flagged Wells"));
    // A failed QCOMPARE by default returns from this lambda and not from the test, so later steps
    // still run and may report more failures.
    auto check = [&](bool done) {
        for (const ExpectedWell& w : measuredWells()) {
            const CWellData data = test->plates()->byId(w.plateId)->well(w.well);
            for (int id : { il6, tnf }) {
                const QString before = fixtureReason(w.plateId, w.well, id);
                // A reason that was there before is kept: IL-6 in C1 of plate 1 has noise 4.9,
                // below the limit, yet must still show its earlier reason.
                if (!before.isEmpty())
                    QCOMPARE(data.outlierReason(id), before);
                else
                    QCOMPARE(data.outlierReason(id),
                        done && noiseBelow(w.well, id, 5.0) ? QStringLiteral("Noise is < 5.000") : QString());
                QCOMPARE(data.isOutlier(id), !data.outlierReason(id).isEmpty());
            }
        }
    };
    check(true);
    test->undoStack()->undo();
    check(false);
    test->undoStack()->redo();
    check(true);
}

// A5 starts with one of its two analytes excluded. Ticking the box on a single signal row excludes
// the well for both, and clearing it includes both again.
void tst_MultiAnalyteRawDataModel::checkExcludesEveryAnalyte()
{
    auto test = buildWithRawData();
    MultiAnalyteRawDataModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    int row = rowOf(model, plate96, "A5", "Response");
    QVERIFY(model.setData(model.index(row, model.excludeColumn()), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(test->undoStack()->text(0), QStringLiteral("Modify Outliers"));
    CWellData data = test->plates()->byId(plate96)->well(CWellLocation("A5"));
    QVERIFY(data.isOutlier(il6) && data.isOutlier(tnf));
    row = rowOf(model, plate96, "A5", "Response");
    QCOMPARE(model.index(row, model.excludeColumn()).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Same state again: nothing.
    QVERIFY(!model.setData(model.index(row, model.excludeColumn()), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(model.setData(model.index(row, model.excludeColumn()), Qt::Unchecked, Qt::CheckStateRole));
    data = test->plates()->byId(plate96)->well(CWellLocation("A5"));
    QVERIFY(!data.isOutlier(il6) && !data.isOutlier(tnf));
    // Two accepted edits make two steps; the repeated tick in between left none.
    QCOMPARE(test->undoStack()->count(), 2);
    // Value cells take no edits.
    QVERIFY(!model.setData(model.index(row, 4), 3.0, Qt::EditRole));
}

// rawTest has flagged cells, and removeAllFlagged succeeds on such a document when permitted, so
// the false returned here comes from the missing permission. Granting it later changes the flags
// of the same model, so the permission may not be settled once at construction.
void tst_MultiAnalyteRawDataModel::withoutPermission()
{
    auto policy = PermissionPolicy::without(SecurityPolicy::ExcludeData);
    auto test = rawTest(policy);
    MultiAnalyteRawDataModel model(test);
    for (int c = 0; c < model.columnCount(); ++c)
        QCOMPARE(model.flags(model.index(0, c)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QVERIFY(!model.setData(model.index(0, model.excludeColumn()), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(!model.removeAllFlagged(QString()));
    QCOMPARE(test->undoStack()->count(), 0);
    policy->grant(SecurityPolicy::ExcludeData);
    QCOMPARE(model.flags(model.index(0, model.excludeColumn())),
        Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
}

// Renaming resets the model once and leaves its shape alone: IL-6 stays in column 4 under its new
// title. Indexes taken before the rename are invalid after the reset.
void tst_MultiAnalyteRawDataModel::analyteRenameKeepsColumns()
{
    auto test = buildWithRawData();
    MultiAnalyteRawDataModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    const int rows = model.rowCount();
    QVERIFY(test->analytes()->rename(il6, QStringLiteral("IL-6 (h)"), false));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(model.columnCount(), 7);
    QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("IL-6 (h)"));
}

QTEST_MAIN(tst_MultiAnalyteRawDataModel)
#include "tst_multianalyterawdatamodel.moc"
