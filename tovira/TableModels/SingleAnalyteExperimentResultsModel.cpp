/*
 * Builds a tree of results with a summary row for each replicate set and analyte fit and a child
 * row for each well of the set. buildRows() makes rows that carry only their keys, such as plate,
 * analyte and fit; populateWellRow() and populateGroupRow() write the values later and reset the
 * row first, so nothing of an earlier fill remains. A summary takes its warning from its children,
 * so they have to be filled before it. Edits and exclusions are handed on as changes to the test
 * rather than written into the row.
 */
#include "SingleAnalyteExperimentResultsModel.h"

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "Commands.h"
#include "CurveFittingApi.h"
#include "CustomDataRole.h"
#include "ResourceIcons.h"
#include "SecurityPolicy.h"

#include <QSet>

#include <cmath>

namespace {

using Model = SingleAnalyteExperimentResultsModel;

// The estimate the chart plots for a row: for unknowns the estimate before the dilution factor.
constexpr int chartConcentrationRole = Qt::UserRole + 50;

// One list for the title row and the value rows, so titles and numbers are aligned alike.
constexpr int numericColumns[] = { Model::ExpectedColumn, Model::DilutionColumn, Model::ResultColumn,
    Model::ResultSDColumn, Model::ResultCVColumn, Model::ResponseColumn, Model::ResponseCVColumn,
    Model::ResponseSDColumn, Model::RecoveryColumn, Model::CountColumn };

// The columns that can carry an auto flag. Group, Well ID, Analyte, Standard, Message and the two
// Exclude columns are left out, so a rule under one of those titles has no effect here.
constexpr int autoFlagColumns[] = { Model::PlateColumn, Model::LocationColumn, Model::ExpectedColumn,
    Model::DilutionColumn, Model::SampleIdColumn, Model::FitColumn, Model::ResultColumn,
    Model::ResultSDColumn, Model::ResultCVColumn, Model::ResponseColumn, Model::ResponseCVColumn,
    Model::ResponseSDColumn, Model::RecoveryColumn, Model::CountColumn };

constexpr int rightAligned = Qt::AlignRight;

double numberIn(const QVariant& value)
{
    return value.typeId() == QMetaType::Double ? value.toDouble() : -1.0;
}

bool isUnknown(const CGroupData& group)
{
    return group.type() == CGroupData::Unknown;
}

// Column name and analyte id are written only when given and otherwise left as they are, so
// clearing old ones is up to the caller or an earlier resetRow().
void setValue(
    CTreeItem* row, int column, const QVariant& value, const QString& columnName, int analyteId = -1)
{
    row->setData(column, value, Qt::DisplayRole);
    if (!columnName.isEmpty())
        row->setData(column, columnName, ColumnNameRole);
    if (analyteId >= 0)
        row->setData(column, analyteId, AnalyteIdRole);
}

} // namespace

SingleAnalyteExperimentResultsModel::SingleAnalyteExperimentResultsModel(
    int experimentId, QSharedPointer<CTest> test, QObject* parent)
    : AbstractExperimentResultsTreeModel(experimentId, std::move(test), parent)
    , m_missingValue(missingValue)
    , m_autoFlagIcon(ResourceIcons::icon(autoFlagIconPath))
    , m_wellRowUpright { ExcludeColumn, ExcludeReasonColumn }
    , m_groupRowUpright { CountColumn, ExcludeColumn, ExcludeReasonColumn }
    , m_defectIcon(ResourceIcons::icon(defectIconPath))
{
    // The title row has to exist before any other: buildRows() appends to it and the fills read
    // the response label from it.
    createRootItem();
    updateCachedData();
}

SingleAnalyteExperimentResultsModel::~SingleAnalyteExperimentResultsModel() = default;

