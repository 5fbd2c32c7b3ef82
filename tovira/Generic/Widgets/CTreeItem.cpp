/*
 * Stores a tree node's values as one list per role, indexed by column, and its children as
 * pointers it deletes. Lists of different roles may differ in length, and reading outside one
 * gives an invalid QVariant. The parent is set in the constructor alone: adding a child does not
 * change the child's own pointer, so it has to be created with this item as its parent.
 */
#include "CTreeItem.h"

CTreeItem::CTreeItem(CTreeItem* parent)
    : m_parent(parent)
{
}

CTreeItem::CTreeItem(const QMap<int, QList<QVariant>>& values, CTreeItem* parent)
    : m_values(values)
    , m_parent(parent)
{
}

CTreeItem::CTreeItem(const QMap<int, QVariant>& values, CTreeItem* parent)
    : m_parent(parent)
{
    // Each map key is a role, and its value goes to that role's column 0.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        setData(0, it.value(), it.key());
}

CTreeItem::~CTreeItem()
{
    qDeleteAll(m_children);
}

void CTreeItem::appendChild(CTreeItem* child)
{
    m_children.append(child);
}

void CTreeItem::insertChild(int row, CTreeItem* child)
{
    m_children.insert(row, child);
}

CTreeItem* CTreeItem::child(int row) const
{
    if (row < 0 || row >= m_children.size())
        return nullptr;
    return m_children.at(row);
}

int CTreeItem::childCount() const
{
    return int(m_children.size());
}

CTreeItem* CTreeItem::parentItem() const
{
    return m_parent;
}

int CTreeItem::row() const
{
    if (!m_parent)
        return 0;
    // A linear search through the siblings, giving -1 while the parent does not hold this item.
    return int(m_parent->m_children.indexOf(const_cast<CTreeItem*>(this)));
}

int CTreeItem::columnCount(int role) const
{
    const auto it = m_values.constFind(role);
    return it == m_values.cend() ? 0 : int(it->size());
}

QVariant CTreeItem::data(int column, int role) const
{
    const auto it = m_values.constFind(role);
    if (it == m_values.cend() || column < 0 || column >= it->size())
        return QVariant();
    return it->at(column);
}

bool CTreeItem::setData(int column, const QVariant& value, int role)
{
    Q_ASSERT(column >= 0);
    // operator[] detaches a shared map and creates the role's list on first use.
    QList<QVariant>& columns = m_values[role];
    // One allocation for the padding; growing it value by value reallocated for every column.
    if (columns.size() <= column)
        columns.resize(column + 1);
    // An equal value counts as no change, though the padding above stays.
    if (columns.at(column) == value)
        return false;
    columns[column] = value;
    return true;
}

bool CTreeItem::removeColumns(int position, int count)
{
    if (count <= 0 || position < 0)
        return false;
    // Look before writing, so that a shared value map is only detached for a real change.
    bool anyLongEnough = false;
    // Removing 2 columns at position 1 needs a list of at least 3 values; shorter lists are left
    // whole.
    for (auto it = m_values.cbegin(); it != m_values.cend() && !anyLongEnough; ++it)
        anyLongEnough = it->size() >= position + count;
    if (!anyLongEnough)
        return false;
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        if (it->size() >= position + count)
            it->remove(position, count);
    }
    return true;
}

void CTreeItem::removeChild(int row)
{
    Q_ASSERT(row >= 0 && row < m_children.size());
    // The rows after this one move up by one.
    delete m_children.takeAt(row);
}

void CTreeItem::removeAllChildren()
{
    qDeleteAll(m_children);
    m_children.clear();
}
