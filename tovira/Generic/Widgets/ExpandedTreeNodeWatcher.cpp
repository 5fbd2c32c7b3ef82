/*
 * Records each expansion and collapse as it happens and replays the expanded rows once the model
 * has been reset. Just before the reset the row count and a hash of the first row are saved;
 * afterwards both are compared with the new rows to estimate how far the old rows moved. The hash
 * is read from the source model when a sort or filter proxy lies between, while paths and row
 * counts belong to the view's own model.
 */
#include "ExpandedTreeNodeWatcher.h"

#include <QSortFilterProxyModel>
#include <QTreeView>

#include <algorithm>

ExpandedTreeNodeWatcher::ExpandedTreeNodeWatcher(QTreeView* view)
    : QObject(view)
    , m_view(view)
{
}

void ExpandedTreeNodeWatcher::setKeyColumns(const QList<int>& columns)
{
    m_keyColumns = columns;
}

QAbstractItemModel* ExpandedTreeNodeWatcher::keyModel() const
{
    QAbstractItemModel* model = m_view->model();
    if (auto* proxy = qobject_cast<QSortFilterProxyModel*>(model))
        return proxy->sourceModel();
    return model;
}

// Call this once the view has its model: the model is looked up here, and one set later is not
// watched.
void ExpandedTreeNodeWatcher::startWatching()
{
    connect(m_view, &QTreeView::expanded, this, &ExpandedTreeNodeWatcher::treeExpanded);
    connect(m_view, &QTreeView::collapsed, this, &ExpandedTreeNodeWatcher::treeCollapsed);
    if (QAbstractItemModel* model = keyModel()) {
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
            &ExpandedTreeNodeWatcher::saveExpandedState);
        connect(model, &QAbstractItemModel::modelReset, this, &ExpandedTreeNodeWatcher::restoreExpandedState);
    }
}

QList<int> ExpandedTreeNodeWatcher::pathOf(const QModelIndex& index)
{
    QList<int> path;
    for (QModelIndex i = index; i.isValid(); i = i.parent())
        path.prepend(i.row());
    return path;
}

void ExpandedTreeNodeWatcher::treeExpanded(QModelIndex index)
{
    if (index.isValid())
        m_expandedRows.insert(pathOf(index));
}

void ExpandedTreeNodeWatcher::treeCollapsed(QModelIndex index)
{
    // Takes out this row's path alone; expanded rows below it keep theirs.
    if (index.isValid())
        m_expandedRows.remove(pathOf(index));
}

int ExpandedTreeNodeWatcher::rowHash(int row) const
{
    const QAbstractItemModel* model = keyModel();
    quint32 hash = 1;
    if (!model)
        return int(hash);
    QList<int> columns = m_keyColumns;
    if (columns.isEmpty()) {
        for (int c = 0; c < model->columnCount(); ++c)
            columns.append(c);
    }
    for (int column : std::as_const(columns)) {
        const QString text = model->index(row, column).data(Qt::DisplayRole).toString();
        // The fixed seed and the unsigned arithmetic, which wraps on overflow, give equal texts
        // the same hash before and after the reset.
        hash = 31u * hash + quint32(qHash(text, 0));
    }
    return int(hash);
}

void ExpandedTreeNodeWatcher::saveExpandedState()
{
    m_savedRowCount = m_view->model() ? m_view->model()->rowCount() : 0;
    m_savedRowHash = rowHash(0);
}

void ExpandedTreeNodeWatcher::restoreExpandedState()
{
    QAbstractItemModel* model = m_view->model();
    if (!model)
        return;
    int shift = 0;
    const int rowCount = model->rowCount();
    // With 10 rows before, 12 after and a different first row, the shift is 2 and path (3, 1)
    // becomes (5, 1). An unchanged first row or an equal count leaves it at 0.
    if (rowHash(0) != m_savedRowHash && rowCount != m_savedRowCount)
        shift = rowCount - m_savedRowCount;

    QList<QList<int>> paths = m_expandedRows.values();
    // Parents first, so a child is expanded under a parent already restored.
    std::sort(paths.begin(), paths.end(),
        [](const QList<int>& a, const QList<int>& b) { return a.size() < b.size(); });
    m_expandedRows.clear();
    for (QList<int> path : std::as_const(paths)) {
        // A path has at least one entry, as invalid indexes are not recorded. Child rows count
        // from their parent, so just the top number moves.
        path[0] += shift;
        QModelIndex index;
        for (int row : std::as_const(path)) {
            index = model->index(row, 0, index);
            if (!index.isValid())
                break;
        }
        if (!index.isValid())
            continue;
        m_expandedRows.insert(path);
        m_view->expand(index);
    }
}
