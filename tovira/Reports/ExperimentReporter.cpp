/*
 * Turns one experiment of a test into the tables and charts of a report. Curve and exclusion
 * tables are filled straight from the test and returned behind a new sorting proxy, while the
 * result tables are copied out of two long-lived trees that singleResults and multiResults create
 * on demand. Those trees are shared state: a table request sets their filters and sort, and the
 * row functions read whatever the last request left, so a row number has meaning only against that
 * request. Potency requests build a fresh model and proxy instead. Newly built models and charts
 * have no parent, so the caller must delete them.
 */
#include "ExperimentReporter.h"

#include "AnalyteFilterProxyModel.h"
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "CurveFittingApi.h"
#include "CustomDataRole.h"
#include "MultiAnalyteCurvePotencyModel.h"
#include "MultiAnalyteExperimentResultsModel.h"
#include "NumberFormatter.h"
#include "QStandardCurveChart.h"
#include "QStandardCurveChartView.h"
#include "QStandardCurveTreeModel.h"
#include "ReportTableOptions.h"
#include "SharedConstants.h"
#include "SingleAnalyteCurvePotencyModel.h"
#include "SingleAnalyteExperimentResultsModel.h"
#include "StandardCurve.h"
#include "WellDataItem.h"

#include <QRegularExpression>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

namespace {

// The limits of a curve: a value of 0 or below means it was not computed.
QVariant limitValue(double value)
{
    return value <= 0.0 ? QVariant(QStringLiteral("N/A")) : QVariant(value);
}

const QString notAvailable = QStringLiteral("N/A");

// The sample-group type of a table request; anything but 0, 1 or 2 is no restriction.
CGroupData::GroupType groupTypeOf(int groupType)
{
    // The cast happens only after the range check, so a request such as -1 ends as Blank instead
    // of an enum value outside the range. Blank therefore doubles as the "no restriction" value
    // for the group filter.
    return groupType >= CGroupData::Standard && groupType <= CGroupData::Unknown
        ? CGroupData::GroupType(groupType)
        : CGroupData::Blank;
}

// Filter setters re-filter the whole tree: a request that keeps a filter leaves it alone.
void setResultsFilters(AnalyteFilterProxyModel* proxy, const QString& analyte, const QString& statistic,
    CGroupData::GroupType groupType)
{
    if (proxy->analyteRowFilter() != analyte)
        proxy->setAnalyteRowFilter(analyte);
    if (proxy->statisticRowFilter() != statistic)
        proxy->setStatisticRowFilter(statistic);
    if (proxy->groupTypeRowFilter() != groupType)
        proxy->setGroupTypeRowFilter(groupType);
}

// The columns of the titles in the model, -1 where a title names none.
QList<int> columnsOf(const QStringList& titles, QAbstractItemModel* model)
{
    // Has one entry per title in the same order, repeats and unmatched titles included. Callers
    // walk titles and columns with one index, so dropping the -1 entries here would shift cells
    // under the wrong headers.
    QList<int> columns;
    columns.reserve(titles.size());
    for (const QString& title : titles)
        columns.append(FileReporter::columnIndex(title, model));
    return columns;
}

// A valid index is copied into a WellDataItem and an invalid one becomes an empty item, so a row
// keeps its width either way. The caller takes ownership, normally by appending the item to a
// table.
QStandardItem* copiedCell(const QModelIndex& index)
{
    return index.isValid() ? new WellDataItem(index) : new QStandardItem;
}

// Reverses the usual ownership: the table becomes a child of the proxy, so a caller that deletes
// the returned proxy frees the table too. The sort tells upper from lower case, which puts "B"
// before "a".
QSortFilterProxyModel* ownedProxy(QStandardItemModel* table)
{
    auto* proxy = new QSortFilterProxyModel;
    table->setParent(proxy);
    proxy->setSourceModel(table);
    proxy->setSortCaseSensitivity(Qt::CaseSensitive);
    return proxy;
}

} // namespace

