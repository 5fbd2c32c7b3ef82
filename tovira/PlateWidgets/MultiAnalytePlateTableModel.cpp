/*
 * Shows the grouped wells of a plate as pairs of rows and turns edits into commands on the test.
 * blockBuilder() makes the two rows of a well, used both for the full rebuild in populateModel()
 * and for the partial update in reset(). An edit is not written to the cell: setData() runs a
 * command, and the plates' signals bring the table up to date through reset() or updateModel(). A
 * row is identified by its first cell, which holds the well's location and the kind of the row.
 * Pasted cells are gathered over several setData() calls and sent as one command.
 */
#include "MultiAnalytePlateTableModel.h"

#include "CAnalytes.h"
#include "CPlates.h"
#include "CTest.h"
#include "Commands.h"
#include "CustomDataRole.h"
#include "PlateTableValues.h"
#include "SecurityPolicy.h"
#include "WellDataItem.h"
#include "WellTableRows.h"

namespace {
// These texts tell the two rows of a well apart. They are stored with the cells and compared again
// in updateModel(), setData() and collectPasteCell(), so both sides must use the same constants.
const QString expectedKind = QStringLiteral("Expected Concentration");
const QString dilutionKind = QStringLiteral("Dilution Factor");
} // namespace

// The permission is read once, so a later change of rights does not reach an existing model. The
// parameter has been moved from by then, hence the member is read; it is declared before editable
// and so is already set.
MultiAnalytePlateTableModel::MultiAnalytePlateTableModel(
    int plateId, QSharedPointer<CTest> test, const CWellLocation::LocationType& locationType, QObject* parent)
    : QStandardItemModel(parent)
    , plateId(plateId)
    , test(std::move(test))
    , locationType(locationType)
    , editable(this->test->securityPolicy()
          && this->test->securityPolicy()->hasPermission(SecurityPolicy::EditLayout))
{
    setHorizontalHeaderLabels(
        QStringList({ QStringLiteral("Row"), QStringLiteral("Column"), QStringLiteral("Well ID"),
            QStringLiteral("Group Name"), QStringLiteral("Sample ID") })
        + this->test->analytes()->names());
    fixedColumnCount = 5;
    populateModel();

    CPlates* plates = this->test->plates();
    connect(plates, &CTestDataManager::dataChanged, this, &MultiAnalytePlateTableModel::reset);
    connect(plates, &CTestDataManager::nameChanged, this, &MultiAnalytePlateTableModel::updateModel);
    connect(plates, &CPlates::groupMembersChanged, this, &MultiAnalytePlateTableModel::reset);
    // The lambdas pass on the plate id and drop the second argument, which reset() has no use for.
    connect(plates, &CPlates::groupAdded, this, [this](int id, CGroupData) { reset(id); });
    connect(plates, &CPlates::groupRemoved, this, [this](int id, QString) { reset(id); });
    connect(plates, &CPlates::groupRenamed, this, &MultiAnalytePlateTableModel::updateModel);
    connect(this->test->analytes(), &CTestDataManager::nameChanged, this,
        &MultiAnalytePlateTableModel::analyteRenamed);
}

void MultiAnalytePlateTableModel::reset(int plateId)
{
    if (plateId != this->plateId)
        return;
    // Only the rows of wells that changed, joined or left a group, so views keep their place; a new
    // set of analytes changes every row and rebuilds the table.
    if (test->analytes()->ids() != analyteIds
        || !WellTableRows::update(this, test->plates()->byId(plateId),
            CWellLocation::LocationType(locationType), 2, blockBuilder()))
        populateModel();
}

