/*
 * Checks the table of excluded wells, which has a row for each pair of well and analyte that is
 * left out of the evaluation. The model reads its rows from the plates of the test, and its edits
 * go back as steps on the test's undo stack, after which the table shows the new state. Restoring
 * a well therefore removes its row and undo brings it back. Since rows come and go, the tests find
 * them by well and analyte or compare the whole table as text. Edits also depend on the permission
 * policy that the document was built with.
 */
#include "../common/PermissionPolicy.h"
#include "../common/TestDocumentFixture.h"
#include "AnalyteFilterProxyModel.h"
#include "CPlates.h"
#include "CustomDataRole.h"
#include "SingleAnalyteExcludedWellsModel.h"

#include <QAbstractItemModelTester>
#include <QTest>
#include <QUndoStack>

using namespace TestDocumentFixture;

class tst_SingleAnalyteExcludedWellsModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the fixture is ready before a document is
    // built.
    void initTestCase() { startUp(); }
    void rows();
    void noExclusions();
    void edits_data();
    void edits();
    void restoreWells();
    void withoutPermission();
    void analyteRename();
};

namespace {

// Plate, well, analyte name, reason of every row, in row order.
QStringList rowTexts(const QAbstractItemModel& model)
{
    // The analyte has no column of its own and is read through a role of column 0. A row becomes
    // one string such as "Plate 1|A5|TNF-a|pipetting", which makes a mismatch easy to read.
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts.append(QStringList { model.index(r, 0).data().toString(), model.index(r, 1).data().toString(),
            model.index(r, 0).data(AnalyteNameRole).toString(), model.index(r, 6).data().toString() }
                         .join(QLatin1Char('|')));
    return texts;
}

// Well and analyte are both needed, since C1 has a row for IL-6 and another for TNF-a. The plate
// is not compared and the first match wins, so use a well that occurs on one plate only. Without a
// match the result is -1, which gives an invalid index.
int rowOf(const QAbstractItemModel& model, const QString& well, int analyteId)
{
    for (int r = 0; r < model.rowCount(); ++r) {
        if (model.index(r, 1).data().toString() == well
            && model.index(r, 0).data(AnalyteIdRole).toInt() == analyteId)
            return r;
    }
    return -1;
}

} // namespace

void tst_SingleAnalyteExcludedWellsModel::rows()
{
    auto test = buildWithRawData();
    SingleAnalyteExcludedWellsModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList titles;
    for (int c = 0; c < model.columnCount(); ++c)
        titles.append(model.headerData(c, Qt::Horizontal).toString());
    QCOMPARE(
        titles, QStringList({ "Plate", "Location", "Well ID", "Group", "Sample ID", "Exclude", "Reason" }));
    // Plates in order, wells row by row, analytes in order; H12 (in no group) is left out.
    QCOMPARE(rowTexts(model),
        QStringList({ "Plate 1|A5|TNF-a|pipetting", "Plate 1|C1|IL-6|bubble", "Plate 1|C1|TNF-a|bubble",
            "Plate 2|J17|TNF-a|clot" }));
    const int a5 = rowOf(model, "A5", tnf);
    const CWellData well = test->plates()->byId(plate96)->well(CWellLocation("A5"));
    // "Well ID" shows the number of the well's replicate group, not its position on the plate.
    QCOMPARE(model.index(a5, 2).data().toInt(), well.replicateGroup());
    QCOMPARE(model.index(a5, 3).data().toString(), unknown96());
    QCOMPARE(model.index(a5, 4).data().toString(), QStringLiteral("S-01"));
    // A listed well is an excluded one, so its box is checked; clearing the box restores the well.
    QCOMPARE(model.index(a5, 5).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model.index(a5, 6).data(Qt::EditRole).toString(), QStringLiteral("pipetting"));
    QCOMPARE(model.index(a5, 0).data(PlateIdRole).toInt(), plate96);
    QCOMPARE(model.index(a5, 0).data(WellLocationRole).value<CWellLocation>(), CWellLocation("A5"));

    // Shown one analyte at a time.
    AnalyteFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setAnalyteRowFilter(tnfName());
    // The IL-6 row of C1 drops out, which leaves A5, C1 and J17.
    QCOMPARE(proxy.rowCount(), 3);
}

void tst_SingleAnalyteExcludedWellsModel::noExclusions()
{
    auto test = build();
    SingleAnalyteExcludedWellsModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    // An empty selection is reported as not done and must not leave an empty step on the undo
    // stack.
    QVERIFY(!model.restoreWells({}));
    QCOMPARE(test->undoStack()->count(), 0);
}

