#pragma once

#include "CWellLocation.h"

#include <QBrush>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPen>
#include <QPointF>
#include <QPointer>
#include <QScatterSeries>

#include <memory>

class CalloutHolder;
class WellSeries;

// The markers of one sample group on the standard-curve chart, spread over four scatter series by
// state: included, selected, excluded (outlier) and selected-excluded. Selecting moves a point
// between the series; a moved point goes to the end of its new series. The four series are created
// here and deleted with this object, so take them off their chart first.
class SampleGroupSeries : public QObject
{
    Q_OBJECT

public:
    static constexpr qreal markerSize = 12.0;
    static const QColor selectionColor;

    explicit SampleGroupSeries(QObject* parent = nullptr);
    ~SampleGroupSeries() override;

    virtual QBrush brush(bool selected, bool excluded);
    virtual QPen pen(bool selected, bool dotted);

    void addPoint(QPointF point, CWellLocation location, QString label, bool excluded);
    void setColor(QColor color);
    QColor color() const { return m_color; }
    void setMarkerShape(QScatterSeries::MarkerShape shape);
    void setName(QString name);
    QString name() const;

    // Whether this group draws its markers as other does (the same kind of group and name), so
    // that it can take other's points with assign().
    bool drawsLike(const SampleGroupSeries& other) const;
    // Takes the points of other's four series, state by state.
    void assign(const SampleGroupSeries& other);

    CWellLocation wellLocation(QPointF point) const;
    QString label(QPointF point) const;
    QList<QPointF> allPoints() const;
    QList<QPointF> selectedPoints() const;
    QList<CWellLocation> selectedWells() const;
    // The lines of the hover box of a point of series.
    QString hoverText(const WellSeries* series, QPointF point) const;

    WellSeries* includedSeries() const { return m_included; }
    WellSeries* selectedSeries() const { return m_selected; }
    WellSeries* excludedSeries() const { return m_excluded; }
    WellSeries* selectedExcludedSeries() const { return m_selectedExcluded; }
    QList<WellSeries*> seriesList() const { return m_seriesList; }
    CalloutHolder& callout() const { return *m_callout; }

signals:
    void clicked(QPointF point);
    void selectionChanged();

public slots:
    void toggleSelect(QPointF point);
    void selectPoint(QPointF point, bool clearCurrentSelections);
    void selectPoint(QPointF point);
    void deselectPoint(QPointF point);
    void clearSelection();
    void hovered(QPointF point, bool entered);
    void showCallout(WellSeries* series, QPointF point, bool entered);
    void hideCallouts();

private:
    static void movePoint(const QPointF& point, WellSeries* from, WellSeries* to);

    WellSeries* m_included;
    WellSeries* m_selected;
    WellSeries* m_excluded;
    WellSeries* m_selectedExcluded;
    QList<WellSeries*> m_seriesList;
    QList<QPointer<WellSeries>> m_ownedSeries;
    QColor m_color;
    std::unique_ptr<CalloutHolder> m_callout;
};