ExperimentReporter::ExperimentReporter(int experimentId, QSharedPointer<CTest> test)
    : FileReporter(std::move(test))
    , m_experimentId(experimentId)
{
    // The parameter was moved into the base class and is null by now, so the lookup must go
    // through m_test. If the id is not found, m_experiment stays default-constructed and later
    // tables are built from that.
    if (const CExperimentData* experiment = m_test->experiments()->byId(experimentId))
        m_experiment = *experiment;
}

ExperimentReporter::~ExperimentReporter() = default;

QString ExperimentReporter::messagesLegend()
{
    return kResultFlagLegend;
}

QAbstractItemModel* ExperimentReporter::testInfoModel()
{
    // The cast is unchecked and holds because the base method creates a QStandardItemModel.
    // Changing the model type there would break this method without a compile error.
    auto* model = static_cast<QStandardItemModel*>(FileReporter::testInfoModel());
    const QList<QPair<QString, QString>> rows {
        { QStringLiteral("Experiment Name:"), m_experiment.name() },
        { QStringLiteral("Experiment Description:"), m_experiment.description() },
        { QStringLiteral("Experiment Created By:"), m_experiment.createdBy() },
        { QStringLiteral("Experiment Created On:"), m_experiment.createdOn().toString(Qt::TextDate) },
        { QStringLiteral("Messages:"), messagesLegend() },
    };
    // The new rows start after those of the base: with its 14 rows n is 14, and the experiment
    // fills rows 14 to 18. The titles go into the vertical header, as in the base, so the table
    // keeps its single column.
    const int n = model->rowCount();
    model->insertRows(n, int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        model->setHeaderData(n + i, Qt::Vertical, rows.at(i).first, Qt::EditRole);
        model->setData(model->index(n + i, 0), rows.at(i).second, Qt::EditRole);
    }
    return model;
}

QSortFilterProxyModel* ExperimentReporter::curveSummaryModel(
    int analyteId, const QString& curveName, bool withGroupAndAnalyte)
{
    QStringList titles { QStringLiteral("Fit"), QStringLiteral("LLoQ"), QStringLiteral("MDD"),
        QStringLiteral("LoD"), QStringLiteral("R Squared"), QStringLiteral("Slope"),
        QStringLiteral("Weighting"), QStringLiteral("Equation") };
    // The two extra titles go in front, matching the order in which curveStatisticsRow appends its
    // cells. They also change what column 0 is, so the final sort is by group with them and by fit
    // without them.
    if (withGroupAndAnalyte)
        titles = QStringList { QStringLiteral("Group"), QStringLiteral("Analyte") } + titles;
    auto* table = new QStandardItemModel(0, int(titles.size()));
    const QList<int> analyteIds = m_test->analytes()->ids();
    const QList<ExperimentCurve> curves = m_experiment.curves();
    for (int id : analyteIds) {
        if (analyteId != -1 && id != analyteId)
            continue;
        for (const ExperimentCurve& curve : curves) {
            if (!curveName.isEmpty() && curve.standardName() != curveName)
                continue;
            // The fit is chosen per analyte within a curve; an analyte missing from the map gets
            // option 0. One analyte with three curves and no curve name gives three rows, each of
            // which may have a different fit.
            const auto fit = CCurveFit::FitOption(curve.fitMap().value(id, 0));
            table->appendRow(curveStatisticsRow(curve.standardName(), fit, id, withGroupAndAnalyte));
        }
    }
    table->setHorizontalHeaderLabels(titles);
    QSortFilterProxyModel* proxy = ownedProxy(table);
    proxy->sort(0, Qt::AscendingOrder);
    return proxy;
}

