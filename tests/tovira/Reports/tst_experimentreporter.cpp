/*
 * Checks the tables, rows and charts that ExperimentReporter makes from an experiment against
 * figures known from the fixture's documents. A test builds its own document, edits it where the
 * case needs that, constructs a reporter on it and then reads titles, cells and item roles of what
 * the reporter returns. The order matters: edits must come before the reporter, because it does
 * not follow later ones. The reporter hands out raw pointers, which the tests wrap or delete
 * themselves. Small helpers turn columns and headers into string lists, so that a whole table can
 * be compared in one statement.
 */
#include "../common/PotencyFixture.h"
#include "AnalyteFilterProxyModel.h"
#include "CustomDataRole.h"
#include "ExperimentReporter.h"
#include "QStandardCurveChart.h"
#include "QStandardCurveTreeModel.h"
#include "ReportTableOptions.h"
#include "StandardCurve.h"

#include <QAbstractItemModelTester>
#include <QChartView>
#include <QSortFilterProxyModel>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTest>

#include <cmath>

using namespace TestDocumentFixture;

// Qt Test runs the private slots as test functions, once for each row of a slot with the same name
// plus "_data". QFETCH finds a value by column name and type, so a column added or retyped in a
// "_data" slot must be changed in its test as well.
class tst_ExperimentReporter : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test function, so startUp() has run before any
    // document is built.
    void initTestCase() { startUp(); }
    void testInfo();
    void curveSummaryOrder_data();
    void curveSummaryOrder();
    void curveStatistics();
    void excludedWells();
    void chartViews();
    void splitColumns();
    void unitsInTitles_data();
    void unitsInTitles();
    void oneCurveByItsExactName();
    void statisticTables_data();
    void statisticTables();
    void resultFlagsInPlaceOfValues();
    void resultSummary();
    void potencyTables();
    void plateLayout_data();
    void plateLayout();
};

namespace {

// Reads the display role as text. An invalid cell and an empty text both come out as "", so tests
// that must tell them apart ask the index for its data directly.
QStringList column(QAbstractItemModel* model, int c)
{
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts.append(model->index(r, c).data().toString());
    return texts;
}

QStringList titles(QAbstractItemModel* model)
{
    QStringList result;
    for (int c = 0; c < model->columnCount(); ++c)
        result.append(model->headerData(c, Qt::Horizontal).toString());
    return result;
}

// Options as every writer starts them: all analytes, all group types, every statistic.
ReportTableOptions options(const QStringList& columns, const QString& analyte = QString(), int groupType = 3,
    const QString& rowFilter = QString())
{
    // The row filter carries the name of the statistic in the tables that have one column per
    // analyte and in the plate layout, for example "Result" or "Expected".
    ReportTableOptions result(analyte, groupType, rowFilter);
    result.setColumns(columns);
    return result;
}

// A summary row lists its wells ("A1 A2"), a well row one well.
int summaryRows(QAbstractItemModel* model, int locationColumn)
{
    // The count relies on sets of at least two wells: "A1 A2" counts as 1 and "A1" as 0, so a set
    // with a single well would be taken for a well row.
    int count = 0;
    for (const QString& location : column(model, locationColumn))
        count += location.contains(QLatin1Char(' ')) ? 1 : 0;
    return count;
}

// The tolerance is a fraction of the expected value: near(3002, 3000, 1e-3) passes, as 2 <= 3. For
// an expected 0 the tolerance is 0 too, so only an exact match passes, and a NaN fails.
bool near(double value, double expected, double relative)
{
    return std::fabs(value - expected) <= relative * std::fabs(expected);
}

} // namespace

void tst_ExperimentReporter::testInfo()
{
    const auto test = build();
    test->experiments()->setDescription(experiment, QStringLiteral("Two lines\nof description"));
    ExperimentReporter reporter(experiment, test);
    // Later edits of the experiment do not reach a reporter that exists.
    test->experiments()->rename(experiment, QStringLiteral("Renamed"));
    // The test owns the returned model; the smart pointer also frees it when a failing QCOMPARE
    // leaves the function early.
    std::unique_ptr<QAbstractItemModel> model(reporter.testInfoModel());
    // The tester walks the model at once and again on its change signals, and reports broken
    // indexes, parents or counts as test failures. It only observes the model and does not own it.
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model->rowCount(), 19);
    QStringList labels;
    // Rows 12 to 18 are the last seven of the 19, so a row added further up shifts all these
    // labels and the fixed positions used below.
    for (int r = 12; r < 19; ++r)
        labels.append(model->headerData(r, Qt::Vertical).toString());
    QCOMPARE(labels,
        QStringList({ "LoD Coefficient", "MDD Coefficient", "Experiment Name:", "Experiment Description:",
            "Experiment Created By:", "Experiment Created On:", "Messages:" }));
    // Row 14 is the name and row 15 the description. The name is still the one from before
    // rename(), and the line break in the description survives.
    QCOMPARE(
        column(model.get(), 0).mid(14, 2), QStringList({ experimentName(), "Two lines\nof description" }));
    QCOMPARE(model->index(18, 0).data().toString(),
        QStringLiteral(
            "ND = Response is below limit of detection (LoD);     EXT = Using extrapolated values;     "
            "BLOQ = Response is below the lower limit of quantification (LLoQ);     Defects = Well(s) "
            "have defects;"));
}

