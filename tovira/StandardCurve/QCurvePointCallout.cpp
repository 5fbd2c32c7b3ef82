/*
 * Draws a text box with a wedge to an anchor point. setText measures the text and derives the
 * frame from it; boundingRect and outline combine this frame with the anchor, which they map from
 * the parent's coordinates at each call. Dragging changes only the item's position, so the wedge
 * keeps pointing at the same spot while the box moves away.
 */
#include "QCurvePointCallout.h"

#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal textMargin = 5.0;
constexpr qreal cornerRadius = 5.0;
// Only a reference rectangle for measuring: without Qt::TextWordWrap the text is not broken at
// this width, and a longer line gives a wider box.
constexpr qreal measuringBox = 150.0;

} // namespace

QCurvePointCallout::QCurvePointCallout(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
}

QCurvePointCallout::~QCurvePointCallout() = default;

QFont QCurvePointCallout::measuringFont()
{
    return QFont(QStringLiteral("Lato"), 10);
}

void QCurvePointCallout::setText(const QString& text)
{
    m_text = text;
    const QFontMetricsF metrics(measuringFont());
    m_textRect = metrics.boundingRect(QRectF(0, 0, measuringBox, measuringBox), Qt::AlignLeft, m_text);
    // Shifts the text by the margin so that the frame starts at the origin, on which outline
    // relies. Text of 80 by 16 measured at 0, 0 moves to 5, 5 and gets a frame of 90 by 26 at 0,
    // 0.
    m_textRect.translate(textMargin, textMargin);
    // Must come before m_rect changes, because boundingRect depends on it and the scene has to
    // know the old area.
    prepareGeometryChange();
    m_rect = m_textRect.adjusted(-textMargin, -textMargin, textMargin, textMargin);
}

void QCurvePointCallout::setAnchor(const QPointF& anchor)
{
    m_anchor = anchor;
}

QRectF QCurvePointCallout::boundingRect() const
{
    const QPointF anchor = mapFromParent(m_anchor);
    QRectF rect;
    rect.setLeft(qMin(m_rect.left(), anchor.x()));
    rect.setRight(qMax(m_rect.right(), anchor.x()));
    rect.setTop(qMin(m_rect.top(), anchor.y()));
    rect.setBottom(qMax(m_rect.bottom(), anchor.y()));
    return rect;
}

QPainterPath QCurvePointCallout::outline() const
{
    QPainterPath path;
    path.addRoundedRect(m_rect, cornerRadius, cornerRadius);

    const QPointF anchor = mapFromParent(m_anchor);
    if (m_rect.contains(anchor))
        return path;

    const qreal ax = anchor.x();
    const qreal ay = anchor.y();
    const QPointF centre = m_rect.center();
    // Used as factors 0 or 1 below. In each direction exactly one of the four is 1, as the ranges
    // meet without overlapping.
    const int above = ay <= m_rect.top();
    const int aboveCenter = ay > m_rect.top() && ay <= centre.y();
    const int belowCenter = ay > centre.y() && ay <= m_rect.bottom();
    const int below = ay > m_rect.bottom();
    const int onLeft = ax <= m_rect.left();
    const int leftOfCenter = ax > m_rect.left() && ax <= centre.x();
    const int rightOfCenter = ax > centre.x() && ax <= m_rect.right();
    const int onRight = ax > m_rect.right();

    // The frame corner nearest to the anchor, with the frame starting at 0, 0.
    const qreal x = (onRight + rightOfCenter) * m_rect.width();
    const qreal y = (below + belowCenter) * m_rect.height();
    const int cornerCase = (above || below) && (onLeft || onRight);
    // Decides the edge for an anchor beyond a corner: if it is farther away sideways, the wedge's
    // base lies on the vertical edge, otherwise on the horizontal one.
    const int vertical = std::abs(ax - x) > std::abs(ay - y);
    const int horizontal = !vertical;

    // The base runs from 10 to 20 units off that corner. For a 90 by 26 frame, an anchor at 30, 60
    // gives a base from 10, 26 to 20, 26; one at 120, 40 gives 90, 6 to 90, 16.
    const qreal x1
        = x + leftOfCenter * 10 - rightOfCenter * 20 + cornerCase * horizontal * (onLeft * 10 - onRight * 20);
    const qreal y1
        = y + aboveCenter * 10 - belowCenter * 20 + cornerCase * vertical * (above * 10 - below * 20);
    const qreal x2
        = x + leftOfCenter * 20 - rightOfCenter * 10 + cornerCase * horizontal * (onLeft * 20 - onRight * 10);
    const qreal y2
        = y + aboveCenter * 20 - belowCenter * 10 + cornerCase * vertical * (above * 20 - below * 10);

    path.moveTo(x1, y1);
    path.lineTo(anchor);
    path.lineTo(x2, y2);
    // Merges frame and wedge into one shape; otherwise the frame's edge would be drawn across the
    // base of the wedge.
    return path.simplified();
}

void QCurvePointCallout::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setBrush(QColor(255, 255, 255));
    painter->drawPath(outline());
    painter->setPen(QColor(Qt::black));
    // The box was sized for the measuring font; another font would wrap or overflow it.
    painter->setFont(measuringFont());
    painter->drawText(m_textRect, m_text);
}

void QCurvePointCallout::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Accepting the press makes this item the mouse grabber, without which the moves of the drag
    // would not arrive.
    event->setAccepted(true);
}

void QCurvePointCallout::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        // The distance from the pressed point, mapped to the parent, is the new position: pressed
        // at 10, 10 and now at 14, 10, the box moves 4 to the right.
        setPos(mapToParent(event->pos() - event->buttonDownPos(Qt::LeftButton)));
        event->setAccepted(true);
    } else {
        event->setAccepted(false);
    }
}