// The cells must stay in the order of the titles in curveSummaryModel: eight of them, or ten with
// group and analyte in front. Figures go through createValueItem, which stores the column name and
// analyte id beside the value; the text cells carry text alone.
QList<QStandardItem*> ExperimentReporter::curveStatisticsRow(
    const QString& standardName, CCurveFit::FitOption fit, int analyteId, bool withGroupAndAnalyte)
{
    const StandardCurve curve = m_test->plates()->standardCurve(standardName, fit, analyteId);
    QList<QStandardItem*> row;
    if (withGroupAndAnalyte) {
        // An unknown analyte id gives an empty name here rather than a null dereference, since
        // this method is public and can be called with an id that did not come from the test.
        const CAnalyteData* analyte = m_test->analytes()->byId(analyteId);
        row.append(new QStandardItem(standardName));
        row.append(new QStandardItem(analyte ? analyte->name() : QString()));
    }
    row.append(new QStandardItem(CCurveFit::curveFitEnumToString(fit)));
    row.append(createValueItem(limitValue(curve.lloq()), QStringLiteral("LLoQ"), analyteId));
    row.append(createValueItem(limitValue(curve.mdd()), QStringLiteral("MDD"), analyteId));
    row.append(createValueItem(limitValue(curve.lod()), QStringLiteral("LoD"), analyteId));
    // A curve without a fit has no goodness of fit; its 0 would read as a measured one.
    row.append(createValueItem(curve.hasFit() ? QVariant(curve.rSquared()) : QVariant(notAvailable),
        QStringLiteral("RSquared"), analyteId));
    row.append(
        createValueItem(curve.hasValidSlope() ? QVariant(curve.slope()) : QVariant(QStringLiteral("N/A")),
            QStringLiteral("Slope"), analyteId));
    row.append(new QStandardItem(CCurveFit::weightingText(fit)));
    row.append(new QStandardItem(curve.equation()));
    return row;
}

QSortFilterProxyModel* ExperimentReporter::excludedWellsModel()
{
    const QStringList titles { QStringLiteral("Analyte"), QStringLiteral("Plate"), QStringLiteral("Location"),
        QStringLiteral("Well ID"), QStringLiteral("Group"), QStringLiteral("Sample ID"),
        QStringLiteral("Exclude Reason") };
    auto* table = new QStandardItemModel(0, int(titles.size()));
    CAnalytes* analytes = m_test->analytes();
    const QList<int> analyteIds = analytes->ids();
    const QList<CPlateData> plates = m_test->plates()->plates();
    for (const CPlateData& plate : plates) {
        const QList<CWellLocation> locations = plate.wellLocations();
        for (const CWellLocation& location : locations) {
            const CWellData well = plate.well(location);
            const CGroupData group = well.group();
            // Wells of a blank group are left out even when they are marked as outliers.
            if (group.type() == CGroupData::Blank)
                continue;
            // Exclusion is kept per analyte, so a well excluded for two analytes gives two rows,
            // each with its own reason.
            for (int id : analyteIds) {
                if (!well.isOutlier(id))
                    continue;
                // The id is set as a value instead of through the text constructor, so that the
                // sort on this column compares it by its own type. As text, 10 would come before
                // 2.
                auto* wellId = new QStandardItem;
                wellId->setData(well.replicateGroup(), Qt::DisplayRole);
                table->appendRow(
                    { new QStandardItem(analytes->byId(id)->name()), new QStandardItem(plate.name()),
                        new QStandardItem(location.toString(CWellLocation::WholePlate)), wellId,
                        new QStandardItem(group.name()), new QStandardItem(well.sampleId()),
                        new QStandardItem(well.outlierReason(id)) });
            }
        }
    }
    table->setHorizontalHeaderLabels(titles);
    QSortFilterProxyModel* proxy = ownedProxy(table);
    // The minor key is sorted first. The sort by analyte that follows keeps rows of equal analyte
    // in their existing order, so wells 2 and 10 of one analyte stay in that order. Swapping the
    // two calls would make the well id the major key.
    proxy->sort(3, Qt::AscendingOrder);
    proxy->sort(0, Qt::AscendingOrder);
    return proxy;
}

