/*
 * Turns mouse, wheel and key input on the view into calls on the chart it shows. A press notes the
 * origin and shows a rubber band, moves stretch it, and the release reads the band's geometry for
 * a selection or a zoom before hiding it. The selection itself lives in the chart, which zooming
 * asks for its selected points. Selecting and zooming in need a QStandardCurveChart, found by a
 * cast that yields null for another kind of chart; resetting and panning work with a plain QChart
 * too.
 */
#include "QStandardCurveChartView.h"

#include "QStandardCurveChart.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr int selectionMargin = 10;
constexpr qreal panStep = 10.0;

QPoint rounded(const QPointF& point)
{
    return QPoint(int(std::lround(point.x())), int(std::lround(point.y())));
}

} // namespace

QStandardCurveChartView::QStandardCurveChartView(QWidget* parent)
    : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    setRenderHint(QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
}

QStandardCurveChartView::~QStandardCurveChartView() = default;

void QStandardCurveChartView::replaceChart(QChart* chart)
{
    // setChart releases the previous chart to the caller, so its pointer is read first; showing
    // the same chart again must not delete it.
    QChart* previous = this->chart();
    setChart(chart);
    if (previous != chart)
        delete previous;
}

QStandardCurveChart* QStandardCurveChartView::curveChart() const
{
    return qobject_cast<QStandardCurveChart*>(chart());
}

void QStandardCurveChartView::mousePressEvent(QMouseEvent* event)
{
    m_origin = event->position().toPoint();
    QStandardCurveChart* curves = curveChart();
    // Without Ctrl a press starts a new selection; with it the earlier one is not cleared here.
    if (curves && !QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier))
        curves->clearSelection();
    if (!m_rubberBand)
        m_rubberBand = new QRubberBand(QRubberBand::Rectangle, this);
    m_rubberBand->setGeometry(QRect(m_origin, QSize()));
    m_rubberBand->show();
    QChartView::mousePressEvent(event);
}

void QStandardCurveChartView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_rubberBand)
        m_rubberBand->setGeometry(QRect(m_origin, event->position().toPoint()).normalized());
    QChartView::mouseMoveEvent(event);
}

void QStandardCurveChartView::mouseReleaseEvent(QMouseEvent* event)
{
    const QRect rect = m_rubberBand ? m_rubberBand->geometry() : QRect();
    if (QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier)) {
        zoomIn(rect);
    } else if (QStandardCurveChart* curves = curveChart()) {
        curves->select(rect);
    }
    if (m_rubberBand)
        m_rubberBand->hide();
    QChartView::mouseReleaseEvent(event);
}

void QStandardCurveChartView::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    if (delta.x() == 0) {
        if (delta.y() < 0) {
            if (chart())
                chart()->zoomReset();
        } else {
            zoomIn(QRect());
        }
    }
    event->accept();
}

void QStandardCurveChartView::keyPressEvent(QKeyEvent* event)
{
    QChart* shown = chart();
    if (!shown || !shown->isZoomed())
        return;
    switch (event->key()) {
    case Qt::Key_Left:
        shown->scroll(-panStep, 0);
        break;
    case Qt::Key_Right:
        shown->scroll(panStep, 0);
        break;
    case Qt::Key_Up:
        shown->scroll(0, panStep);
        break;
    case Qt::Key_Down:
        shown->scroll(0, -panStep);
        break;
    default:
        break;
    }
}

// A valid rectangle wins; otherwise the chart zooms to its selected points, and with nothing
// selected by QChart's default step. The wheel passes a null rectangle and so gets one of the last
// two.
void QStandardCurveChartView::zoomIn(const QRect& rect)
{
    QStandardCurveChart* curves = curveChart();
    if (!curves || !curves->hasPoints())
        return;
    if (rect.isValid()) {
        curves->zoomIn(QRectF(rect));
        return;
    }
    const QList<QPointF> selected = curves->selectedPoints();
    if (!selected.isEmpty())
        curves->zoomIn(QRectF(selectionRect(selected)));
    else
        curves->zoomIn();
}

void QStandardCurveChartView::zoomReset()
{
    if (chart())
        chart()->zoomReset();
}

QRect QStandardCurveChartView::selectionRect(const QList<QPointF>& points) const
{
    QStandardCurveChart* curves = curveChart();
    if (!curves)
        return QRect();
    double maxX = 0.0;
    double maxY = 0.0;
    double minX = 0.0;
    double minY = 0.0;
    QStandardCurveChart::pointBounds(points, maxX, maxY, minX, minY);
    // Values grow upwards but pixels downwards, so the largest y belongs to the top edge. The
    // margin leaves an area to zoom into even for a single point: at pixel (100, 50) the 1 by 1
    // rectangle grows to 21 by 21.
    const QPoint topLeft = rounded(curves->mapToPosition(QPointF(minX, maxY)));
    const QPoint bottomRight = rounded(curves->mapToPosition(QPointF(maxX, minY)));
    return QRect(topLeft, bottomRight)
        .adjusted(-selectionMargin, -selectionMargin, selectionMargin, selectionMargin);
}
