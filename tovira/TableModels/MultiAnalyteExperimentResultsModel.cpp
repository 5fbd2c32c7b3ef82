/*
 * Lays out replicate sets as a two-level tree and fills its cells from the plates and the curve
 * fitting API. The header step fixes the analyte ids, the statistic names and the column
 * positions, and the later steps work from those cached lists. Rows are then appended with a
 * statistic name and a fit map, which decide what the populate methods write into each analyte
 * column. Well rows must be filled before their summary row, because the summary reads decorations
 * and check states from its children. Edits are handed on as exclusions or commands rather than
 * written into the items here.
 */
#include "MultiAnalyteExperimentResultsModel.h"

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "Commands.h"
#include "CurveFittingApi.h"
#include "CustomDataRole.h"
#include "ResourceIcons.h"
#include "SecurityPolicy.h"

#include <QHash>

namespace {

constexpr int rightAligned = Qt::AlignRight;

// An invalid result shows the missing-value marker, so a failed calculation never appears as a
// number.
QVariant validOrMissing(const ConcentrationResult& result)
{
    return result.valid ? QVariant(result.value) : QVariant(AbstractExperimentResultsTreeModel::missingValue);
}

} // namespace

MultiAnalyteExperimentResultsModel::MultiAnalyteExperimentResultsModel(
    int experimentId, QSharedPointer<CTest> test, QObject* parent)
    : AbstractExperimentResultsTreeModel(experimentId, std::move(test), parent)
    , m_leadingTitles { QStringLiteral("Plate"), QStringLiteral("Group"), QStringLiteral("Location"),
        QStringLiteral("Well ID"), QStringLiteral("Sample ID"), QStringLiteral("Standard") }
    , m_trailingTitles { QStringLiteral("Exclude") }
    , m_leadingColumnCount(int(m_leadingTitles.size()))
    , m_autoFlagIcon(ResourceIcons::icon(autoFlagIconPath))
{
    // The root item comes first: it sets the analyte ids and statistic names that the row-building
    // code reads. Called from a constructor, the virtual call resolves to this class's own
    // version.
    createRootItem();
    updateCachedData();
}

MultiAnalyteExperimentResultsModel::~MultiAnalyteExperimentResultsModel() = default;

QStringList MultiAnalyteExperimentResultsModel::statisticNames(const QString& responseLabel)
{
    // The order must match the Statistic enumerators one for one, because statisticOf() casts a
    // position in this list straight to the enum. Adding or moving a name means changing both.
    return { QStringLiteral("Expected"), QStringLiteral("Result"), QStringLiteral("Recovery"), responseLabel,
        responseLabel + QStringLiteral(" CV"), responseLabel + QStringLiteral(" SD"),
        QStringLiteral("Result CV"), QStringLiteral("Result SD") };
}

MultiAnalyteExperimentResultsModel::Statistic MultiAnalyteExperimentResultsModel::statisticOf(
    const QString& name) const
{
    // "Recovery" stands at index 2 and so gives Statistic::Recovery. A name not in the list gives
    // -1, which qMax raises to 0, so it is treated as Expected.
    return Statistic(qMax(0, int(m_statistics.indexOf(name))));
}

int MultiAnalyteExperimentResultsModel::excludeColumn() const
{
    // With six leading titles and three analytes the analytes take columns 6 to 8 and this gives
    // 9. It counts the cached ids, so the position stays in step with the header even if the
    // test's analytes change before the next one is made.
    return m_leadingColumnCount + int(m_analyteIds.size());
}