QStandardCurveChart* ExperimentReporter::chart(
    int analyteId, const std::function<void(QStandardCurveTreeModel*)>& show)
{
    auto* chart = new QStandardCurveChart;
    chart->setShowLloqLines(false);
    if (const CAnalyteData* analyte = m_test->analytes()->byId(analyteId))
        chart->setUnits(analyte->units());
    // The chart is the parent of the model, so deleting the chart frees both.
    auto* model = new QStandardCurveTreeModel(m_experimentId, m_test, chart);
    model->setAnalyteId(analyteId);
    // The callback picks the curves and samples before the chart receives the model, so the chart
    // is given a model that is already restricted. It runs inside this call and is not kept.
    show(model);
    chart->setModel(model);
    chart->setMargins(QMargins(0, 0, 0, 0));
    return chart;
}

QChartView* ExperimentReporter::chartView(QStandardCurveChart* chart)
{
    auto* view = new QStandardCurveChartView;
    view->replaceChart(chart);
    return view;
}

QStandardCurveChart* ExperimentReporter::curveChart(
    const QString& curveName, const QStringList& sampleGroups, int analyteId)
{
    // Capturing by reference is sound because chart() calls the lambda before it returns. Storing
    // the callback for later would leave it with dangling references to the arguments.
    return chart(analyteId,
        [&](QStandardCurveTreeModel* model) { model->setCurveAndSampleNames(curveName, sampleGroups); });
}

QStandardCurveChart* ExperimentReporter::allCurvesChart(int analyteId)
{
    return chart(analyteId, [](QStandardCurveTreeModel* model) { model->showOnlyCurves(); });
}

QChartView* ExperimentReporter::curveChartView(
    const QString& curveName, const QStringList& sampleGroups, int analyteId)
{
    return chartView(curveChart(curveName, sampleGroups, analyteId));
}

QChartView* ExperimentReporter::allCurvesChartView(int analyteId)
{
    return chartView(allCurvesChart(analyteId));
}

// Takes a column of the results model, not a position in the requested titles. The header loop and
// rowItems both rely on it, and they must agree or the labels no longer line up with the cells.
bool ExperimentReporter::isSplitColumn(int column)
{
    return column == SingleAnalyteExperimentResultsModel::ResultColumn
        || column == SingleAnalyteExperimentResultsModel::ResponseColumn
        || column == SingleAnalyteExperimentResultsModel::RecoveryColumn;
}

// The source model is a child of the proxy, which m_singleResults owns, so callers must not delete
// the result. Later calls return the same proxy with the filters and sort it last had.
AnalyteFilterProxyModel* ExperimentReporter::singleResults()
{
    if (!m_singleResults) {
        m_singleResults = std::make_unique<AnalyteFilterProxyModel>();
        m_singleResults->setSourceModel(
            new SingleAnalyteExperimentResultsModel(m_experimentId, m_test, m_singleResults.get()));
    }
    return m_singleResults.get();
}

AnalyteFilterProxyModel* ExperimentReporter::multiResults()
{
    if (!m_multiResults) {
        m_multiResults = std::make_unique<AnalyteFilterProxyModel>();
        m_multiResults->setSourceModel(
            new MultiAnalyteExperimentResultsModel(m_experimentId, m_test, m_multiResults.get()));
    }
    return m_multiResults.get();
}

