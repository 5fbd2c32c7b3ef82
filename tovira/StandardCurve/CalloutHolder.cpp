/*
 * Shows one hover box at a time beside a point of a series. A box made for a series in a chart
 * belongs to that chart; without a chart the holder owns it. The raw box pointer may outlive its
 * box, so other methods reach an existing box through callout(), which checks the chart first.
 */
#include "CalloutHolder.h"

#include "QCurvePointCallout.h"

#include <QChart>
#include <QXYSeries>

namespace {

// Distances from the hovered point in chart coordinates. As y grows downwards, subtracting boxRise
// puts the top of the box above the point.
constexpr qreal anchorGap = 5.0;
constexpr qreal boxGap = 15.0;
constexpr qreal boxRise = 55.0;
constexpr qreal boxZ = 11.0;

} // namespace

// A box inside a chart is left for the chart to delete.
CalloutHolder::~CalloutHolder()
{
    if (m_owned)
        release();
}

QCurvePointCallout* CalloutHolder::callout() const
{
    // When the chart is gone, it has deleted the box with it and m_callout dangles, so the pointer
    // must not be handed out.
    if (!m_callout || (!m_owned && !m_chart))
        return nullptr;
    return m_callout;
}

void CalloutHolder::release()
{
    if (QCurvePointCallout* box = callout())
        delete box;
    m_callout = nullptr;
    m_chart = nullptr;
    m_owned = false;
}

void CalloutHolder::hide()
{
    if (QCurvePointCallout* box = callout())
        box->hide();
}

void CalloutHolder::discard(QChart* chart)
{
    // A box that has since moved on to another chart is kept.
    if (callout() && !m_owned && m_chart == chart)
        release();
}

void CalloutHolder::show(const QString& text, QXYSeries* series, const QPointF& point)
{
    if (QCurvePointCallout* box = callout())
        box->hide();
    release();

    QChart* chart = series ? series->chart() : nullptr;
    m_callout = new QCurvePointCallout(chart);
    m_chart = chart;
    m_owned = !chart;
    m_callout->setText(text);

    const QPointF position = chart ? chart->mapToPosition(point, series) : point;
    m_callout->setAnchor(QPointF(position.x() + anchorGap, position.y()));
    m_callout->setPos(position.x() + boxGap, position.y() - boxRise);
    m_callout->setZValue(boxZ);
    const qreal width = m_callout->boundingRect().width();
    // Moves the box to the left of the point when it would pass the chart's right edge. With a
    // chart 400 wide, a point at x 350 and a box 80 wide, 400 < 430 holds: the anchor goes to 345
    // and the box spans 255 to 335.
    if (chart && chart->size().width() < width + position.x()) {
        m_callout->setAnchor(QPointF(position.x() - anchorGap, position.y()));
        m_callout->setPos(position.x() - boxGap - width, m_callout->pos().y());
    }
    m_callout->show();
}