void SingleAnalyteExperimentResultsModel::createRootItem()
{
    auto root = std::make_unique<CTreeItem>();
    const QString label = test()->responseLabel();
    // The position in this list becomes the column number, so the order has to be that of the
    // column enum.
    const QStringList titles { QStringLiteral("Plate"), QStringLiteral("Group"), QStringLiteral("Location"),
        QStringLiteral("Well ID"), QStringLiteral("Analyte"), QStringLiteral("Expected"),
        QStringLiteral("Unk. Dilution"), QStringLiteral("Sample ID"), QStringLiteral("Standard"),
        QStringLiteral("Fit"), QStringLiteral("Result"), QStringLiteral("Message"),
        QStringLiteral("Result SD"), QStringLiteral("Result CV"), label, label + QStringLiteral(" CV"),
        label + QStringLiteral(" SD"), QStringLiteral("Recovery"), QStringLiteral("n"),
        QStringLiteral("Exclude"), QStringLiteral("Exclude Reason") };
    for (int column = 0; column < titles.size(); ++column)
        root->setData(column, titles.at(column), Qt::DisplayRole);
    alignNumericColumns(root.get());
    setRoot(std::move(root));
}

void SingleAnalyteExperimentResultsModel::alignNumericColumns(CTreeItem* row)
{
    for (int column : numericColumns)
        row->setData(column, rightAligned, Qt::TextAlignmentRole);
}

void SingleAnalyteExperimentResultsModel::setUnits(QString units)
{
    // The whole title is replaced, so repeated calls do not pile up units. With "pg/mL" the titles
    // read "Expected (pg/mL)" and "Interp. (pg/mL)".
    m_root->setData(ExpectedColumn, QStringLiteral("Expected (") + units + QLatin1Char(')'), Qt::DisplayRole);
    m_root->setData(ResultColumn, QStringLiteral("Interp. (") + units + QLatin1Char(')'), Qt::DisplayRole);
    // One range from the first changed column to the last; the unchanged titles between them are
    // announced along with them.
    emit headerDataChanged(Qt::Horizontal, ExpectedColumn, ResultColumn);
}

void SingleAnalyteExperimentResultsModel::buildRows(const QList<CurveSets>& curves)
{
    // The replicate sets of a plate are the same for every analyte: found once per curve.
    for (const CurveSets& curve : curves) {
        const CCurveFitMap fits = curve.curve.fitMap();
        // The key is the analyte id and the value its fit option, so an analyte missing from the
        // map gets no rows. Fits for two analytes on one plate with three sets of two wells give 2
        // x 3 = 6 summaries with two children each.
        for (auto fit = fits.cbegin(); fit != fits.cend(); ++fit) {
            for (const PlateSets& plate : curve.plates) {
                for (const QList<SetWell>& set : plate.sets) {
                    // The first well lends the summary its keys, so a set must not be empty. The
                    // same well also becomes a child below, which makes the children the complete
                    // set.
                    CustomTreeItem* summary
                        = appendRow(m_root.get(), curve.curve, plate.plateId, set.first());
                    summary->fitOption = fit.value();
                    summary->analyteId = fit.key();
                    for (const SetWell& well : set) {
                        CustomTreeItem* row = appendRow(summary, curve.curve, plate.plateId, well);
                        // Every child carries the fit and analyte itself, because
                        // populateWellRow() reads them from the row it fills and not from the
                        // parent.
                        row->fitOption = fit.value();
                        row->analyteId = fit.key();
                    }
                }
            }
        }
    }
}

void SingleAnalyteExperimentResultsModel::resetRow(CTreeItem* row, bool hasChildren) const
{
    for (int column = 0; column < ColumnCount; ++column) {
        // Result and recovery show the missing-value mark until a fill finds a number. SD and CV
        // show it only on rows with children, since a single well has no spread.
        const bool dash = column == ResultColumn || column == RecoveryColumn
            || (hasChildren && (column == ResultSDColumn || column == ResultCVColumn));
        if (dash)
            row->setData(column, m_missingValue, Qt::DisplayRole);
        else
            clearValue(row, column, Qt::DisplayRole);
        // The fills write some of these roles only in certain cases, for instance the analyte id
        // on Result only with a valid estimate. Without clearing, a value from an earlier fill
        // would stay behind.
        for (int role : { int(Qt::EditRole), int(ColumnNameRole), int(AnalyteIdRole), int(Qt::DecorationRole),
                 int(Qt::ToolTipRole) })
            clearValue(row, column, role);
    }
    // Once this is empty, data() gives -1 as the chart's x for a row that is no standard and has
    // no valid estimate.
    clearValue(row, ResultColumn, chartConcentrationRole);
}

