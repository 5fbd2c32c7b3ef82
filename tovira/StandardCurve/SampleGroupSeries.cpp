/*
 * Keeps the markers of one sample group in four scatter series, so that a point's state is simply
 * the series holding it. Points enter unselected through addPoint, and the selection methods carry
 * them between a series and its selected counterpart together with their well and label. Lookups
 * by point search the four series in turn. Clicks are passed on as a signal without selecting
 * anything here, while hovering fills one callout that the four series share.
 */
#include "SampleGroupSeries.h"

#include "CalloutHolder.h"
#include "WellSeries.h"

#include <QStringList>

const QColor SampleGroupSeries::selectionColor = QColor(255, 79, 0);

namespace {

constexpr int outlineDarkness = 200;
constexpr qreal excludedAlpha = 0.6;

} // namespace

SampleGroupSeries::SampleGroupSeries(QObject* parent)
    : QObject(parent)
    , m_included(new WellSeries())
    , m_selected(new WellSeries())
    , m_excluded(new WellSeries())
    , m_selectedExcluded(new WellSeries())
    , m_callout(std::make_unique<CalloutHolder>())
{
    // The order matters: assign pairs the series of two groups by position, and wellLocation and
    // label return the first match in this order.
    m_seriesList = { m_included, m_selected, m_excluded, m_selectedExcluded };
    for (WellSeries* series : std::as_const(m_seriesList))
        m_ownedSeries.append(series);
    for (WellSeries* series : std::as_const(m_seriesList)) {
        series->setMarkerSize(markerSize);
        connect(series, &QXYSeries::clicked, this, &SampleGroupSeries::clicked);
        connect(series, &QXYSeries::hovered, this, &SampleGroupSeries::hovered);
    }
}

SampleGroupSeries::~SampleGroupSeries()
{
    // A chart destroyed while still holding a series has deleted it already.
    for (const QPointer<WellSeries>& series : std::as_const(m_ownedSeries))
        delete series.data();
}

// The fill does not depend on the selection, which shows in the pen alone; excluded points get the
// same colour at 60 % opacity.
QBrush SampleGroupSeries::brush(bool, bool excluded)
{
    QColor colour = m_color;
    if (excluded)
        colour.setAlphaF(excludedAlpha);
    return QBrush(colour, Qt::SolidPattern);
}

// A darker factor of 200 halves the brightness, so a colour of value 240 is outlined at 120.
// Selection replaces that colour and doubles the width; dotting is applied last and combines with
// either.
QPen SampleGroupSeries::pen(bool selected, bool dotted)
{
    QPen pen;
    pen.setColor(m_color.darker(outlineDarkness));
    pen.setWidth(1);
    if (selected) {
        pen.setColor(selectionColor);
        pen.setWidth(2);
    }
    if (dotted)
        pen.setStyle(Qt::DotLine);
    return pen;
}

void SampleGroupSeries::addPoint(QPointF point, CWellLocation location, QString label, bool excluded)
{
    (excluded ? m_excluded : m_included)->addPoint(point, location, label);
}

void SampleGroupSeries::setColor(QColor color)
{
    // Stored first because brush and pen read it. Both are virtual, so a subclass can change the
    // look of each state.
    m_color = color;
    m_included->setBrush(brush(false, false));
    m_included->setPen(pen(false, false));
    m_selected->setBrush(brush(true, false));
    m_selected->setPen(pen(true, false));
    m_excluded->setBrush(brush(false, true));
    m_excluded->setPen(pen(false, true));
    m_selectedExcluded->setBrush(brush(true, true));
    m_selectedExcluded->setPen(pen(true, true));
}

void SampleGroupSeries::setMarkerShape(QScatterSeries::MarkerShape shape)
{
    for (WellSeries* series : std::as_const(m_seriesList))
        series->setMarkerShape(shape);
}

void SampleGroupSeries::setName(QString name)
{
    // Only the included series stores the name; name reads it back for points of every state.
    m_included->setName(name);
}

QString SampleGroupSeries::name() const
{
    return m_included->name();
}

bool SampleGroupSeries::drawsLike(const SampleGroupSeries& other) const
{
    // Comparing meta-objects asks for the same Q_OBJECT class, not merely a common base. Colour
    // and marker shape are not compared.
    return metaObject() == other.metaObject() && name() == other.name();
}