QStandardItemModel* ExperimentReporter::singleAnalyteResultsModel(
    const ReportTableOptions& options, bool splitReplicateColumns, bool showUnits)
{
    AnalyteFilterProxyModel* proxy = singleResults();
    // A sort title that matches no header gives -1, which a Qt sort proxy takes as a return to the
    // order of the source model.
    const int sortColumn = columnIndex(options.sortColumn(), proxy);
    setResultsFilters(proxy, options.analyte(), QString(), groupTypeOf(options.groupType()));
    // The rows of exactly this curve; an empty name asks for every curve.
    const QString pattern = options.standardName().isEmpty()
        ? QString()
        : QRegularExpression::anchoredPattern(QRegularExpression::escape(options.standardName()));
    // The key column and the pattern are set together and only when the pattern changes, which
    // spares a needless pass over the tree. Escaping makes a name such as "Std (1)" match its
    // brackets literally, and anchoring keeps "Std 1" from also matching "Std 10".
    if (proxy->filterRegularExpression().pattern() != pattern) {
        proxy->setFilterKeyColumn(SingleAnalyteExperimentResultsModel::StandardColumn);
        proxy->setFilterRegularExpression(pattern);
    }
    proxy->sort(sortColumn, options.sortOrder());

    const QStringList titles = options.columns();
    // Looked up once for the whole table, so the rows need not search the headers again.
    const QList<int> columns = columnsOf(titles, proxy);
    auto* table = new QStandardItemModel;
    const int rows = proxy->rowCount();
    for (int row = 0; row < rows; ++row) {
        // The tree is flattened: each set is followed at once by its replicates. Two sets of three
        // wells give 2 + 6 = 8 rows with replicates and 2 without.
        table->appendRow(rowItems(proxy, columns, row, splitReplicateColumns, QModelIndex()));
        if (!options.includeReplicates())
            continue;
        const QModelIndex parent = proxy->index(row, 0);
        const int children = proxy->rowCount(parent);
        for (int child = 0; child < children; ++child)
            table->appendRow(rowItems(proxy, columns, child, splitReplicateColumns, parent));
    }

    int unitsAnalyte = -1;
    QString units;
    if (showUnits) {
        const CAnalytes* analytes = m_test->analytes();
        const int index = analytes->indexOfName(options.analyte());
        // Units need one known analyte. With an empty or unknown name unitsAnalyte stays -1 and
        // the labels below carry no units.
        if (index >= 0) {
            unitsAnalyte = analytes->idAt(index);
            units = analytes->byId(unitsAnalyte)->units();
        }
    }
    const NumberFormatter formatter = m_test->numberFormatter();
    QStringList labels;
    QList<QVariant> alignments;
    for (int i = 0; i < titles.size(); ++i) {
        const QString& title = titles.at(i);
        const int column = columns.at(i);
        const QVariant alignment
            = column >= 0 ? proxy->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole) : QVariant();
        // Adds the label of the extra cell that rowItems makes for a split column. With units
        // "pg/mL" and a unitized "Result", the two labels are "Avg. Result" and "Result (pg/mL)";
        // the average label has no units.
        if (splitReplicateColumns && isSplitColumn(column)) {
            labels << QStringLiteral("Avg. ") + title;
            alignments << alignment;
        }
        QString label = title;
        if (unitsAnalyte >= 0 && formatter.ruleFor(title, unitsAnalyte).isUnitized())
            label += QStringLiteral(" (") + units + QLatin1Char(')');
        labels << label;
        alignments << alignment;
    }
    // Set explicitly so that the table has its columns even when no row passed the filters.
    table->setColumnCount(int(labels.size()));
    table->setHorizontalHeaderLabels(labels);
    for (int c = 0; c < alignments.size(); ++c) {
        if (alignments.at(c).isValid())
            table->setHeaderData(c, Qt::Horizontal, alignments.at(c), Qt::TextAlignmentRole);
    }
    return table;
}

// The row counts within the filters and sort of the last request on the shared tree. A valid
// parent must be an index of the singleResults proxy, and the row is then a replicate below it.
QList<QStandardItem*> ExperimentReporter::singleAnalyteRowItems(
    const QStringList& columns, int row, bool splitReplicateColumns, const QModelIndex& parent)
{
    AnalyteFilterProxyModel* proxy = singleResults();
    return rowItems(proxy, columnsOf(columns, proxy), row, splitReplicateColumns, parent);
}