// Serves child rows directly and summaries through populateGroupRow(), which passes the first well
// and then replaces what does not hold for the set. Measured values come from the well, while
// curve, analyte and fit come from the keys on the row.
void SingleAnalyteExperimentResultsModel::populateWellRow(
    const CPlateData* plate, CWellData well, CTreeItem* item)
{
    // The cast is unchecked, so item has to be a row made by appendRow(); the title row is a plain
    // CTreeItem.
    auto* row = static_cast<CustomTreeItem*>(item);
    const int analyte = row->analyteId;
    const QString curve = curveId(row->standardName, row->fitOption, analyte);
    const bool unknown = isUnknown(row->group);
    const bool standard = row->group.type() == CGroupData::Standard;
    resetRow(row, row->childCount() > 0);

    CAnalytes* analytes = test()->analytes();
    // An analyte the manager does not know gets an empty name; the test has to come before byId(),
    // whose result is dereferenced.
    const QString analyteName
        = analytes->indexOfId(analyte) >= 0 ? analytes->byId(analyte)->name() : QString();
    row->setData(PlateColumn, plate->name(), Qt::DisplayRole);
    row->setData(PlateColumn, analyteName, AnalyteNameRole);
    row->setData(PlateColumn, QVariant::fromValue(row->group), GroupDataRole);
    row->setData(WellIdColumn, well.replicateGroup(), Qt::DisplayRole);
    setValue(row, LocationColumn, row->wellLocation.toString(CWellLocation::WholePlate),
        QStringLiteral("Location"));
    setValue(row, SampleIdColumn, well.sampleId(), QStringLiteral("Sample ID"));
    row->setData(SampleIdColumn, well.sampleId(), Qt::EditRole);
    row->setData(AnalyteColumn, analyteName, Qt::DisplayRole);

    // Unknowns have a dilution factor and no expected concentration, the other groups the reverse.
    // The cell that does not apply is emptied but keeps its column name, and only the one that
    // applies gets a value for editing.
    if (unknown) {
        setValue(row, ExpectedColumn, QVariant(), QStringLiteral("Expected"), analyte);
        setValue(row, DilutionColumn, well.dilutionFactor(analyte), QStringLiteral("Unk. Dilution"));
        row->setData(DilutionColumn, well.dilutionFactor(analyte), Qt::EditRole);
    } else {
        setValue(
            row, ExpectedColumn, well.expectedConcentration(analyte), QStringLiteral("Expected"), analyte);
        row->setData(ExpectedColumn, well.expectedConcentration(analyte), Qt::EditRole);
        setValue(row, DilutionColumn, QVariant(), QStringLiteral("Unk. Dilution"));
    }

    row->setData(GroupColumn, well.group().name(), Qt::DisplayRole);
    row->setData(StandardColumn, row->standardName, Qt::DisplayRole);
    row->setData(
        FitColumn, CCurveFit::curveFitEnumToString(CCurveFit::FitOption(row->fitOption)), Qt::DisplayRole);

    CurveFittingApi* api = test()->curveFittingApi().data();
    const ConcentrationResult estimate = api->estimateConcentration(well, curve, analyte, unknown);
    if (estimate.valid) {
        setValue(row, ResultColumn, estimate.value, QStringLiteral("Result"), analyte);
        // The chart plots the estimate before the dilution factor; with it a diluted unknown's row
        // would never find its point.
        const double factor = well.dilutionFactor(analyte);
        // An unknown estimated at 500 with a factor of 10 shows 500 and is plotted at 50. A factor
        // of 0 leaves the estimate undivided, which avoids a division by zero.
        row->setData(ResultColumn, unknown && factor > 0.0 ? estimate.value / factor : estimate.value,
            chartConcentrationRole);
        // A recovery needs an expected concentration to measure against, which unknowns do not
        // have.
        if (!unknown) {
            const ConcentrationResult recovery = api->recovery(well, curve, analyte);
            if (recovery.valid)
                setValue(row, RecoveryColumn, recovery.value, QStringLiteral("Recovery"));
        }
    }
    // Done for estimates that are not valid too, so the row can show the flags that came with
    // them.
    const FlagDecoration decoration
        = resultFlagDecoration(estimate.fittedFlags, estimate.backCalcFlags, !standard);
    row->setData(MessageColumn, decoration.icon, Qt::DecorationRole);
    row->setData(MessageColumn, decoration.toolTip, Qt::ToolTipRole);
    row->setData(MessageColumn, decoration.flag, Qt::DisplayRole);

    // The column name is read from the title row, so it matches the header whatever label the test
    // gives its response.
    setValue(row, ResponseColumn, well.response(analyte),
        m_root->data(ResponseColumn, Qt::DisplayRole).toString());
    setValue(row, ExcludeReasonColumn, well.outlierReason(analyte), QStringLiteral("Exclude Reason"));
    // The reason is stored for editing as well, so the editor starts from the present text.
    row->setData(ExcludeReasonColumn, well.outlierReason(analyte), Qt::EditRole);

    alignNumericColumns(row);

    const bool excluded = well.isOutlier(analyte);
    row->setData(ExcludeColumn, int(excluded ? Qt::Checked : Qt::Unchecked), Qt::CheckStateRole);
    row->setData(GroupColumn, row->group.icon(), Qt::DecorationRole);
    row->setData(StandardColumn, colourImage(row->colour), Qt::DecorationRole);

    setRowFonts(row, false, excluded, m_wellRowUpright);

    // Comes after the estimate's decoration and replaces it: a well with both a fit flag and a
    // defect shows only "Defects".
    if (isDefective(well, analyte)) {
        row->setData(MessageColumn, m_defectIcon, Qt::DecorationRole);
        row->setData(MessageColumn, QStringLiteral("Defects"), Qt::DisplayRole);
        row->setData(MessageColumn, tr("Well(s) have defects"), Qt::ToolTipRole);
    }
}

