/*
 * Keeps a table of wells and analytes in step with the plate data of a test. Signals from the
 * plates and analytes lead to a full rebuild, a partial update of rows or a refresh of cell
 * values. Edits go the other way: setData does not write to the items but runs a command on the
 * test, and the cells change through the connected slots. Each cell carries its well, location and
 * analyte id in roles, from which flags, edits and updates take their context. A paste is
 * collected over several setData calls in shared members and ends as one command.
 */
#include "SingleAnalytePlateTableModel.h"

#include "CAnalytes.h"
#include "CPlates.h"
#include "CTest.h"
#include "Commands.h"
#include "CustomDataRole.h"
#include "PlateTableValues.h"
#include "SecurityPolicy.h"
#include "WellDataItem.h"
#include "WellTableRows.h"

// The initialisers after the first use this->test because the parameter of the same name has been
// moved from. The edit permission is read once here, so a later change of policy does not reach an
// existing model; a test without a policy is read-only.
SingleAnalytePlateTableModel::SingleAnalytePlateTableModel(
    QSharedPointer<CTest> test, int plateId, QObject* parent, const CWellLocation::LocationType& locationType)
    : QStandardItemModel(parent)
    , test(std::move(test))
    , plateId(plateId)
    , locationType(locationType)
    , editable(this->test->securityPolicy()
          && this->test->securityPolicy()->hasPermission(SecurityPolicy::EditLayout))
{
    // The order must match the Column enum, whose values index both the headers and the items of
    // each row.
    const QStringList headers = { QStringLiteral("Row"), QStringLiteral("Column"), QStringLiteral("Well ID"),
        QStringLiteral("Sample ID"), QStringLiteral("Expected Concentration"),
        QStringLiteral("Dilution Factor"), QStringLiteral("Group Name") };
    setColumnCount(int(headers.size()));
    for (int column = 0; column < headers.size(); ++column) {
        auto* header = new QStandardItem(headers.at(column));
        if (column == ExpectedColumn || column == DilutionColumn)
            header->setData(int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
        setHorizontalHeaderItem(column, header);
    }
    populateModel();

    CPlates* plates = this->test->plates();
    // Signals that can add or remove rows lead to reset, which filters by plate id. Renames leave
    // the rows in place, so updateModel just reads the values of this plate again.
    connect(plates, &CTestDataManager::dataChanged, this, &SingleAnalytePlateTableModel::reset);
    connect(plates, &CTestDataManager::nameChanged, this, &SingleAnalytePlateTableModel::updateModel);
    connect(plates, &CPlates::groupMembersChanged, this, &SingleAnalytePlateTableModel::reset);
    connect(plates, &CPlates::groupAdded, this, &SingleAnalytePlateTableModel::groupAdded);
    connect(plates, &CPlates::groupRemoved, this, &SingleAnalytePlateTableModel::groupRemoved);
    connect(plates, &CPlates::groupRenamed, this, &SingleAnalytePlateTableModel::updateModel);
    connect(this->test->analytes(), &CTestDataManager::nameChanged, this,
        &SingleAnalytePlateTableModel::analyteRenamed);
}

bool SingleAnalytePlateTableModel::isLaterReplicate(const CPlateData& plate, const CWellLocation& location)
{
    return WellTableRows::isLaterReplicate(plate, location);
}

// Changes to other plates are ignored. When the analytes are unchanged a partial update is tried
// first, and if that reports false the table is rebuilt.
void SingleAnalytePlateTableModel::reset(int plateId)
{
    if (plateId != this->plateId)
        return;
    // Only the rows of wells that changed, joined or left a group, so views keep their place; a new
    // set of analytes changes every block and rebuilds the table.
    if (test->analytes()->ids() != analyteIds
        || !WellTableRows::update(this, test->plates()->byId(plateId),
            CWellLocation::LocationType(locationType), int(analyteIds.size()), blockBuilder()))
        populateModel();
}

void SingleAnalytePlateTableModel::groupAdded(int plateId, CGroupData)
{
    reset(plateId);
}

void SingleAnalytePlateTableModel::groupRemoved(int plateId, QString)
{
    reset(plateId);
}

void SingleAnalytePlateTableModel::groupRenamed(int plateId, QString, QString)
{
    reset(plateId);
}

WellTableRows::BlockBuilder SingleAnalytePlateTableModel::blockBuilder() const
{
    // The builder captures copies, so it does not depend on this model's members once it has been
    // made.
    const QList<int> ids = analyteIds;
    // Names are paired with ids by position, so analyteIds must equal the test's current ids when
    // the builder is made. reset compares them first, and populateModel assigns them before asking
    // for a builder.
    const QStringList names = test->analytes()->names();
    const auto type = CWellLocation::LocationType(locationType);
    return [ids, names, type](const CPlateData& plate, const CWellLocation& location, const CWellData& well) {
        const CGroupData group = well.group();
        // An Unknown well shows its dilution factor and leaves the expected concentration empty;
        // other types do the opposite.
        const bool unknown = group.type() == CGroupData::Unknown;
        const QVariant wellData = QVariant::fromValue(well);
        const QVariant locationData = QVariant::fromValue(location);
        const bool replicate = isLaterReplicate(plate, location);
        WellTableRows::Block block;
        block.reserve(ids.size());
        for (int a = 0; a < ids.size(); ++a) {
            const int analyte = ids.at(a);
            // The roles every cell of the row carries, set once and copied.
            WellDataItem prototype;
            prototype.setData(analyte, AnalyteIdRole);
            prototype.setData(names.value(a), AnalyteNameRole);
            prototype.setData(replicate, ReplicateRole);
            prototype.setData(wellData, WellDataRole);
            prototype.setData(locationData, WellLocationRole);
            // Returns a new heap item with the shared roles already set. Nothing here deletes it;
            // a QStandardItemModel takes ownership when the row is inserted.
            auto cell = [&prototype](const QVariant& value, const QString& columnName) {
                auto* item = new WellDataItem(prototype);
                item->setData(value, Qt::DisplayRole);
                item->setColumnName(columnName);
                return item;
            };
            QList<QStandardItem*> row;
            row.reserve(GroupColumn + 1);
            // The sequence follows the Column enum, since the lines below and the update methods
            // address cells by it. The location's column is zero-based, so column 0 is shown as 1.
            row << cell(QString(location.rowLetter(type)), QString())
                << cell(location.column(type) + 1, QStringLiteral("Column"))
                << cell(well.replicateGroup(), QStringLiteral("Well ID"))
                << cell(well.sampleId(), QStringLiteral("Sample ID"))
                << cell(unknown ? QVariant() : QVariant(well.expectedConcentration(analyte)),
                       QStringLiteral("Expected Concentration"))
                << cell(unknown ? QVariant(well.dilutionFactor(analyte)) : QVariant(),
                       QStringLiteral("Dilution Factor"))
                << cell(group.name(), QString());
            row.at(GroupColumn)->setData(group.icon(), Qt::DecorationRole);
            // The cast holds because the lambda above creates each item in the row as a
            // WellDataItem.
            static_cast<WellDataItem*>(row.at(ExpectedColumn))->alignRight();
            static_cast<WellDataItem*>(row.at(DilutionColumn))->alignRight();
            block.append(row);
        }
        return block;
    };
}

void SingleAnalytePlateTableModel::populateModel()
{
    // One reset for the whole rebuild; views and proxies see no row-by-row
    // changes.
    beginResetModel();
    {
        // The blocker covers just the inner scope. It has to be gone before endResetModel,
        // otherwise modelReset would be suppressed and views would keep their old state.
        const QSignalBlocker blocker(this);
        // Removing the rows keeps the columns and header items, which clear() would drop as well.
        removeRows(0, rowCount());
        // The ids must be current before blockBuilder copies them. If the plate does not exist,
        // the table stays empty.
        analyteIds = test->analytes()->ids();
        if (const CPlateData* plate = test->plates()->byId(plateId))
            WellTableRows::appendAll(this, *plate, CWellLocation::LocationType(locationType), blockBuilder());
    }
    endResetModel();
}

void SingleAnalytePlateTableModel::updateModel()
{
    const CPlateData* plate = test->plates()->byId(plateId);
    if (!plate)
        return;
    // The set of rows is taken as it stands: each row is matched to its well by the stored
    // location, so wells that joined or left a group are not handled here.
    for (int row = 0; row < rowCount(); ++row) {
        const CWellLocation location = index(row, RowColumn).data(WellLocationRole).value<CWellLocation>();
        updateRowWellData(row, plate->well(location));
    }
}

void SingleAnalytePlateTableModel::updateRowWellData(int row, CWellData wellData)
{
    const int analyte = index(row, WellIdColumn).data(AnalyteIdRole).toInt();
    const CGroupData group = wellData.group();
    // Writing through the items bypasses the model's own setData, which would turn the refresh
    // into a new command.
    item(row, WellIdColumn)->setData(wellData.replicateGroup(), Qt::DisplayRole);
    item(row, SampleIdColumn)->setData(wellData.sampleId(), Qt::DisplayRole);
    // Just the column that applies to the type is written and the other keeps its content, so a
    // well that changes type needs its rows built anew.
    if (group.type() == CGroupData::Unknown)
        item(row, DilutionColumn)->setData(wellData.dilutionFactor(analyte), Qt::DisplayRole);
    else
        item(row, ExpectedColumn)->setData(wellData.expectedConcentration(analyte), Qt::DisplayRole);
    item(row, GroupColumn)->setData(group.name(), Qt::DisplayRole);
    const QVariant wellValue = QVariant::fromValue(wellData);
    // Row and Column cells keep their earlier copy of the well. That does not affect flags,
    // because neither column can become editable.
    for (int column = WellIdColumn; column <= GroupColumn; ++column)
        item(row, column)->setData(wellValue, WellDataRole);
}

void SingleAnalytePlateTableModel::analyteRenamed(int analyteId)
{
    const CAnalytes* analytes = test->analytes();
    // An id that is no longer present is ignored, which also keeps the lookup below from being
    // used without a result.
    if (analytes->indexOfId(analyteId) < 0)
        return;
    const QString name = analytes->byId(analyteId)->name();
    for (int row = 0; row < rowCount(); ++row) {
        // The name is stored in each cell of a row, so the loop covers the columns too.
        for (int column = 0; column < columnCount(); ++column) {
            QStandardItem* cell = item(row, column);
            if (cell && cell->data(AnalyteIdRole).toInt() == analyteId)
                cell->setData(name, AnalyteNameRole);
        }
    }
}

Qt::ItemFlags SingleAnalytePlateTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return Qt::NoItemFlags;
    // The base class version is called on purpose: QStandardItemModel would return the item's own
    // flags, which include editable by default.
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    if (!editable)
        return result;
    // The sample id can be edited for any type. Beyond that an Unknown well offers the dilution
    // factor and other types the expected concentration, matching the columns blockBuilder fills.
    const int type = index.data(WellDataRole).value<CWellData>().group().type();
    const int column = index.column();
    if (column == SampleIdColumn
        || (type == CGroupData::Unknown ? column == DilutionColumn : column == ExpectedColumn))
        result |= Qt::ItemIsEditable;
    return result;
}

