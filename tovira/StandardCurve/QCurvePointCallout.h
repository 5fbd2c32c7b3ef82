#pragma once

#include <QFont>
#include <QGraphicsItem>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

// The hover box of the standard-curve chart: a white rounded box with a wedge pointing at the
// hovered position (the anchor, in the parent's coordinates). The user can drag it away.
class QCurvePointCallout : public QGraphicsItem
{
public:
    explicit QCurvePointCallout(QGraphicsItem* parent = nullptr);
    ~QCurvePointCallout() override;

    void setText(const QString& text);
    void setAnchor(const QPointF& anchor);

    QString text() const { return m_text; }
    QPointF anchor() const { return m_anchor; }
    QRectF textRect() const { return m_textRect; }
    QRectF frameRect() const { return m_rect; }
    // The outline that paint fills: the rounded frame, with the wedge when the anchor lies outside.
    QPainterPath outline() const;

    // The font the text is measured with.
    static QFont measuringFont();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QString m_text;
    QRectF m_textRect;
    QRectF m_rect;
    QPointF m_anchor;
};
