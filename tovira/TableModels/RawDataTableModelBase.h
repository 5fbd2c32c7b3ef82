#pragma once

#include "CWellData.h"
#include "CWellLocation.h"

#include <QIcon>
#include <QList>
#include <QSharedPointer>
#include <QStandardItemModel>

#include <functional>

class CTest;
class WellDataItem;

// What the two raw-data tables share: the test and its signals, the icons of the flag states, the
// rebuild as one reset, the re-marking of flags as one change, and excluding the flagged cells as
// one command. The tables never change the test themselves; they rebuild when the plates change.
class RawDataTableModelBase : public QStandardItemModel
{
    Q_OBJECT

public:
    ~RawDataTableModelBase() override;

    // The column of the first raw value (single-analyte) or the first analyte (multi-analyte).
    int firstValueColumn() const { return m_firstValueColumn; }

    // A well has rows when it belongs to a sample group and was measured (run status 1 or 2).
    static bool takesPart(const CWellData& well);

public slots:
    virtual void determineFlaggedWells() = 0;

protected:
    RawDataTableModelBase(QSharedPointer<CTest> test, QObject* parent);

    // Builds the rows, marks the flags and follows the test; called once by the subclass.
    void start();
    virtual void populateModel() = 0;

    // Runs fill between the announcements of one reset; rows are built off the model's signals.
    void rebuild(const std::function<void()>& fill);

    struct MeasuredWell
    {
        int plateId;
        QString plateName;
        CWellLocation location;
        CWellData data;
    };
    // Visits the wells that take part, plates in the manager's order, wells row by row.
    void forEachMeasuredWell(const std::function<void(const MeasuredWell&)>& visit) const;
    // A row of empty cells with the well's Plate, Location and Well ID, and its plate id and
    // location on every cell.
    static QList<QStandardItem*> newRow(int columns, const MeasuredWell& well);

    // Sets or clears the rule flag of a cell; true when the cell changed. A change widens the
    // rectangle that remark() announces.
    bool markCell(WellDataItem* item, bool flagged, const QString& text);
    // Sets the icon and FlagStateRole of a row's Flag cell (0 open flag, 1 flags only of excluded
    // values, 2 nothing flagged).
    void setFlagState(WellDataItem* item, int state);
    // Runs mark with signals held back and announces the cells it changed in one dataChanged.
    void remark(const std::function<void()>& mark);

    // Whether the test's security policy lets the user exclude data.
    bool mayExclude() const;

    // Excludes, in one "Exclude Flagged Wells" command, every flagged cell of the columns
    // [firstColumn, endColumn) that take accepts and whose well is not excluded yet for the cell's
    // analyte (so an earlier exclusion keeps its reason). The cell's rule text becomes the reason.
    bool excludeFlaggedCells(
        int firstColumn, int endColumn, const std::function<bool(const QStandardItem*)>& take);

    // Whether data(index, role) already holds value (check states compare as numbers).
    bool holds(const QModelIndex& index, const QVariant& value, int role) const;

    QSharedPointer<CTest> m_test;
    int m_firstValueColumn = 4;
    QIcon m_flaggedIcon;
    QIcon m_excludedIcon;
    QIcon m_ruleIcon;

private slots:
    void refresh();

private:
    int m_top = -1;
    int m_left = -1;
    int m_bottom = -1;
    int m_right = -1;
};
