#pragma once

#include <QPointF>
#include <QPointer>
#include <QString>

class QChart;
class QCurvePointCallout;
class QXYSeries;

// The one hover box of an owner (a curve's fitted line or a sample group), placed beside the hovered
// point of a series. The box is a child item of the series' chart and dies with it; the holder only
// keeps track of whether that chart still exists.
class CalloutHolder
{
public:
    CalloutHolder() = default;
    ~CalloutHolder();

    CalloutHolder(const CalloutHolder&) = delete;
    CalloutHolder& operator=(const CalloutHolder&) = delete;

    // Replaces the box by a new one showing text beside point of series.
    void show(const QString& text, QXYSeries* series, const QPointF& point);
    void hide();
    // Deletes the box when it lives in that chart (the owner leaves the chart).
    void discard(QChart* chart);
    // The current box, null when there is none or its chart is gone.
    QCurvePointCallout* callout() const;

private:
    void release();

    QCurvePointCallout* m_callout = nullptr;
    QPointer<QChart> m_chart;
    bool m_owned = false;
};