QList<QStandardItem*> ExperimentReporter::rowItems(AnalyteFilterProxyModel* proxy, const QList<int>& columns,
    int row, bool splitReplicateColumns, const QModelIndex& parent)
{
    const bool replicate = parent.isValid();
    QList<QStandardItem*> items;
    // The 3 leaves room for the extra cell that each of the three split columns can add.
    items.reserve(columns.size() + 3);
    for (int column : columns) {
        if (column < 0) {
            items.append(new QStandardItem);
            continue;
        }
        QStandardItem* item = copiedCell(proxy->index(row, column, parent));
        if (replicate)
            item->setData(true, ReplicateRole);
        // A split column takes two cells: the set fills the first and a replicate the second, with
        // the other left empty. Averages and single wells thus stand in separate columns, under
        // the pair of labels made in singleAnalyteResultsModel.
        if (splitReplicateColumns && isSplitColumn(column)) {
            if (replicate)
                items << new QStandardItem << item;
            else
                items << item << new QStandardItem;
        } else {
            items.append(item);
        }
    }
    return items;
}

QStandardItemModel* ExperimentReporter::multiAnalyteResultsModel(
    const ReportTableOptions& options, bool showResultFlags)
{
    const QString statistic = options.rowFilter();
    auto* table = new QStandardItemModel;
    // Returns before the shared tree is touched, so its filters and sort stay as they were. This
    // table has neither rows nor columns, unlike a request whose filters match nothing, which
    // still gets its headers.
    if (options.groupType() == CGroupData::Unknown
        && (statistic == QLatin1String("Expected") || statistic == QLatin1String("Recovery")))
        return table;

    AnalyteFilterProxyModel* proxy = multiResults();
    const int sortColumn = columnIndex(options.sortColumn(), proxy);
    proxy->setStatisticColumn(0);
    setResultsFilters(proxy, QString(), statistic, groupTypeOf(options.groupType()));
    proxy->sort(sortColumn, options.sortOrder());

    QStringList titles = options.columns();
    // Must come before the column lookup, because titles and columns are walked with one index.
    titles.removeOne(QStringLiteral("Exclude"));
    const QList<int> columns = columnsOf(titles, proxy);
    const QSet<QString> analyteNames = flaggedAnalyteTitles(titles, showResultFlags);
    const QString label = m_test->responseLabel();
    // CV and SD describe a set as a whole, so replicates are left out for them even when asked
    // for. With the response label "Signal", the names tested are "Signal CV" and "Signal SD".
    const bool summaryOnly = statistic == QLatin1String("Result CV")
        || statistic == QLatin1String("Result SD") || statistic == label + QStringLiteral(" CV")
        || statistic == label + QStringLiteral(" SD");
    const bool wells = options.includeReplicates() && !summaryOnly;

    const int rows = proxy->rowCount();
    for (int row = 0; row < rows; ++row) {
        // Group rows and wells are chosen separately, so a table can hold wells alone. Asking for
        // wells alone with a CV or SD statistic gives headers and no rows.
        if (options.includeGroupRows())
            table->appendRow(multiRowItems(proxy, titles, columns, analyteNames, row, QModelIndex()));
        if (!wells)
            continue;
        const QModelIndex parent = proxy->index(row, 0);
        const int children = proxy->rowCount(parent);
        for (int child = 0; child < children; ++child)
            table->appendRow(multiRowItems(proxy, titles, columns, analyteNames, child, parent));
    }
    table->setColumnCount(int(titles.size()));
    table->setHorizontalHeaderLabels(titles);
    return table;
}

// Reads the shared tree under the filters of the last request, like singleAnalyteRowItems. The
// columns are used as given: "Exclude" is not removed here, so a caller matching rows to
// multiAnalyteResultsModel must leave it out.
QList<QStandardItem*> ExperimentReporter::multiAnalyteRowItems(
    const QStringList& columns, int row, const QModelIndex& parent, bool showResultFlags)
{
    AnalyteFilterProxyModel* proxy = multiResults();
    return multiRowItems(proxy, columns, columnsOf(columns, proxy),
        flaggedAnalyteTitles(columns, showResultFlags), row, parent);
}

