#pragma once

#include "CGroupData.h"
#include "CWellLocation.h"
#include "PlateValueMaps.h"
#include "WellTableRows.h"

#include <QSharedPointer>
#include <QStandardItemModel>

class CPlateData;
class CTest;
#include "CWellData.h"

// The grouped wells of one plate or quadrant, one row per well and analyte,
// with the sample id, expected concentration and dilution factor edited through
// commands (a multi-cell paste as one).
class SingleAnalytePlateTableModel : public QStandardItemModel
{
    Q_OBJECT

public:
    enum Column {
        RowColumn = 0,
        ColumnColumn = 1,
        WellIdColumn = 2,
        SampleIdColumn = 3,
        ExpectedColumn = 4,
        DilutionColumn = 5,
        GroupColumn = 6
    };

    SingleAnalytePlateTableModel(QSharedPointer<CTest> test, int plateId, QObject* parent,
        const CWellLocation::LocationType& locationType);

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Whether the well is a later member of its replicate set (not the first in
    // well order).
    static bool isLaterReplicate(const CPlateData& plate, const CWellLocation& location);

public slots:
    void reset(int plateId);
    void groupAdded(int plateId, CGroupData group);
    void groupRemoved(int plateId, QString groupName);
    void groupRenamed(int plateId, QString oldName, QString newName);
    void analyteRenamed(int analyteId);
    void populateModel();
    void updateModel();
    void updateRowWellData(int row, CWellData wellData);

private:
    bool collectPasteCell(const QModelIndex& index, const QVariant& value);
    bool pushPaste();
    // The rows of one well, one per analyte of the last rebuild.
    WellTableRows::BlockBuilder blockBuilder() const;

    QSharedPointer<CTest> test;
    int plateId;
    int locationType;
    bool editable;
    PlateValueMaps pasteValues;
    int pastedCells = 0;
    // The analytes whose rows each well has, in order.
    QList<int> analyteIds;
};
