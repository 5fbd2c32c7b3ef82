#pragma once

#include <QChartView>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>

class QRubberBand;
class QStandardCurveChart;

// Shows a standard-curve chart and turns input into selection and zoom: a drag selects the markers
// inside its band (zooms into it with Alt), the wheel zooms in and resets, the arrow keys pan a
// zoomed chart. Keyboard modifiers are read from the application's state, not from the event.
class QStandardCurveChartView : public QChartView
{
public:
    explicit QStandardCurveChartView(QWidget* parent = nullptr);
    ~QStandardCurveChartView() override;

    // Shows chart, which the view owns from now on, and deletes the chart shown before (the view
    // starts with a default chart of its own).
    void replaceChart(QChart* chart);

    void zoomIn(const QRect& rect);
    void zoomReset();
    QRect selectionRect(const QList<QPointF>& points) const;
    QRubberBand* rubberBand() const { return m_rubberBand; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStandardCurveChart* curveChart() const;

    QRubberBand* m_rubberBand = nullptr;
    QPoint m_origin;
};
