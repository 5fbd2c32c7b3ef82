#pragma once

#include "CCurveFit.h"
#include "ChartFitFailures.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class CTest;
class QChart;
class QChartView;
class QLabel;
class QVBoxLayout;
class StandardCurve;

namespace Ui {
class MultiAnalyteCurveWidget;
}

// The fitted lines of every standard curve of an experiment, one small chart per analyte in a
// scrolling grid two charts wide. A chart keeps its place once made; refreshes only clear and redraw
// lines. The fitted points come from the plates manager's curve cache.
// An analyte with a curve that has no fit says why in its box, as the single chart does: above its
// chart, or in its place when none of its curves has a fit. Labels of a concentration axis too many
// to stand side by side in a box are turned upright, so that each is drawn whole.
// The places are given at once, and the charts of as many rows as the grid's size hint depends on,
// so the grid's size stays that of a drawn grid; while the grid is hidden the other charts and all
// lines, axes and titles wait: they are made and drawn, as the analytes and curves are then, when the
// grid is shown or asked for a chart.
class MultiAnalyteCurveWidget : public QWidget
{
    Q_OBJECT

public:
    // One line of the grid: the curve of a standard group for one analyte, in the curve's colour.
    struct CurveLine
    {
        QString standardName;
        CCurveFit::FitOption fit = CCurveFit::FourPL;
        QColor colour;
        int analyteId = -1;
    };

    MultiAnalyteCurveWidget(int experimentId, QSharedPointer<CTest> test, QWidget* parent = nullptr);
    ~MultiAnalyteCurveWidget() override;

    // Draws the line at the analyte's place; a new analyte gets the next free place.
    void placeCurve(QString standardName, CCurveFit::FitOption fit, QColor colour, int analyteId);
    // Takes every line off every chart; charts and places stay.
    void clearCharts();
    // Shows exactly these lines (grouped by analyte, in order). An analyte whose lines, curve fits,
    // name and units are those drawn already is left as it is; only the others are redrawn.
    void showCurves(const QList<CurveLine>& lines);

    QChart* chartOf(int analyteId) const;
    // The grid place of the analyte's chart (x the column, y the row); (-1, -1) when it has none.
    QPoint placeOf(int analyteId) const;
    QList<int> chartedAnalytes() const;

public slots:
    void updateCurve(QString groupName, CCurveFit::FitOption fit, QColor color, int analyte);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The words of an analyte's chart as they are when its lines are given.
    struct ChartLabels
    {
        bool analyteKnown = false;
        QString name;
        QString units;
        QString response;
    };
    // What is still to be drawn on an analyte's chart.
    struct PendingChart
    {
        // The chart's lines are taken off first.
        bool reset = false;
        // The lines are exactly those of a showCurves call: kept when drawn with the same signature.
        bool shown = false;
        QList<CurveLine> lines;
        ChartLabels labels;
    };

    // Draws at once when the grid is on show or has handed out a chart; otherwise it waits for the
    // show or a query.
    void drawPendingIfVisible();
    void drawPending();
    void drawPendingChart(int analyteId, const PendingChart& pending);
    // True when the chart shows, or will show, exactly the lines of a showCurves call.
    bool drawnAsShown(int analyteId) const;
    ChartLabels labelsOf(int analyteId) const;
    void drawCurve(const CurveLine& line, const StandardCurve& curve, const ChartLabels& labels);
    void showFitMessage(int analyteId, const ChartFitFailures& failures, const ChartLabels& labels);
    // Gives a new analyte the next free place. Its chart view is made at once while the rows made so
    // far may still change the grid's size hint, otherwise when the grid is shown or asked.
    void placeChart(int analyteId);
    void makeChartView(int analyteId, QPoint place);
    void makeWaitingChartViews();
    QChart* madeChartOf(int analyteId) const;
    void replaceAxes(QChart* chart, CCurveFit::FitOption fit, double minX, double maxX, double minY,
        double maxY, const ChartLabels& labels) const;
    // What an analyte's chart shows for these lines: names, fits, colours, curve ids, titles.
    QStringList signatureOf(int analyteId, const QList<CurveLine>& lines, const ChartLabels& labels) const;
    void clearChart(int analyteId);

    std::unique_ptr<Ui::MultiAnalyteCurveWidget> m_ui;
    QSharedPointer<CTest> m_test;
    QMap<int, QPoint> m_chartPlaces;
    QSet<int> m_chartedAnalytes;
    int m_experimentId;
    const int m_logBase = 10;
    const int m_rangeDivisor = 3;
    int m_nextRow = 0;
    int m_nextColumn = 0;
    QHash<int, QPointer<QChartView>> m_views;
    QHash<int, QVBoxLayout*> m_boxes;
    QHash<int, QLabel*> m_messageLabels;
    // The fits of the lines on each analyte's chart.
    QHash<int, ChartFitFailures> m_fitMessages;
    // Analytes with a place but no chart view yet, in the order of their places.
    QList<int> m_waitingViews;
    QHash<int, QStringList> m_drawn;
    QHash<int, PendingChart> m_pending;
    // Whoever was given a chart may look at it at any time.
    bool m_chartsHandedOut = false;
};