// locations and wells run in parallel, locations.at(i) being the place of wells.at(i). The
// children need to be filled already, because the warning at the end is read from them.
void SingleAnalyteExperimentResultsModel::populateGroupRow(
    const CPlateData* plate, QList<CWellLocation> locations, QList<CWellData> wells, CTreeItem* item)
{
    auto* row = static_cast<CustomTreeItem*>(item);
    const int analyte = row->analyteId;
    const QString curve = curveId(row->standardName, row->fitOption, analyte);
    const bool unknown = isUnknown(row->group);
    resetRow(row, true);
    // An empty set keeps the marks of the reset; wells.first() needs at least one well.
    if (wells.isEmpty())
        return;

    // Fills in what the set has in common, such as plate, analyte, standard and fit, from its
    // first well. The steps below take back what belongs to that well alone: estimate, recovery,
    // location, message and reason.
    populateWellRow(plate, wells.first(), row);
    for (int column : { int(ResultColumn), int(RecoveryColumn) }) {
        row->setData(column, m_missingValue, Qt::DisplayRole);
        // setValue() writes these again only for a valid result, so the first well's entries have
        // to go now.
        row->setData(column, QVariant(), ColumnNameRole);
        row->setData(column, QVariant(), AnalyteIdRole);
    }
    // Otherwise the chart could plot the summary at the first well's estimate when the set has no
    // valid mean.
    row->setData(ResultColumn, QVariant(), chartConcentrationRole);
    row->setData(LocationColumn, wellNames(locations), Qt::DisplayRole);
    row->setData(LocationColumn, QVariant(), ColumnNameRole);
    row->setData(MessageColumn, QVariant(), Qt::DecorationRole);
    row->setData(MessageColumn, QVariant(), Qt::ToolTipRole);
    row->setData(MessageColumn, QVariant(), Qt::DisplayRole);

    const QString label = m_root->data(ResponseColumn, Qt::DisplayRole).toString();
    // With every well excluded there is nothing to average, so the fitting API is not asked.
    if (hasIncludedWell(wells, analyte)) {
        CurveFittingApi* api = test()->curveFittingApi().data();
        const ConcentrationResult mean = api->meanConcentration(wells, curve, analyte);
        if (mean.valid) {
            setValue(row, ResultColumn, mean.value, QStringLiteral("Result"), analyte);
            // The factor of the first well stands for the whole set. For unknowns a mean of 80
            // with a factor of 4 is shown as 80 and plotted at 20.
            const double factor = wells.first().dilutionFactor(analyte);
            row->setData(ResultColumn, unknown && factor > 0.0 ? mean.value / factor : mean.value,
                chartConcentrationRole);
            setValue(row, ResultSDColumn, api->concentrationSD(wells, curve, analyte).value,
                QStringLiteral("Result SD"));
            setValue(row, ResultCVColumn, api->concentrationCV(wells, curve, analyte).value,
                QStringLiteral("Result CV"));
            if (!unknown) {
                const ConcentrationResult recovery = api->meanRecovery(wells, curve, analyte);
                if (recovery.valid)
                    setValue(row, RecoveryColumn, recovery.value, QStringLiteral("Recovery"));
            }
        }
        // Outside the test for a valid mean, so a set whose concentration cannot be estimated
        // still shows its responses.
        setValue(row, ResponseColumn, api->meanResponse(wells, analyte), label);
        setValue(row, ResponseCVColumn, api->responseCV(wells, analyte), label + QStringLiteral(" CV"));
        setValue(row, ResponseSDColumn, api->responseSD(wells, analyte), label + QStringLiteral(" SD"));
    } else {
        // Result, its SD, CV and recovery keep the mark of the reset; the responses get it too.
        for (int column : { int(ResponseColumn), int(ResponseCVColumn), int(ResponseSDColumn) }) {
            // populateWellRow() has put the first well's response here although that well is
            // excluded, so it has to be overwritten.
            row->setData(column, m_missingValue, Qt::DisplayRole);
            row->setData(column, QVariant(), ColumnNameRole);
        }
    }

    QStringList excludedNames;
    qint64 included = 0;
    for (int i = 0; i < wells.size(); ++i) {
        if (wells.at(i).isOutlier(analyte))
            excludedNames.append(locations.at(i).toString(CWellLocation::WholePlate));
        else
            ++included;
    }
    // Partly checked is the remaining case. Of three wells, none excluded gives unchecked and n =
    // 3, one excluded gives partly checked and n = 2, and all excluded gives checked and n = 0.
    Qt::CheckState state = Qt::PartiallyChecked;
    if (excludedNames.isEmpty())
        state = Qt::Unchecked;
    else if (included == 0)
        state = Qt::Checked;
    row->setData(ExcludeColumn, int(state), Qt::CheckStateRole);
    // The cell's text names the excluded wells, separated by spaces, and is empty when there are
    // none.
    row->setData(ExcludeColumn, excludedNames.join(QLatin1Char(' ')), Qt::DisplayRole);
    row->setData(CountColumn, included, Qt::DisplayRole);
    // A reason belongs to a single well, so the first well's text is removed here; flags()
    // likewise lets it be edited only on rows without children.
    row->setData(ExcludeReasonColumn, QString(), Qt::DisplayRole);
    row->setData(ExcludeReasonColumn, QVariant(), Qt::EditRole);

    setRowFonts(row, true, state == Qt::Checked, m_groupRowUpright);
    // Has to come after populateWellRow(), which writes the first well's own message into the same
    // column.
    writeReplicateWarning(row);
}