bool SingleAnalytePlateTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // A multi-cell paste arrives as one call with the first role, any number with the next role
    // and one with the last. The first call discards what an earlier paste collected. The first
    // two roles return false even when the value was accepted, since nothing has been executed
    // yet.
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
        return pushPaste();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return false;
    // An unchanged value runs no command, so confirming an editor without a change adds no undo
    // step.
    if (!index.isValid() || index.data(role) == value)
        return false;

    const CWellLocation well = index.data(WellLocationRole).value<CWellLocation>();
    const int analyte = index.data(AnalyteIdRole).toInt();
    CPlates* plates = test->plates();
    QUndoCommand* command = nullptr;
    double number = 0.0;
    switch (index.column()) {
    case SampleIdColumn:
        command = Commands::setSampleId(plateId, value.toString(), well, plates);
        break;
    case ExpectedColumn:
        // Invalid input returns before a command is created. Zero is a valid concentration.
        if (!PlateTableValues::readNonNegative(value, &number))
            return false;
        command = Commands::setExpectedConcentration(plateId, number, well, plates, analyte);
        break;
    case DilutionColumn:
        // A dilution factor must be greater than zero, so 0 is refused here although it reads as a
        // non-negative number.
        if (!PlateTableValues::readNonNegative(value, &number) || number <= 0.0)
            return false;
        command = Commands::setDilutionFactor(plateId, number, well, plates, analyte);
        break;
    default:
        return false;
    }
    return test->executeCommand(command);
}

