#include "PlateFilterProxyModel.h"

#include "CWellData.h"
#include "CustomDataRole.h"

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
