#pragma once

#include <QStyledItemDelegate>

// Paints a plate map cell: the well's shape and colours by group type, its
// replicate number and its run-status icon.
class QRunWellPlateDataDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The square the shape is drawn in, and the box of the status icon, for a
    // cell rectangle.
    static QRectF shapeSquare(const QRect& cell);
    static QRectF statusIconBox(const QRect& cell);
};
