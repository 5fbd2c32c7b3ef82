/*
 * Checks the table model that lists excluded wells for several analytes at once, with an Exclude
 * row and a Reason row per well. Each test builds a fresh document and puts a model on it; the
 * content and edit tests flatten that model with rowTexts() and compare the result with
 * fixtureRows. Edits enter through setData() or restoreWells() and must show in two places, the
 * model's rows and the document's undo stack. Undoing through the stack has to bring the same
 * model object back to fixtureRows.
 */
#include "../common/PermissionPolicy.h"
#include "../common/TestDocumentFixture.h"
#include "AnalyteFilterProxyModel.h"
#include "CPlates.h"
#include "CustomDataRole.h"
#include "MultiAnalyteExcludedWellsModel.h"

#include <QAbstractItemModelTester>
#include <QTest>
#include <QUndoStack>

using namespace TestDocumentFixture;

class tst_MultiAnalyteExcludedWellsModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void rows();
    void edits_data();
    void edits();
    void restoreWells_data();
    void restoreWells();
    void withoutPermission();
    void analyteRenameKeepsHeaders();
};

namespace {

// Flattens each row to "plate|location|row kind|analyte cells", so one comparison covers the whole
// table. The row kind comes from ColumnNameRole, as it has no column of its own. Columns 2 to 4
// are left out.
QStringList rowTexts(const QAbstractItemModel& model)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList fields { model.index(r, 0).data().toString(), model.index(r, 1).data().toString(),
            model.index(r, 0).data(ColumnNameRole).toString() };
        for (int c = 5; c < model.columnCount(); ++c) {
            const QModelIndex cell = model.index(r, c);
            // An Exclude cell holds its state in CheckStateRole, so it prints as 0 (unchecked) or
            // 2 (checked); a Reason cell prints its display text, empty when there is no reason.
            fields.append(cell.data(ColumnNameRole) == "Exclude" ? cell.data(Qt::CheckStateRole).toString()
                                                                 : cell.data().toString());
        }
        texts.append(fields.join(QLatin1Char('|')));
    }
    return texts;
}

// The last two fields are the il6 and tnf cells. The first pair therefore says that A5 is excluded
// for tnf alone, with the reason "pipetting", while C1 is excluded for both. edits_data()
// addresses rows by their index in this list, so the order matters.
const QStringList fixtureRows { "Plate 1|A5|Exclude|0|2", "Plate 1|A5|Reason||pipetting",
    "Plate 1|C1|Exclude|2|2", "Plate 1|C1|Reason|bubble|bubble", "Plate 2|J17|Exclude|0|2",
    "Plate 2|J17|Reason||clot" };

} // namespace

void tst_MultiAnalyteExcludedWellsModel::rows()
{
    auto test = buildWithRawData();
    MultiAnalyteExcludedWellsModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList titles;
    for (int c = 0; c < model.columnCount(); ++c)
        titles.append(model.headerData(c, Qt::Horizontal).toString());
    QCOMPARE(
        titles, QStringList({ "Plate", "Location", "Well ID", "Group", "Sample ID", il6Name(), tnfName() }));
    QCOMPARE(rowTexts(model), fixtureRows);
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 5; c < 7; ++c) {
            const int id = c == 5 ? il6 : tnf;
            QCOMPARE(model.index(r, c).data(AnalyteIdRole).toInt(), id);
            QCOMPARE(model.index(r, c).data(AnalyteNameRole).toString(), c == 5 ? il6Name() : tnfName());
            // The model's ExcludedRole is checked against the document itself, reached through the
            // plate id and well location that column 0 carries. It must hold on Reason rows as
            // well as Exclude rows.
            const bool excluded = test->plates()
                                      ->byId(model.index(r, 0).data(PlateIdRole).toInt())
                                      ->well(model.index(r, 0).data(WellLocationRole).value<CWellLocation>())
                                      .isOutlier(id);
            QCOMPARE(model.index(r, c).data(ExcludedRole).toBool(), excluded);
        }
    }
    AnalyteFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setStatisticRowFilter(QStringLiteral("Reason"));
    // Three excluded wells give six rows, and the filter keeps one of each pair.
    QCOMPARE(proxy.rowCount(), 3);
}

void tst_MultiAnalyteExcludedWellsModel::edits_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("after");
    QStringList il6Too = fixtureRows;
    il6Too[0] = "Plate 1|A5|Exclude|2|2";
    QTest::newRow("check a second analyte")
        << 0 << 5 << int(Qt::CheckStateRole) << QVariant(2) << true << il6Too;
    // A5 is excluded for tnf only, so clearing that box leaves nothing to list and both of its
    // rows disappear, not just the Exclude row.
    QStringList a5Gone = fixtureRows.mid(2);
    QTest::newRow("uncheck the only analyte")
        << 0 << 6 << int(Qt::CheckStateRole) << QVariant(0) << true << a5Gone;
    QStringList newReason = fixtureRows;
    newReason[3] = "Plate 1|C1|Reason|clot|bubble";
    QTest::newRow("reason") << 3 << 5 << int(Qt::EditRole) << QVariant("clot") << true << newReason;
    // The value is one character past 100; it must be refused outright, not shortened, so the rows
    // stay as they were.
    QTest::newRow("reason of 101 characters refused")
        << 3 << 5 << int(Qt::EditRole) << QVariant(QString(101, 'x')) << false << fixtureRows;
    QTest::newRow("check state on a Reason row")
        << 1 << 6 << int(Qt::CheckStateRole) << QVariant(0) << false << fixtureRows;
    QTest::newRow("leading column") << 0 << 1 << int(Qt::EditRole) << QVariant("B1") << false << fixtureRows;
}