void tst_ExperimentReporter::curveSummaryOrder_data()
{
    // An analyte of -1 and an empty curve name mean no restriction.
    QTest::addColumn<int>("analyte");
    QTest::addColumn<QString>("curve");
    QTest::addColumn<bool>("withNames");
    // Column 0 is "Group" when names are asked for and "Fit" when they are not, so the last row
    // lists fit texts here.
    QTest::addColumn<QStringList>("groups"); // column 0
    QTest::addColumn<QStringList>("analytes"); // column 1, with names only
    QTest::newRow("all, by group and then analyte")
        << -1 << "" << true << QStringList { standard96(), standard96(), standard384(), standard384() }
        << QStringList { il6Name(), tnfName(), il6Name(), tnfName() };
    QTest::newRow("one analyte") << tnf << "" << true << QStringList { standard96(), standard384() }
                                 << QStringList { tnfName(), tnfName() };
    QTest::newRow("one curve") << -1 << standard384() << true << QStringList { standard384(), standard384() }
                               << QStringList { il6Name(), tnfName() };
    // A name that matches no curve gives a table without rows; its titles are still compared with
    // the full list.
    QTest::newRow("no such curve") << il6 << "Standard 9" << false << QStringList() << QStringList();
    QTest::newRow("without names: by fit text")
        << -1 << "" << false << QStringList { "4PL", "4PL", "5PL", "5PL" } << QStringList();
}

void tst_ExperimentReporter::curveSummaryOrder()
{
    QFETCH(int, analyte);
    QFETCH(QString, curve);
    QFETCH(bool, withNames);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, analytes);
    const auto test = build();
    // "Standard 2" first in the experiment, with 5PL: the table comes sorted whatever the order.
    test->experiments()->insertCurve(experiment, 0, standard384(),
        { { il6, CCurveFit::FivePL }, { tnf, CCurveFit::FivePL } }, Qt::red, true);
    // Constructed after insertCurve(), as a reporter would not see a curve added later. Two curves
    // with two analytes each make the four rows of the unrestricted cases.
    ExperimentReporter reporter(experiment, test);
    std::unique_ptr<QSortFilterProxyModel> model(reporter.curveSummaryModel(analyte, curve, withNames));
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QStringList figures { "Fit", "LLoQ", "MDD", "LoD", "R Squared", "Slope", "Weighting", "Equation" };
    // The names add two columns in front and leave the eight figure columns in the same order.
    const QStringList expected = withNames ? QStringList { "Group", "Analyte" } + figures : figures;
    QCOMPARE(titles(model.get()), expected);
    QCOMPARE(column(model.get(), 0), groups);
    // Without names column 1 holds a figure and the data row has no analytes to compare with.
    if (withNames)
        QCOMPARE(column(model.get(), 1), analytes);
}

