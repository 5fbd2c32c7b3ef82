// Both results trees follow an edit by updating their rows in place: after each edit, and after its
// undo, a tree that was on show reads exactly as a tree built afresh from the test, without a reset.
// Rows the proxies only filter and sort by read the same before and after they are filled. A change
// of fit reaches every row that names it, whether or not the curve can be fitted.

#include "../Reports/FitFailureChecks.h"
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

// The caller owns the tree. Called again with the same test, it gives the freshly built tree
// against which an updated one is compared.
std::unique_ptr<QAbstractItemModel> resultsTree(bool multi, const QSharedPointer<CTest>& test)
{
    if (multi)
        return std::make_unique<MultiAnalyteExperimentResultsModel>(twoPlateExperiment, test);
    return std::make_unique<SingleAnalyteExperimentResultsModel>(twoPlateExperiment, test);
}

// Turns a value into text that can be compared and stays readable in a failure message. The type
// name in front keeps values apart that print alike: the number 5 reads "int:5", the string
// "QString:5". A missing value gets a marker of its own and is not mistaken for an empty string,
// which reads "QString:". A group is told apart by its name alone.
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
    // A std::function, because the lambda has to call itself. path holds the row numbers from the
    // top: child 2 of top row 0 is "/0/2", and its line for column 1 and the display role starts
    // with "/0/2 c1 r0 ".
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
                  // Children are looked up under column 0, the column that tree models
                  // conventionally give them.
                  walk(model.index(row, 0, parent), rowPath);
              }
          };
    walk(QModelIndex(), QString());
    return lines;
}

// The group must have at least one well on the plate, as first() may not be called on an empty
// list.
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
    void fitChangeReachesItsRows_data();
    void fitChangeReachesItsRows();
};

// Six edits for each of the two trees make twelve rows. An edit is a function and not a command,
// since a command works on one document and each row builds its own later; the wells and the
// colour it needs are looked up in that document when it runs.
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
                // The curve goes back with its present colour and TNF-a keeps 4PL, so the switch
                // of IL-6 to 5PL is all that changes.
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
    // Reading every cell fills the rows as a view would, so that the edit has to update filled
    // rows and not ones that would be read afresh anyway. It is also the state the undo has to
    // restore.
    const QStringList before = cells(*shown);
    // Both spies start after that first read, so they count only what the edit and its undo cause.
    QSignalSpy resets(shown.get(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(shown.get(), &QAbstractItemModel::dataChanged);

    QVERIFY(test->executeCommand(edit(*test)));
    const QStringList edited = cells(*shown);
    // Without a visible change the comparison below would hold even for a tree that ignored the
    // edit.
    QVERIFY(edited != before);
    QCOMPARE(edited, cells(*resultsTree(multi, test)));
    QVERIFY(!changes.isEmpty());

    test->undoStack()->undo();
    QCOMPARE(cells(*shown), before);
    QCOMPARE(cells(*shown), cells(*resultsTree(multi, test)));
    // Counted over both edit and undo: a reset could make the contents right as well, but it would
    // cost a view its selection and expanded rows.
    QCOMPARE(resets.count(), 0);
}

// The sort cases read several columns in the roles the proxies use, and only the single-analyte
// list includes a Fit column. The filter cases read their roles from column 0 alone.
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

// Reads the same columns and roles from two new trees, one untouched and one whose rows are filled
// first, and expects the same text. Two trees are used, since reading the first might itself fill
// it.
void ResultsTreeUpdatesTest::sortKeysReadAsFilled()
{
    QFETCH(bool, multi);
    QFETCH(QList<int>, columns);
    QFETCH(QList<int>, roles);
    const auto test = buildTwoPlate();
    // Takes the model by reference; the temporary tree in the calls below lives until the call has
    // returned, and only strings are handed back.
    const auto read = [&](const QAbstractItemModel& model, bool fillFirst) {
        QStringList lines;
        const QList<QModelIndex> rows = rowsAndChildren(model);
        for (const QModelIndex& index : rows) {
            // The font itself is dropped: the read is there to fill the row.
            if (fillFirst)
                index.data(Qt::FontRole);
            for (int column : columns) {
                for (int role : roles)
                    lines << text(index.siblingAtColumn(column).data(role), role);
            }
        }
        return lines;
    };
    const QStringList beforeFilling = read(*resultsTree(multi, test), false);
    QVERIFY(!beforeFilling.isEmpty());
    QCOMPARE(beforeFilling, read(*resultsTree(multi, test), true));
}

// Two trees by two kinds of curve give four rows, named like "multi, unfitted curve".
void ResultsTreeUpdatesTest::fitChangeReachesItsRows_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<bool>("fitted");
    for (bool multi : { false, true }) {
        for (bool fitted : { true, false }) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2 curve")
                                         .arg(multi ? QStringLiteral("multi") : QStringLiteral("single"),
                                             fitted ? QStringLiteral("fitted") : QStringLiteral("unfitted"))))
                << multi << fitted;
        }
    }
}