void tst_SingleAnalyteExcludedWellsModel::edits_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("reasonAfter");
    QTest::addColumn<int>("rowsAfter");
    // 0 is Qt::Unchecked. The stored reason is cleared with the exclusion, and the table goes from
    // 4 rows to 3.
    QTest::newRow("uncheck restores, the row goes")
        << 5 << int(Qt::CheckStateRole) << QVariant(0) << true << "" << 3;
    // 2 is Qt::Checked, the state the row already has, so nothing changes and the edit is refused.
    QTest::newRow("same check state")
        << 5 << int(Qt::CheckStateRole) << QVariant(2) << false << "pipetting" << 4;
    QTest::newRow("reason") << 6 << int(Qt::EditRole) << QVariant("air bubble") << true << "air bubble" << 4;
    QTest::newRow("reason of 100 characters")
        << 6 << int(Qt::EditRole) << QVariant(QString(100, 'x')) << true << QString(100, 'x') << 4;
    // 100 characters is the longest reason accepted. A longer one is refused as a whole, not cut,
    // and the old reason stays.
    QTest::newRow("reason of 101 characters refused")
        << 6 << int(Qt::EditRole) << QVariant(QString(101, 'x')) << false << "pipetting" << 4;
    QTest::newRow("other column") << 4 << int(Qt::EditRole) << QVariant("S-99") << false << "pipetting" << 4;
}

void tst_SingleAnalyteExcludedWellsModel::edits()
{
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QString, reasonAfter);
    QFETCH(int, rowsAfter);
    auto test = buildWithRawData();
    SingleAnalyteExcludedWellsModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.setData(model.index(rowOf(model, "A5", tnf), column), value, role), accepted);
    QCOMPARE(model.rowCount(), rowsAfter);
    // Read from the plate and not from the table, because the row of A5 is gone once the well is
    // restored.
    QCOMPARE(test->plates()->byId(plate96)->well(CWellLocation("A5")).outlierReason(tnf), reasonAfter);
    QCOMPARE(test->undoStack()->count(), accepted ? 1 : 0);
    if (!accepted)
        return;
    // The check box and the reason text are separate commands, told apart by their undo texts.
    QCOMPARE(test->undoStack()->text(0),
        column == 5 ? QStringLiteral("Modify Outliers") : QStringLiteral("Change Outlier Reason"));
    test->undoStack()->undo();
    // Whichever edit was made, undo must give back all four rows, including a reason that
    // restoring the well had cleared.
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.index(rowOf(model, "A5", tnf), 6).data().toString(), QStringLiteral("pipetting"));
}

void tst_SingleAnalyteExcludedWellsModel::restoreWells()
{
    auto test = buildWithRawData();
    SingleAnalyteExcludedWellsModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The TNF-a rows: A5, C1 and J17 on two plates, one step.
    QModelIndexList rows;
    // The indexes are collected before the restore, since the restore removes rows and moves the
    // ones below.
    for (int r = 0; r < model.rowCount(); ++r) {
        if (model.index(r, 0).data(AnalyteIdRole).toInt() == tnf)
            rows.append(model.index(r, 5));
    }
    QVERIFY(model.restoreWells(rows));
    QCOMPARE(test->undoStack()->count(), 1);
    QCOMPARE(test->undoStack()->text(0), QStringLiteral("Modify Outliers"));
    // Exclusion is kept per analyte: C1 is restored for TNF-a but stays excluded for IL-6.
    QCOMPARE(rowTexts(model), QStringList({ "Plate 1|C1|IL-6|bubble" }));
    test->undoStack()->undo();
    QCOMPARE(rowTexts(model),
        QStringList({ "Plate 1|A5|TNF-a|pipetting", "Plate 1|C1|IL-6|bubble", "Plate 1|C1|TNF-a|bubble",
            "Plate 2|J17|TNF-a|clot" }));
}

void tst_SingleAnalyteExcludedWellsModel::withoutPermission()
{
    auto policy = PermissionPolicy::without(SecurityPolicy::ExcludeData);
    auto test = buildWithRawData(policy);
    SingleAnalyteExcludedWellsModel model(test);
    // Without the permission the check box and the reason lose their extra flags, but the rows can
    // still be read and selected.
    for (int c = 0; c < model.columnCount(); ++c)
        QCOMPARE(model.flags(model.index(0, c)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // The refusal must also hold for a direct call, as a caller may not have looked at the flags.
    QVERIFY(!model.setData(model.index(0, 5), 0, Qt::CheckStateRole));
    QVERIFY(!model.setData(model.index(0, 6), "other", Qt::EditRole));
    QVERIFY(!model.restoreWells({ model.index(0, 5) }));
    QCOMPARE(test->undoStack()->count(), 0);
    QCOMPARE(model.rowCount(), 4);
    // The permission is granted while the model exists; the same model must answer with the new
    // flags.
    policy->grant(SecurityPolicy::ExcludeData);
    QCOMPARE(
        model.flags(model.index(0, 5)), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    QCOMPARE(model.flags(model.index(0, 6)), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
}

void tst_SingleAnalyteExcludedWellsModel::analyteRename()
{
    auto test = buildWithRawData();
    SingleAnalyteExcludedWellsModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(test->analytes()->rename(tnf, QStringLiteral("TNF-alpha"), false));
    // The row is found by analyte id, which a rename leaves alone, so the name can be checked on
    // its own.
    QCOMPARE(model.index(rowOf(model, "J17", tnf), 0).data(AnalyteNameRole).toString(),
        QStringLiteral("TNF-alpha"));
}

QTEST_MAIN(tst_SingleAnalyteExcludedWellsModel)
#include "tst_singleanalyteexcludedwellsmodel.moc"