// In this table analytes are columns, so a title that is also an analyte name marks a cell to be
// replaced by its flag. Other titles keep their values, and a flagged cell without flag text
// becomes empty.
QSet<QString> ExperimentReporter::flaggedAnalyteTitles(const QStringList& titles, bool showResultFlags) const
{
    QSet<QString> result;
    if (!showResultFlags)
        return result;
    const CAnalytes* analytes = m_test->analytes();
    for (const QString& title : titles) {
        if (analytes->indexOfName(title) >= 0)
            result.insert(title);
    }
    return result;
}

QList<QStandardItem*> ExperimentReporter::multiRowItems(AnalyteFilterProxyModel* proxy,
    const QStringList& titles, const QList<int>& columns, const QSet<QString>& flaggedTitles, int row,
    const QModelIndex& parent)
{
    QList<QStandardItem*> items;
    items.reserve(columns.size());
    for (int i = 0; i < columns.size(); ++i) {
        const int column = columns.at(i);
        QStandardItem* item = column >= 0 ? copiedCell(proxy->index(row, column, parent)) : new QStandardItem;
        // The flags of the wells in place of their values.
        if (flaggedTitles.contains(titles.at(i)))
            item->setData(item->data(ResultFlagRole).toString(), Qt::DisplayRole);
        items.append(item);
    }
    return items;
}

QStandardItemModel* ExperimentReporter::resultSummaryModel(const ReportTableOptions& options)
{
    // Works on a copy so the caller's options stay unchanged. The group-row setting is kept from
    // the caller, and without group rows this table has none at all.
    ReportTableOptions summary = options;
    summary.setRowFilter(QStringLiteral("Result"));
    summary.setIncludeReplicates(false);
    return multiAnalyteResultsModel(summary, false);
}

AnalyteFilterProxyModel* ExperimentReporter::singleAnalytePotencyModel(const ReportTableOptions& options)
{
    auto* proxy = new AnalyteFilterProxyModel;
    QStringList columns = options.columns();
    if (!options.analyte().isEmpty()) {
        proxy->setAnalyteRowFilter(options.analyte());
    } else {
        // Without an analyte filter the rows cover several analytes and need a column to tell them
        // apart. It goes right after "Curve", so "Curve, Slope" becomes "Curve, Analyte, Slope";
        // without a "Curve" column it goes first.
        const int curve = int(columns.indexOf(QStringLiteral("Curve")));
        columns.insert(curve < 0 ? 0 : curve + 1, QStringLiteral("Analyte"));
    }
    auto* model = new SingleAnalyteCurvePotencyModel(m_experimentId, m_test, columns, proxy);
    proxy->setSourceModel(model);
    model->setReferenceCurve(0);
    proxy->sort(columnIndex(options.sortColumn(), model), options.sortOrder());
    return proxy;
}

AnalyteFilterProxyModel* ExperimentReporter::multiAnalytePotencyModel(const ReportTableOptions& options)
{
    // The proxy is new for each request and is the parent of its model, so the caller frees both
    // by deleting it. Unlike the results trees, nothing is shared between calls.
    auto* proxy = new AnalyteFilterProxyModel;
    auto* model = new MultiAnalyteCurvePotencyModel(m_experimentId, m_test, options.columns(), proxy);
    model->setReferenceCurve(0);
    proxy->setSourceModel(model);
    proxy->sort(columnIndex(options.sortColumn(), model), options.sortOrder());
    proxy->setStatisticColumn(0);
    proxy->setStatisticRowFilter(options.rowFilter());
    return proxy;
}