bool SingleAnalytePlateTableModel::collectPasteCell(const QModelIndex& index, const QVariant& value)
{
    // Cells that already hold the value are left out of the paste and are not counted.
    if (index.data(Qt::EditRole) == value)
        return false;
    const CWellLocation well = index.data(WellLocationRole).value<CWellLocation>();
    const int analyte = index.data(AnalyteIdRole).toInt();
    double number = 0.0;
    switch (index.column()) {
    case SampleIdColumn:
        pasteValues.setSampleId(well, value.toString());
        break;
    case ExpectedColumn:
        if (!PlateTableValues::readNonNegative(value, &number))
            return false;
        pasteValues.setExpectedConcentration(analyte, well, number);
        break;
    case DilutionColumn:
        if (!PlateTableValues::readNonNegative(value, &number) || number <= 0.0)
            return false;
        pasteValues.setDilutionFactor(analyte, well, number);
        break;
    default:
        return false;
    }
    // Counts accepted cells only. If three cells are pasted, one unchanged and one not readable as
    // a number, the count is 1 and the paste still goes ahead with that cell.
    ++pastedCells;
    return true;
}

bool SingleAnalytePlateTableModel::pushPaste()
{
    // With nothing accepted, no command is executed and the undo history gets no empty step.
    if (pastedCells == 0)
        return false;
    return test->executeCommand(Commands::pasteValues(plateId, pasteValues, test));
}
