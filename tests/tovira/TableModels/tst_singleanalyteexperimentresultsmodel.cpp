// The single-analyte results tree on the two-plate document: titles, rows per replicate set, summary
// statistics recomputed here from the wells, flags and defects, the chart point of a row, edits
// through commands and the gating by permission, the automatic flags and the refresh of the
// below-LoD setting.

#include "../common/FuzzyCompare.h"
#include "../common/PermissionPolicy.h"
#include "../common/ResultsFixture.h"
#include "CUserConfigurationFile.h"
#include "Commands.h"
#include "CurveFittingApi.h"
#include "CustomDataRole.h"
#include "DisplayFormatProxyModel.h"
#include "QAuditTrail.h"
#include "SingleAnalyteExperimentResultsModel.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <cmath>

using namespace TestDocumentFixture;
using Model = SingleAnalyteExperimentResultsModel;

namespace {

// Icons are compared by their rendered pixels, because QIcon has no comparison of its own. The
// null check matters: two icons that both fail to load would give two null images, which compare
// equal and would let the test pass.
bool showsIcon(const QVariant& decoration, const QString& path)
{
    const QImage shown = decoration.value<QIcon>().pixmap(16, 16).toImage();
    return !shown.isNull() && shown == QIcon(path).pixmap(16, 16).toImage();
}

// The summary row of the set whose first well is at the location, for the analyte.
QModelIndex summaryRow(const QAbstractItemModel& model, int analyteId, const QString& firstWell)
{
    // A summary row lists the wells of its set separated by spaces, such as "B2 B3". The first
    // word is compared as a whole, since a prefix test for "A1" would also accept "A10". Any
    // analyte id other than il6 is taken as TNF-a, and the plate is not compared, so the first
    // matching row in the tree wins.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        const QString wells = model.index(row, Model::LocationColumn).data().toString();
        if (index.data(AnalyteNameRole).toString() == (analyteId == il6 ? il6Name() : tnfName())
            && wells.split(' ').first() == firstWell)
            return index;
    }
    // No match gives an invalid index. Reading cells through it yields invalid values, which
    // convert to 0 or an empty text, so a test that expects such a value should check the index
    // first.
    return {};
}

// The sibling keeps the parent of the row, so this works for summary rows and for the wells below
// them alike, whichever column the given index has.
QVariant cell(const QModelIndex& row, int column, int role = Qt::DisplayRole)
{
    return row.sibling(row.row(), column).data(role);
}

// The rules are read, changed and set as a whole map. The one-element list replaces the rules that
// this data type had before, which automaticFlags() relies on when its second rule makes the first
// one's marks disappear. Rules of other data types are written back as they were.
void setRule(CTest& test, const QString& parameter, int rule, double limit)
{
    FlagRuleMap rules = test.userConfiguration()->autoFlagRules();
    rules[test.dataType()] = { FlagDataRule(parameter, rule, limit, true) };
    test.userConfiguration()->setAutoFlagRules(rules);
}

// An empty list gives 0 instead of a division by zero.
double mean(const QList<double>& values)
{
    double sum = 0.0;
    for (double v : values)
        sum += v;
    return values.isEmpty() ? 0.0 : sum / values.size();
}

// Divides by n - 1. For 2 and 4 the mean is 3, the squares add up to 2, and the result is the
// square root of 2 / 1, about 1.414. Fewer than two values have no spread and give 0, which is
// also what the model must show for a set with one counted well.
double sampleSD(const QList<double>& values)
{
    if (values.size() < 2)
        return 0.0;
    const double m = mean(values);
    double sum = 0.0;
    for (double v : values)
        sum += (v - m) * (v - m);
    return std::sqrt(sum / (values.size() - 1));
}

} // namespace

// The tests compare the undo stack with absolute counts, so each one needs a newly built document.
// Indexes are looked up again after a command, as the rows they point to may have been replaced.
class SingleAnalyteExperimentResultsModelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void titles_data();
    void titles();
    void rowsPerReplicateSet();
    void summaryStatistics();
    void estimatesAgainstTheGeneratingCurve_data();
    void estimatesAgainstTheGeneratingCurve();
    void unknownRows();
    void chartPoint();
    void flagDecoration_data();
    void flagDecoration();
    void defectLimits_data();
    void defectLimits();
    void defectsAndReplicateWarning();
    void edits_data();
    void edits();
    void refusedReasonKeepsTheStoredOne();
    void flags_data();
    void flags();
    void excludedSetIsStruckOut();
    void excludedSetHasNoFigures_data();
    void excludedSetHasNoFigures();
    void automaticFlags();
    void belowLodRefresh();
    void unitsRetitle();
    void unrelatedPlateChangeKeepsTheTree();
};

void SingleAnalyteExperimentResultsModelTest::titles_data()
{
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QString>("label");
    // The data type decides how the measured signal is called. "MFI", for example, must appear in
    // three titles: "MFI", "MFI CV" and "MFI SD".
    QTest::newRow("generic") << QStringLiteral("Generic") << QStringLiteral("Response");
    QTest::newRow("Luminex") << QStringLiteral("Luminex") << QStringLiteral("MFI");
}

void SingleAnalyteExperimentResultsModelTest::titles()
{
    QFETCH(QString, dataType);
    QFETCH(QString, label);
    const auto test = buildTwoPlate();
    // Set before the model is created, so the titles are read from a model that has known this
    // type from the start.
    test->setDataType(dataType);
    Model model(twoPlateExperiment, test);
    QStringList titles;
    for (int column = 0; column < model.columnCount(); ++column)
        titles << model.headerData(column, Qt::Horizontal).toString();
    QCOMPARE(titles,
        (QStringList { "Plate", "Group", "Location", "Well ID", "Analyte", "Expected", "Unk. Dilution",
            "Sample ID", "Standard", "Fit", "Result", "Message", "Result SD", "Result CV", label,
            label + " CV", label + " SD", "Recovery", "n", "Exclude", "Exclude Reason" }));
    QList<int> rightAligned;
    for (int column = 0; column < model.columnCount(); ++column) {
        // The comparison is exact: a value that combined AlignRight with a vertical alignment
        // would not be counted. The columns expected below are those with figures; texts, the
        // message and the exclusion columns stay out.
        if (model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt() == Qt::AlignRight)
            rightAligned << column;
    }
    QCOMPARE(rightAligned, (QList<int> { 5, 6, 10, 12, 13, 14, 15, 16, 17, 18 }));
}