void SampleGroupSeries::assign(const SampleGroupSeries& other)
{
    for (qsizetype i = 0; i < m_seriesList.size(); ++i)
        m_seriesList.at(i)->assign(*other.m_seriesList.at(i));
}

CWellLocation SampleGroupSeries::wellLocation(QPointF point) const
{
    for (const WellSeries* series : m_seriesList) {
        if (series->holds(point))
            return series->wellLocation(point);
    }
    return CWellLocation();
}

QString SampleGroupSeries::label(QPointF point) const
{
    for (const WellSeries* series : m_seriesList) {
        if (series->holds(point))
            return series->label(point);
    }
    return QString();
}

QList<QPointF> SampleGroupSeries::allPoints() const
{
    QList<QPointF> points;
    for (const WellSeries* series : m_seriesList)
        points += series->points();
    return points;
}

QList<QPointF> SampleGroupSeries::selectedPoints() const
{
    return m_selected->points() + m_selectedExcluded->points();
}

QList<CWellLocation> SampleGroupSeries::selectedWells() const
{
    return m_selected->wellLocations() + m_selectedExcluded->wellLocations();
}

void SampleGroupSeries::movePoint(const QPointF& point, WellSeries* from, WellSeries* to)
{
    // Location and label are looked up by the point in its old series, so both must be read before
    // the point is removed there.
    const CWellLocation location = from->wellLocation(point);
    const QString label = from->label(point);
    to->addPoint(point, location, label);
    from->removePoint(point);
}

void SampleGroupSeries::selectPoint(QPointF point, bool clearCurrentSelections)
{
    // Clearing first returns an already selected point to its unselected series, where the checks
    // below find it and select it again. Without clearing, a selected or unknown point changes
    // nothing.
    if (clearCurrentSelections)
        clearSelection();
    if (m_included->holds(point))
        movePoint(point, m_included, m_selected);
    else if (m_excluded->holds(point))
        movePoint(point, m_excluded, m_selectedExcluded);
}

void SampleGroupSeries::selectPoint(QPointF point)
{
    selectPoint(point, false);
}

void SampleGroupSeries::deselectPoint(QPointF point)
{
    if (m_selected->holds(point))
        movePoint(point, m_selected, m_included);
    else if (m_selectedExcluded->holds(point))
        movePoint(point, m_selectedExcluded, m_excluded);
}

void SampleGroupSeries::toggleSelect(QPointF point)
{
    if (m_selected->holds(point) || m_selectedExcluded->holds(point))
        deselectPoint(point);
    else
        selectPoint(point, false);
}

void SampleGroupSeries::clearSelection()
{
    // Loops over a copy of the points, because movePoint removes from the series on each pass.
    const QList<QPointF> selected = m_selected->points();
    for (const QPointF& point : selected)
        movePoint(point, m_selected, m_included);
    const QList<QPointF> selectedExcluded = m_selectedExcluded->points();
    for (const QPointF& point : selectedExcluded)
        movePoint(point, m_selectedExcluded, m_excluded);
}

QString SampleGroupSeries::hoverText(const WellSeries* series, QPointF point) const
{
    // Gives four lines, or five with a label. Six significant digits turn 1234567 into
    // 1.23457e+06.
    QStringList lines { name(), series->wellLocation(point).toString() };
    const QString pointLabel = series->label(point);
    if (!pointLabel.isEmpty())
        lines.append(pointLabel);
    lines.append(QStringLiteral("X: ") + QString::number(point.x(), 'g', 6));
    lines.append(QStringLiteral("Y: ") + QString::number(point.y(), 'g', 6));
    return lines.join(QLatin1Char('\n'));
}

void SampleGroupSeries::hovered(QPointF point, bool entered)
{
    // The four series share this slot, so the sender tells which one holds the point. Outside a
    // signal call the sender is null and showCallout returns at once.
    showCallout(qobject_cast<WellSeries*>(sender()), point, entered);
}

void SampleGroupSeries::showCallout(WellSeries* series, QPointF point, bool entered)
{
    if (!series)
        return;
    if (!entered) {
        m_callout->hide();
        return;
    }
    m_callout->show(hoverText(series, point), series, point);
}

void SampleGroupSeries::hideCallouts()
{
    m_callout->hide();
}
