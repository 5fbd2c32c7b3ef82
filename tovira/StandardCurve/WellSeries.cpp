/*
 * Keeps two lists beside the series' points, matched by index, so that a point found by equality
 * leads to its location and label.
 */
#include "WellSeries.h"

void WellSeries::addPoint(QPointF point, CWellLocation location, QString label)
{
    // Location and label go in before the point, so a slot on the series' pointAdded signal
    // already finds them.
    m_locations.append(location);
    m_labels.append(label);
    append(point);
}

int WellSeries::indexOf(const QPointF& point) const
{
    const int n = count();
    for (int i = 0; i < n; ++i) {
        if (at(i) == point)
            return i;
    }
    return -1;
}

CWellLocation WellSeries::wellLocation(QPointF point) const
{
    const int index = indexOf(point);
    return index < 0 ? CWellLocation() : m_locations.at(index);
}

QString WellSeries::label(QPointF point) const
{
    const int index = indexOf(point);
    return index < 0 ? QString() : m_labels.at(index);
}

void WellSeries::removePoint(QPointF point)
{
    // Of several equal points only the first goes, with its own entries.
    const int index = indexOf(point);
    if (index < 0)
        return;
    m_locations.removeAt(index);
    m_labels.removeAt(index);
    remove(index);
}

void WellSeries::assign(const WellSeries& other)
{
    m_locations = other.m_locations;
    m_labels = other.m_labels;
    const QList<QPointF> points = other.points();
    if (points != this->points())
        replace(points);
}