// Per analyte: 8 standard sets and 2 control sets on plate 1, 2 sets of the diluted unknown on
// plate 2, each a summary row over its two wells.
void SingleAnalyteExperimentResultsModelTest::rowsPerReplicateSet()
{
    const auto test = buildTwoPlate();
    Model model(twoPlateExperiment, test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Two analytes with 8 + 2 + 2 sets each make 24 summary rows.
    QCOMPARE(model.rowCount(), 24);
    QMap<QString, int> setsPerGroup;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex summary = model.index(row, 0);
        QCOMPARE(model.rowCount(summary), 2);
        // Sets are counted under a key of group, analyte and plate, such as "Control 1/IL-6/Plate
        // 1". This leaves the order of the rows open but still catches a set that lands under a
        // wrong plate or analyte, because the maps are compared with all their keys.
        ++setsPerGroup[cell(summary, Model::GroupColumn).toString() + "/"
            + cell(summary, Model::AnalyteColumn).toString() + "/" + summary.data().toString()];
        // The tree has two levels: a well row must not have children.
        for (int child = 0; child < 2; ++child)
            QCOMPARE(model.rowCount(model.index(child, 0, summary)), 0);
    }
    QCOMPARE(setsPerGroup,
        (QMap<QString, int> { { "Standard 1/IL-6/Plate 1", 8 }, { "Standard 1/TNF-a/Plate 1", 8 },
            { "Control 1/IL-6/Plate 1", 2 }, { "Control 1/TNF-a/Plate 1", 2 },
            { "Unknown 3/IL-6/Plate 2", 2 }, { "Unknown 3/TNF-a/Plate 2", 2 } }));
    const QModelIndex diluted = summaryRow(model, il6, QStringLiteral("B2"));
    QCOMPARE(cell(diluted, Model::LocationColumn).toString(), QStringLiteral("B2 B3"));
    // The set lies on Plate 2 but is read against the standard of Plate 1, so the tree has to join
    // data from both plates.
    QCOMPARE(cell(diluted, Model::StandardColumn).toString(), standard96());
    QCOMPARE(cell(diluted, Model::FitColumn).toString(), QStringLiteral("4PL"));
    QCOMPARE(cell(diluted, Model::SampleIdColumn).toString(), QStringLiteral("D-01"));
    // A well row names its own location, not the list of the whole set.
    QCOMPARE(cell(model.index(1, 0, diluted), Model::LocationColumn).toString(), QStringLiteral("B3"));
}

