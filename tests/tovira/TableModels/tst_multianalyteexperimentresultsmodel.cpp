// The multi-analyte results tree: eight statistic rows per replicate set with the same wells under
// them, the statistic filter, exclusion over all analytes (also for wells without raw signal values),
// columns told apart by position whatever the analytes are called, and the automatic flags.

#include "../common/FuzzyCompare.h"
#include "../common/PermissionPolicy.h"
#include "../common/ResultsFixture.h"
#include "CUserConfigurationFile.h"
#include "Commands.h"
#include "CustomDataRole.h"
#include "MultiAnalyteExperimentResultsModel.h"
#include "SingleAnalyteExperimentResultsModel.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

using namespace TestDocumentFixture;
using Model = MultiAnalyteExperimentResultsModel;

namespace {

// Analyte columns follow the fixed ones in the order il6, tnf, and Exclude comes right after the
// last analyte. These positions hold only for a document with two analytes; titles() checks the
// last one against the model's own excludeColumn().
constexpr int il6Column = Model::FirstAnalyteColumn;
constexpr int tnfColumn = Model::FirstAnalyteColumn + 1;
constexpr int excludeColumn = Model::FirstAnalyteColumn + 2;

// QIcon has no equality operator, so both icons are rendered at 16 by 16 and compared as images.
// The null check matters because a cell without a decoration gives a null image, which would equal
// the null image of an icon that failed to load.
bool showsIcon(const QVariant& decoration, const QString& path)
{
    const QImage shown = decoration.value<QIcon>().pixmap(16, 16).toImage();
    return !shown.isNull() && shown == QIcon(path).pixmap(16, 16).toImage();
}

// The summary row of a statistic for the set whose first well is at the location.
QModelIndex summaryRow(const QAbstractItemModel& model, const QString& statistic, const QString& firstWell)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        // Summary rows list their wells separated by spaces, and the first one identifies the set.
        // Comparing the whole word keeps "B1" from matching "B10". The plate is not part of the
        // match, so the first row that fits is returned.
        if (index.data(ColumnNameRole).toString() == statistic
            && index.siblingAtColumn(Model::LocationColumn).data().toString().split(' ').first() == firstWell)
            return index;
    }
    // An invalid index makes cell() return an invalid QVariant, the same as an empty cell. A test
    // that expects emptiness therefore says something only if the row was really found.
    return {};
}

// Reads another column of the same row, whether a summary or a well row; the index may point at
// any column of it.
QVariant cell(const QModelIndex& row, int column, int role = Qt::DisplayRole)
{
    return row.siblingAtColumn(column).data(role);
}

// Replaces the automatic flag rules for this document's data type only. The map is copied, changed
// and written back whole, so the rules of other data types survive.
void setRules(CTest& test, const QList<FlagDataRule>& rules)
{
    FlagRuleMap map = test.userConfiguration()->autoFlagRules();
    map[test.dataType()] = rules;
    test.userConfiguration()->setAutoFlagRules(map);
}

} // namespace

// Each test builds its own two-plate document, so the tests do not depend on each other's edits.
// Changes meant to be part of the starting state are made directly on the plates or analytes,
// which keeps them off the undo stack; changes under test go through commands or setData().
class MultiAnalyteExperimentResultsModelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void titles();
    void eightStatisticRowsPerSet();
    void statisticFilter_data();
    void statisticFilter();
    void cellsAgreeWithTheSingleAnalyteTree_data();
    void cellsAgreeWithTheSingleAnalyteTree();
    void resultFlagsAndReplicateWarning();
    void excludedSetHasNoFigures();
    void unknownCells();
    void excludedForAllWithoutRawSignals();
    void excludeAcrossAnalytes_data();
    void excludeAcrossAnalytes();
    void columnsByPositionNotTitle();
    void renamedAnalyteRetitles();
    void automaticFlagsByStatistic();
};

void MultiAnalyteExperimentResultsModelTest::titles()
{
    const auto test = buildTwoPlate();
    Model model(twoPlateExperiment, test);
    QStringList titles;
    QList<int> rightAligned;
    for (int column = 0; column < model.columnCount(); ++column) {
        titles << model.headerData(column, Qt::Horizontal).toString();
        // Alignment is collected for every column, so the test also fails if a fixed column or
        // Exclude becomes right-aligned.
        if (model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt() == Qt::AlignRight)
            rightAligned << column;
    }
    QCOMPARE(titles,
        (QStringList { "Plate", "Group", "Location", "Well ID", "Sample ID", "Standard", il6Name(), tnfName(),
            "Exclude" }));
    QCOMPARE(rightAligned, (QList<int> { il6Column, tnfColumn }));
    QCOMPARE(model.excludeColumn(), excludeColumn);
}

