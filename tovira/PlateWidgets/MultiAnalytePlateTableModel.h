#pragma once

#include "CWellLocation.h"
#include "PlateValueMaps.h"
#include "WellTableRows.h"

#include <QSharedPointer>
#include <QStandardItemModel>

class CTest;

// The grouped wells of one plate or quadrant with one column per analyte: each
// well in two rows, its expected concentrations and its dilution factors. Edits
// go through commands, a multi-cell paste as one.
class MultiAnalytePlateTableModel : public QStandardItemModel
{
    Q_OBJECT

public:
    enum Column { RowColumn = 0, ColumnColumn = 1, WellIdColumn = 2, GroupColumn = 3, SampleIdColumn = 4 };

    MultiAnalytePlateTableModel(int plateId, QSharedPointer<CTest> test,
        const CWellLocation::LocationType& locationType, QObject* parent = nullptr);

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void populateModel();
    void updateModel();

public slots:
    void reset(int plateId);
    void analyteRenamed(int analyteId);

private:
    bool collectPasteCell(const QModelIndex& index, const QVariant& value);
    // The two rows of one well, with a cell for each analyte of the last rebuild.
    WellTableRows::BlockBuilder blockBuilder() const;

    int plateId;
    QSharedPointer<CTest> test;
    int locationType;
    int fixedColumnCount = 5;
    PlateValueMaps pasteValues;
    int pastedCells = 0;
    bool editable;
    // The analytes whose cells each row has, in order.
    QList<int> analyteIds;
};
