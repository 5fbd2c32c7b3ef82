#pragma once

#include <QAbstractItemModel>

class CTreeItem;

// Read-only model over a tree of CTreeItem nodes. The subclass owns the root; the
// root's display values are the header texts and its children the top-level rows.
class QTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit QTreeModel(QObject* parent = nullptr);
    ~QTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool removeColumns(int position, int count, const QModelIndex& parent = QModelIndex()) override;

    virtual CTreeItem* rootItem() const = 0;

protected:
    CTreeItem* itemForIndex(const QModelIndex& index) const;
};