// n, mean, SD and CV of each summary row recomputed from its wells (the excluded ones left out).
void SingleAnalyteExperimentResultsModelTest::summaryStatistics()
{
    const auto test = buildTwoPlate();
    // One excluded well in a control set and in a set of the diluted unknown, for IL-6 only.
    QVERIFY(test->executeCommand(
        Commands::selectOutliers(plate96, { { CWellLocation(0, 3), true } }, test->plates(), il6)));
    // Locations count rows and columns from 0, so (0, 3) above is A4 and (2, 2) here is C3. Both
    // are the second well of their set, which keeps A3 and C2 as the names by which the sets are
    // found.
    QVERIFY(test->executeCommand(
        Commands::selectOutliers(plate384, { { CWellLocation(2, 2), true } }, test->plates(), il6)));
    Model model(twoPlateExperiment, test);
    // Counts the sets whose results were really compared. The loop skips the sets without a
    // numeric result, and it could otherwise pass by skipping them all.
    int checkedSets = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex summary = model.index(row, 0);
        QList<double> results;
        QList<double> responses;
        bool allValid = true;
        for (int child = 0; child < model.rowCount(summary); ++child) {
            const QModelIndex well = model.index(child, 0, summary);
            // Excluded wells keep their row in the tree, so they have to be left out by hand
            // before the statistics are recomputed.
            if (cell(well, Model::ExcludeColumn, Qt::CheckStateRole).toInt() == Qt::Checked)
                continue;
            responses << cell(well, Model::ResponseColumn).toDouble();
            const QVariant result = cell(well, Model::ResultColumn);
            allValid = allValid && result.typeId() == QMetaType::Double;
            results << result.toDouble();
        }
        QCOMPARE(cell(summary, Model::CountColumn).toLongLong(), qint64(results.size()));
        COMPARE_DOUBLE(cell(summary, Model::ResponseColumn).toDouble(), mean(responses), 1e-12);
        COMPARE_DOUBLE_ABS(cell(summary, Model::ResponseSDColumn).toDouble(), sampleSD(responses), 1e-9);
        // The CV is a fraction, not a percentage: an SD of 10 around a mean of 200 gives 0.05.
        COMPARE_DOUBLE_ABS(
            cell(summary, Model::ResponseCVColumn).toDouble(), sampleSD(responses) / mean(responses), 1e-12);
        // One counted well without a numeric result is enough to leave the whole set without one.
        // The response figures were compared before this point, as they don't depend on the
        // result.
        if (!allValid) {
            QCOMPARE(cell(summary, Model::ResultColumn).toString(), QStringLiteral("-"));
            continue;
        }
        ++checkedSets;
        COMPARE_DOUBLE(cell(summary, Model::ResultColumn).toDouble(), mean(results), 1e-12);
        COMPARE_DOUBLE_ABS(cell(summary, Model::ResultSDColumn).toDouble(), sampleSD(results), 1e-9);
        COMPARE_DOUBLE_ABS(
            cell(summary, Model::ResultCVColumn).toDouble(), sampleSD(results) / mean(results), 1e-12);
    }
    // At least 16 of the 24 sets must have been compared in full.
    QVERIFY(checkedSets >= 16);
    const QModelIndex control = summaryRow(model, il6, QStringLiteral("A3"));
    QCOMPARE(cell(control, Model::CountColumn).toLongLong(), qint64(1));
    // One excluded well out of two gives the half-checked state, and the text of the cell names
    // the excluded well.
    QCOMPARE(cell(control, Model::ExcludeColumn, Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    QCOMPARE(cell(control, Model::ExcludeColumn).toString(), QStringLiteral("A4"));
    // With a single well left the spread is the number 0; the no-value mark is kept for sets
    // without a counted well.
    QCOMPARE(cell(control, Model::ResultSDColumn).toDouble(), 0.0);
    // The exclusion was made for IL-6, so the same wells still count in full for TNF-a.
    QCOMPARE(cell(summaryRow(model, tnf, QStringLiteral("A3")), Model::CountColumn).toLongLong(), qint64(2));
}

void SingleAnalyteExperimentResultsModelTest::estimatesAgainstTheGeneratingCurve_data()
{
    QTest::addColumn<int>("analyteId");
    QTest::addColumn<QString>("well");
    QTest::addColumn<double>("expected");
    // Controls read back their concentrations; the diluted unknown reads twice its well's.
    QTest::newRow("control IL-6") << il6 << "A3" << 400.0;
    // 150 / 4 is 37.5, the concentration of TNF-a in the second control set.
    QTest::newRow("control TNF-a") << tnf << "B3" << 150.0 / 4.0;
    // The levels are pairs, with IL-6 first and TNF-a second. Index 0 belongs to the set at B2 and
    // index 1 to the one at C2. The factor 2 is the dilution: a well that holds 10 has to be
    // reported as 20.
    QTest::newRow("diluted unknown IL-6") << il6 << "B2" << 2.0 * dilutedLevels().at(0).first;
    QTest::newRow("diluted unknown TNF-a") << tnf << "C2" << 2.0 * dilutedLevels().at(1).second;
}

// The responses were made on the curves the fit recovers, so estimates come back within the fit's
// tolerance.
void SingleAnalyteExperimentResultsModelTest::estimatesAgainstTheGeneratingCurve()
{
    QFETCH(int, analyteId);
    QFETCH(QString, well);
    QFETCH(double, expected);
    const auto test = buildTwoPlate();
    Model model(twoPlateExperiment, test);
    const QModelIndex summary = summaryRow(model, analyteId, well);
    // Checked on its own, so that a set that isn't found fails here and not as a wrong
    // concentration of 0.
    QVERIFY(summary.isValid());
    COMPARE_DOUBLE(cell(summary, Model::ResultColumn).toDouble(), expected, 0.02);
    // The replicates of a set share one concentration, so the first well must come as close as the
    // mean of the set.
    COMPARE_DOUBLE(cell(model.index(0, 0, summary), Model::ResultColumn).toDouble(), expected, 0.02);
}

void SingleAnalyteExperimentResultsModelTest::unknownRows()
{
    auto policy = QSharedPointer<PermissionPolicy>::create();
    const auto test = buildTwoPlate(policy);
    Model model(twoPlateExperiment, test);
    const QModelIndex summary = summaryRow(model, il6, QStringLiteral("B2"));
    const QModelIndex well = model.index(0, 0, summary);
    // The summary row and the well row must agree in all of this, so both go through the same
    // checks.
    for (const QModelIndex& row : { summary, well }) {
        // An unknown has no expected concentration. The cell is empty rather than marked "-",
        // while the recovery, which would need that value, shows the mark.
        QVERIFY(!cell(row, Model::ExpectedColumn).isValid());
        QCOMPARE(cell(row, Model::DilutionColumn).toDouble(), dilutedUnknownFactor());
        QCOMPARE(cell(row, Model::RecoveryColumn).toString(), QStringLiteral("-"));
        QVERIFY(!(model.flags(row.sibling(row.row(), Model::ExpectedColumn)) & Qt::ItemIsEditable));
        // Unknowns and controls are mirror images: an unknown has a dilution to edit and no
        // expected value, a control the reverse, as the lines after the loop show.
        QVERIFY(model.flags(row.sibling(row.row(), Model::DilutionColumn)) & Qt::ItemIsEditable);
        QCOMPARE(
            cell(row, Model::DilutionColumn, ColumnNameRole).toString(), QStringLiteral("Unk. Dilution"));
    }
    const QModelIndex control = summaryRow(model, il6, QStringLiteral("A3"));
    QVERIFY(!cell(control, Model::DilutionColumn).isValid());
    QVERIFY(model.flags(control.sibling(control.row(), Model::ExpectedColumn)) & Qt::ItemIsEditable);
    QCOMPARE(cell(control, Model::ExpectedColumn, AnalyteIdRole).toInt(), il6);
    // Recovery is the estimate over the expected value, as a fraction: 400 read back from 400
    // gives 1.0.
    COMPARE_DOUBLE(cell(control, Model::RecoveryColumn).toDouble(), 1.0, 0.02);
}

// A row's chart point is where the chart plots the well: the expected value of a standard, the
// estimate before the dilution factor of anything else, and the response.
void SingleAnalyteExperimentResultsModelTest::chartPoint()
{
    const auto test = buildTwoPlate();
    Model model(twoPlateExperiment, test);
    const QModelIndex diluted = model.index(0, 0, summaryRow(model, il6, QStringLiteral("B2")));
    const CWellData well = test->plates()->byId(plate384)->well(CWellLocation(1, 1));
    const QPointF point = diluted.data(ChartPointRole).toPointF();
    // The Result column already includes the dilution factor, so it has to be divided out to get
    // back to the curve. With a factor of 2, a result of 20 is plotted at 10.
    COMPARE_DOUBLE(point.x(), cell(diluted, Model::ResultColumn).toDouble() / dilutedUnknownFactor(), 1e-12);
    QCOMPARE(point.y(), well.response(il6));
    const QString curveId = test->plates()->standardCurve(standard96(), CCurveFit::FourPL, il6).curveId();
    // The same x must come straight from the fitting interface. With the last argument false the
    // estimate is the one without the dilution factor.
    COMPARE_DOUBLE(
        point.x(), test->curveFittingApi()->estimateConcentration(well, curveId, il6, false).value, 1e-12);

    const QModelIndex standard = model.index(1, 0, summaryRow(model, il6, QStringLiteral("A1")));
    // Child 1 of the set at A1 is the well A2, location (0, 1). Its x is exactly the expected 3000
    // and not an estimate near it, so no tolerance is needed.
    QCOMPARE(standard.data(ChartPointRole).toPointF(),
        QPointF(3000.0, test->plates()->byId(plate96)->well(CWellLocation(0, 1)).response(il6)));
    // The blank standard is placed by its expected value, 0.
    const QModelIndex blank = model.index(0, 0, summaryRow(model, il6, QStringLiteral("H1")));
    QCOMPARE(blank.data(ChartPointRole).toPointF().x(), 0.0);
    QVERIFY(!model.data(QModelIndex(), ChartPointRole).isValid());
}

void SingleAnalyteExperimentResultsModelTest::flagDecoration_data()
{
    // The numbers are the values of the two flag types, converted in the test. As the rows show,
    // back-calculation flags 2 and 3 mean over the curve and 1 under it, while 0 gives nothing. Of
    // the fitted flags, 1 gives ND, 2 gives BLOQ and 3 gives nothing. An empty icon path stands
    // for no decoration at all.
    QTest::addColumn<QList<int>>("fitted");
    QTest::addColumn<QList<int>>("backCalc");
    QTest::addColumn<bool>("showBloq");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("flag");
    const QString above = QStringLiteral("Response is above the curve - using extrapolated values");
    const QString below = QStringLiteral("Response is below the curve - using extrapolated values");
    QTest::newRow("over") << QList<int> {} << QList<int> { 2 } << true << Model::aboveCurveIconPath << above
                          << "EXT";
    QTest::newRow("over, extrapolated near the top")
        << QList<int> {} << QList<int> { 3 } << true << Model::aboveCurveIconPath << above << "EXT";
    QTest::newRow("under") << QList<int> {} << QList<int> { 1 } << true << Model::belowCurveIconPath << below
                           << "EXT";
    // When replicates disagree, a single decoration is chosen: over the curve comes before under,
    // and under comes before ND.
    QTest::newRow("over wins over under")
        << QList<int> {} << QList<int> { 3, 1 } << true << Model::aboveCurveIconPath << above << "EXT";
    QTest::newRow("under wins over ND")
        << QList<int> { 1 } << QList<int> { 1 } << true << Model::belowCurveIconPath << below << "EXT";
    // The switch is off here on purpose: it controls BLOQ and must not hide ND.
    QTest::newRow("ND") << QList<int> { 1 } << QList<int> {} << false << Model::notDetectedIconPath
                        << "Result is below limit of detection (LoD)"
                        << "ND";
    QTest::newRow("BLOQ") << QList<int> { 2 } << QList<int> {} << true << Model::warningIconPath
                          << "Result is below the lower limit of quantification (LLoQ)"
                          << "BLOQ";
    QTest::newRow("BLOQ not shown") << QList<int> { 2 } << QList<int> {} << false << QString() << QString()
                                    << QString();
    QTest::newRow("above 1e7 gives nothing")
        << QList<int> { 3 } << QList<int> {} << true << QString() << QString() << QString();
    QTest::newRow("no flags") << QList<int> {} << QList<int> { 0 } << true << QString() << QString()
                              << QString();
}

void SingleAnalyteExperimentResultsModelTest::flagDecoration()
{
    QFETCH(QList<int>, fitted);
    QFETCH(QList<int>, backCalc);
    QFETCH(bool, showBloq);
    QFETCH(QString, icon);
    QFETCH(QString, toolTip);
    QFETCH(QString, flag);
    const auto test = buildTwoPlate();
    Model model(twoPlateExperiment, test);
    QList<FittedConcFlag> fittedFlags;
    for (int value : fitted)
        fittedFlags << FittedConcFlag(value);
    QList<BackCalcFlag> backCalcFlags;
    for (int value : backCalc)
        backCalcFlags << BackCalcFlag(value);
    const auto decoration = model.resultFlagDecoration(fittedFlags, backCalcFlags, showBloq);
    // No decoration means that all three parts are invalid values. An empty text or a null icon
    // would not be enough.
    if (icon.isEmpty()) {
        QVERIFY(!decoration.icon.isValid());
        QVERIFY(!decoration.toolTip.isValid());
        QVERIFY(!decoration.flag.isValid());
        return;
    }
    // The icon is compared by its pixels, because the decoration holds an icon and not the path it
    // came from.
    QVERIFY(showsIcon(decoration.icon, icon));
    QCOMPARE(decoration.toolTip.toString(), toolTip);
    QCOMPARE(decoration.flag.toString(), flag);
}

void SingleAnalyteExperimentResultsModelTest::defectLimits_data()
{
    QTest::addColumn<double>("bins");
    QTest::addColumn<double>("score");
    QTest::addColumn<bool>("defective");
    // There are two ways to be defective: more than 10000 bins together with a score above 2, or a
    // score above 4 whatever the bins. The rows below sit on the limits themselves, which don't
    // count as defective.
    QTest::newRow("10001 bins at 2.1") << 10001.0 << 2.1 << true;
    QTest::newRow("10000 bins at 3.0") << 10000.0 << 3.0 << false;
    // The bins are cut to a whole number before they are compared: 10000.9 becomes 10000, which is
    // not above the limit, even though the score of 3.0 would be high enough.
    QTest::newRow("10000.9 bins truncated") << 10000.9 << 3.0 << false;
    QTest::newRow("10001 bins at 2.0") << 10001.0 << 2.0 << false;
    QTest::newRow("score 4.5 alone") << 0.0 << 4.5 << true;
    QTest::newRow("score 4.0 alone") << 0.0 << 4.0 << false;
    QTest::newRow("nothing") << 0.0 << 0.0 << false;
}

void SingleAnalyteExperimentResultsModelTest::defectLimits()
{
    QFETCH(double, bins);
    QFETCH(double, score);
    QFETCH(bool, defective);
    const auto test = buildTwoPlate();
    Model model(twoPlateExperiment, test);
    CWellData well;
    // The values are stored for IL-6 alone, so that the last check can show that one analyte's
    // defects don't spread to another in the same well.
    well.setRawSignalValues(
        { { QStringLiteral("Defect Bins"), bins }, { QStringLiteral("Defect Score"), score } }, il6);
    QCOMPARE(model.isDefective(well, il6), defective);
    QVERIFY(!model.isDefective(well, tnf));
}

// A defective well shows "Defects" in place of its result flag; its summary row lists the distinct
// flag texts of its counting wells, sorted.
void SingleAnalyteExperimentResultsModelTest::defectsAndReplicateWarning()
{
    const auto test = buildTwoPlate();
    // A3 defective; A4 far above the top of the curve (EXT).
    test->plates()->setRawSignalValues(
        plate96, CWellLocation(0, 2), { { QStringLiteral("Defect Score"), 4.5 } }, il6);
    // Both wells are prepared before the model is created, so it meets them when it first builds
    // its rows and no change has to be announced. The score of 4.5 set above is enough for a
    // defect without any bins.
    test->plates()->setResponse(plate96, CWellLocation(0, 3), 90000.0, il6);
    Model model(twoPlateExperiment, test);
    const QModelIndex summary = summaryRow(model, il6, QStringLiteral("A3"));
    const QModelIndex defective = model.index(0, 0, summary);
    QCOMPARE(cell(defective, Model::MessageColumn).toString(), QStringLiteral("Defects"));
    QCOMPARE(cell(defective, Model::MessageColumn, Qt::ToolTipRole).toString(),
        QStringLiteral("Well(s) have defects"));
    QVERIFY(showsIcon(cell(defective, Model::MessageColumn, Qt::DecorationRole), Model::defectIconPath));
    QCOMPARE(cell(model.index(1, 0, summary), Model::MessageColumn).toString(), QStringLiteral("EXT"));
    // The summary names what its wells show but has its own tool tip and the general warning icon.
    // It doesn't borrow those of one replicate.
    QCOMPARE(cell(summary, Model::MessageColumn).toString(), QStringLiteral("Defects, EXT"));
    QCOMPARE(cell(summary, Model::MessageColumn, Qt::ToolTipRole).toString(),
        QStringLiteral("One or more replicates are flagged"));
    QVERIFY(showsIcon(cell(summary, Model::MessageColumn, Qt::DecorationRole), Model::warningIconPath));

    // An excluded well no longer counts.
    QVERIFY(test->executeCommand(
        Commands::selectOutliers(plate96, { { CWellLocation(0, 3), true } }, test->plates(), il6)));
    const QModelIndex after = summaryRow(model, il6, QStringLiteral("A3"));
    // "EXT" came from A4 alone, so it disappears with that well, while the defect of A3 stays.
    QCOMPARE(cell(after, Model::MessageColumn).toString(), QStringLiteral("Defects"));
    // The same wells have neither defects nor flags for TNF-a, so that summary has an empty
    // message and no icon.
    QCOMPARE(cell(summaryRow(model, tnf, QStringLiteral("A3")), Model::MessageColumn).toString(), QString());
    QVERIFY(!cell(summaryRow(model, tnf, QStringLiteral("A3")), Model::MessageColumn, Qt::DecorationRole)
                 .isValid());
}

void SingleAnalyteExperimentResultsModelTest::edits_data()
{
    QTest::addColumn<QString>("firstWell");
    // Chooses between the summary row and the first well below it. The role is listed separately
    // because the check box is edited through Qt::CheckStateRole and the other columns through
    // Qt::EditRole.
    QTest::addColumn<bool>("summary");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("undoText");
    QTest::newRow("sample id of a set") << "B2" << true << int(Model::SampleIdColumn) << int(Qt::EditRole)
                                        << QVariant("Patient 7") << "Change Sample ID";
    QTest::newRow("expected of a control") << "A3" << false << int(Model::ExpectedColumn) << int(Qt::EditRole)
                                           << QVariant(350.0) << "Change Expected Concentration";
    QTest::newRow("dilution of an unknown") << "B2" << false << int(Model::DilutionColumn)
                                            << int(Qt::EditRole) << QVariant(4.0) << "Change Dilution Factor";
    QTest::newRow("exclude a set") << "A3" << true << int(Model::ExcludeColumn) << int(Qt::CheckStateRole)
                                   << QVariant(int(Qt::Checked)) << "Modify Outliers";
    QTest::newRow("exclude one well") << "A3" << false << int(Model::ExcludeColumn) << int(Qt::CheckStateRole)
                                      << QVariant(int(Qt::Checked)) << "Modify Outliers";
    // The reason is edited on a well row, since a summary row doesn't offer that column for
    // editing.
    QTest::newRow("reason") << "A3" << false << int(Model::ExcludeReasonColumn) << int(Qt::EditRole)
                            << QVariant("pipetting") << "Change Outlier Reason";
}

// Each edit is one command; the tree shows the change once the test announced it, and undo takes it back.
void SingleAnalyteExperimentResultsModelTest::edits()
{
    QFETCH(QString, firstWell);
    QFETCH(bool, summary);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, value);
    QFETCH(QString, undoText);
    const auto test = buildTwoPlate();
    Model model(twoPlateExperiment, test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QModelIndex set = summaryRow(model, il6, firstWell);
    const QModelIndex row = summary ? set : model.index(0, 0, set);
    // Read before the edit, as the value that undo has to bring back.
    const QVariant before = cell(row, column, role);
    const int trailBefore = test->auditTrail()->entries().size();

    QVERIFY(model.setData(row.sibling(row.row(), column), value, role));
    QCOMPARE(test->undoStack()->count(), 1);
    QCOMPARE(test->undoStack()->undoText(), undoText);
    // One edit leaves one undo step and one entry in the audit trail, even when it reaches several
    // wells.
    QCOMPARE(test->auditTrail()->entries().size(), trailBefore + 1);
    // The same value again is no edit.
    const QModelIndex changedSet = summaryRow(model, il6, firstWell);
    const QModelIndex changed = summary ? changedSet : model.index(0, 0, changedSet);
    QCOMPARE(cell(changed, column, role), value);
    // Setting the value that is already there returns false, so no step without effect is put on
    // the undo stack.
    QVERIFY(!model.setData(changed.sibling(changed.row(), column), value, role));

    // An edit reaches differently far depending on the column. Exclusion follows the row it was
    // made on and applies to one analyte. Expected value, dilution and sample ID reach the whole
    // replicate set, even from a single well. A reason belongs to its one well, so the second well
    // is not compared for it.
    if (column == Model::ExcludeColumn) {
        // The set on a summary row, the well alone on a child row; this analyte only.
        const QModelIndex other = model.index(1, 0, changedSet);
        QCOMPARE(cell(other, column, role).toInt(), summary ? int(Qt::Checked) : int(Qt::Unchecked));
        const QModelIndex tnfSet = summaryRow(model, tnf, firstWell);
        QCOMPARE(cell(tnfSet, column, role).toInt(), int(Qt::Unchecked));
    } else if (column != Model::ExcludeReasonColumn) {
        // Values of a well are set on its whole replicate set.
        QCOMPARE(cell(model.index(1, 0, changedSet), column, role), value);
    }
    test->undoStack()->undo();
    const QModelIndex restoredSet = summaryRow(model, il6, firstWell);
    QCOMPARE(cell(summary ? restoredSet : model.index(0, 0, restoredSet), column, role), before);
}

void SingleAnalyteExperimentResultsModelTest::refusedReasonKeepsTheStoredOne()
{
    const auto test = buildTwoPlate();
    Model model(twoPlateExperiment, test);
    // An edit rebuilds the rows, so the index is looked up again after it.
    const auto wellAt
        = [&](int column) { return model.index(0, column, summaryRow(model, il6, QStringLiteral("A3"))); };
    // The limit is 100 characters. A longer reason is refused without being cut, and the next call
    // with exactly 100 is taken.
    QVERIFY(!model.setData(wellAt(Model::ExcludeReasonColumn), QString(101, 'r'), Qt::EditRole));
    QVERIFY(model.setData(wellAt(Model::ExcludeReasonColumn), QString(100, 'r'), Qt::EditRole));
    QCOMPARE(test->plates()->byId(plate96)->well(CWellLocation(0, 2)).outlierReason(il6), QString(100, 'r'));
    const QModelIndex well = wellAt(Model::ExcludeReasonColumn);
    // Four further refusals: a text that is no number, a negative concentration, a column that
    // can't be edited, and a role that isn't meant for editing.
    QVERIFY(
        !model.setData(well.siblingAtColumn(Model::ExpectedColumn), QStringLiteral("many"), Qt::EditRole));
    QVERIFY(!model.setData(well.siblingAtColumn(Model::ExpectedColumn), -4.0, Qt::EditRole));
    QVERIFY(!model.setData(well.siblingAtColumn(Model::ResultColumn), 12.0, Qt::EditRole));
    QVERIFY(
        !model.setData(well.siblingAtColumn(Model::SampleIdColumn), QStringLiteral("x"), Qt::ToolTipRole));
    // Of the six calls only the reason of 100 characters was accepted, so there is a single step.
    QCOMPARE(test->undoStack()->count(), 1);
}

void SingleAnalyteExperimentResultsModelTest::flags_data()
{
    // 0 means that no permission is refused. Other values are the permission to take away.
    QTest::addColumn<int>("refused");
    QTest::addColumn<QString>("firstWell");
    QTest::addColumn<bool>("summary");
    QTest::addColumn<QList<int>>("editable");
    QTest::addColumn<QList<int>>("checkable");
    QTest::newRow("control well") << 0 << "A3" << false
                                  << QList<int> { Model::ExpectedColumn, Model::SampleIdColumn,
                                         Model::ExcludeReasonColumn }
                                  << QList<int> { Model::ExcludeColumn };
    // Compared with the well above, a set lacks the reason column, because a reason is kept per
    // well.
    QTest::newRow("control set") << 0 << "A3" << true
                                 << QList<int> { Model::ExpectedColumn, Model::SampleIdColumn }
                                 << QList<int> { Model::ExcludeColumn };
    QTest::newRow("unknown well") << 0 << "B2" << false
                                  << QList<int> { Model::DilutionColumn, Model::SampleIdColumn,
                                         Model::ExcludeReasonColumn }
                                  << QList<int> { Model::ExcludeColumn };
    // Without the right to exclude data both the reason and the check box are gone, while the
    // layout values stay editable.
    QTest::newRow("without 102") << int(SecurityPolicy::ExcludeData) << "A3" << false
                                 << QList<int> { Model::ExpectedColumn, Model::SampleIdColumn }
                                 << QList<int> {};
    // The reverse case: sample ID and dilution are locked, but exclusion and its reason remain.
    QTest::newRow("without 104") << int(SecurityPolicy::EditLayout) << "B2" << false
                                 << QList<int> { Model::ExcludeReasonColumn }
                                 << QList<int> { Model::ExcludeColumn };
}

void SingleAnalyteExperimentResultsModelTest::flags()
{
    QFETCH(int, refused);
    QFETCH(QString, firstWell);
    QFETCH(bool, summary);
    QFETCH(QList<int>, editable);
    QFETCH(QList<int>, checkable);
    // With nothing refused an empty policy pointer is passed, so these rows also cover a document
    // that was given no policy.
    const auto test
        = buildTwoPlate(refused ? PermissionPolicy::without(refused) : QSharedPointer<PermissionPolicy>());
    Model model(twoPlateExperiment, test);
    const QModelIndex set = summaryRow(model, il6, firstWell);
    const QModelIndex row = summary ? set : model.index(0, 0, set);
    // The columns are collected in ascending order, so the lists in the data rows must be in
    // column order too.
    QList<int> shownEditable;
    QList<int> shownCheckable;
    for (int column = 0; column < model.columnCount(); ++column) {
        const Qt::ItemFlags flags = model.flags(row.siblingAtColumn(column));
        QVERIFY(flags & Qt::ItemIsSelectable && flags & Qt::ItemIsEnabled);
        if (flags & Qt::ItemIsEditable)
            shownEditable << column;
        if (flags & Qt::ItemIsUserCheckable)
            shownCheckable << column;
    }
    QCOMPARE(shownEditable, editable);
    QCOMPARE(shownCheckable, checkable);
    // An invalid index, which stands for the root of the tree, has no flags.
    QCOMPARE(int(model.flags(QModelIndex())), 0);
    // The test refuses what the flags refuse.
    if (refused == SecurityPolicy::ExcludeData) {
        // The edit itself must be refused as well, not just left out of the flags, and must not
        // reach the undo stack.
        QVERIFY(
            !model.setData(row.siblingAtColumn(Model::ExcludeColumn), int(Qt::Checked), Qt::CheckStateRole));
        QCOMPARE(test->undoStack()->count(), 0);
    }
}

void SingleAnalyteExperimentResultsModelTest::excludedSetIsStruckOut()
{
    const auto test = buildTwoPlate();
    QVERIFY(test->executeCommand(Commands::selectOutliers(
        plate96, { { CWellLocation(0, 2), true }, { CWellLocation(0, 3), true } }, test->plates(), il6)));
    Model model(twoPlateExperiment, test);
    const QModelIndex summary = summaryRow(model, il6, QStringLiteral("A3"));
    // With both wells excluded the box is fully checked. One excluded well out of two would give
    // the partial state.
    QCOMPARE(cell(summary, Model::ExcludeColumn, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(cell(summary, Model::ExcludeColumn).toString(), QStringLiteral("A3 A4"));
    QCOMPARE(cell(summary, Model::CountColumn).toLongLong(), qint64(0));
    for (int column = 0; column < model.columnCount(); ++column) {
        const QFont font = cell(summary, column, Qt::FontRole).value<QFont>();
        QCOMPARE(font.pixelSize(), 13);
        // These three cells describe the exclusion itself and stay readable: how many wells count,
        // which are excluded and why.
        const bool upright = column == Model::CountColumn || column == Model::ExcludeColumn
            || column == Model::ExcludeReasonColumn;
        QCOMPARE(font.strikeOut(), !upright);
        const QFont child = cell(model.index(0, 0, summary), column, Qt::FontRole).value<QFont>();
        QCOMPARE(child.pixelSize(), 11);
        QVERIFY(child.italic());
        // On a well row the count column is struck out too; just the two exclusion columns are
        // spared. Size and slant set the well rows apart from the summary.
        QCOMPARE(child.strikeOut(), column != Model::ExcludeColumn && column != Model::ExcludeReasonColumn);
    }
    const QModelIndex tnfSet = summaryRow(model, tnf, QStringLiteral("A3"));
    // The wells are excluded for IL-6 only, so the TNF-a summary over the same wells is not struck
    // out.
    QVERIFY(!cell(tnfSet, Model::PlateColumn, Qt::FontRole).value<QFont>().strikeOut());
}

void SingleAnalyteExperimentResultsModelTest::excludedSetHasNoFigures_data()
{
    QTest::addColumn<int>("plate");
    QTest::addColumn<QString>("firstWell");
    QTest::addColumn<QString>("secondWell");
    QTest::newRow("standard") << plate96 << "A1"
                              << "A2";
    QTest::newRow("control") << plate96 << "A3"
                             << "A4";
    QTest::newRow("unknown") << plate384 << "B2"
                             << "B3";
}

// A set whose every well is excluded has no result, spread, response or recovery: the no-value mark
// stands where the statistics of no wells would give 0, in the tree and through the display rules.
// "n" is 0; the other analyte's set keeps its figures; including a well again brings them back.
void SingleAnalyteExperimentResultsModelTest::excludedSetHasNoFigures()
{
    QFETCH(int, plate);
    QFETCH(QString, firstWell);
    QFETCH(QString, secondWell);
    const auto test = buildTwoPlate();
    QVERIFY(test->executeCommand(Commands::selectOutliers(plate,
        { { CWellLocation(firstWell), true }, { CWellLocation(secondWell), true } }, test->plates(), il6)));
    Model model(twoPlateExperiment, test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The formatting proxy sits on top of the tree, so each figure is checked twice: as the model
    // gives it and as it is shown.
    DisplayFormatProxyModel shown(test);
    shown.setSourceModel(&model);

    // The seven columns that are computed from counted wells. The count and the expected value are
    // left out because they keep their numbers.
    const QList<int> figures { Model::ResultColumn, Model::ResultSDColumn, Model::ResultCVColumn,
        Model::ResponseColumn, Model::ResponseCVColumn, Model::ResponseSDColumn, Model::RecoveryColumn };
    const QModelIndex summary = summaryRow(model, il6, firstWell);
    QVERIFY(summary.isValid());
    QCOMPARE(cell(summary, Model::CountColumn).toLongLong(), qint64(0));
    QCOMPARE(cell(summary, Model::ExcludeColumn, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    for (int column : figures) {
        QCOMPARE(cell(summary, column), QVariant(QStringLiteral("-")));
        // The column name is what the display rules go by. A cell with the no-value mark gives
        // none, so the mark passes through the proxy as it is and isn't formatted as a number.
        QVERIFY(!cell(summary, column, ColumnNameRole).isValid());
        QCOMPARE(shown.mapFromSource(summary.siblingAtColumn(column)).data().toString(), QStringLiteral("-"));
    }
    // A set without a counted response gives its chart point a y of -1, which can't be confused
    // with a measured response of 0.
    QCOMPARE(model.data(summary, ChartPointRole).toPointF().y(), -1.0);
    // The wells themselves still show what was measured.
    QCOMPARE(cell(model.index(0, 0, summary), Model::ResponseColumn).typeId(), QMetaType::Double);
    // The set's expected concentration is no measurement; it stays.
    if (plate == plate96)
        QCOMPARE(cell(summary, Model::ExpectedColumn).typeId(), QMetaType::Double);

    const QModelIndex other = summaryRow(model, tnf, firstWell);
    // The other analyte still counts both wells, so its figures must remain numbers.
    QCOMPARE(cell(other, Model::CountColumn).toLongLong(), qint64(2));
    for (int column : { int(Model::ResultColumn), int(Model::ResponseColumn), int(Model::ResponseSDColumn) })
        QCOMPARE(cell(other, column).typeId(), QMetaType::Double);

    // One well back: the set has figures again.
    QVERIFY(test->executeCommand(
        Commands::selectOutliers(plate, { { CWellLocation(secondWell), false } }, test->plates(), il6)));
    // Looked up again under the first well. That well is still excluded, but it keeps its place in
    // the list of locations.
    const QModelIndex back = summaryRow(model, il6, firstWell);
    QCOMPARE(cell(back, Model::CountColumn).toLongLong(), qint64(1));
    // A single counted well is enough for all of these. Its spread is the number 0, not the
    // no-value mark.
    for (int column : { int(Model::ResultColumn), int(Model::ResponseColumn), int(Model::ResponseCVColumn),
             int(Model::ResponseSDColumn) })
        QCOMPARE(cell(back, column).typeId(), QMetaType::Double);
}

// A rule for "Recovery" marks recovery cells, with the rule's text; a change of the rules changes
// decorations only.
void SingleAnalyteExperimentResultsModelTest::automaticFlags()
{
    const auto test = buildTwoPlate();
    // (1, 2) is B3, a control with an expected IL-6 value of 100. It gets the response that the
    // curve gives at 60, so its recovery is about 60 / 100 = 0.6, below the limit of 0.7 used
    // further down.
    test->plates()->setResponse(plate96, CWellLocation(1, 2), fourPL(il6, 60.0), il6);
    Model model(twoPlateExperiment, test);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QModelIndex low = model.index(0, 0, summaryRow(model, il6, QStringLiteral("B3")));
    // Makes sure that the mark seen later comes from the rule and wasn't there before.
    QVERIFY(!cell(low, Model::RecoveryColumn, Qt::DecorationRole).isValid());
    const double recovery = cell(low, Model::RecoveryColumn).toDouble();
    COMPARE_DOUBLE(recovery, 0.6, 0.02);

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    setRule(*test, QStringLiteral("Recovery"), FlagDataRule::LessThan, 0.7);
    // No reset means that the index taken above still points to the same well, so the checks below
    // can go on using it.
    QCOMPARE(resets.count(), 0);
    QVERIFY(!changes.isEmpty());
    QVERIFY(showsIcon(cell(low, Model::RecoveryColumn, Qt::DecorationRole), Model::autoFlagIconPath));
    // Only the start of the text is compared, which leaves the way the limit is written open.
    QVERIFY(cell(low, Model::RecoveryColumn, Qt::ToolTipRole)
                .toString()
                .startsWith(QStringLiteral("Recovery is < ")));
    // A rule marks the cell but must not alter its value.
    QCOMPARE(cell(low, Model::RecoveryColumn).toDouble(), recovery);
    // Only recovery cells of values under the limit.
    for (const QList<QVariant>& change : std::as_const(changes)) {
        // The first argument of the signal is the top left index of the changed range.
        const QModelIndex index = change.at(0).toModelIndex();
        QCOMPARE(index.column(), int(Model::RecoveryColumn));
        QVERIFY(index.data().toDouble() < 0.7);
    }
    QVERIFY(!cell(low, Model::ResultColumn, Qt::DecorationRole).isValid());

    // This replaces the rule for "Recovery", so its mark and tool tip must go, while the positive
    // result now gets one.
    setRule(*test, QStringLiteral("Result"), FlagDataRule::GreaterThan, 0.0);
    QVERIFY(!cell(low, Model::RecoveryColumn, Qt::DecorationRole).isValid());
    QVERIFY(!cell(low, Model::RecoveryColumn, Qt::ToolTipRole).isValid());
    QVERIFY(showsIcon(cell(low, Model::ResultColumn, Qt::DecorationRole), Model::autoFlagIconPath));
    // The flags survive a rebuild.
    QVERIFY(test->executeCommand(
        Commands::setSampleId(plate96, QStringLiteral("C-1"), CWellLocation(1, 2), test->plates())));
    const QModelIndex rebuilt = model.index(0, 0, summaryRow(model, il6, QStringLiteral("B3")));
    QVERIFY(showsIcon(cell(rebuilt, Model::ResultColumn, Qt::DecorationRole), Model::autoFlagIconPath));
    // With new units the column is titled otherwise, and a rule for "Result" no longer applies.
    model.setUnits(QStringLiteral("pg/mL"));
    // Rules find their column by its title. Units turn "Result" into "Interp. (pg/mL)", so the
    // name in this rule matches no column and the mark disappears.
    setRule(*test, QStringLiteral("Result"), FlagDataRule::GreaterThan, 1.0);
    QVERIFY(!cell(rebuilt, Model::ResultColumn, Qt::DecorationRole).isValid());
}

// Showing results below the LoD turns the "-" of an ND well into its value, for the children too,
// and the flag rules see the new values.
void SingleAnalyteExperimentResultsModelTest::belowLodRefresh()
{
    const auto test = buildTwoPlate();
    const CWellLocation low(1, 2);
    // The response is so low that the well counts as ND, which is needed for its result to be
    // hidden at first.
    test->plates()->setResponse(plate96, low, 50.3, il6);
    // The rule is set while the result is still hidden. The text "-" is no value to compare and
    // gets no mark; the number that replaces it later is below 1000 and must get one without the
    // rule being set again.
    setRule(*test, QStringLiteral("Result"), FlagDataRule::LessThan, 1000.0);
    AnalyteFilterProxyModel* chain = resultsChain<Model>(twoPlateExperiment, test);
    // Takes ownership of the returned proxy. It is declared before the tester, so the tester is
    // destroyed first and never outlives the proxy it watches.
    std::unique_ptr<AnalyteFilterProxyModel> owner(chain);
    // The chain is the analyte filter over another proxy over the results model, hence the two
    // steps down to the model itself.
    QAbstractItemModel* model = qobject_cast<QAbstractProxyModel*>(chain->sourceModel())->sourceModel();
    QAbstractItemModelTester tester(chain, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QModelIndex well = model->index(0, 0, summaryRow(*model, il6, QStringLiteral("B3")));
    QCOMPARE(cell(well, Model::MessageColumn).toString(), QStringLiteral("ND"));
    QCOMPARE(cell(well, Model::ResultColumn).toString(), QStringLiteral("-"));
    QVERIFY(!cell(well, Model::ResultColumn, Qt::DecorationRole).isValid());

    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
    test->userConfiguration()->setShowResultsBelowLod(true);
    // The setting updates the rows in place, so the index of the well stays valid for the checks
    // that follow.
    QCOMPARE(resets.count(), 0);
    // The message stays, because the setting changes what is shown for the well and not how it was
    // judged.
    QCOMPARE(cell(well, Model::MessageColumn).toString(), QStringLiteral("ND"));
    const QVariant shown = cell(well, Model::ResultColumn);
    QCOMPARE(shown.typeId(), int(QMetaType::Double));
    QVERIFY(shown.toDouble() > 0.0);
    QVERIFY(showsIcon(cell(well, Model::ResultColumn, Qt::DecorationRole), Model::autoFlagIconPath));
    bool childrenAnnounced = false;
    for (const QList<QVariant>& change : std::as_const(changes)) {
        const QModelIndex first = change.at(0).toModelIndex();
        // A change signal covers rows under one parent, so a range of summary rows says nothing
        // about the wells below them. What counts is a range under this set's summary row that
        // includes the well, for example rows 0 to 1 for the well in row 0.
        if (first.parent() == well.parent() && first.row() <= well.row()
            && change.at(1).toModelIndex().row() >= well.row())
            childrenAnnounced = true;
    }
    QVERIFY(childrenAnnounced);
    // The proxy chain shows the child's new value, formatted.
    const QModelIndex proxyWell
        = chain->mapFromSource(qobject_cast<QAbstractProxyModel*>(chain->sourceModel())
                                   ->mapFromSource(well.siblingAtColumn(Model::ResultColumn)));
    // The index was carried outward in two steps, through the inner proxy first and then the
    // analyte filter. It is valid only if both keep the row.
    QVERIFY(proxyWell.isValid());
    QVERIFY(!proxyWell.data().toString().isEmpty());
    QVERIFY(proxyWell.data().toString() != QStringLiteral("-"));
}

void SingleAnalyteExperimentResultsModelTest::unitsRetitle()
{
    const auto test = buildTwoPlate();
    Model model(twoPlateExperiment, test);
    QSignalSpy header(&model, &QAbstractItemModel::headerDataChanged);
    model.setUnits(QStringLiteral("ng/mL"));
    // Units are added to the title of the expected value, while the result column gets a new word
    // as well, "Interp." in place of "Result".
    QCOMPARE(model.headerData(Model::ExpectedColumn, Qt::Horizontal).toString(),
        QStringLiteral("Expected (ng/mL)"));
    QCOMPARE(
        model.headerData(Model::ResultColumn, Qt::Horizontal).toString(), QStringLiteral("Interp. (ng/mL)"));
    // One signal covers both titles. Its range runs from the expected column to the result column
    // and so takes in the unchanged titles between them.
    QCOMPARE(header.count(), 1);
    QCOMPARE(header.first().at(1).toInt(), int(Model::ExpectedColumn));
    QCOMPARE(header.first().at(2).toInt(), int(Model::ResultColumn));
}

// Edits on a plate that holds none of the experiment's groups leave the tree alone; edits on its
// plates rebuild it once.
void SingleAnalyteExperimentResultsModelTest::unrelatedPlateChangeKeepsTheTree()
{
    const auto test = buildTwoPlate();
    Model model(experiment, test); // "Experiment 1" uses plate 1 only
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QVERIFY(test->executeCommand(
        Commands::setSampleId(plate384, QStringLiteral("elsewhere"), CWellLocation(9, 16), test->plates())));
    QVERIFY(test->executeCommand(
        Commands::renameItem(plate384, plate384Name(), QStringLiteral("P2"), test->plates())));
    // Neither the sample ID nor the new name of the other plate may cause a rebuild.
    QCOMPARE(resets.count(), 0);
    // A change of a plate the tree shows reaches the rows of the changed well, in place.
    const QString changedWell = CWellLocation(0, 4).toString(CWellLocation::WholePlate);
    // Walks all sets and collects the sample ID from each row of that well. A well has a row for
    // each analyte, so one edit has to show up several times.
    const auto sampleIdsOfWell = [&model, &changedWell] {
        QStringList ids;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex summary = model.index(row, 0);
            for (int child = 0; child < model.rowCount(summary); ++child) {
                const QModelIndex well = model.index(child, 0, summary);
                if (cell(well, Model::LocationColumn).toString() == changedWell)
                    ids << cell(well, Model::SampleIdColumn).toString();
            }
        }
        return ids;
    };
    // Taken before the edit and required to be above 0, since otherwise the last comparison would
    // hold for two empty lists.
    const int shown = int(sampleIdsOfWell().size());
    QVERIFY(shown > 0);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(test->executeCommand(
        Commands::setSampleId(plate96, QStringLiteral("here"), CWellLocation(0, 4), test->plates())));
    // The sample ID is updated in place: change signals are sent, but the tree is not reset.
    QCOMPARE(resets.count(), 0);
    QVERIFY(!changes.isEmpty());
    QCOMPARE(sampleIdsOfWell(), QStringList(shown, QStringLiteral("here")));
    // An analyte rename reaches every tree.
    test->analytes()->rename(tnf, QStringLiteral("TNF-alpha"));
    // The earlier edits caused no reset, so this one comes from the rename alone.
    QCOMPARE(resets.count(), 1);
    // Sets are grouped by analyte with TNF-a last, so the last summary row shows the new name.
    QCOMPARE(cell(model.index(model.rowCount() - 1, 0), Model::AnalyteColumn).toString(),
        QStringLiteral("TNF-alpha"));
}

QTEST_MAIN(SingleAnalyteExperimentResultsModelTest)
#include "tst_singleanalyteexperimentresultsmodel.moc"
