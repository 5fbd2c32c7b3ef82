#pragma once

#include "QStandardCurveSeries.h"
#include "QStandardCurveTreeModel.h"

#include <QChart>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSharedPointer>
#include <QString>

class QLogValueAxis;

// The standard curves of one experiment for one analyte, drawn from a curve tree model on base-10
// logarithmic axes (linear ones when a curve is fitted with the Linear model). A change of the model
// keeps the curves that draw the same, gives a changed curve's new series the items of its old one on
// the chart, and adds or removes only the curves that appear or leave.
class QStandardCurveChart : public QChart
{
    Q_OBJECT

public:
    using Curve = QSharedPointer<QStandardCurveSeries>;

    explicit QStandardCurveChart(QGraphicsItem* parent = nullptr, Qt::WindowFlags flags = {});
    ~QStandardCurveChart() override;

    void setModel(QStandardCurveTreeModel* model);
    QStandardCurveTreeModel* model() const { return m_model; }
    void setShowLloqLines(bool show) { m_showLloqLines = show; }
    bool showLloqLines() const { return m_showLloqLines; }
    QString units() const { return m_units; }

    QList<Curve> curves() const { return m_curves; }
    QList<QPointF> selectedPoints() const;
    bool hasPoints() const;
    QString concentrationAxisTitle() const;
    // Largest y below 1e23, smallest x and y above 0; the starts when no point counts.
    static void pointBounds(
        const QList<QPointF>& points, double& maxX, double& maxY, double& minX, double& minY);
    // The ranges of the logarithmic axes over the points: x exactly from the smallest positive to the
    // largest value, y widened by the factor at both ends. Where nothing can be ranged over the ranges
    // passed in are kept; a single value gets a range around it.
    static void logRanges(const QList<QPointF>& points, double widening, double& minX, double& maxX,
        double& minY, double& maxY);

signals:
    void standardCurveAdded(QSharedPointer<QStandardCurveSeries> series);

public slots:
    void select(QRect rect);
    void clearSelection();
    void addStandardCurve(QSharedPointer<QStandardCurveSeries> standardCurve);
    void removeCurve(QSharedPointer<QStandardCurveSeries> series);
    QList<QSharedPointer<QStandardCurveSeries>> populateFromModel();
    void resultsRowSelected(double signal, double concentration);
    void setUnits(QString units);
    void hideCallouts();

private:
    void setUpAxes();
    void setUpLogAxes();
    void rangeLogAxes(QLogValueAxis* horizontal, QLogValueAxis* vertical);
    // Attaches every series to both axes, its points a logarithmic axis cannot show dropped.
    void attachToLogAxes(QLogValueAxis* horizontal, QLogValueAxis* vertical);
    void retitleHorizontalAxis();

    const double m_logBase = 10.0;
    const int m_wideningDivisor = 3;
    QList<Curve> m_curves;
    QPointer<QStandardCurveTreeModel> m_model;
    QString m_units;
    bool m_showLloqLines = true;
    // The ranges last shown, kept when there is nothing to range over.
    double m_minX = 1.0;
    double m_maxX = 10.0;
    double m_minY = 1.0;
    double m_maxY = 10.0;
};
