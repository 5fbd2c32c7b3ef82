/*
 * Keeps a row's name, colour and visibility as item data of CTreeItem, by column and role, with no
 * fields of its own. Views can therefore draw the row straight from the data, while the getters
 * read the same values back.
 */
#include "CStandardCurveTreeItem.h"

#include "CustomDataRole.h"

#include <QPixmap>

CStandardCurveTreeItem::CStandardCurveTreeItem(CTreeItem* parent)
    : CTreeItem(parent)
{
    for (int column : { NameColumn, ColorColumn, VisibleColumn })
        setData(column, QString(), Qt::DisplayRole);
}

CStandardCurveTreeItem::~CStandardCurveTreeItem() = default;

QString CStandardCurveTreeItem::name() const
{
    return data(NameColumn, Qt::DisplayRole).toString();
}

// name() reads the display role; the edit role gets the same text so that an editor starts with
// the name shown.
void CStandardCurveTreeItem::setName(const QString& name)
{
    setData(NameColumn, name, Qt::DisplayRole);
    setData(NameColumn, name, Qt::EditRole);
}

void CStandardCurveTreeItem::setIcon(const QIcon& icon)
{
    setData(NameColumn, icon, Qt::DecorationRole);
}

QColor CStandardCurveTreeItem::color() const
{
    // Without a stored colour the result is an invalid QColor, which swatch() in turn shows as no
    // square.
    const QVariant value = data(ColorColumn, CurveColorRole);
    return value.canConvert<QColor>() ? value.value<QColor>() : QColor();
}

QPixmap CStandardCurveTreeItem::swatchPixmap(const QColor& color)
{
    QPixmap pixmap(swatchSize, swatchSize);
    pixmap.fill(color);
    return pixmap;
}

// An empty QVariant for an invalid colour also clears the square of an earlier colour.
QVariant CStandardCurveTreeItem::swatch(const QColor& color)
{
    return color.isValid() ? QVariant(swatchPixmap(color)) : QVariant();
}

// The colour is stored twice: as a pixmap for the view to draw and as the plain value that color()
// reads. Both must change together.
void CStandardCurveTreeItem::setColor(const QColor& color)
{
    setData(ColorColumn, swatch(color), Qt::DecorationRole);
    setData(ColorColumn, color, CurveColorRole);
}

void CStandardCurveTreeItem::setVisible(bool visible)
{
    setData(VisibleColumn, visible ? int(Qt::Checked) : int(Qt::Unchecked), Qt::CheckStateRole);
}

bool CStandardCurveTreeItem::isVisible() const
{
    // Compared as int, the type setVisible stores. A row without a check state, or a partly
    // checked one, counts as not visible.
    return data(VisibleColumn, Qt::CheckStateRole) == QVariant(int(Qt::Checked));
}