void tst_ExperimentReporter::curveStatistics()
{
    const auto test = build();
    ExperimentReporter reporter(experiment, test);

    // A fitted curve: its figures with their column names and analyte, for the display rules.
    QList<QStandardItem*> row = reporter.curveStatisticsRow(standard96(), CCurveFit::FourPL, tnf, true);
    // The same fit taken straight from the plates gives the expected limit and equation, so the
    // test needs no fixed numbers for them.
    const StandardCurve curve = test->plates()->standardCurve(standard96(), CCurveFit::FourPL, tnf);
    // Group and analyte plus eight figures make 10 items; without the names, as further down,
    // there are 8 and each figure moves two places to the left.
    QCOMPARE(row.size(), 10);
    QCOMPARE(row.at(0)->text(), standard96());
    QCOMPARE(row.at(1)->text(), tnfName());
    QCOMPARE(row.at(2)->text(), QStringLiteral("4PL"));
    // These are the keys stored in ColumnNameRole, not the visible titles: the key is "RSquared"
    // where the summary table shows "R Squared".
    const QStringList names { "LLoQ", "MDD", "LoD", "RSquared", "Slope" };
    // The first figure stands at index 3, behind group, analyte and fit.
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(row.at(3 + i)->data(ColumnNameRole).toString(), names.at(i));
        QCOMPARE(row.at(3 + i)->data(AnalyteIdRole).toInt(), tnf);
    }
    // Makes sure that the comparison on the next line is not one of two missing limits.
    QVERIFY(curve.lloq() > 0);
    QCOMPARE(row.at(3)->data(Qt::DisplayRole).toDouble(), curve.lloq());
    QVERIFY(row.at(7)->data(Qt::DisplayRole).toDouble() > 0.99); // the fixture's responses lie on a 4PL
    QCOMPARE(row.at(8)->text(), QStringLiteral("1/y^2"));
    QCOMPARE(row.at(9)->text(), curve.equation());
    // The items were never put into a model, which would have owned them, so they are deleted here
    // before the list is used again.
    qDeleteAll(row);

    // A robust fit is weighted by the median.
    row = reporter.curveStatisticsRow(standard96(), CCurveFit::Robust4PL, il6, false);
    // Without names the fit is at index 0 and the weighting at index 6 instead of 8.
    QCOMPARE(row.size(), 8);
    QCOMPARE(row.at(0)->text(), QStringLiteral("Robust 4PL"));
    QCOMPARE(row.at(6)->text(), QStringLiteral("1/median"));
    qDeleteAll(row);

    // A group that cannot be fitted has no figure at all: no limits, no goodness of fit (its 0 would
    // read as a measured one), no valid slope.
    QVERIFY(!test->plates()->standardCurve(unknown96(), CCurveFit::FourPL, il6).hasFit());
    row = reporter.curveStatisticsRow(unknown96(), CCurveFit::FourPL, il6, false);
    // Indexes 1 to 5 are the five numeric figures when no names are included. The cell must hold
    // the text "N/A" itself, not a number that is merely displayed that way.
    for (int i = 1; i <= 5; ++i)
        QCOMPARE(row.at(i)->data(Qt::DisplayRole), QVariant(QStringLiteral("N/A")));
    qDeleteAll(row);
}

void tst_ExperimentReporter::excludedWells()
{
    const auto test = build();
    // CWellLocation counts rows and columns from zero: (1, 1) is B2, (0, 4) is A5, (2, 8) is C9
    // and (7, 11) is H12.
    CPlates* plates = test->plates();
    // B2 of "Standard 1" for both analytes, A5 of "Unknown 1" for TNF-a, a 384-well standard well,
    // and H12, which is in no group.
    plates->setOutlier(plate96, CWellLocation(1, 1), true, il6);
    plates->setOutlierReason(plate96, CWellLocation(1, 1), QStringLiteral("bubble"), il6);
    // No reason is set for this analyte, although the same well has "bubble" for IL-6. The
    // expected list has an empty reason in this row, which shows that reasons are kept per
    // analyte.
    plates->setOutlier(plate96, CWellLocation(1, 1), true, tnf);
    plates->setOutlier(plate96, CWellLocation(0, 4), true, tnf);
    plates->setOutlierReason(plate96, CWellLocation(0, 4), QStringLiteral("clot"), tnf);
    plates->setOutlier(plate384, CWellLocation(2, 8), true, il6);
    // The fifth exclusion, but the expected table has four rows: a well without a group is not
    // listed.
    plates->setOutlier(plate96, CWellLocation(7, 11), true, il6);

    ExperimentReporter reporter(experiment, test);
    std::unique_ptr<QSortFilterProxyModel> model(reporter.excludedWellsModel());
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(titles(model.get()),
        QStringList({ "Analyte", "Plate", "Location", "Well ID", "Group", "Sample ID", "Exclude Reason" }));
    QCOMPARE(column(model.get(), 0), QStringList({ il6Name(), il6Name(), tnfName(), tnfName() }));
    // Within an analyte by well id: B2 of "Standard 1" is set 2, C9 of "Standard 2" set 3, A5 the
    // first set of "Unknown 1" after the eight standard sets and two control sets of the plate.
    QCOMPARE(column(model.get(), 2), QStringList({ "B2", "C9", "B2", "A5" }));
    QCOMPARE(
        column(model.get(), 1), QStringList({ plate96Name(), plate384Name(), plate96Name(), plate96Name() }));
    QCOMPARE(column(model.get(), 4), QStringList({ standard96(), standard384(), standard96(), unknown96() }));
    QCOMPARE(column(model.get(), 5).at(3), QStringLiteral("S-01"));
    QCOMPARE(column(model.get(), 6), QStringList({ "bubble", "", "", "clot" }));
    // Well ids are numbers, sorted as numbers within an analyte.
    QCOMPARE(model->index(0, 3).data().userType(), QMetaType::Int);
    QVERIFY(model->index(0, 3).data().toInt() <= model->index(1, 3).data().toInt());
    // In these two rows B2 is in set 2 and A5 in set 11. Compared as texts, "11" would come before
    // "2" and the rows would change places.
    QVERIFY(model->index(2, 3).data().toInt() <= model->index(3, 3).data().toInt());
}

