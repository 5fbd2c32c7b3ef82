#pragma once

#include "CGroupData.h"
#include "QTreeModel.h"

#include <QIcon>
#include <QList>
#include <QMetaObject>
#include <QSharedPointer>

#include <memory>

class CPlateData;
class CTest;
class CTreeItem;

// The plates of a test, the four quadrants of each 384-well plate and the sample groups under the
// plate or the one quadrant that holds all their wells. Renames, adds and removes plates through
// commands, follows the plates manager's signals and drags groups as "DragDropGroup".
class QPlateGroupTreeModel : public QTreeModel
{
    Q_OBJECT

public:
    explicit QPlateGroupTreeModel(QSharedPointer<CTest> test, QObject* parent = nullptr);
    ~QPlateGroupTreeModel() override;

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    CTreeItem* rootItem() const override { return m_rootItem.get(); }

private slots:
    void plateDataChanged(int plateId);
    void resetModel();
    void groupAdded(int plateId, CGroupData groupData);
    void groupRenamed(int plateId, QString oldName, QString newName);
    void aboutToRemoveGroup(int plateId, QString groupNameToRemove);
    void groupMembersChanged(int plateId);

private:
    void connectToPlates();
    void disconnectFromPlates();
    void fillTree();
    // Appends the plate's row to the root, announcing it and then each of its rows below.
    void appendPlateRow(int plateIndex);
    CTreeItem* newPlateItem(int plateId, const QString& name, CTreeItem* parent) const;
    CTreeItem* newGroupItem(const CGroupData& group, CTreeItem* parent) const;
    // The row a group belongs under: the quadrant that holds all its wells, or the plate.
    CTreeItem* parentForGroup(CTreeItem* plateItem, const CPlateData& plate, const CGroupData& group) const;
    void appendGroupRow(CTreeItem* parentItem, const CGroupData& group);
    void removeItemRow(CTreeItem* item);
    CTreeItem* plateItem(int plateId) const;
    static CTreeItem* findGroupItem(const QString& name, CTreeItem* start);
    QModelIndex indexOfItem(CTreeItem* item) const;
    bool canEdit() const;

    std::unique_ptr<CTreeItem> m_rootItem;
    QIcon m_plateIcon;
    QSharedPointer<CTest> m_test;
    QList<QMetaObject::Connection> m_connections;
};
