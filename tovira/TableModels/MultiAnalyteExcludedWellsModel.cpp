/*
 * Lists each well excluded for at least one analyte as two neighbouring rows, one with check boxes
 * for the exclusions and one with the reasons as text. The row kind stored under ColumnNameRole
 * decides what a cell allows and which command an edit becomes. flags offers the check box or
 * editor, setData passes the new value to the base class, and the rows show it after the next
 * populateModel. restoreWells relies on the order of the two rows to find the reasons.
 */
#include "MultiAnalyteExcludedWellsModel.h"

#include "CAnalytes.h"
#include "CTest.h"
#include "CTreeItem.h"
#include "CWellData.h"
#include "CustomDataRole.h"

namespace {

const QString excludeKind = QStringLiteral("Exclude");
const QString reasonKind = QStringLiteral("Reason");

} // namespace

MultiAnalyteExcludedWellsModel::MultiAnalyteExcludedWellsModel(QSharedPointer<CTest> test, QObject* parent)
    : ExcludedWellsModelBase(std::move(test), parent)
{
    // The titles must be stored before populateModel runs, which takes from the column count how
    // many analytes it may fill.
    const QStringList titles = leadingTitles() + m_test->analytes()->names();
    for (int c = 0; c < titles.size(); ++c)
        rootItem()->setData(c, titles.at(c), Qt::DisplayRole);
    populateModel();
}

MultiAnalyteExcludedWellsModel::~MultiAnalyteExcludedWellsModel() = default;

void MultiAnalyteExcludedWellsModel::updateAnalyteNames()
{
    const QStringList names = m_test->analytes()->names();
    const int last = columnCount() - 1;
    // Names go to columns by position and the number of columns stays: with two analyte columns
    // and three names, the third name is dropped. populateModel does not renew the titles, so a
    // rename shows in the header only after this call.
    for (int a = 0; a < names.size() && firstAnalyteColumn + a <= last; ++a)
        rootItem()->setData(firstAnalyteColumn + a, names.at(a), Qt::DisplayRole);
    if (last >= firstAnalyteColumn)
        emit headerDataChanged(Qt::Horizontal, firstAnalyteColumn, last);
}

void MultiAnalyteExcludedWellsModel::populateModel()
{
    rebuild([this] {
        const QList<int> ids = m_test->analytes()->ids();
        const QStringList names = m_test->analytes()->names();
        // Columns are fixed when the model is built; a later analyte has none.
        const int shown = std::min(int(ids.size()), columnCount() - firstAnalyteColumn);
        forEachGroupedWell([&](int plateId, const QString& plateName, const CWellLocation& location,
                               const CWellData& well) {
            bool listed = false;
            // Asks for all analytes, not just the shown ones: a well excluded only for an analyte
            // without a column is still listed, with its boxes unchecked.
            for (int id : ids)
                listed = listed || well.isOutlier(id);
            if (!listed)
                return;
            // The Reason row must directly follow its Exclude row, since restoreWells reads the
            // reason one row further down.
            CTreeItem* excludeRow = newRow(plateId, plateName, location, well);
            CTreeItem* reasonRow = newRow(plateId, plateName, location, well);
            excludeRow->setData(0, excludeKind, ColumnNameRole);
            reasonRow->setData(0, reasonKind, ColumnNameRole);
            for (int a = 0; a < shown; ++a) {
                const int column = firstAnalyteColumn + a;
                const bool excluded = well.isOutlier(ids.at(a));
                for (CTreeItem* row : { excludeRow, reasonRow }) {
                    // Both rows carry the analyte and the exclusion state, so a cell of either row
                    // is enough to edit or restore the well.
                    row->setData(column, ids.at(a), AnalyteIdRole);
                    row->setData(column, names.at(a), AnalyteNameRole);
                    row->setData(column, row == excludeRow ? excludeKind : reasonKind, ColumnNameRole);
                    row->setData(column, excluded, ExcludedRole);
                }
                excludeRow->setData(column, int(excluded ? Qt::Checked : Qt::Unchecked), Qt::CheckStateRole);
                reasonRow->setData(column, well.outlierReason(ids.at(a)), Qt::DisplayRole);
                reasonRow->setData(column, well.outlierReason(ids.at(a)), Qt::EditRole);
            }
        });
    });
}

Qt::ItemFlags MultiAnalyteExcludedWellsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QTreeModel::flags(index);
    // Without the permission the cells keep their basic flags and can be neither checked nor
    // edited.
    if (!index.isValid() || index.column() < firstAnalyteColumn || !mayExclude())
        return result;
    const QString kind = index.data(ColumnNameRole).toString();
    if (kind == excludeKind)
        result |= Qt::ItemIsUserCheckable;
    else if (kind == reasonKind)
        result |= Qt::ItemIsEditable;
    return result;
}

bool MultiAnalyteExcludedWellsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() < firstAnalyteColumn)
        return false;
    const QVariant current = data(index, role);
    // An unchanged value makes no command. Check states are compared as numbers, whatever type the
    // variant holds. The isValid test keeps a cell without a check state, which would read as 0,
    // from passing for an unchecked one.
    if (role == Qt::CheckStateRole ? current.isValid() && current.toInt() == value.toInt() : current == value)
        return false;
    const QString kind = index.data(ColumnNameRole).toString();
    const int analyteId = index.data(AnalyteIdRole).toInt();
    // Nothing is stored in the row here; the result is the test's answer to the command.
    if (kind == excludeKind && role == Qt::CheckStateRole)
        return exclude(index, analyteId, value.toInt() == Qt::Checked);
    if (kind == reasonKind && role == Qt::EditRole)
        return setReason(index, analyteId, value.toString());
    return false;
}

bool MultiAnalyteExcludedWellsModel::restoreWells(const QModelIndexList& indexes)
{
    QModelIndexList cells;
    for (const QModelIndex& index : indexes) {
        // Cells of other models, leading columns and analytes that are not excluded are skipped,
        // so a selection of whole rows can be passed in as it is. A well selected in both its rows
        // is passed on twice, with the same analyte and reason.
        if (index.isValid() && index.model() == this && index.column() >= firstAnalyteColumn
            && index.data(ExcludedRole).toBool())
            cells.append(index);
    }
    // The reason sits in the Reason row, the one after an Exclude row, the cell itself in a Reason row.
    return restore(
        cells, [](const QModelIndex& cell) { return cell.data(AnalyteIdRole).toInt(); },
        [this](const QModelIndex& cell) {
            const bool excludeRow = cell.siblingAtColumn(0).data(ColumnNameRole).toString() == excludeKind;
            return (excludeRow ? index(cell.row() + 1, cell.column()) : cell)
                .data(Qt::DisplayRole)
                .toString();
        });
}