void tst_ExperimentReporter::chartViews()
{
    const auto test = build();
    // The curve is added with no fits of its own, and the chart of all curves further down still
    // has to count it.
    test->experiments()->appendCurve(experiment, standard384(), {}, Qt::red, true);
    ExperimentReporter reporter(experiment, test);

    // One curve with the named groups, in the analyte's units, without LLoQ lines.
    std::unique_ptr<QChartView> one(reporter.curveChartView(standard96(), { control96() }, tnf));
    // The view owns its chart, so this pointer is good only while the view lives. The cast gives
    // null for any other kind of chart, hence the check before the first use.
    auto* chart = qobject_cast<QStandardCurveChart*>(one->chart());
    QVERIFY(chart);
    QVERIFY(!chart->showLloqLines());
    QCOMPARE(chart->units(), QStringLiteral("ng/mL"));
    QCOMPARE(chart->concentrationAxisTitle(), QStringLiteral("Concentration (ng/mL)"));
    QCOMPARE(chart->margins(), QMargins(0, 0, 0, 0));
    QCOMPARE(chart->model()->analyteId(), tnf);
    // The control group is drawn along with the curve but does not count as one.
    QCOMPARE(chart->curves().size(), 1);

    // Every curve of the analyte.
    std::unique_ptr<QChartView> all(reporter.allCurvesChartView(il6));
    // The variable now points into the second view; the first view keeps its own chart.
    chart = qobject_cast<QStandardCurveChart*>(all->chart());
    QCOMPARE(chart->units(), QStringLiteral("pg/mL"));
    QCOMPARE(chart->curves().size(), 2);
}

// Split columns: a replicate set's figure under "Avg. ...", its wells' figures under the title.
void tst_ExperimentReporter::splitColumns()
{
    ExperimentReporter reporter(experiment, build());
    // The first flag splits the figure columns and the second puts units into the titles;
    // unitsInTitles() passes them the other way round. Group type 0 limits the rows to standards.
    std::unique_ptr<QStandardItemModel> model(reporter.singleAnalyteResultsModel(
        options({ "Plate", "Result", "Recovery", "Location" }, il6Name(), 0), true, false));
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Four requested columns become six, since only "Result" and "Recovery" are split. "Location"
    // therefore moves from index 3 to index 5.
    QCOMPARE(titles(model.get()),
        QStringList({ "Plate", "Avg. Result", "Result", "Avg. Recovery", "Recovery", "Location" }));
    // Eight sets of "Standard 1", each followed by its two wells.
    QCOMPARE(model->rowCount(), 24);
    QCOMPARE(summaryRows(model.get(), 5), 8);
    QCOMPARE(model->index(0, 5).data().toString(), QStringLiteral("A1 A2"));
    // The top standard, 3000 pg/mL, on an exact 4PL: the fit gives it back.
    QVERIFY(near(model->index(0, 1).data().toDouble(), 3000.0, 1e-3));
    // The half that does not apply is an invalid value, not a 0 that could be read as a result.
    QVERIFY(!model->index(0, 2).data().isValid());
    QVERIFY(near(model->index(0, 3).data().toDouble(), 1.0, 1e-3));
    QVERIFY(!model->index(0, 4).data().isValid());
    // Rows 1 and 2 are the wells of the set in row 0, so the filled and the empty columns swap
    // compared with that row.
    for (int well : { 1, 2 }) {
        QVERIFY(!model->index(well, 1).data().isValid());
        QVERIFY(near(model->index(well, 2).data().toDouble(), 3000.0, 1e-3));
        QCOMPARE(model->index(well, 2).data(ColumnNameRole).toString(), QStringLiteral("Result"));
        QCOMPARE(model->index(well, 2).data(AnalyteIdRole).toInt(), il6);
        // Column 0 carries the mark that tells a well row from a set row.
        QVERIFY(model->index(well, 0).data(ReplicateRole).toBool());
    }
    QVERIFY(!model->index(0, 0).data(ReplicateRole).toBool());
    // Without replicates only the sets; a title the results do not have gives empty cells.
    ReportTableOptions sets = options({ "Result", "No such column" }, il6Name(), 0);
    sets.setIncludeReplicates(false);
    // The reset deletes the model checked so far; the row count falls from 24 to the 8 sets.
    model.reset(reporter.singleAnalyteResultsModel(sets, true, false));
    // Both halves of "Result" remain even though no well rows are left to fill the second one, and
    // the unknown title is kept as it was given, unsplit.
    QCOMPARE(titles(model.get()), QStringList({ "Avg. Result", "Result", "No such column" }));
    QCOMPARE(model->rowCount(), 8);
    QVERIFY(model->index(0, 2).data().toString().isEmpty());
}

