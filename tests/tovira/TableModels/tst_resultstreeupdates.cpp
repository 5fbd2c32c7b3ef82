// Both results trees follow an edit by updating their rows in place: after each edit, and after its
// undo, a tree that was on show reads exactly as a tree built afresh from the test, without a reset.
// Rows the proxies only filter and sort by read the same before and after they are filled.

#include "../common/ResultsFixture.h"
#include "CExperiments.h"
#include "Commands.h"
#include "CustomDataRole.h"
#include "MultiAnalyteExperimentResultsModel.h"
#include "SingleAnalyteExperimentResultsModel.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <functional>
#include <memory>

using namespace TestDocumentFixture;

namespace {

using Edit = std::function<QUndoCommand*(CTest&)>;

std::unique_ptr<QAbstractItemModel> resultsTree(bool multi, const QSharedPointer<CTest>& test)
{
    if (multi)
        return std::make_unique<MultiAnalyteExperimentResultsModel>(twoPlateExperiment, test);
    return std::make_unique<SingleAnalyteExperimentResultsModel>(twoPlateExperiment, test);
}

QString text(const QVariant& value, int role)
{
    if (!value.isValid())
        return QStringLiteral("<none>");
    // Icons and images never compare equal: their presence is what a reader can tell apart.
    if (role == Qt::DecorationRole)
        return QStringLiteral("<shown>");
    if (role == Qt::FontRole)
        return value.value<QFont>().toString();
    if (role == GroupDataRole)
        return value.value<CGroupData>().name();
    return QString::fromLatin1(value.typeName()) + QLatin1Char(':') + value.toString();
}

// Every cell of every row, in every role a view, a proxy or a report reads.
QStringList cells(const QAbstractItemModel& model)
{
    static const QList<int> roles { Qt::DisplayRole, Qt::EditRole, Qt::CheckStateRole, Qt::ToolTipRole,
        Qt::DecorationRole, Qt::FontRole, Qt::TextAlignmentRole, ColumnNameRole, AnalyteIdRole,
        AnalyteNameRole, GroupDataRole, ResultFlagRole, ChartPointRole };
    QStringList lines;
    const std::function<void(const QModelIndex&, const QString&)> walk
        = [&](const QModelIndex& parent, const QString& path) {
              for (int row = 0; row < model.rowCount(parent); ++row) {
                  const QString rowPath = path + QLatin1Char('/') + QString::number(row);
                  for (int column = 0; column < model.columnCount(parent); ++column) {
                      const QModelIndex index = model.index(row, column, parent);
                      for (int role : roles)
                          lines << rowPath + QStringLiteral(" c%1 r%2 ").arg(column).arg(role)
                                  + text(index.data(role), role);
                  }
                  walk(model.index(row, 0, parent), rowPath);
              }
          };
    walk(QModelIndex(), QString());
    return lines;
}

CWellLocation firstWellOf(CTest& test, int plateId, const QString& group)
{
    const CPlateData* plate = test.plates()->byId(plateId);
    return plate->wellsInGroup(plate->group(group)).first();
}

} // namespace

class ResultsTreeUpdatesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void editAndUndoMatchAFreshTree_data();
    void editAndUndoMatchAFreshTree();
    void sortKeysReadAsFilled_data();
    void sortKeysReadAsFilled();
};

void ResultsTreeUpdatesTest::editAndUndoMatchAFreshTree_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<Edit>("edit");
    const QList<QPair<QString, Edit>> edits {
        { QStringLiteral("sample id"),
            [](CTest& test) {
                return Commands::setSampleId(
                    plate384, QStringLiteral("X-9"), CWellLocation(1, 2), test.plates());
            } },
        { QStringLiteral("unknown excluded"),
            [](CTest& test) {
                return Commands::selectOutliers(
                    plate384, { { CWellLocation(1, 2), true } }, test.plates(), il6);
            } },
        { QStringLiteral("standard excluded"),
            [](CTest& test) {
                return Commands::selectOutliers(
                    plate96, { { firstWellOf(test, plate96, standard96()), true } }, test.plates(), tnf);
            } },
        { QStringLiteral("expected concentration"),
            [](CTest& test) {
                return Commands::setExpectedConcentration(
                    plate96, 123.0, firstWellOf(test, plate96, control96()), test.plates(), il6);
            } },
        { QStringLiteral("fit"),
            [](CTest& test) {
                const CExperimentData* experiment = test.experiments()->byId(twoPlateExperiment);
                return Commands::replaceStandardCurve(twoPlateExperiment, test.experiments(), 0, standard96(),
                    { { il6, CCurveFit::FivePL }, { tnf, CCurveFit::FourPL } }, experiment->curveColor(0),
                    true);
            } },
        { QStringLiteral("plate renamed"),
            [](CTest& test) {
                return Commands::renameItem(plate384, plate384Name(), QStringLiteral("P2"), test.plates());
            } },
    };
    for (bool multi : { false, true }) {
        for (const auto& [name, edit] : edits)
            QTest::newRow(qPrintable((multi ? QStringLiteral("multi, ") : QStringLiteral("single, ")) + name))
                << multi << edit;
    }
}