void MultiAnalyteExperimentResultsModel::createRootItem()
{
    // The ids must be set before excludeColumn() is called on the next line, since that method
    // counts them.
    m_analyteIds = test()->analytes()->ids();
    m_upright = { excludeColumn() };
    m_statistics = statisticNames(test()->responseLabel());
    auto root = std::make_unique<CTreeItem>();
    int column = 0;
    for (const QVariant& title : std::as_const(m_leadingTitles))
        root->setData(column++, title, Qt::DisplayRole);
    // Cells are later filled by position in m_analyteIds, so the header is right only while
    // names() and ids() list the analytes in the same order.
    const QStringList names = test()->analytes()->names();
    for (const QString& name : names)
        root->setData(column++, name, Qt::DisplayRole);
    for (const QVariant& title : std::as_const(m_trailingTitles))
        root->setData(column++, title, Qt::DisplayRole);
    alignNumericColumns(root.get());
    setRoot(std::move(root));
}

void MultiAnalyteExperimentResultsModel::onAnalyteRenamed(int /*analyteId*/)
{
    rebuild(true);
}

void MultiAnalyteExperimentResultsModel::alignNumericColumns(CTreeItem* row)
{
    // Only the analyte columns are aligned; the upper bound leaves out Exclude.
    for (int column = m_leadingColumnCount; column < excludeColumn(); ++column)
        row->setData(column, rightAligned, Qt::TextAlignmentRole);
}

// Each set is repeated once per statistic: a set of three wells gives eight summary rows with
// three children each, 32 rows in all. Only the tree and the keys for later filling are laid down
// here.
void MultiAnalyteExperimentResultsModel::buildRows(const QList<CurveSets>& curves)
{
    for (const CurveSets& curve : curves) {
        for (const PlateSets& plate : curve.plates) {
            for (const QList<SetWell>& set : plate.sets) {
                for (const QString& statistic : std::as_const(m_statistics)) {
                    // The summary row takes its identity from the set's first well, so a set must
                    // not be empty.
                    CustomTreeItem* summary
                        = appendRow(m_root.get(), curve.curve, plate.plateId, set.first());
                    // The fit map and statistic travel with each row, because the populate methods
                    // receive only the item and look both up there.
                    summary->fitMap = curve.curve.fitMap();
                    summary->statistic = statistic;
                    for (const SetWell& well : set) {
                        CustomTreeItem* row = appendRow(summary, curve.curve, plate.plateId, well);
                        row->fitMap = summary->fitMap;
                        row->statistic = statistic;
                    }
                }
            }
        }
    }
}

int MultiAnalyteExperimentResultsModel::excludedAnalytes(const CWellData& well) const
{
    // Counted over the test's analytes: a well read from a file without raw signal values is
    // excluded for all of them as much as one with.
    int count = 0;
    const QList<int> ids = test()->analytes()->ids();
    for (int id : ids) {
        if (well.isOutlier(id))
            ++count;
    }
    return count;
}

// Filling a row writes some roles only in certain cases, such as the edit value of an expected
// concentration, which unknowns do not get. Wiping them first keeps values of an earlier fill from
// showing through. The check state is not wiped here.
void MultiAnalyteExperimentResultsModel::clearRow(CTreeItem* row) const
{
    const int columns = excludeColumn() + 1;
    for (int column = 0; column < columns; ++column) {
        for (int role : { int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::DecorationRole),
                 int(Qt::ToolTipRole), int(ResultFlagRole), int(AnalyteIdRole), int(ColumnNameRole) })
            clearValue(row, column, role);
    }
}