void tst_ExperimentReporter::unitsInTitles_data()
{
    QTest::addColumn<QString>("analyte");
    QTest::addColumn<QStringList>("expected");
    // Only the two concentration columns take the units; the sample id and the response do not.
    QTest::newRow("ng/mL") << tnfName()
                           << QStringList { "Expected (ng/mL)", "Sample ID", "Result (ng/mL)", "Response" };
    QTest::newRow("pg/mL") << il6Name()
                           << QStringList { "Expected (pg/mL)", "Sample ID", "Result (pg/mL)", "Response" };
    QTest::newRow("no such analyte: no units")
        << "IL-99" << QStringList { "Expected", "Sample ID", "Result", "Response" };
}

void tst_ExperimentReporter::unitsInTitles()
{
    QFETCH(QString, analyte);
    QFETCH(QStringList, expected);
    ExperimentReporter reporter(experiment, build());
    std::unique_ptr<QStandardItemModel> model(reporter.singleAnalyteResultsModel(
        options({ "Expected", "Sample ID", "Result", "Response" }, analyte), false, true));
    QCOMPARE(titles(model.get()), expected);
    // Figures keep the alignment of their columns.
    QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
        int(Qt::AlignRight));
}

// A curve's rows are those of exactly its standard: "Standard 1" does not take the rows of
// "Standard 10", and a request without a name shows every curve again.
void tst_ExperimentReporter::oneCurveByItsExactName()
{
    const auto test = build();
    // The group is renamed first, so that the curve appended below under the same name finds its
    // standard.
    QVERIFY(test->plates()->renameGroup(standard384(), QStringLiteral("Standard 10")));
    CExperiments* experiments = test->experiments();
    experiments->appendCurve(experiment, QStringLiteral("Standard 10"),
        { { il6, CCurveFit::FourPL }, { tnf, CCurveFit::FourPL } }, secondCurveColor(), true);
    ExperimentReporter reporter(experiment, test);

    // The "Standard" column names the curve by which a row was calculated, which is what the
    // filter is checked against.
    ReportTableOptions request = options({ "Standard", "Group" }, il6Name());
    request.setIncludeReplicates(false);
    request.setStandardName(standard96());
    std::unique_ptr<QStandardItemModel> model(reporter.singleAnalyteResultsModel(request, false, false));
    QCOMPARE(model->rowCount(), 14); // 8 standard, 2 control and 4 unknown sets
    const QStringList standards = column(model.get(), 0);
    // The count equals the size only if every row names this curve; a filter by prefix or
    // substring would let "Standard 10" through.
    QCOMPARE(standards.count(standard96()), standards.size());

    request.setStandardName(QStringLiteral("Standard 10"));
    model.reset(reporter.singleAnalyteResultsModel(request, false, false));
    // The 8 sets of the standard; the wells of "Control 2" were never measured.
    QCOMPARE(column(model.get(), 0), QStringList(8, QStringLiteral("Standard 10")));

    request.setStandardName(QString());
    model.reset(reporter.singleAnalyteResultsModel(request, false, false));
    // 14 rows of the first curve and 8 of the second.
    QCOMPARE(model->rowCount(), 22);
}