void ResultsTreeUpdatesTest::editAndUndoMatchAFreshTree()
{
    QFETCH(bool, multi);
    QFETCH(Edit, edit);
    const auto test = buildTwoPlate();
    const std::unique_ptr<QAbstractItemModel> shown = resultsTree(multi, test);
    QAbstractItemModelTester tester(shown.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QStringList before = cells(*shown);
    QSignalSpy resets(shown.get(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(shown.get(), &QAbstractItemModel::dataChanged);

    QVERIFY(test->executeCommand(edit(*test)));
    const QStringList edited = cells(*shown);
    QVERIFY(edited != before);
    QCOMPARE(edited, cells(*resultsTree(multi, test)));
    QVERIFY(!changes.isEmpty());

    test->undoStack()->undo();
    QCOMPARE(cells(*shown), before);
    QCOMPARE(cells(*shown), cells(*resultsTree(multi, test)));
    QCOMPARE(resets.count(), 0);
}

void ResultsTreeUpdatesTest::sortKeysReadAsFilled_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QList<int>>("roles");
    const QList<int> proxyRoles { Qt::DisplayRole, ColumnNameRole, AnalyteIdRole, Qt::CheckStateRole,
        FlagStateRole };
    QTest::newRow("single, sort columns") << false
                                          << QList<int> { SingleAnalyteExperimentResultsModel::GroupColumn,
                                                 SingleAnalyteExperimentResultsModel::LocationColumn,
                                                 SingleAnalyteExperimentResultsModel::WellIdColumn,
                                                 SingleAnalyteExperimentResultsModel::StandardColumn,
                                                 SingleAnalyteExperimentResultsModel::FitColumn }
                                          << proxyRoles;
    QTest::newRow("multi, sort columns") << true
                                         << QList<int> { MultiAnalyteExperimentResultsModel::GroupColumn,
                                                MultiAnalyteExperimentResultsModel::LocationColumn,
                                                MultiAnalyteExperimentResultsModel::WellIdColumn,
                                                MultiAnalyteExperimentResultsModel::StandardColumn }
                                         << proxyRoles;
    QTest::newRow("single, filter roles")
        << false << QList<int> { 0 } << QList<int> { AnalyteNameRole, GroupDataRole, ColumnNameRole };
    QTest::newRow("multi, filter roles")
        << true << QList<int> { 0 } << QList<int> { AnalyteNameRole, GroupDataRole, ColumnNameRole };
}

void ResultsTreeUpdatesTest::sortKeysReadAsFilled()
{
    QFETCH(bool, multi);
    QFETCH(QList<int>, columns);
    QFETCH(QList<int>, roles);
    const auto test = buildTwoPlate();
    const auto read = [&](const QAbstractItemModel& model, bool fillFirst) {
        QStringList lines;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex summary = model.index(row, 0);
            QList<QModelIndex> rows { summary };
            for (int child = 0; child < model.rowCount(summary); ++child)
                rows << model.index(child, 0, summary);
            for (const QModelIndex& index : std::as_const(rows)) {
                if (fillFirst)
                    index.data(Qt::FontRole);
                for (int column : columns) {
                    for (int role : roles)
                        lines << text(index.siblingAtColumn(column).data(role), role);
                }
            }
        }
        return lines;
    };
    const QStringList beforeFilling = read(*resultsTree(multi, test), false);
    QVERIFY(!beforeFilling.isEmpty());
    QCOMPARE(beforeFilling, read(*resultsTree(multi, test), true));
}

QTEST_MAIN(ResultsTreeUpdatesTest)
#include "tst_resultstreeupdates.moc"