void MultiAnalyteExperimentResultsModelTest::eightStatisticRowsPerSet()
{
    const auto test = buildTwoPlate();
    // The data type decides the name of the response statistics: here the rows are called "MFI",
    // "MFI CV" and "MFI SD" where other tests see "Response". It is set before the model is built.
    test->setDataType(QStringLiteral("Luminex"));
    Model model(twoPlateExperiment, test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // 8 standard, 2 control and 2 unknown sets.
    QCOMPARE(model.rowCount(), 12 * 8);
    const QStringList statistics { "Expected", "Result", "Recovery", "MFI", "MFI CV", "MFI SD", "Result CV",
        "Result SD" };
    QCOMPARE(Model::statisticNames(QStringLiteral("MFI")), statistics);
    for (int set = 0; set < 12; ++set) {
        QStringList children;
        for (int s = 0; s < 8; ++s) {
            // Sets lie one after another, each as a block of eight rows in the order of
            // statisticNames(). The "Recovery" row (s = 2) of set 3 is row 3 * 8 + 2 = 26.
            const QModelIndex summary = model.index(set * 8 + s, 0);
            QCOMPARE(summary.data(ColumnNameRole).toString(), statistics.at(s));
            QCOMPARE(cell(summary, il6Column, ColumnNameRole).toString(), statistics.at(s));
            QStringList wells;
            for (int child = 0; child < model.rowCount(summary); ++child) {
                const QModelIndex well = model.index(child, 0, summary);
                // Well rows repeat the statistic of their parent, so a well can be told apart by
                // statistic without going up the tree.
                QCOMPARE(well.data(ColumnNameRole).toString(), statistics.at(s));
                wells << cell(well, Model::LocationColumn).toString();
            }
            QCOMPARE(wells.size(), 2);
            // The wells under the first statistic are the reference; the other seven rows of the
            // set must list the same wells in the same order.
            if (s == 0)
                children = wells;
            QCOMPARE(wells, children);
        }
    }
}

// One data row per statistic, taken from the model's own list. The label "Response" has to be the
// one the fixture's document uses, or the filter would find no rows for three of the eight.
void MultiAnalyteExperimentResultsModelTest::statisticFilter_data()
{
    QTest::addColumn<QString>("statistic");
    for (const QString& statistic : Model::statisticNames(QStringLiteral("Response")))
        QTest::newRow(qPrintable(statistic)) << statistic;
}

// The page's statistic filter keeps one summary row per set, with its wells.
void MultiAnalyteExperimentResultsModelTest::statisticFilter()
{
    QFETCH(QString, statistic);
    const auto test = buildTwoPlate();
    std::unique_ptr<AnalyteFilterProxyModel> chain(resultsChain<Model>(twoPlateExperiment, test));
    QAbstractItemModelTester tester(chain.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    chain->setStatisticRowFilter(statistic);
    // The 96 summary rows shrink to one per set.
    QCOMPARE(chain->rowCount(), 12);
    for (int row = 0; row < chain->rowCount(); ++row) {
        const QModelIndex summary = chain->index(row, 0);
        QCOMPARE(summary.data(ColumnNameRole).toString(), statistic);
        // The filter must not swallow the children: both wells stay under the summary row that
        // passes.
        QCOMPARE(chain->rowCount(summary), 2);
    }
}

void MultiAnalyteExperimentResultsModelTest::cellsAgreeWithTheSingleAnalyteTree_data()
{
    QTest::addColumn<QString>("statistic");
    QTest::addColumn<int>("singleColumn");
    // The enumerators are cast because QTest checks the type of each value against the column,
    // which was declared as int.
    QTest::newRow("Expected") << "Expected" << int(SingleAnalyteExperimentResultsModel::ExpectedColumn);
    QTest::newRow("Result") << "Result" << int(SingleAnalyteExperimentResultsModel::ResultColumn);
    QTest::newRow("Recovery") << "Recovery" << int(SingleAnalyteExperimentResultsModel::RecoveryColumn);
    QTest::newRow("Response") << "Response" << int(SingleAnalyteExperimentResultsModel::ResponseColumn);
    QTest::newRow("Response CV") << "Response CV"
                                 << int(SingleAnalyteExperimentResultsModel::ResponseCVColumn);
    QTest::newRow("Response SD") << "Response SD"
                                 << int(SingleAnalyteExperimentResultsModel::ResponseSDColumn);
    QTest::newRow("Result CV") << "Result CV" << int(SingleAnalyteExperimentResultsModel::ResultCVColumn);
    QTest::newRow("Result SD") << "Result SD" << int(SingleAnalyteExperimentResultsModel::ResultSDColumn);
}

// Each statistic of a set is the figure the single-analyte tree shows in its column, for every set
// and analyte; well rows carry only the per-well figures.
void MultiAnalyteExperimentResultsModelTest::cellsAgreeWithTheSingleAnalyteTree()
{
    QFETCH(QString, statistic);
    QFETCH(int, singleColumn);
    const auto test = buildTwoPlate();
    // B3 (locations count from zero, so row 1, column 2) is excluded for tnf before either model
    // is built. The comparison thus also covers a set with one replicate left out for one analyte
    // only.
    QVERIFY(test->executeCommand(
        Commands::selectOutliers(plate96, { { CWellLocation(1, 2), true } }, test->plates(), tnf)));
    Model model(twoPlateExperiment, test);
    SingleAnalyteExperimentResultsModel single(twoPlateExperiment, test);
    int compared = 0;
    // The single-analyte tree has one summary row per set and analyte, so it drives the loop; each
    // of its rows is matched to the statistic row with the same first well, and its analyte picks
    // the column.
    for (int row = 0; row < single.rowCount(); ++row) {
        const QModelIndex singleSummary = single.index(row, 0);
        const int analyte = singleSummary.data(AnalyteNameRole).toString() == il6Name() ? il6 : tnf;
        const QString firstWell = cell(singleSummary, SingleAnalyteExperimentResultsModel::LocationColumn)
                                      .toString()
                                      .split(' ')
                                      .first();
        const QModelIndex summary = summaryRow(model, statistic, firstWell);
        QVERIFY(summary.isValid());
        const int column = analyte == il6 ? il6Column : tnfColumn;
        // The variants are compared, not their numbers, so an empty cell has to match an empty
        // cell and a "-" mark a "-" mark.
        QCOMPARE(cell(summary, column), cell(singleSummary, singleColumn));
        ++compared;
        // The remaining four statistics, the CVs and SDs, describe a group of replicates and have
        // no meaning for one well, so their well rows must be empty.
        const bool perWell = statistic == "Expected" || statistic == "Result" || statistic == "Recovery"
            || statistic == "Response";
        for (int child = 0; child < 2; ++child) {
            const QVariant wellValue = cell(model.index(child, 0, summary), column);
            const QVariant singleValue = cell(single.index(child, 0, singleSummary), singleColumn);
            // A recovery that cannot be computed is "-" in the single tree and empty here.
            if (statistic == "Recovery" && singleValue == QVariant(QStringLiteral("-"))
                && !wellValue.isValid())
                continue;
            if (perWell)
                QCOMPARE(wellValue, singleValue);
            else
                QVERIFY(!wellValue.isValid());
        }
    }
    // 12 sets by 2 analytes. The count makes sure that the loop really visited every set.
    QCOMPARE(compared, 24);
}

// A set whose every well is excluded for an analyte has no figures for it: the no-value mark in
// every statistic but "Expected", as the single-analyte tree shows it; the other analyte keeps its own.
void MultiAnalyteExperimentResultsModelTest::excludedSetHasNoFigures()
{
    const auto test = buildTwoPlate();
    // Both wells of the set starting at B3 are excluded here and both of the set starting at C1
    // next, for il6 alone, so no il6 replicate is left in either set.
    QVERIFY(test->executeCommand(Commands::selectOutliers(
        plate96, { { CWellLocation(1, 2), true }, { CWellLocation(1, 3), true } }, test->plates(), il6)));
    QVERIFY(test->executeCommand(Commands::selectOutliers(
        plate96, { { CWellLocation(2, 0), true }, { CWellLocation(2, 1), true } }, test->plates(), il6)));
    Model model(twoPlateExperiment, test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    SingleAnalyteExperimentResultsModel single(twoPlateExperiment, test);
    // The names depend on the document's response label, so they are asked for with that label
    // instead of being written out.
    const QStringList statistics = Model::statisticNames(test->responseLabel());
    QCOMPARE(statistics.size(), 8);
    for (const QString& firstWell : { QStringLiteral("C1"), QStringLiteral("B3") }) {
        QModelIndex singleSummary;
        // Stops at the first il6 summary whose location text begins with the wanted well.
        for (int row = 0; row < single.rowCount() && !singleSummary.isValid(); ++row) {
            const QModelIndex index = single.index(row, 0);
            if (index.data(AnalyteNameRole).toString() == il6Name()
                && cell(index, SingleAnalyteExperimentResultsModel::LocationColumn)
                       .toString()
                       .startsWith(firstWell))
                singleSummary = index;
        }
        QVERIFY(singleSummary.isValid());
        for (const QString& statistic : statistics) {
            const QModelIndex summary = summaryRow(model, statistic, firstWell);
            QVERIFY(summary.isValid());
            if (statistic == QLatin1String("Expected")) {
                // The expected value does not come from the measured wells, so it stays a number
                // even when all of them are excluded.
                QCOMPARE(cell(summary, il6Column).typeId(), QMetaType::Double);
                continue;
            }
            QCOMPARE(cell(summary, il6Column), QVariant(QStringLiteral("-")));
            // The tnf column of the same row still shows a number, which proves that exclusion is
            // applied per analyte. The statistic is printed on failure, since the loop alone would
            // not tell which one it was.
            QVERIFY2(cell(summary, tnfColumn).typeId() == QMetaType::Double, qPrintable(statistic));
            // A set without figures carries no icon either, neither a warning nor a flag.
            QVERIFY(!cell(summary, il6Column, Qt::DecorationRole).isValid());
        }
        // Both trees show the same marks.
        QCOMPARE(cell(summaryRow(model, QStringLiteral("Result"), firstWell), il6Column),
            cell(singleSummary, SingleAnalyteExperimentResultsModel::ResultColumn));
        QCOMPARE(cell(summaryRow(model, test->responseLabel(), firstWell), il6Column),
            cell(singleSummary, SingleAnalyteExperimentResultsModel::ResponseColumn));
        QCOMPARE(cell(summaryRow(model, QStringLiteral("Result SD"), firstWell), il6Column),
            cell(singleSummary, SingleAnalyteExperimentResultsModel::ResultSDColumn));
    }
}

void MultiAnalyteExperimentResultsModelTest::resultFlagsAndReplicateWarning()
{
    const auto test = buildTwoPlate();
    // A response of 90000 puts A4 above the il6 curve. It is the second well of the set that
    // starts at A3, so the flag has to appear on child row 1 and not on the first well.
    test->plates()->setResponse(plate96, CWellLocation(0, 3), 90000.0, il6);
    Model model(twoPlateExperiment, test);
    const QModelIndex summary = summaryRow(model, QStringLiteral("Result"), QStringLiteral("A3"));
    const QModelIndex over = model.index(1, 0, summary);
    QCOMPARE(cell(over, il6Column, ResultFlagRole).toString(), QStringLiteral("EXT"));
    QVERIFY(showsIcon(cell(over, il6Column, Qt::DecorationRole), Model::aboveCurveIconPath));
    // Flags belong to a well and an analyte together: the same well has none for tnf.
    QVERIFY(!cell(over, tnfColumn, ResultFlagRole).isValid());
    // The summary does not repeat the well's icon; it shows a general warning that some replicate
    // is flagged, explained by the tooltip.
    QVERIFY(showsIcon(cell(summary, il6Column, Qt::DecorationRole), Model::warningIconPath));
    QCOMPARE(cell(summary, il6Column, Qt::ToolTipRole).toString(),
        QStringLiteral("One or more replicates are flagged"));
    // The summary keeps the flag text of its first well, which has none.
    QVERIFY(!cell(summary, il6Column, ResultFlagRole).isValid());
    QVERIFY(!cell(summary, tnfColumn, Qt::DecorationRole).isValid());
    // Other statistics carry no result flags.
    QVERIFY(!cell(model.index(1, 0, summaryRow(model, QStringLiteral("Recovery"), QStringLiteral("A3"))),
        il6Column, ResultFlagRole)
                 .isValid());
}

// The set starting at B2 is an unknown, which has no expected value. Its Expected cells are empty,
// whereas Recovery, which needs that value, shows "-" on the summary and on the well alike.
void MultiAnalyteExperimentResultsModelTest::unknownCells()
{
    const auto test = buildTwoPlate();
    Model model(twoPlateExperiment, test);
    const QModelIndex expected = summaryRow(model, QStringLiteral("Expected"), QStringLiteral("B2"));
    QVERIFY(!cell(expected, il6Column).isValid());
    QVERIFY(!cell(model.index(0, 0, expected), il6Column).isValid());
    const QModelIndex recovery = summaryRow(model, QStringLiteral("Recovery"), QStringLiteral("B2"));
    QCOMPARE(cell(recovery, tnfColumn).toString(), QStringLiteral("-"));
    QCOMPARE(cell(model.index(1, 0, recovery), tnfColumn).toString(), QStringLiteral("-"));
    const QModelIndex result = summaryRow(model, QStringLiteral("Result"), QStringLiteral("B2"));
    // The figure is twice the first level, not the level itself. It is worked out from the
    // responses, so it is compared within a tolerance.
    COMPARE_DOUBLE(cell(result, il6Column).toDouble(), 2.0 * dilutedLevels().at(0).first, 0.02);
    // The statistic rows serve all analytes, so the analyte id has to come from the cell's column.
    QCOMPARE(cell(result, il6Column, AnalyteIdRole).toInt(), il6);
    QCOMPARE(cell(result, tnfColumn, AnalyteIdRole).toInt(), tnf);
}

// The fixture's wells have no raw signal values; a well excluded for every analyte is excluded for
// all the same.
void MultiAnalyteExperimentResultsModelTest::excludedForAllWithoutRawSignals()
{
    const auto test = buildTwoPlate();
    // States the precondition: if the fixture ever gained raw signal values, this test would pass
    // without testing its case.
    QVERIFY(test->plates()->byId(plate96)->well(CWellLocation(0, 2)).rawSignalValues(il6).isEmpty());
    QVERIFY(test->executeCommand(
        Commands::selectOutliers(plate96, { { CWellLocation(0, 2), true } }, test->plates(), -1)));
    Model model(twoPlateExperiment, test);
    const QModelIndex summary = summaryRow(model, QStringLiteral("Response"), QStringLiteral("A3"));
    const QModelIndex excluded = model.index(0, 0, summary);
    QCOMPARE(cell(excluded, excludeColumn, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(cell(excluded, Model::PlateColumn, Qt::FontRole).value<QFont>().strikeOut());
    // The strike-out covers the well's data but not the Exclude cell, which remains in use for
    // taking the exclusion back.
    QVERIFY(!cell(excluded, excludeColumn, Qt::FontRole).value<QFont>().strikeOut());
    QCOMPARE(cell(summary, excludeColumn, Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    // On a summary row the Exclude cell also names the excluded wells. Only A3 of the pair A3 and
    // A4 is out, hence the partial check state and this text.
    QCOMPARE(cell(summary, excludeColumn).toString(), QStringLiteral("A3"));
    QVERIFY(!cell(summary, Model::PlateColumn, Qt::FontRole).value<QFont>().strikeOut());
    // The mean response leaves the excluded well out.
    QCOMPARE(cell(summary, il6Column).toDouble(),
        test->plates()->byId(plate96)->well(CWellLocation(0, 3)).response(il6));
}

void MultiAnalyteExperimentResultsModelTest::excludeAcrossAnalytes_data()
{
    QTest::addColumn<bool>("summary");
    QTest::addColumn<int>("before"); // 0 none, 1 il6 only on the first well
    // The states expected for A3 and A4, in that order, after Exclude has been checked on the set
    // or on its first well.
    QTest::addColumn<QList<int>>("wellStates");
    QTest::addColumn<int>("setState");
    QTest::newRow("set") << true << 0 << QList<int> { Qt::Checked, Qt::Checked } << int(Qt::Checked);
    QTest::newRow("one well") << false << 0 << QList<int> { Qt::Checked, Qt::Unchecked }
                              << int(Qt::PartiallyChecked);
    QTest::newRow("well excluded for one analyte")
        << false << 1 << QList<int> { Qt::Checked, Qt::Unchecked } << int(Qt::PartiallyChecked);
}

// Checking Exclude excludes for all analytes, as one command; a well partly excluded becomes wholly so.
void MultiAnalyteExperimentResultsModelTest::excludeAcrossAnalytes()
{
    QFETCH(bool, summary);
    QFETCH(int, before);
    QFETCH(QList<int>, wellStates);
    QFETCH(int, setState);
    const auto test = buildTwoPlate();
    if (before)
        test->plates()->setOutlier(plate96, CWellLocation(0, 2), true, il6);
    Model model(twoPlateExperiment, test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QModelIndex set = summaryRow(model, QStringLiteral("Result"), QStringLiteral("A3"));
    const QModelIndex row = summary ? set : model.index(0, 0, set);
    // A well excluded for one of two analytes is shown as partly checked, not as checked.
    if (before)
        QCOMPARE(cell(row, excludeColumn, Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    QVERIFY(model.setData(row.siblingAtColumn(excludeColumn), int(Qt::Checked), Qt::CheckStateRole));
    QCOMPARE(test->undoStack()->count(), 1);
    QCOMPARE(test->undoStack()->undoText(), QStringLiteral("Modify Outliers"));
    // The plate is fetched once and read again after the later edits and undos, so it always
    // reflects the document's current state.
    const CPlateData* plate = test->plates()->byId(plate96);
    const QList<CWellLocation> wells { CWellLocation(0, 2), CWellLocation(0, 3) };
    for (int i = 0; i < 2; ++i) {
        for (int analyte : { il6, tnf })
            QCOMPARE(plate->well(wells.at(i)).isOutlier(analyte), wellStates.at(i) == Qt::Checked);
    }
    // The row is looked up again because a plain QModelIndex is not guaranteed to survive the
    // change that setData() caused.
    const QModelIndex after = summaryRow(model, QStringLiteral("Result"), QStringLiteral("A3"));
    QCOMPARE(cell(after, excludeColumn, Qt::CheckStateRole).toInt(), setState);
    // Every statistic row of the set shows it.
    QCOMPARE(cell(summaryRow(model, QStringLiteral("Expected"), QStringLiteral("A3")), excludeColumn,
                 Qt::CheckStateRole)
                 .toInt(),
        setState);
    // Unchecking also works across analytes: it clears the first well for both, including an il6
    // exclusion that was there before the test's first edit.
    QVERIFY(model.setData(model.index(0, excludeColumn, after), int(Qt::Unchecked), Qt::CheckStateRole));
    for (int analyte : { il6, tnf })
        QVERIFY(!plate->well(wells.first()).isOutlier(analyte));
    // Two undos, one for the unchecking and one for the checking. The well must return to its
    // state per analyte: in the case "well excluded for one analyte", il6 is excluded again and
    // tnf is not.
    test->undoStack()->undo();
    test->undoStack()->undo();
    QCOMPARE(plate->well(wells.first()).isOutlier(il6), bool(before));
    QVERIFY(!plate->well(wells.first()).isOutlier(tnf));
}

// Analytes named like the fixed columns stay numbers: check boxes and edits go by position.
void MultiAnalyteExperimentResultsModelTest::columnsByPositionNotTitle()
{
    const auto test = buildTwoPlate();
    // The new names are the titles of two fixed columns. Code that looked a column up by its title
    // would now treat the il6 numbers as check boxes and the tnf numbers as editable sample ids.
    test->analytes()->rename(il6, QStringLiteral("Exclude"));
    test->analytes()->rename(tnf, QStringLiteral("Sample ID"));
    Model model(twoPlateExperiment, test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.headerData(il6Column, Qt::Horizontal).toString(), QStringLiteral("Exclude"));
    const QModelIndex summary = summaryRow(model, QStringLiteral("Response"), QStringLiteral("A3"));
    for (int column : { il6Column, tnfColumn }) {
        const Qt::ItemFlags flags = model.flags(summary.siblingAtColumn(column));
        QVERIFY(!(flags & Qt::ItemIsUserCheckable));
        QVERIFY(!(flags & Qt::ItemIsEditable));
        QVERIFY(!cell(summary, column, Qt::CheckStateRole).isValid());
        QVERIFY(!model.setData(summary.siblingAtColumn(column), int(Qt::Checked), Qt::CheckStateRole));
        QVERIFY(!model.setData(summary.siblingAtColumn(column), QStringLiteral("S-9"), Qt::EditRole));
    }
    QCOMPARE(cell(summary, il6Column).typeId(), int(QMetaType::Double));
    // The renames were made directly on the analytes and the edits were refused, so nothing may
    // have reached the stack.
    QCOMPARE(test->undoStack()->count(), 0);
    // The real Exclude and Sample ID columns, found by position, keep their behaviour beside the
    // analytes of the same name.
    QVERIFY(model.flags(summary.siblingAtColumn(excludeColumn)) & Qt::ItemIsUserCheckable);
    QVERIFY(model.flags(summary.siblingAtColumn(Model::SampleIdColumn)) & Qt::ItemIsEditable);
    QVERIFY(
        model.setData(summary.siblingAtColumn(Model::SampleIdColumn), QStringLiteral("S-9"), Qt::EditRole));
    QCOMPARE(test->undoStack()->undoText(), QStringLiteral("Change Sample ID"));
}

// The rename comes after the model is built. This model retitles itself, without a separate call
// to refresh its headers.
void MultiAnalyteExperimentResultsModelTest::renamedAnalyteRetitles()
{
    const auto test = buildTwoPlate();
    Model model(twoPlateExperiment, test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QVERIFY(test->executeCommand(
        Commands::renameAnalyte(tnfName(), QStringLiteral("TNF alpha"), tnf, test->analytes())));
    // Exactly one reset is expected. A reset invalidates all indexes, so the checks below fetch
    // theirs anew.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.headerData(tnfColumn, Qt::Horizontal).toString(), QStringLiteral("TNF alpha"));
    // Alignment must come back with the new title, for the header and for the cells, and the reset
    // must rebuild all 12 * 8 rows.
    QCOMPARE(model.headerData(tnfColumn, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight));
    QCOMPARE(cell(model.index(0, 0), tnfColumn, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight));
    QCOMPARE(model.rowCount(), 96);
}

// A rule for "Recovery" marks the Recovery rows only; Result rows keep their flag decorations even
// with a rule for "Result".
void MultiAnalyteExperimentResultsModelTest::automaticFlagsByStatistic()
{
    const auto test = buildTwoPlate();
    // Gives B3 the response that the il6 curve has at 60, low enough for its recovery to fall
    // below the 0.7 limit set further down.
    test->plates()->setResponse(plate96, CWellLocation(1, 2), fourPL(il6, 60.0), il6);
    test->plates()->setResponse(plate96, CWellLocation(0, 3), 90000.0, il6);
    Model model(twoPlateExperiment, test);
    // The rules are set after the model was built, so it has to pick them up from the
    // configuration while in use. The "Result" rule, greater than 0, would match any positive
    // result and so would show at once if Result rows obeyed it.
    setRules(*test,
        { FlagDataRule(QStringLiteral("Recovery"), FlagDataRule::LessThan, 0.7),
            FlagDataRule(QStringLiteral("Result"), FlagDataRule::GreaterThan, 0.0) });
    const QModelIndex low
        = model.index(0, 0, summaryRow(model, QStringLiteral("Recovery"), QStringLiteral("B3")));
    QVERIFY(showsIcon(cell(low, il6Column, Qt::DecorationRole), Model::autoFlagIconPath));
    QVERIFY(cell(low, il6Column, Qt::ToolTipRole).toString().startsWith(QStringLiteral("Recovery is < ")));
    // The rule is judged per cell: the tnf recovery of the same well is unmarked, and so is its
    // Exclude cell.
    QVERIFY(!cell(low, tnfColumn, Qt::DecorationRole).isValid());
    QVERIFY(!cell(low, excludeColumn, Qt::DecorationRole).isValid());
    const QModelIndex result = summaryRow(model, QStringLiteral("Result"), QStringLiteral("A3"));
    // A4 keeps the icon for a value above the curve, and its neighbour A3 stays without an icon in
    // spite of the "Result" rule.
    QVERIFY(
        showsIcon(cell(model.index(1, 0, result), il6Column, Qt::DecorationRole), Model::aboveCurveIconPath));
    QVERIFY(!cell(model.index(0, 0, result), il6Column, Qt::DecorationRole).isValid());
    QVERIFY(!cell(model.index(0, 0, result), tnfColumn, Qt::DecorationRole).isValid());
    // The response rows have no rule.
    QVERIFY(!cell(
        summaryRow(model, QStringLiteral("Response"), QStringLiteral("B3")), il6Column, Qt::DecorationRole)
                 .isValid());
}

// The application object created here is needed by showsIcon(), since pixmaps cannot be used
// without one. The .moc file is included because the Q_OBJECT class is defined in a source file,
// not in a header.
QTEST_MAIN(MultiAnalyteExperimentResultsModelTest)
#include "tst_multianalyteexperimentresultsmodel.moc"