void tst_ExperimentReporter::statisticTables_data()
{
    QTest::addColumn<QString>("statistic");
    QTest::addColumn<int>("groupType");
    QTest::addColumn<bool>("groupRows");
    QTest::addColumn<bool>("wells");
    // The expected numbers of set rows and well rows; -1 stands for a request that must give no
    // table at all.
    QTest::addColumn<int>("summaries");
    QTest::addColumn<int>("wellRows");
    // Controls: two sets of two wells.
    QTest::newRow("expected of controls") << "Expected" << 1 << true << true << 2 << 4;
    // Group type 2 is the unknowns. They have no known concentration, so there is neither an
    // expected value nor a recovery to list.
    QTest::newRow("expected of unknowns: no table") << "Expected" << 2 << true << true << -1 << -1;
    QTest::newRow("recovery of unknowns: no table") << "Recovery" << 2 << true << true << -1 << -1;
    // A CV or SD describes the spread within a set. A single well has none, so no well rows come
    // even though wells are asked for.
    QTest::newRow("result CV lists no wells") << "Result CV" << 1 << true << true << 2 << 0;
    QTest::newRow("response SD lists no wells") << "Response SD" << 2 << true << true << 4 << 0;
    QTest::newRow("wells only") << "Result" << 1 << false << true << 0 << 4;
    QTest::newRow("sets only") << "Response" << 2 << true << false << 4 << 0;
}

void tst_ExperimentReporter::statisticTables()
{
    QFETCH(QString, statistic);
    QFETCH(int, groupType);
    QFETCH(bool, groupRows);
    QFETCH(bool, wells);
    QFETCH(int, summaries);
    QFETCH(int, wellRows);
    ExperimentReporter reporter(experiment, build());
    // "Exclude" is requested twice to show that one of them is dropped and the other stays.
    ReportTableOptions request = options(
        { "Plate", "Exclude", "Location", "Exclude", il6Name(), tnfName() }, QString(), groupType, statistic);
    request.setIncludeGroupRows(groupRows);
    request.setIncludeReplicates(wells);
    std::unique_ptr<QStandardItemModel> model(reporter.multiAnalyteResultsModel(request, false));
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // No table means no columns either, so a caller does not get a heading without rows.
    if (summaries < 0) {
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(model->columnCount(), 0);
        return;
    }
    // Only the first "Exclude" goes.
    QCOMPARE(titles(model.get()), QStringList({ "Plate", "Location", "Exclude", il6Name(), tnfName() }));
    // "Location" is at index 1 because the "Exclude" before it is gone.
    QCOMPARE(summaryRows(model.get(), 1), summaries);
    QCOMPARE(model->rowCount() - summaries, wellRows);
    // Column 3 is the first analyte. Its title is the analyte's name, so the statistic can be
    // learned only from ColumnNameRole.
    for (int r = 0; r < model->rowCount(); ++r)
        QCOMPARE(model->index(r, 3).data(ColumnNameRole).toString(), statistic);
}

// The Messages tables: the analyte columns show the flags of the wells, not their values.
void tst_ExperimentReporter::resultFlagsInPlaceOfValues()
{
    ExperimentReporter reporter(experiment, build());
    ReportTableOptions request = options({ "Location", il6Name(), tnfName() }, QString(), 0, "Result");
    request.setIncludeGroupRows(false);
    // The second argument chooses flags instead of values; the request is the same for both
    // tables.
    std::unique_ptr<QStandardItemModel> flags(reporter.multiAnalyteResultsModel(request, true));
    std::unique_ptr<QStandardItemModel> values(reporter.multiAnalyteResultsModel(request, false));
    // Eight standard sets of two wells, without the set rows.
    QCOMPARE(flags->rowCount(), 16);
    QCOMPARE(values->rowCount(), 16);
    const QStringList il6Flags = column(flags.get(), 1);
    for (const QString& flag : il6Flags)
        QVERIFY2(QStringList({ "", "ND", "EXT", "BLOQ" }).contains(flag), qPrintable(flag));
    // The blank (row H, zero dose) is not detected; the top standard is measured.
    const int blank = int(column(flags.get(), 0).indexOf(QStringLiteral("H1")));
    QCOMPARE(flags->index(blank, 1).data().toString(), QStringLiteral("ND"));
    const int top = int(column(flags.get(), 0).indexOf(QStringLiteral("A1")));
    QCOMPARE(flags->index(top, 1).data().toString(), QString());
    // The row number was found in the flags table, so this also relies on both tables having the
    // same order. It catches a missing A1 too, which the empty flag above would let pass.
    QVERIFY(near(values->index(top, 1).data().toDouble(), 3000.0, 1e-3));
    // The location is no analyte: it keeps its text.
    QCOMPARE(flags->index(top, 0).data().toString(), QStringLiteral("A1"));
}