// The lambda works on copies of the ids, the location type and the column count, so it does not
// refer back to the model. It has to be made anew after analyteIds changes.
WellTableRows::BlockBuilder MultiAnalytePlateTableModel::blockBuilder() const
{
    const QList<int> ids = analyteIds;
    const auto type = CWellLocation::LocationType(locationType);
    const int fixedColumns = fixedColumnCount;
    return [ids, type, fixedColumns](
               const CPlateData& plate, const CWellLocation& location, const CWellData& well) {
        const CGroupData group = well.group();
        const bool unknown = group.type() == CGroupData::Unknown;
        const bool replicate = WellTableRows::isLaterReplicate(plate, location);
        WellTableRows::Block block;
        for (const QString& kind : { expectedKind, dilutionKind }) {
            const bool expectedRow = kind == expectedKind;
            QList<QStandardItem*> row;
            row.reserve(fixedColumns + ids.size());
            auto* first = new WellDataItem(QString(location.rowLetter(type)), kind);
            // The first cell carries the well's location and the row kind, which later lookups
            // read from column 0 for any cell of the row.
            first->setWellData(well);
            first->setReplicate(replicate);
            first->setWellLocation(location);
            row << first
                << new WellDataItem(
                       location.column(type) + 1, expectedRow ? QStringLiteral("Column") : QString())
                << new WellDataItem(
                       well.replicateGroup(), expectedRow ? QStringLiteral("Well ID") : QString())
                << new WellDataItem(group.name(), QString(), group.icon())
                << new WellDataItem(well.sampleId(), QStringLiteral("Sample ID"));
            for (int analyte : ids) {
                QVariant value;
                // Each well fills one of its two rows. A standard or control has values in the
                // expected row and empty cells in the dilution row; an unknown has it the other
                // way round. flags() refuses editing where the display value is invalid.
                if (expectedRow && !unknown)
                    value = well.expectedConcentration(analyte);
                else if (!expectedRow && unknown)
                    value = well.dilutionFactor(analyte);
                auto* cell = new WellDataItem(value, kind);
                cell->setAnalyteId(analyte);
                cell->alignRight();
                row << cell;
            }
            block.append(row);
        }
        return block;
    };
}

void MultiAnalytePlateTableModel::populateModel()
{
    // One reset for the whole rebuild; views and proxies see no row-by-row
    // changes.
    beginResetModel();
    {
        // Blocks the row signals between the two reset calls. The inner scope ends the blocking
        // before endResetModel(), whose signal must reach the views.
        const QSignalBlocker blocker(this);
        removeRows(0, rowCount());
        // Must be refreshed before blockBuilder() is called below, as that copies the list.
        analyteIds = test->analytes()->ids();
        // An unknown plate id leaves the table without rows.
        if (const CPlateData* plate = test->plates()->byId(plateId))
            WellTableRows::appendAll(this, *plate, CWellLocation::LocationType(locationType), blockBuilder());
    }
    endResetModel();
}

// Refreshes names and values in place without adding or removing rows, so selection and scroll
// position stay. Values go straight to the items, not through setData(), which would run a command
// for each of them.
void MultiAnalytePlateTableModel::updateModel()
{
    const CPlateData* plate = test->plates()->byId(plateId);
    if (!plate)
        return;
    for (int row = 0; row < rowCount(); ++row) {
        const QModelIndex first = index(row, RowColumn);
        const CWellData well = plate->well(first.data(WellLocationRole).value<CWellLocation>());
        const QString kind = first.data(ColumnNameRole).toString();
        const int type = well.group().type();
        // Starts after the row and column cells, since the position of a well does not change.
        for (int column = WellIdColumn; column < columnCount(); ++column) {
            QStandardItem* cell = item(row, column);
            if (!cell)
                continue;
            if (column == WellIdColumn) {
                cell->setData(well.replicateGroup(), Qt::DisplayRole);
            } else if (column == GroupColumn) {
                cell->setData(well.group().name(), Qt::DisplayRole);
            } else if (column == SampleIdColumn) {
                cell->setData(well.sampleId(), Qt::DisplayRole);
            } else {
                const int analyte = cell->data(AnalyteIdRole).toInt();
                // The same choice as in blockBuilder(). Cells of the row that does not apply to
                // the group type are left untouched.
                if (kind == dilutionKind && type == CGroupData::Unknown)
                    cell->setData(well.dilutionFactor(analyte), Qt::DisplayRole);
                else if (kind == expectedKind && type != CGroupData::Unknown)
                    cell->setData(well.expectedConcentration(analyte), Qt::DisplayRole);
            }
        }
    }
}