void SingleAnalyteExperimentResultsModel::writeReplicateWarning(CTreeItem* row) const
{
    QStringList texts;
    bool flagged = false;
    for (int child = 0; child < row->childCount(); ++child) {
        const CTreeItem* well = row->child(child);
        // Excluded wells are passed over, so once the only flagged replicate is excluded the next
        // fill removes the summary's warning.
        if (well->data(ExcludeColumn, Qt::CheckStateRole).toInt() == Qt::Checked)
            continue;
        // The icon decides whether a well counts as flagged, not its text.
        if (!well->data(MessageColumn, Qt::DecorationRole).isValid())
            continue;
        flagged = true;
        const QString text = well->data(MessageColumn, Qt::DisplayRole).toString();
        // Equal texts are kept once: two children marked "Defects" make the summary read "Defects"
        // and not "Defects, Defects".
        if (!texts.contains(text))
            texts.append(text);
    }
    if (!flagged) {
        row->setData(MessageColumn, QVariant(), Qt::DecorationRole);
        row->setData(MessageColumn, QVariant(), Qt::ToolTipRole);
        row->setData(MessageColumn, QString(), Qt::DisplayRole);
        return;
    }
    // Sorted, so tables and reports read the same from run to run.
    texts.sort();
    row->setData(MessageColumn, m_warningIcon, Qt::DecorationRole);
    row->setData(MessageColumn, tr("One or more replicates are flagged"), Qt::ToolTipRole);
    row->setData(MessageColumn, texts.join(QStringLiteral(", ")), Qt::DisplayRole);
}

