#pragma once

#include <QStandardItem>

class CWellData;
class CWellLocation;

// Table cell of the well tables: a well's values under the custom roles, flag
// marking for values caught by an automatic flag rule, strike-out for exclusions.
// Every accessor goes through data()/setData(), so models see each change.
class WellDataItem : public QStandardItem
{
public:
    enum { ItemType = QStandardItem::UserType + 1 };

    WellDataItem();
    WellDataItem(const QVariant& value, const QString& columnName);
    WellDataItem(const QVariant& value, const QString& columnName, const QIcon& icon);
    // Copies what the report tables need from a cell on screen.
    explicit WellDataItem(const QModelIndex& index);

    int type() const override;

    void alignRight();
    int analyteId() const;
    void setAnalyteId(int analyteId);
    QString analyteName() const;
    void setAnalyteName(const QString& name);
    QString columnName() const;
    void setColumnName(const QString& name);
    int plateId() const;
    void setPlateId(int plateId);
    bool isFlagged() const;
    bool isExcluded() const;
    void setExcluded(bool excluded);
    void setReplicate(bool replicate);
    void setWellData(const CWellData& well);
    void setWellLocation(const CWellLocation& location);
    CWellLocation wellLocation() const;

    void setFlag(const QString& toolTip, const QIcon& icon);
    void clearFlag();
    void setStrikeOut();
    void clearStrikeOut();
};
