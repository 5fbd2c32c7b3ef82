/*
 * Decides which well rows a table shows and how they sort, adding ungrouped and replicate filters
 * to the base class's analyte filter. Changing either switch refilters at once, while sorting
 * compares numbers by value and leaves other cells to the base class.
 */
#include "PlateFilterProxyModel.h"

#include "CWellData.h"
#include "CustomDataRole.h"

#include <cmath>

PlateFilterProxyModel::PlateFilterProxyModel(bool showUngrouped, bool showReplicates, QObject* parent)
    : AnalyteFilterProxyModel(parent)
    , m_showUngrouped(showUngrouped)
    , m_showReplicates(showReplicates)
{
}

void PlateFilterProxyModel::setShowUngrouped(bool show)
{
    m_showUngrouped = show;
    invalidateFilter();
}

void PlateFilterProxyModel::setShowReplicates(bool show)
{
    m_showReplicates = show;
    invalidateFilter();
}

// A row must pass the base filter and then both switches. One whose group cell holds no well data
// is not treated as ungrouped and stays.
bool PlateFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (!AnalyteFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent))
        return false;
    const QAbstractItemModel* source = sourceModel();
    if (!m_showUngrouped) {
        const QVariant well = source->index(sourceRow, m_groupColumn, sourceParent).data(WellDataRole);
        if (well.canConvert<CWellData>() && well.value<CWellData>().group().type() == CGroupData::Blank)
            return false;
    }
    if (!m_showReplicates
        && source->index(sourceRow, m_replicateColumn, sourceParent).data(ReplicateRole).toBool())
        return false;
    return true;
}

namespace {

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// A cell with no value a sort reads: as the base class finds after reading all its keys, it comes
// after every other cell. Rows that a table inserts before their cells are put in are of these.
bool isEmptyCell(const QModelIndex& index)
{
    return !index.data(Qt::DisplayRole).isValid() && !index.data(Qt::CheckStateRole).isValid()
        && !index.data(FlagStateRole).isValid();
}

} // namespace

bool PlateFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QVariant a = left.data(Qt::EditRole);
    const QVariant b = right.data(Qt::EditRole);
    // Comparing by value puts 9 before 10 and lets an Int meet a Double. NaN is left to the base
    // class, because it compares false with everything and would give no usable order.
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        if (!std::isnan(x) && !std::isnan(y))
            return x < y;
    }
    if (!a.isValid() || !b.isValid()) {
        const bool emptyLeft = !a.isValid() && isEmptyCell(left);
        const bool emptyRight = !b.isValid() && isEmptyCell(right);
        // Two empty cells give false both ways and so count as equal; a single empty one sorts
        // after the other in ascending order.
        if (emptyLeft || emptyRight)
            return !emptyLeft;
    }
    return AnalyteFilterProxyModel::lessThan(left, right);
}
