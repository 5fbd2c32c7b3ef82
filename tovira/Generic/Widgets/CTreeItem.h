/*
 * Declares the node from which item models take rows, parents and values; deleting one deletes the
 * whole subtree below it, so children must be on the heap and belong to a single parent.
 */
#pragma once

#include <QList>
#include <QMap>
#include <QVariant>

// Node of the program's tree models: values per role and column, owned children.
class CTreeItem
{
public:
    explicit CTreeItem(CTreeItem* parent = nullptr);
    CTreeItem(const QMap<int, QList<QVariant>>& values, CTreeItem* parent = nullptr);
    CTreeItem(const QMap<int, QVariant>& values, CTreeItem* parent = nullptr);
    virtual ~CTreeItem();

    // A copy would delete the same children a second time.
    CTreeItem(const CTreeItem&) = delete;
    CTreeItem& operator=(const CTreeItem&) = delete;

    void appendChild(CTreeItem* child);
    void insertChild(int row, CTreeItem* child);
    CTreeItem* child(int row) const;
    int childCount() const;
    CTreeItem* parentItem() const;
    int row() const;

    int columnCount(int role) const;
    QVariant data(int column, int role) const;
    bool setData(int column, const QVariant& value, int role);
    bool removeColumns(int position, int count);

    void removeChild(int row);
    void removeAllChildren();

private:
    // Owned, in row order.
    QList<CTreeItem*> m_children;
    QMap<int, QList<QVariant>> m_values;
    // Not owned; null for a root, whose row() is 0.
    CTreeItem* m_parent;
};