void tst_ExperimentReporter::resultSummary()
{
    ExperimentReporter reporter(experiment, build());
    ReportTableOptions request
        = options({ "Plate", "Group", "Well ID", "Sample ID", "Location", il6Name(), tnfName() });
    request.setSortColumn(QStringLiteral("Well ID"));
    // The summary lists sets only, whatever the record says.
    request.setIncludeReplicates(true);
    // This filter must have no effect on the summary: the analyte cells are checked below to hold
    // "Result".
    request.setRowFilter(QStringLiteral("Expected"));
    std::unique_ptr<QStandardItemModel> model(reporter.resultSummaryModel(request));
    // 8 standard, 2 control and 4 unknown sets.
    QCOMPARE(model->rowCount(), 14);
    QCOMPARE(summaryRows(model.get(), 4), 14);
    QStringList ids = column(model.get(), 2);
    // The ids are turned into numbers before the order is checked, because as texts "10" would
    // come before "9".
    QList<int> numbers;
    for (const QString& id : ids)
        numbers.append(id.toInt());
    QVERIFY(std::is_sorted(numbers.cbegin(), numbers.cend()));
    // Unknown S-01 lies at 250 pg/mL in the well, diluted 2 times: 500 pg/mL.
    const int sample = int(column(model.get(), 3).indexOf(QStringLiteral("S-01")));
    QVERIFY(sample >= 0);
    // Columns 5 and 6 are IL-6 and TNF-a. The tolerance of 0.2 % allows 499 to 501 here.
    QVERIFY(near(model->index(sample, 5).data().toDouble(), 500.0, 2e-3));
    QVERIFY(near(model->index(sample, 6).data().toDouble(), 180.0, 2e-3));
    QCOMPARE(model->index(sample, 5).data(ColumnNameRole).toString(), QStringLiteral("Result"));
}