QStandardItemModel* ExperimentReporter::plateLayoutModel(
    const ReportTableOptions& options, const int& quadrant)
{
    auto* table = new QStandardItemModel;
    CPlates* plates = m_test->plates();
    const CAnalytes* analytes = m_test->analytes();
    const int plateIndex = plates->indexOfName(options.plateName());
    const int analyteIndex = analytes->indexOfName(options.analyte());
    // An unknown plate or analyte name, or a quadrant out of range, gives an empty table. The
    // check must precede the at and idAt calls below, which use these indexes directly.
    if (plateIndex < 0 || analyteIndex < 0 || quadrant < CWellLocation::WholePlate
        || quadrant > CWellLocation::Quadrant4)
        return table;
    const CPlateData* plate = plates->at(plateIndex);
    const int analyteId = analytes->idAt(analyteIndex);
    const auto type = CWellLocation::LocationType(quadrant);

    QString curveId;
    if (!options.standardName().isEmpty()) {
        const QList<ExperimentCurve> curves = m_experiment.curves();
        for (const ExperimentCurve& curve : curves) {
            if (curve.standardName() != options.standardName())
                continue;
            // The curve id depends on the fit chosen for this analyte, so it is found through the
            // fitted curve and not from the name alone. The first curve with the name is taken.
            const auto fit = CCurveFit::FitOption(curve.fitMap().value(analyteId, 0));
            curveId = plates->standardCurve(curve.standardName(), fit, analyteId).curveId();
            break;
        }
    }

    // A quadrant is an 8 x 12 grid; only a 384-well plate has quadrants.
    const bool inQuadrant = type != CWellLocation::WholePlate && plate->plateSize() == CPlateData::Plate384;
    // On a 384-well plate of 16 x 24, a request for one quadrant gives an 8 x 12 table and the
    // whole plate gives all 16 x 24. On other plates the table keeps the size of the plate.
    const int rows = inQuadrant ? 8 : plate->rowCount();
    const int columns = inQuadrant ? 12 : plate->columnCount();
    table->setRowCount(rows);
    table->setColumnCount(columns);

    const QString statistic = options.rowFilter();
    const QString label = m_test->responseLabel();
    CurveFittingApi* api = m_test->curveFittingApi().data();
    const QList<CWellLocation> locations = plate->quadrantWellLocations(type);
    for (const CWellLocation& location : locations) {
        // The position must be taken in the same frame as the table size: within the quadrant for
        // an 8 x 12 grid, otherwise within the plate.
        const int row = location.row(inQuadrant ? type : CWellLocation::WholePlate);
        const int column = location.column(inQuadrant ? type : CWellLocation::WholePlate);
        // Without this check, setItem would enlarge the table for a position beyond its edge.
        if (row < 0 || row >= rows || column < 0 || column >= columns)
            continue;
        const CWellData well = plate->well(location);
        // A figure that cannot be computed is "N/A", never a number that could be read as a result.
        QVariant value = notAvailable;
        // The response label is set by the test, so it is compared at run time with the requested
        // statistic. A statistic that matches no branch, or a missing fitting interface, leaves
        // the cell at "N/A".
        if (statistic == label) {
            value = well.response(analyteId);
        } else if (statistic == QLatin1String("Expected")) {
            value = well.expectedConcentration(analyteId);
        } else if (statistic == QLatin1String("Result") && api) {
            const ConcentrationResult result = api->estimateConcentration(
                well, curveId, analyteId, well.group().type() == CGroupData::Unknown);
            if (result.valid)
                value = result.value;
        } else if (statistic == QLatin1String("Recovery") && api) {
            const ConcentrationResult result = api->recovery(well, curveId, analyteId);
            if (result.valid)
                value = result.value;
        }
        auto* item = new QStandardItem;
        item->setData(value, Qt::DisplayRole);
        item->setData(statistic, ColumnNameRole);
        table->setItem(row, column, item);
        // A blank label replaces the column number that Qt shows where no header item exists. It
        // is set once per column, when the first well is placed there.
        if (!table->horizontalHeaderItem(column))
            table->setHorizontalHeaderItem(column, new QStandardItem(QStringLiteral(" ")));
    }
    return table;
}
