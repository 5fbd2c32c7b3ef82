/*
 * Translates Qt's index-based model calls into steps through a tree of item nodes. An index
 * carries the pointer of its node, put there by index() and parent() and read back by the other
 * methods, so a node must not be deleted while indexes to it are in use. The invalid index stands
 * for the root, which lets the same code serve top-level and nested rows.
 */
#include "QTreeModel.h"

#include "CTreeItem.h"

QTreeModel::QTreeModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

QTreeModel::~QTreeModel() = default;

CTreeItem* QTreeModel::itemForIndex(const QModelIndex& index) const
{
    if (index.isValid())
        return static_cast<CTreeItem*>(index.internalPointer());
    return rootItem();
}

QModelIndex QTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    CTreeItem* parentItem = itemForIndex(parent);
    CTreeItem* childItem = parentItem ? parentItem->child(row) : nullptr;
    if (!childItem)
        return QModelIndex();
    return createIndex(row, column, childItem);
}

QModelIndex QTreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    CTreeItem* item = static_cast<CTreeItem*>(index.internalPointer());
    CTreeItem* parentItem = item->parentItem();
    // The root has no index of its own, so its children report an invalid parent.
    if (!parentItem || parentItem == rootItem())
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int QTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only cells in column 0 have children, which is also why parent() builds
    // its index with column 0.
    if (parent.column() > 0)
        return 0;
    CTreeItem* item = itemForIndex(parent);
    return item ? item->childCount() : 0;
}

int QTreeModel::columnCount(const QModelIndex& parent) const
{
    CTreeItem* item = itemForIndex(parent);
    return item ? item->columnCount(Qt::DisplayRole) : 0;
}

QVariant QTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    return static_cast<CTreeItem*>(index.internalPointer())->data(index.column(), role);
}

QVariant QTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::TextAlignmentRole)) {
        if (CTreeItem* root = rootItem())
            return root->data(section, role);
    }
    return QVariant();
}

bool QTreeModel::removeColumns(int position, int count, const QModelIndex& parent)
{
    if (parent.isValid())
        return false;
    Q_ASSERT(count >= 1);
    CTreeItem* root = rootItem();
    // Qt expects the last column inclusively, so position 2 and count 3 announce columns 2 to 4;
    // the call must come before the nodes change.
    beginRemoveColumns(QModelIndex(), position, position + count - 1);
    const bool removed = root->removeColumns(position, count);
    for (int row = 0; row < root->childCount(); ++row)
        root->child(row)->removeColumns(position, count);
    endRemoveColumns();
    return removed;
}