void tst_ExperimentReporter::potencyTables()
{
    ExperimentReporter reporter(potencyExperiment, buildWithPotency());

    // Without an analyte the table names it after the curve.
    std::unique_ptr<AnalyteFilterProxyModel> single(
        reporter.singleAnalytePotencyModel(options({ "Curve", "Relative Potency" })));
    QAbstractItemModelTester tester(single.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // "Analyte" was not requested; it is put in directly after "Curve", since otherwise the two
    // rows of a curve could not be told apart.
    QCOMPARE(titles(single.get()), QStringList({ "Curve", "Analyte", "Relative Potency" }));
    QCOMPARE(single->rowCount(), 6); // three test curves, two analytes

    // One analyte, sorted by the potency: numbers first, the missing figure last.
    ReportTableOptions request = options({ "Relative Potency", "Curve" }, il6Name());
    request.setSortColumn(QStringLiteral("Relative Potency"));
    single.reset(reporter.singleAnalytePotencyModel(request));
    // With the analyte given in the request, no such column is added and the requested order
    // stays.
    QCOMPARE(titles(single.get()), QStringList({ "Relative Potency", "Curve" }));
    QCOMPARE(column(single.get(), 1), QStringList({ test2(), test1(), test3() }));
    // Row 1 is Test 1 after sorting, behind Test 2. The potency is estimated from fitted curves,
    // so 2 % is allowed.
    QVERIFY(near(single->index(1, 0).data().toDouble(), potencyOf(test1(), il6), 0.02));
    QCOMPARE(single->index(2, 0).data().toString(), QStringLiteral("N/A")); // Test 3 is not parallel

    // One figure with one column per analyte.
    request = options({ "Curve", il6Name(), tnfName() }, QString(), 3, QStringLiteral("Relative Potency"));
    std::unique_ptr<AnalyteFilterProxyModel> multi(reporter.multiAnalytePotencyModel(request));
    QCOMPARE(titles(multi.get()), QStringList({ "Curve", il6Name(), tnfName() }));
    // Without a sort column the rows come in the order of the curves, unlike the sorted table
    // above.
    QCOMPARE(column(multi.get(), 0), QStringList({ test1(), test2(), test3() }));
    QVERIFY(near(multi->index(1, 2).data().toDouble(), potencyOf(test2(), tnf), 0.02));
}

void tst_ExperimentReporter::plateLayout_data()
{
    QTest::addColumn<QString>("plate");
    QTest::addColumn<int>("quadrant");
    QTest::addColumn<QString>("statistic");
    QTest::addColumn<QString>("standard");
    // For the reader only: the test does not fetch it and uses the row and column that follow,
    // which count from zero.
    QTest::addColumn<QString>("well"); // on the plate
    QTest::addColumn<int>("row"); // in the table
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value"); // a number compared within 0.2 %, or a text
    QTest::addColumn<QSize>("size");
    // QSize is width by height, so columns come first: 12 columns and 8 rows.
    const QSize whole96(12, 8);
    const QSize quadrant(12, 8);
    QTest::newRow("A1 of a 96-well plate") << plate96Name() << 0 << "Expected"
                                           << ""
                                           << "A1" << 0 << 0 << QVariant(3000.0) << whole96;
    QTest::newRow("H12 of a 96-well plate") << plate96Name() << 0 << "Response"
                                            << ""
                                            << "H12" << 7 << 11 << QVariant(0.0) << whole96;
    // A quadrant takes every second row and column of the plate. C12 has row 2 and column 11
    // counted from zero, and halved without remainder that gives row 1 and column 5 of the table.
    QTest::newRow("a control in quadrant 2 of a 384-well plate")
        << plate384Name() << 2 << "Expected"
        << ""
        << "C12" << 1 << 5 << QVariant(40.0) << quadrant;
    // The same well without a quadrant keeps its place on the plate, row 2 and column 11.
    QTest::newRow("the whole 384-well plate") << plate384Name() << 0 << "Expected"
                                              << ""
                                              << "C12" << 2 << 11 << QVariant(40.0) << QSize(24, 16);
    // 250 pg/mL in the well, diluted twice.
    QTest::newRow("result of an unknown")
        << plate96Name() << 0 << "Result" << standard96() << "A5" << 0 << 4 << QVariant(500.0) << whole96;
    QTest::newRow("recovery of a control")
        << plate96Name() << 0 << "Recovery" << standard96() << "B3" << 1 << 2 << QVariant(1.0) << whole96;
    // An empty standard name means no curve to calculate with, so the cell must say "N/A" even for
    // a measured well.
    QTest::newRow("no curve: no result, not 0") << plate96Name() << 0 << "Result"
                                                << ""
                                                << "A5" << 0 << 4 << QVariant("N/A") << whole96;
    QTest::newRow("no recovery of an unknown")
        << plate96Name() << 0 << "Recovery" << standard96() << "A5" << 0 << 4 << QVariant("N/A") << whole96;
    QTest::newRow("another statistic: no figure")
        << plate96Name() << 0 << "Result CV" << standard96() << "A1" << 0 << 0 << QVariant("N/A") << whole96;
    // The row of -1 tells the test to stop after the size check, as an empty table has no cell to
    // look at.
    QTest::newRow("no such plate") << "Plate 9" << 0 << "Expected"
                                   << ""
                                   << "" << -1 << -1 << QVariant() << QSize(0, 0);
}

void tst_ExperimentReporter::plateLayout()
{
    QFETCH(QString, plate);
    QFETCH(int, quadrant);
    QFETCH(QString, statistic);
    QFETCH(QString, standard);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(QSize, size);
    ExperimentReporter reporter(experiment, build());
    // The layout takes no column list; the request gives the analyte and, as row filter, the
    // statistic to show in the wells.
    ReportTableOptions request = options({}, il6Name(), 3, statistic);
    request.setPlateName(plate);
    request.setStandardName(standard);
    std::unique_ptr<QStandardItemModel> model(reporter.plateLayoutModel(request, quadrant));
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(QSize(model->columnCount(), model->rowCount()), size);
    if (row < 0)
        return;
    const QModelIndex cell = model->index(row, column);
    // The role is set for cells with "N/A" as well, so the statistic can be read from a cell
    // without a figure.
    QCOMPARE(cell.data(ColumnNameRole).toString(), statistic);
    // The type of the expected value decides the comparison: a number with tolerance, a text
    // exactly.
    if (value.typeId() == QMetaType::Double)
        QVERIFY2(near(cell.data().toDouble(), value.toDouble(), 2e-3)
                || cell.data().toDouble() == value.toDouble(),
            qPrintable(cell.data().toString()));
    else
        QCOMPARE(cell.data(), value);
    // The title has to be a space: a section without a title of its own would show its number.
    QCOMPARE(model->headerData(column, Qt::Horizontal).toString(), QStringLiteral(" "));
}

// Supplies main() with the application object that the chart views need. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_ExperimentReporter)
#include "tst_experimentreporter.moc"
