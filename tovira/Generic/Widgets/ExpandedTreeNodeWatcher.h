#pragma once

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QSet>

class QAbstractItemModel;
class QTreeView;

// Keeps the expanded rows of a tree view expanded across a reset of its model.
// Rows are remembered by their path of row numbers from the top, so expanded
// child rows come back under their own parents.
class ExpandedTreeNodeWatcher : public QObject
{
    Q_OBJECT

public:
    explicit ExpandedTreeNodeWatcher(QTreeView* view);

    void setKeyColumns(const QList<int>& columns);
    void startWatching();

public slots:
    void saveExpandedState();
    void restoreExpandedState();

private slots:
    void treeExpanded(QModelIndex index);
    void treeCollapsed(QModelIndex index);

private:
    QAbstractItemModel* keyModel() const;
    int rowHash(int row) const;
    static QList<int> pathOf(const QModelIndex& index);

    QTreeView* m_view;
    QList<int> m_keyColumns;
    int m_savedRowHash = 0;
    int m_savedRowCount = 0;
    QSet<QList<int>> m_expandedRows;
};