// The IL-6 curve of "Standard 1" is set to 5PL as the curve editor sets it, then undone. A tree on
// show names the chosen fit in every IL-6 row (through the page host's sorted proxies), reads as a
// tree built afresh, and announces exactly the rows whose cells changed: a fit that cannot be fitted
// changes nothing but the single-analyte tree's Fit cells.
void ResultsTreeUpdatesTest::fitChangeReachesItsRows()
{
    QFETCH(bool, multi);
    QFETCH(bool, fitted);
    const auto test = buildTwoPlate();
    if (!fitted)
        FitFailureChecks::removeStandardConcentrations(*test);
    // Confirms the starting point for both fits: with the standard concentrations removed neither
    // 4PL nor 5PL can be fitted for IL-6, so changing between them has no fitted curve to take new
    // values from.
    for (CCurveFit::FitOption fit : { CCurveFit::FourPL, CCurveFit::FivePL })
        QCOMPARE(test->plates()->standardCurve(standard96(), fit, il6).hasFit(), fitted);

    // The chain is owned through its outermost model. The cast on the first branch gives the two
    // branches a common type.
    const std::unique_ptr<QAbstractItemModel> chain(multi
            ? static_cast<QAbstractItemModel*>(
                resultsChain<MultiAnalyteExperimentResultsModel>(twoPlateExperiment, test))
            : resultsChain<SingleAnalyteExperimentResultsModel>(twoPlateExperiment, test));
    // These casts are not checked at run time and rely on exactly two proxies lying above the
    // results tree: the outer one, the inner one, then the tree.
    auto* proxy = static_cast<QAbstractProxyModel*>(chain.get());
    QAbstractItemModel* shown = static_cast<QAbstractProxyModel*>(proxy->sourceModel())->sourceModel();
    QAbstractItemModelTester tester(shown, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester chainTester(chain.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QStringList before = cells(*shown);

    // The top-level rows a dataChanged covered; their children are announced with them.
    QSignalSpy changes(shown, &QAbstractItemModel::dataChanged);
    // Turns the recorded ranges into a set of top-level rows, so a range over rows 2 to 4 gives 2,
    // 3 and 4, and several signals for one row count once. Ranges below a parent are skipped. The
    // spy is emptied at the end, so the next call sees only what follows.
    const auto announcedRows = [&changes]() {
        QSet<int> rows;
        for (const QList<QVariant>& change : std::as_const(changes)) {
            const auto first = change.at(0).value<QModelIndex>();
            const auto last = change.at(1).value<QModelIndex>();
            if (!first.parent().isValid()) {
                for (int row = first.row(); row <= last.row(); ++row)
                    rows.insert(row);
            }
        }
        changes.clear();
        return rows;
    };
    // Rows whose values come from the IL-6 curve: every row of the multi-analyte tree, the IL-6 rows
    // of the other.
    QSet<int> il6Rows;
    // Gathered before the edit; the row numbers stay good because the edit changes cells and
    // neither adds nor moves rows.
    for (int row = 0; row < shown->rowCount(); ++row) {
        if (multi || shown->index(row, 0).data(AnalyteNameRole).toString() == il6Name())
            il6Rows.insert(row);
    }
    QVERIFY(!il6Rows.isEmpty());
    const QSet<int> changedRows = multi && !fitted ? QSet<int>() : il6Rows;

    // Every Fit cell the view shows, by the analyte of its row.
    const auto fitsShown = [&]() { return multi ? Fits() : fitsByAnalyte(*chain); };
    const Fits fourPL = multi ? Fits() : Fits { { il6Name(), { "4PL" } }, { tnfName(), { "4PL" } } };
    const Fits fivePL = multi ? Fits() : Fits { { il6Name(), { "5PL" } }, { tnfName(), { "4PL" } } };
    QCOMPARE(fitsShown(), fourPL);

    const CExperimentData* experiment = test->experiments()->byId(twoPlateExperiment);
    QVERIFY(test->executeCommand(
        Commands::replaceStandardCurve(twoPlateExperiment, test->experiments(), 0, standard96(),
            { { il6, CCurveFit::FivePL }, { tnf, CCurveFit::FourPL } }, experiment->curveColor(0), true)));
    // Sets are compared whole, so a changed row left out fails as much as an unchanged row
    // announced. The call also empties the spy for the undo.
    QCOMPARE(announcedRows(), changedRows);
    QCOMPARE(fitsShown(), fivePL);
    QCOMPARE(cells(*shown), cells(*resultsTree(multi, test)));

    test->undoStack()->undo();
    QCOMPARE(announcedRows(), changedRows);
    QCOMPARE(fitsShown(), fourPL);
    QCOMPARE(cells(*shown), before);
    QCOMPARE(cells(*shown), cells(*resultsTree(multi, test)));
}

QTEST_MAIN(ResultsTreeUpdatesTest)
#include "tst_resultstreeupdates.moc"
