/*
 * Lists excluded wells with one row for each analyte a well is excluded for, and turns edits of a
 * row into a restored well or a new reason. populateModel() collects the rows through the base
 * class's rebuild() and forEachGroupedWell(). The analyte id stored on column 0 is the key:
 * setData() and restoreWells() read it back to say which exclusion they mean.
 */
#include "SingleAnalyteExcludedWellsModel.h"

#include "CAnalytes.h"
#include "CTest.h"
#include "CTreeItem.h"
#include "CWellData.h"
#include "CustomDataRole.h"

SingleAnalyteExcludedWellsModel::SingleAnalyteExcludedWellsModel(QSharedPointer<CTest> test, QObject* parent)
    : ExcludedWellsModelBase(std::move(test), parent)
{
    // The two added titles have to land on excludeColumn (5) and reasonColumn (6), so
    // leadingTitles() has to give exactly five.
    const QStringList titles
        = leadingTitles() + QStringList { QStringLiteral("Exclude"), QStringLiteral("Reason") };
    for (int c = 0; c < titles.size(); ++c)
        rootItem()->setData(c, titles.at(c), Qt::DisplayRole);
    populateModel();
}

SingleAnalyteExcludedWellsModel::~SingleAnalyteExcludedWellsModel() = default;

void SingleAnalyteExcludedWellsModel::populateModel()
{
    rebuild([this] {
        const QList<int> ids = m_test->analytes()->ids();
        // Read in parallel with ids: names.at(a) is taken as the name of ids.at(a).
        const QStringList names = m_test->analytes()->names();
        forEachGroupedWell(
            [&](int plateId, const QString& plateName, const CWellLocation& location, const CWellData& well) {
                for (int a = 0; a < ids.size(); ++a) {
                    const int analyteId = ids.at(a);
                    // A well excluded for two analytes gives two rows, one excluded for none gives
                    // no row.
                    if (!well.isOutlier(analyteId))
                        continue;
                    CTreeItem* row = newRow(plateId, plateName, location, well);
                    row->setData(0, analyteId, AnalyteIdRole);
                    row->setData(0, names.at(a), AnalyteNameRole);
                    row->setData(excludeColumn, int(Qt::Checked), Qt::CheckStateRole);
                    row->setData(reasonColumn, well.outlierReason(analyteId), Qt::DisplayRole);
                    // Stored for editing too, so an editor opens with the present reason and
                    // setData() can tell an unchanged text.
                    row->setData(reasonColumn, well.outlierReason(analyteId), Qt::EditRole);
                }
            });
    });
}

Qt::ItemFlags SingleAnalyteExcludedWellsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QTreeModel::flags(index);
    if (!index.isValid() || !mayExclude())
        return result;
    if (index.column() == excludeColumn)
        result |= Qt::ItemIsUserCheckable;
    else if (index.column() == reasonColumn)
        result |= Qt::ItemIsEditable;
    return result;
}

bool SingleAnalyteExcludedWellsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    const QVariant current = data(index, role);
    // Check states are compared as numbers, because the stored one is an int and the new one may
    // arrive as another type.
    if (role == Qt::CheckStateRole ? current.isValid() && current.toInt() == value.toInt() : current == value)
        return false;
    const int analyteId = index.siblingAtColumn(0).data(AnalyteIdRole).toInt();
    if (index.column() == excludeColumn && role == Qt::CheckStateRole)
        return exclude(index, analyteId, value.toInt() == Qt::Checked);
    if (index.column() == reasonColumn && role == Qt::EditRole)
        return setReason(index, analyteId, value.toString());
    return false;
}

bool SingleAnalyteExcludedWellsModel::restoreWells(const QModelIndexList& indexes)
{
    QModelIndexList rows;
    for (const QModelIndex& index : indexes) {
        // Indexes of another model, such as a proxy, are dropped, and so are rows no longer
        // checked.
        if (index.isValid() && index.model() == this
            && index.siblingAtColumn(excludeColumn).data(Qt::CheckStateRole).toInt() == Qt::Checked)
            rows.append(index);
    }
    // Both functions go through fixed columns of the row, so it makes no difference which of its
    // cells was named.
    return restore(
        rows, [](const QModelIndex& cell) { return cell.siblingAtColumn(0).data(AnalyteIdRole).toInt(); },
        [](const QModelIndex& cell) { return cell.siblingAtColumn(reasonColumn).data().toString(); });
}