bool SingleAnalyteExperimentResultsModel::keyData(
    const CustomTreeItem* row, int column, int role, QVariant* value) const
{
    // The name is looked up by the row's analyte id instead of being read from the stored role, so
    // it is right for a row that has not been filled yet.
    if (column == PlateColumn && role == AnalyteNameRole) {
        const CAnalytes* analytes = test()->analytes();
        *value
            = analytes->indexOfId(row->analyteId) >= 0 ? analytes->byId(row->analyteId)->name() : QString();
        return true;
    }
    // The position in this list is cast to SortKey, so the order has to match that enum: Group is
    // 0, Location 1, Well ID 2, Standard 3 and Fit 4.
    static const QList<int> sortColumns { GroupColumn, LocationColumn, WellIdColumn, StandardColumn,
        FitColumn };
    const int key = int(sortColumns.indexOf(column));
    // A column outside the list gives -1, which is no sort key, and is left to the base class.
    if (key < 0)
        return AbstractExperimentResultsTreeModel::keyData(row, column, role, value);
    return sortKeyData(row, SortKey(key), role, true, value);
}

void SingleAnalyteExperimentResultsModel::flagRows(const QList<CTreeItem*>& topRows)
{
    struct FlaggedColumn
    {
        int column;
        QString parameter;
        bool hasRule;
    };
    QList<FlaggedColumn> columns;
    for (int column : autoFlagColumns) {
        const QString title = m_root->data(column, Qt::DisplayRole).toString();
        // Titles and rules are looked up once per column here and not again for each row.
        columns.append({ column, title, test()->hasAutoFlagRule(title) });
    }
    // Flags go on every row, children included; columns whose title has no rule are cleared.
    const auto flagRow = [&](CTreeItem* row) {
        for (const FlaggedColumn& column : std::as_const(columns))
            applyAutoFlag(row, column.column, column.parameter, column.hasRule, m_autoFlagIcon);
    };
    for (CTreeItem* summary : topRows) {
        flagRow(summary);
        for (int child = 0; child < summary->childCount(); ++child)
            flagRow(summary->child(child));
    }
}

QVariant SingleAnalyteExperimentResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == ChartPointRole) {
        // The result is not used; the call stands first so that the row has its values when they
        // are read below.
        filledTopRow(index);
        const auto* row = static_cast<const CustomTreeItem*>(index.internalPointer());
        const bool standard = row->group.type() == CGroupData::Standard;
        // A standard is plotted at its expected concentration, other rows at their estimate
        // without the dilution factor. A standard with 100 expected and a response of 2500 gives
        // (100, 2500); an unknown without a valid estimate gives (-1, 2500).
        const double x = standard ? numberIn(row->data(ExpectedColumn, Qt::DisplayRole))
                                  : numberIn(row->data(ResultColumn, chartConcentrationRole));
        const double y = numberIn(row->data(ResponseColumn, Qt::DisplayRole));
        return QPointF(x, y);
    }
    return AbstractExperimentResultsTreeModel::data(index, role);
}

Qt::ItemFlags SingleAnalyteExperimentResultsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    const QSharedPointer<SecurityPolicy> policy = test()->securityPolicy();
    // Without a policy nothing can be edited or checked.
    if (!policy)
        return result;
    const auto* row = static_cast<const CustomTreeItem*>(index.internalPointer());
    const int column = index.column();
    // Of the two concentration columns only the one that applies to the group can be edited: the
    // dilution for unknowns, the expected value for the rest.
    if (column == SampleIdColumn || column == (isUnknown(row->group) ? DilutionColumn : ExpectedColumn)) {
        if (policy->hasPermission(SecurityPolicy::EditLayout))
            result |= Qt::ItemIsEditable;
    } else if (column == ExcludeReasonColumn) {
        // A row with children stands for several wells, which may each have a reason of their own,
        // so only well rows take one.
        if (row->childCount() == 0 && policy->hasPermission(SecurityPolicy::ExcludeData))
            result |= Qt::ItemIsEditable;
    } else if (column == ExcludeColumn) {
        // Unlike the reason, the check box also works on summary rows.
        if (policy->hasPermission(SecurityPolicy::ExcludeData))
            result |= Qt::ItemIsUserCheckable;
    }
    return result;
}

bool SingleAnalyteExperimentResultsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // An unchanged value creates no command, so leaving an editor without a change has no effect.
    if (!index.isValid() || isUnchanged(index, value, role))
        return false;
    const auto* row = static_cast<const CustomTreeItem*>(index.internalPointer());
    if (role == Qt::CheckStateRole)
        return setRowExcluded(index, value, row->analyteId);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return false;
    CPlates* plates = test()->plates();
    // The row holds only the plate's id, so the plate is looked up before a command is made for
    // it.
    if (plates->indexOfId(row->plateId) < 0)
        return false;
    const int column = index.column();

    switch (column) {
    case ExpectedColumn:
    case DilutionColumn: {
        bool isNumber = false;
        const double number = value.toDouble(&isNumber);
        // Text such as "nan" or "inf" converts without an error, and a NaN would also pass the
        // test for negative numbers, hence isfinite(). Zero is accepted.
        if (!isNumber || !std::isfinite(number) || number < 0.0)
            return false;
        QUndoCommand* command = column == ExpectedColumn
            ? Commands::setExpectedConcentration(
                row->plateId, number, row->wellLocation, plates, row->analyteId)
            : Commands::setDilutionFactor(row->plateId, number, row->wellLocation, plates, row->analyteId);
        return test()->executeCommand(command);
    }
    case SampleIdColumn:
        return test()->executeCommand(
            Commands::setSampleId(row->plateId, value.toString(), row->wellLocation, plates));
    case ExcludeReasonColumn:
        return test()->executeCommand(Commands::setOutlierReason(
            row->plateId, row->wellLocation, value.toString(), plates, row->analyteId));
    // Covers the columns for which flags() never allows editing.
    default:
        return false;
    }
}
