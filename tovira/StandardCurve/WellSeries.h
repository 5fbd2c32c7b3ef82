#pragma once

#include "CWellLocation.h"

#include <QList>
#include <QScatterSeries>
#include <QStringList>

// A scatter series whose every point carries its well location and a label (the sample id).
// Points, locations and labels stay parallel: add and remove points only through this class.
class WellSeries : public QScatterSeries
{
    Q_OBJECT

public:
    using QScatterSeries::QScatterSeries;

    void addPoint(QPointF point, CWellLocation location, QString label);
    void removePoint(QPointF point);
    // Takes the points, locations and labels of other; the drawn points are replaced only when they
    // differ, so that an unchanged series is not redrawn.
    void assign(const WellSeries& other);
    // The location and label of the first equal point; invalid or empty when none is equal.
    CWellLocation wellLocation(QPointF point) const;
    QString label(QPointF point) const;
    bool holds(QPointF point) const { return indexOf(point) >= 0; }
    QList<CWellLocation> wellLocations() const { return m_locations; }
    QStringList labels() const { return m_labels; }

private:
    int indexOf(const QPointF& point) const;

    QList<CWellLocation> m_locations;
    QStringList m_labels;
};
