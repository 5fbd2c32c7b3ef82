/*
 * Draws one plate cell from the CWellData held in the model's edit role and sizes such cells.
 * Painting works in layers, first the selection background, then a shape chosen by group type, the
 * replicate number and last the status icon, so a later layer covers an earlier one. The geometry
 * comes from two static functions of the cell rectangle, and the icon box is derived from the same
 * square the shape is drawn in, so both follow the cell as it is resized.
 */
#include "QRunWellPlateDataDelegate.h"

#include "CGroupData.h"
#include "CWellData.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace {

const QPixmap& statusPixmap(int runStatus)
{
    // The pixmaps load on the first call rather than at program start, since QPixmap needs a
    // running QGuiApplication. Being static, they also keep the returned reference valid.
    static const QPixmap emptyScan(QStringLiteral(":/resources/High Priority-16.png"));
    static const QPixmap measured(QStringLiteral(":/resources/Ok-16.png"));
    static const QPixmap none;
    switch (runStatus) {
    case 2:
        return emptyScan;
    case 1:
        return measured;
    default:
        return none;
    }
}

} // namespace

QRectF QRunWellPlateDataDelegate::shapeSquare(const QRect& cell)
{
    const QRectF shrunk = QRectF(cell).adjusted(
        cell.width() * 0.1, cell.height() * 0.1, -cell.width() * 0.1, -cell.height() * 0.1);
    const double side = qMin(shrunk.width(), shrunk.height());
    // Computed in floating point because QRect::center() rounds to whole pixels. A 40 by 40 cell
    // gives a 32 pixel square that starts 4 pixels in from the left and top.
    const QPointF centre(cell.left() + cell.width() / 2.0, cell.top() + cell.height() / 2.0);
    return QRectF(centre.x() - side / 2.0, centre.y() - side / 2.0, side, side);
}

QRectF QRunWellPlateDataDelegate::statusIconBox(const QRect& cell)
{
    const double radius = shapeSquare(cell).width() / 2.0;
    const double right = cell.left() + cell.width(); // the cell's right edge
    const double freeWidth = right - (cell.left() + cell.width() / 2.0 + radius);
    const double freeHeight = cell.height() * 0.1 + radius;
    // The icon takes the room beside the centred shape. A 40 by 40 cell leaves 4 pixels of width,
    // so the icon is 4 wide; an 80 by 40 cell leaves 24 by 20, which is capped at 16. In very
    // small cells the minimum of 2 wins.
    const double side = qBound(2.0, qMin(freeWidth, freeHeight), 16.0);
    return QRectF(right - side, cell.top(), side, side);
}

void QRunWellPlateDataDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::EditRole);
    // A cell without a well is left unpainted, and this return comes before save() so the
    // painter's state stack remains balanced.
    if (!value.canConvert<CWellData>())
        return;
    const CWellData well = value.value<CWellData>();

    painter->save();
    painter->setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, option.palette.brush(QPalette::Current, QPalette::Highlight));

    const QRectF square = shapeSquare(option.rect);
    const double radius = square.width() / 2.0;
    const QPointF centre = square.center();

    const int type = well.group().type();
    QColor outline = Qt::black;
    QColor fill = Qt::white;
    switch (type) {
    case CGroupData::Standard:
        outline = Qt::darkGreen;
        fill = QColor(205, 255, 205, 255);
        break;
    case CGroupData::Control:
        outline = Qt::darkBlue;
        fill = QColor(205, 205, 255, 255);
        break;
    case CGroupData::Unknown:
        outline = Qt::red;
        fill = QColor(255, 205, 205, 255);
        break;
    default:
        break;
    }
    painter->setPen(QPen(outline, 1));
    painter->setBrush(QBrush(fill, Qt::SolidPattern));

    if (type == CGroupData::Standard) {
        // Relative radii are percentages of half the side, so a 32 pixel square gets corners of 4
        // pixels.
        painter->drawRoundedRect(square, 25, 25, Qt::RelativeSize);
    } else if (type == CGroupData::Control) {
        QPolygonF hexagon;
        for (int corner = 0; corner < 6; ++corner) {
            // The corners lie on the circle of the square's half width, starting at the right, so
            // the hexagon is as wide as the square but a little lower.
            const double angle = qDegreesToRadians(60.0 * corner);
            hexagon << centre + radius * QPointF(qCos(angle), qSin(angle));
        }
        painter->drawPolygon(hexagon, Qt::OddEvenFill);
    } else {
        painter->drawEllipse(square);
    }

    // Replicate group 0 means that no number is shown.
    if (well.replicateGroup() > 0) {
        painter->setPen(Qt::black);
        painter->drawText(square, Qt::AlignCenter, QString::number(well.replicateGroup()));
    }

    const QPixmap& status = statusPixmap(well.runStatus());
    if (!status.isNull())
        painter->drawPixmap(statusIconBox(option.rect), status, QRectF(status.rect()));
    painter->restore();
}

QSize QRunWellPlateDataDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.data(Qt::EditRole).canConvert<CWellData>())
        return QSize(40, 40);
    return QStyledItemDelegate::sizeHint(option, index);
}
