/*
 * Keeps what a well cell knows as item data under roles, so code that reads the model by role sees
 * the same values as the accessors. Flag, exclusion and strike-out are separate: setExcluded
 * stores a state without touching the font, and setStrikeOut changes the font without storing a
 * state. A caller that wants both must call both.
 */
#include "WellDataItem.h"

#include "CWellData.h"
#include "CWellLocation.h"
#include "CustomDataRole.h"

#include <QFont>
#include <QIcon>

WellDataItem::WellDataItem() = default;

WellDataItem::WellDataItem(const QVariant& value, const QString& columnName)
{
    // QStandardItem keeps display and edit values as one, so an editor starts from this value too.
    setData(value, Qt::DisplayRole);
    setColumnName(columnName);
}

WellDataItem::WellDataItem(const QVariant& value, const QString& columnName, const QIcon& icon)
    : WellDataItem(value, columnName)
{
    setData(icon, Qt::DecorationRole);
}

WellDataItem::WellDataItem(const QModelIndex& index)
{
    // Flag, exclusion, icon, tool tip, plate id and well data are not copied, but a strike-out
    // comes along as part of the font.
    static const int copiedRoles[] = { Qt::DisplayRole, ColumnNameRole, AnalyteIdRole, AnalyteNameRole,
        UnitsRole, ResultFlagRole, Qt::TextAlignmentRole, Qt::CheckStateRole, Qt::FontRole };
    for (int role : copiedRoles) {
        const QVariant value = index.data(role);
        // A role the source does not answer stays without value here too.
        if (value.isValid())
            setData(value, role);
    }
}

int WellDataItem::type() const
{
    return ItemType;
}

void WellDataItem::alignRight()
{
    setData(int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
}

int WellDataItem::analyteId() const
{
    const QVariant value = data(AnalyteIdRole);
    // -1 marks a cell without an analyte, so that an id of 0 stays distinguishable.
    return value.isValid() ? value.toInt() : -1;
}

void WellDataItem::setAnalyteId(int analyteId)
{
    setData(analyteId, AnalyteIdRole);
}

QString WellDataItem::analyteName() const
{
    return data(AnalyteNameRole).toString();
}

void WellDataItem::setAnalyteName(const QString& name)
{
    setData(name, AnalyteNameRole);
}

QString WellDataItem::columnName() const
{
    return data(ColumnNameRole).toString();
}

void WellDataItem::setColumnName(const QString& name)
{
    // An empty name is ignored and leaves an earlier one in place.
    if (!name.isEmpty())
        setData(name, ColumnNameRole);
}

int WellDataItem::plateId() const
{
    // Unlike analyteId(), a missing id reads as 0, the same as a stored 0.
    return data(PlateIdRole).toInt();
}

void WellDataItem::setPlateId(int plateId)
{
    setData(plateId, PlateIdRole);
}

bool WellDataItem::isFlagged() const
{
    return data(FlaggedRole).toBool();
}

bool WellDataItem::isExcluded() const
{
    return data(ExcludedRole).toBool();
}

void WellDataItem::setExcluded(bool excluded)
{
    setData(excluded, ExcludedRole);
}

void WellDataItem::setReplicate(bool replicate)
{
    setData(replicate, ReplicateRole);
}

void WellDataItem::setWellData(const CWellData& well)
{
    setData(QVariant::fromValue(well), WellDataRole);
}

void WellDataItem::setWellLocation(const CWellLocation& location)
{
    setData(QVariant::fromValue(location), WellLocationRole);
}

CWellLocation WellDataItem::wellLocation() const
{
    const QVariant value = data(WellLocationRole);
    // A cell without a location answers (0, 0), which callers can't tell from a stored (0, 0).
    if (!value.isValid())
        return CWellLocation(0, 0);
    return value.value<CWellLocation>();
}

void WellDataItem::setFlag(const QString& toolTip, const QIcon& icon)
{
    // Each step writes only on a change, so re-marking a cell emits nothing.
    if (toolTip != this->toolTip())
        setToolTip(toolTip);
    // An icon already present stays, so flagging again with another rule's text changes only the
    // tool tip.
    if (this->icon().isNull())
        setIcon(icon);
    if (!isFlagged())
        setData(true, FlaggedRole);
}

void WellDataItem::clearFlag()
{
    if (!toolTip().isEmpty())
        setToolTip(QString());
    if (!icon().isNull())
        setIcon(QIcon());
    if (isFlagged())
        setData(false, FlaggedRole);
}

void WellDataItem::setStrikeOut()
{
    // Changes a copy of the current font, so bold or size settings survive.
    QFont itemFont = font();
    itemFont.setStrikeOut(true);
    setFont(itemFont);
}

void WellDataItem::clearStrikeOut()
{
    // The cell keeps an explicit font afterwards; the font role is not removed.
    QFont itemFont = font();
    itemFont.setStrikeOut(false);
    setFont(itemFont);
}