void MultiAnalyteExperimentResultsModel::populateWellRow(
    const CPlateData* plate, CWellData well, CTreeItem* item)
{
    auto* row = static_cast<CustomTreeItem*>(item);
    clearRow(row);
    const bool unknown = row->group.type() == CGroupData::Unknown;
    const bool standard = row->group.type() == CGroupData::Standard;

    row->setData(PlateColumn, plate->name(), Qt::DisplayRole);
    // The leading cell carries the statistic's name as well, which lets the row be told apart by
    // statistic without looking at an analyte column.
    row->setData(PlateColumn, row->statistic, ColumnNameRole);
    row->setData(PlateColumn, QVariant::fromValue(row->group), GroupDataRole);
    row->setData(GroupColumn, well.group().name(), Qt::DisplayRole);
    row->setData(GroupColumn, row->group.icon(), Qt::DecorationRole);
    row->setData(LocationColumn, row->wellLocation.toString(CWellLocation::WholePlate), Qt::DisplayRole);
    row->setData(WellIdColumn, well.replicateGroup(), Qt::DisplayRole);
    row->setData(SampleIdColumn, well.sampleId(), Qt::DisplayRole);
    row->setData(SampleIdColumn, well.sampleId(), Qt::EditRole);
    row->setData(SampleIdColumn, QStringLiteral("Sample ID"), ColumnNameRole);
    row->setData(StandardColumn, row->standardName, Qt::DisplayRole);
    row->setData(StandardColumn, colourImage(row->colour), Qt::DecorationRole);

    const Statistic statistic = statisticOf(row->statistic);
    CurveFittingApi* api = test()->curveFittingApi().data();
    for (int k = 0; k < m_analyteIds.size(); ++k) {
        const int analyte = m_analyteIds.at(k);
        const int column = m_leadingColumnCount + k;
        // An analyte without an entry in the fit map falls back to 0.
        const QString curve = curveId(row->standardName, row->fitMap.value(analyte, 0), analyte);
        switch (statistic) {
        case Statistic::Expected:
            // Unknowns have no expected concentration, so their cells stay as clearRow() left
            // them.
            if (!unknown) {
                row->setData(column, well.expectedConcentration(analyte), Qt::DisplayRole);
                row->setData(column, well.expectedConcentration(analyte), Qt::EditRole);
                row->setData(column, analyte, AnalyteIdRole);
            }
            break;
        case Statistic::Result: {
            const ConcentrationResult estimate = api->estimateConcentration(well, curve, analyte, unknown);
            row->setData(column, validOrMissing(estimate), Qt::DisplayRole);
            row->setData(column, analyte, AnalyteIdRole);
            // The decoration is written even when the result is invalid. A summary row later looks
            // for this icon in its children to decide whether to show its own warning.
            const FlagDecoration decoration
                = resultFlagDecoration(estimate.fittedFlags, estimate.backCalcFlags, !standard);
            row->setData(column, decoration.icon, Qt::DecorationRole);
            row->setData(column, decoration.toolTip, Qt::ToolTipRole);
            row->setData(column, decoration.flag, ResultFlagRole);
            break;
        }
        case Statistic::Recovery:
            if (unknown) {
                row->setData(column, missingValue, Qt::DisplayRole);
            } else {
                const ConcentrationResult recovery = api->recovery(well, curve, analyte);
                if (recovery.valid)
                    row->setData(column, recovery.value, Qt::DisplayRole);
            }
            break;
        case Statistic::Response:
            row->setData(column, well.response(analyte), Qt::DisplayRole);
            break;
        // CV and SD describe a set of replicates, so a single well's cell stays blank for them.
        default:
            break;
        }
        // Set outside the switch so that blank cells carry the statistic's name too.
        row->setData(column, row->statistic, ColumnNameRole);
    }
    alignNumericColumns(row);

    const int excluded = excludedAnalytes(well);
    // The first test matters when the test has no analytes: 0 would equal 0 and the well would
    // count as fully excluded. With three analytes, one exclusion gives a partial check and three
    // give a full one.
    const bool all = excluded > 0 && excluded == test()->analytes()->count();
    Qt::CheckState state = excluded == 0 ? Qt::Unchecked : (all ? Qt::Checked : Qt::PartiallyChecked);
    row->setData(excludeColumn(), int(state), Qt::CheckStateRole);

    setRowFonts(row, false, all, m_upright);
}