void tst_MultiAnalyteExcludedWellsModel::edits()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QStringList, after);
    auto test = buildWithRawData();
    MultiAnalyteExcludedWellsModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.setData(model.index(row, column), value, role), accepted);
    QCOMPARE(rowTexts(model), after);
    // An accepted edit is exactly one undo step, and a refused one leaves nothing on the stack.
    QCOMPARE(test->undoStack()->count(), accepted ? 1 : 0);
    if (accepted) {
        test->undoStack()->undo();
        QCOMPARE(rowTexts(model), fixtureRows);
    }
}

void tst_MultiAnalyteExcludedWellsModel::restoreWells_data()
{
    QTest::addColumn<QString>("rowKind");
    // An empty kind selects the cells of every row, so each exclusion is reached through its
    // Exclude cell and again through its Reason cell: 6 rows by 2 analytes make 12 cells for 5
    // exclusions.
    QTest::newRow("both kinds (each exclusion found twice)") << QString();
    QTest::newRow("Reason rows only") << QStringLiteral("Reason");
    QTest::newRow("Exclude rows only") << QStringLiteral("Exclude");
}

void tst_MultiAnalyteExcludedWellsModel::restoreWells()
{
    QFETCH(QString, rowKind);
    auto test = buildWithRawData();
    MultiAnalyteExcludedWellsModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QModelIndexList cells;
    for (int r = 0; r < model.rowCount(); ++r) {
        // Cells of analytes for which the well is not excluded, such as il6 on A5, go into the
        // list too; restoreWells() has to cope with them.
        for (int c = 5; c < model.columnCount(); ++c) {
            if (rowKind.isEmpty() || model.index(r, 0).data(ColumnNameRole) == rowKind)
                cells.append(model.index(r, c));
        }
    }
    QVERIFY(model.restoreWells(cells));
    QCOMPARE(model.rowCount(), 0);
    // However many plates and wells are touched, the restore is a single command, so one undo
    // brings everything back.
    QCOMPARE(test->undoStack()->count(), 1);
    QCOMPARE(test->undoStack()->text(0), QStringLiteral("Modify Outliers"));
    test->undoStack()->undo();
    // Undo puts back every exclusion with its reason.
    QCOMPARE(rowTexts(model), fixtureRows);
}

void tst_MultiAnalyteExcludedWellsModel::withoutPermission()
{
    // The test keeps hold of the policy so that it can grant the permission later, while the model
    // is in use.
    auto policy = PermissionPolicy::without(SecurityPolicy::ExcludeData);
    auto test = buildWithRawData(policy);
    MultiAnalyteExcludedWellsModel model(test);
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < model.columnCount(); ++c)
            QCOMPARE(model.flags(model.index(r, c)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    QVERIFY(!model.setData(model.index(0, 5), 2, Qt::CheckStateRole));
    // A5 is excluded for tnf in this cell, so there is something to restore and the refusal comes
    // from the missing permission.
    QVERIFY(!model.restoreWells({ model.index(0, 6) }));
    QCOMPARE(test->undoStack()->count(), 0);
    policy->grant(SecurityPolicy::ExcludeData);
    // The same model must follow the granted permission without being rebuilt. Exclude rows then
    // become checkable and Reason rows editable, while the leading columns stay read-only.
    QCOMPARE(
        model.flags(model.index(0, 5)), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    // This is the il6 reason of A5, which is not excluded for il6: the editable flag goes by the
    // kind of row, not by whether there is an exclusion.
    QCOMPARE(model.flags(model.index(1, 5)), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
    QCOMPARE(model.flags(model.index(1, 2)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

void tst_MultiAnalyteExcludedWellsModel::analyteRenameKeepsHeaders()
{
    auto test = buildWithRawData();
    MultiAnalyteExcludedWellsModel model(test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(test->analytes()->rename(il6, QStringLiteral("IL-6 (h)"), false));
    // Rows carry the new name at once; the headers keep theirs until asked.
    QCOMPARE(model.index(0, 5).data(AnalyteNameRole).toString(), QStringLiteral("IL-6 (h)"));
    QCOMPARE(model.headerData(5, Qt::Horizontal).toString(), il6Name());
    // Headers change only on this call, so whoever shows the model has to make it after a rename.
    model.updateAnalyteNames();
    QCOMPARE(model.headerData(5, Qt::Horizontal).toString(), QStringLiteral("IL-6 (h)"));
}

QTEST_MAIN(tst_MultiAnalyteExcludedWellsModel)
#include "tst_multianalyteexcludedwellsmodel.moc"
