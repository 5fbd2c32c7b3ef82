#pragma once

#include "CGroupData.h"
#include "CWellLocation.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSharedPointer>
#include <QStringList>

class CPlateData;
class CTest;

// One plate of a test, or one quadrant of a 384-well plate, as a read-only grid
// with the well's CWellData in every cell. Fetches the plate by id on every
// query and resets when the plates manager announces a change of it; edits go
// through commands.
class QPlateMapModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit QPlateMapModel(QObject* parent = nullptr);
    QPlateMapModel(QSharedPointer<CTest> test, int plateId, QObject* parent = nullptr,
        int locationType = CWellLocation::WholePlate);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int plateId() const { return m_plateId; }
    int locationType() const { return m_locationType; }
    QSharedPointer<CTest> test() const { return m_test; }

    // The plate well of each valid index, in the given order.
    QList<CWellLocation> locationsForIndexes(const QModelIndexList& indexes) const;
    // The grid cell of each location (which must lie in the view), in the given
    // order.
    QModelIndexList indexesForLocations(const QList<CWellLocation>& locations) const;
    // The plate well shown in a grid cell.
    CWellLocation locationAt(int row, int column) const;

    QString defaultGroupName(CGroupData::GroupType type) const;
    QStringList groupNames(CGroupData::GroupType type) const;
    // A new per-analyte top concentration table behind a display-format proxy
    // that owns it.
    QSharedPointer<QAbstractItemModel> dilutionModel() const;
    // Pushes "Clear Wells" for the grouped wells among the indexes; nothing when
    // none is grouped.
    void resetWells(const QModelIndexList& indexes);

public slots:
    void plateChanged(int plateId);

private:
    const CPlateData* plate() const;
    void connectToPlates();
    void plateAboutToBeRemoved(int index);
    void plateRemoved();
    void plateAdded(int index);

    QSharedPointer<CTest> m_test;
    int m_plateId;
    int m_locationType;
    bool m_removing = false;
};