// Fills the row as if for the set's first well, then replaces what differs for a set: locations,
// figures, decorations and check state. Locations and wells are parallel lists, so entry i of one
// must belong to entry i of the other. An empty set leaves the row cleared.
void MultiAnalyteExperimentResultsModel::populateGroupRow(
    const CPlateData* plate, QList<CWellLocation> locations, QList<CWellData> wells, CTreeItem* item)
{
    auto* row = static_cast<CustomTreeItem*>(item);
    clearRow(row);
    if (wells.isEmpty())
        return;
    // This also puts the first well's own figures and flag icon into the row, so each case below
    // has to overwrite or clear them.
    populateWellRow(plate, wells.first(), row);
    row->setData(LocationColumn, wellNames(locations), Qt::DisplayRole);

    const bool unknown = row->group.type() == CGroupData::Unknown;
    const Statistic statistic = statisticOf(row->statistic);
    CurveFittingApi* api = test()->curveFittingApi().data();
    for (int k = 0; k < m_analyteIds.size(); ++k) {
        const int analyte = m_analyteIds.at(k);
        const int column = m_leadingColumnCount + k;
        const QString curve = curveId(row->standardName, row->fitMap.value(analyte, 0), analyte);
        row->setData(column, row->statistic, ColumnNameRole);
        // A set without an included well has no figures; its expected concentration stands.
        if (statistic != Statistic::Expected && !hasIncludedWell(wells, analyte)) {
            row->setData(column, missingValue, Qt::DisplayRole);
            // Without this the first well's flag would stay beside the missing-value marker.
            for (int role : { int(Qt::DecorationRole), int(Qt::ToolTipRole), int(ResultFlagRole) })
                clearValue(row, column, role);
            continue;
        }
        switch (statistic) {
        case Statistic::Result: {
            row->setData(
                column, validOrMissing(api->meanConcentration(wells, curve, analyte)), Qt::DisplayRole);
            // The children's cells are read rather than the flags worked out again. A well
            // excluded for all analytes does not raise the warning, but one that is only partially
            // checked still can.
            bool flagged = false;
            for (int child = 0; child < row->childCount() && !flagged; ++child) {
                const CTreeItem* well = row->child(child);
                flagged = well->data(excludeColumn(), Qt::CheckStateRole).toInt() != Qt::Checked
                    && well->data(column, Qt::DecorationRole).isValid();
            }
            // An empty variant is written when nothing is flagged, which removes the icon taken
            // over from the first well.
            row->setData(column, flagged ? QVariant(m_warningIcon) : QVariant(), Qt::DecorationRole);
            row->setData(column, flagged ? QVariant(tr("One or more replicates are flagged")) : QVariant(),
                Qt::ToolTipRole);
            break;
        }
        case Statistic::Recovery:
            row->setData(column,
                unknown ? QVariant(missingValue) : validOrMissing(api->meanRecovery(wells, curve, analyte)),
                Qt::DisplayRole);
            break;
        case Statistic::Response:
            row->setData(column, api->meanResponse(wells, analyte), Qt::DisplayRole);
            break;
        case Statistic::ResponseCV:
            row->setData(column, api->responseCV(wells, analyte), Qt::DisplayRole);
            break;
        case Statistic::ResponseSD:
            row->setData(column, api->responseSD(wells, analyte), Qt::DisplayRole);
            break;
        case Statistic::ResultCV:
            row->setData(
                column, validOrMissing(api->concentrationCV(wells, curve, analyte)), Qt::DisplayRole);
            break;
        case Statistic::ResultSD:
            row->setData(
                column, validOrMissing(api->concentrationSD(wells, curve, analyte)), Qt::DisplayRole);
            break;
        // The value that populateWellRow() wrote for the first well stands for the whole set.
        case Statistic::Expected:
            break;
        }
    }

    const int analyteCount = test()->analytes()->count();
    QStringList excludedForAll;
    bool anyExcluded = false;
    // Starts false when there are no analytes, so such a set is never shown as excluded.
    bool allExcluded = analyteCount > 0;
    // Take three analytes and two wells excluded for 3 and 1 of them. The first well's name goes
    // into the list, the second resets allExcluded, and the box ends up partially checked with
    // only the first well named beside it.
    for (int i = 0; i < wells.size(); ++i) {
        const int excluded = excludedAnalytes(wells.at(i));
        anyExcluded = anyExcluded || excluded > 0;
        if (excluded == analyteCount && analyteCount > 0)
            excludedForAll.append(locations.at(i).toString(CWellLocation::WholePlate));
        else
            allExcluded = false;
    }
    const Qt::CheckState state
        = !anyExcluded ? Qt::Unchecked : (allExcluded ? Qt::Checked : Qt::PartiallyChecked);
    row->setData(excludeColumn(), int(state), Qt::CheckStateRole);
    row->setData(excludeColumn(), excludedForAll.join(QLatin1Char(' ')), Qt::DisplayRole);
    setRowFonts(row, true, state == Qt::Checked, m_upright);
}