void MultiAnalytePlateTableModel::analyteRenamed(int analyteId)
{
    const CAnalytes* analytes = test->analytes();
    const int position = analytes->ids().indexOf(analyteId);
    if (position < 0)
        return;
    // Analyte columns follow the fixed ones: the analyte at position 2 has its header in section 2
    // + 5 = 7.
    setHeaderData(
        position + fixedColumnCount, Qt::Horizontal, analytes->byId(analyteId)->name(), Qt::DisplayRole);
}

// Starts from the flags of QAbstractItemModel, so flags set on single items have no effect here.
// Sample ids and analyte cells with a valid value become editable if the user may edit the layout.
Qt::ItemFlags MultiAnalytePlateTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return Qt::NoItemFlags;
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    if (editable && index.column() >= SampleIdColumn && index.data(Qt::DisplayRole).isValid())
        result |= Qt::ItemIsEditable;
    return result;
}

// Takes single edits and pastes. A paste starts with PasteFirstRole, which empties the collection,
// goes on with PasteNextRole and ends with PasteLastRole, which runs the command. The first two
// return false even when the cell was collected; the last one returns the command's result, or
// false if no cell was usable.
bool MultiAnalytePlateTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role == PasteFirstRole) {
        pasteValues = PlateValueMaps();
        pastedCells = 0;
        collectPasteCell(index, value);
        return false;
    }
    if (role == PasteNextRole) {
        collectPasteCell(index, value);
        return false;
    }
    if (role == PasteLastRole) {
        collectPasteCell(index, value);
        if (pastedCells == 0)
            return false;
        return test->executeCommand(Commands::pasteValues(plateId, pasteValues, test));
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return false;
    // An unchanged value is turned away so that it does not produce a command.
    if (!index.isValid() || index.data(role) == value)
        return false;

    const QModelIndex first = index.siblingAtColumn(RowColumn);
    const CWellLocation well = first.data(WellLocationRole).value<CWellLocation>();
    CPlates* plates = test->plates();
    // Tested before the next condition, because the sample id is itself one of the fixed columns
    // and would be refused there.
    if (index.column() == SampleIdColumn)
        return test->executeCommand(Commands::setSampleId(plateId, value.toString(), well, plates));
    if (index.column() < fixedColumnCount)
        return false;
    const QString kind = first.data(ColumnNameRole).toString();
    const int analyte = index.data(AnalyteIdRole).toInt();
    double number = 0.0;
    if (!PlateTableValues::readNonNegative(value, &number))
        return false;
    if (kind == expectedKind)
        return test->executeCommand(
            Commands::setExpectedConcentration(plateId, number, well, plates, analyte));
    // A dilution factor must also be greater than 0; expected concentrations have no such extra
    // condition.
    if (kind == dilutionKind && number > 0.0)
        return test->executeCommand(Commands::setDilutionFactor(plateId, number, well, plates, analyte));
    return false;
}

// Applies the checks of a single edit but stores the value in pasteValues instead of running a
// command. pastedCells counts accepted cells: of three pasted cells, one unchanged, one in the
// group name column and one with a new sample id, it counts 1.
bool MultiAnalytePlateTableModel::collectPasteCell(const QModelIndex& index, const QVariant& value)
{
    if (!index.isValid() || index.data(Qt::EditRole) == value)
        return false;
    const QModelIndex first = index.siblingAtColumn(RowColumn);
    const CWellLocation well = first.data(WellLocationRole).value<CWellLocation>();
    if (index.column() == SampleIdColumn) {
        pasteValues.setSampleId(well, value.toString());
        ++pastedCells;
        return true;
    }
    if (index.column() < fixedColumnCount)
        return false;
    const QString kind = first.data(ColumnNameRole).toString();
    const int analyte = index.data(AnalyteIdRole).toInt();
    double number = 0.0;
    if (!PlateTableValues::readNonNegative(value, &number))
        return false;
    if (kind == expectedKind)
        pasteValues.setExpectedConcentration(analyte, well, number);
    else if (kind == dilutionKind && number > 0.0)
        pasteValues.setDilutionFactor(analyte, well, number);
    else
        return false;
    ++pastedCells;
    return true;
}