bool MultiAnalyteExperimentResultsModel::keyData(
    const CustomTreeItem* row, int column, int role, QVariant* value) const
{
    if (column == PlateColumn && role == ColumnNameRole) {
        *value = row->statistic;
        return true;
    }
    // The position in this list is cast to SortKey below, so the order must match that enum: Group
    // is 0, Location 1, Well ID 2 and Standard 3. Other columns give -1 and go to the base class.
    static const QList<int> sortColumns { GroupColumn, LocationColumn, WellIdColumn, StandardColumn };
    const int key = int(sortColumns.indexOf(column));
    if (key < 0)
        return AbstractExperimentResultsTreeModel::keyData(row, column, role, value);
    return sortKeyData(row, SortKey(key), role, false, value);
}

void MultiAnalyteExperimentResultsModel::flagRows(const QList<CTreeItem*>& topRows)
{
    // The rules are looked up once per statistic, not once per cell, since the same eight names
    // recur throughout the tree.
    QHash<QString, bool> hasRule;
    for (const QString& statistic : std::as_const(m_statistics))
        hasRule.insert(statistic, test()->hasAutoFlagRule(statistic));
    const int lastColumn = excludeColumn();
    const auto flagRow = [&](CTreeItem* item) {
        const auto* row = static_cast<const CustomTreeItem*>(item);
        // Result cells keep their flag decorations.
        if (statisticOf(row->statistic) == Statistic::Result)
            return;
        const bool rule = hasRule.value(row->statistic);
        for (int column = m_leadingColumnCount; column <= lastColumn; ++column)
            applyAutoFlag(item, column, row->statistic, rule, m_autoFlagIcon);
    };
    for (CTreeItem* summary : topRows) {
        flagRow(summary);
        for (int child = 0; child < summary->childCount(); ++child)
            flagRow(summary->child(child));
    }
}

Qt::ItemFlags MultiAnalyteExperimentResultsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    // Without a security policy the base flags are returned, so neither checking nor editing is
    // offered.
    const QSharedPointer<SecurityPolicy> policy = test()->securityPolicy();
    if (!policy)
        return result;
    if (index.column() == excludeColumn() && policy->hasPermission(SecurityPolicy::ExcludeData))
        result |= Qt::ItemIsUserCheckable;
    else if (index.column() == SampleIdColumn && policy->hasPermission(SecurityPolicy::EditLayout))
        result |= Qt::ItemIsEditable;
    return result;
}

bool MultiAnalyteExperimentResultsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Writing the value a cell already holds returns false before any command is issued.
    if (!index.isValid() || isUnchanged(index, value, role))
        return false;
    // The box sums up the exclusions of all the analytes, so -1 is passed in place of a single
    // analyte id.
    if (role == Qt::CheckStateRole && index.column() == excludeColumn())
        return setRowExcluded(index, value, -1);
    if (role != Qt::EditRole || index.column() != SampleIdColumn)
        return false;
    const auto* row = static_cast<const CustomTreeItem*>(index.internalPointer());
    CPlates* plates = test()->plates();
    // The row may name a plate that the test does not hold; the edit is then refused before a
    // command is made.
    if (plates->indexOfId(row->plateId) < 0)
        return false;
    // The item itself is not changed here; the new id goes to the test as a command, whose outcome
    // is returned.
    return test()->executeCommand(
        Commands::setSampleId(row->plateId, value.toString(), row->wellLocation, plates));
}
