#pragma once

#include <QBrush>
#include <QChart>
#include <QFont>
#include <QMargins>
#include <QPen>
#include <QRectF>
#include <QString>
#include <QStringList>

class QGraphicsView;
class QPainter;
class QStandardCurveChart;
class StandardCurve;

// Why the curves a standard-curve chart shows have no fit, told as the experiment page tells it:
// the sentence of CurveFitFailureText for each visible curve without a fit, in curve order. A
// picture of the chart shows them instead of the chart when no curve is fitted, so that no empty
// plot passes for a result, and in a band above the chart when some are. In the chart's place they
// stand under the chart's title, drawn as the chart draws it, so that a picture names its analyte.
class ChartFitFailures
{
public:
    ChartFitFailures() = default;
    // Nothing to tell for a chart without a model or analyte. Takes the chart's title as it is then.
    explicit ChartFitFailures(const QStandardCurveChart* chart);
    // Those of the standard-curve chart a view shows; nothing to tell for another view.
    static ChartFitFailures ofView(const QGraphicsView* view);

    // Counts a curve the chart shows: its sentence when it has no fit.
    void add(const StandardCurve& curve);

    bool isEmpty() const { return m_sentences.isEmpty(); }
    QStringList sentences() const { return m_sentences; }
    // No curve of the chart is fitted: the sentences take the chart's place.
    bool replaceChart() const { return !m_sentences.isEmpty() && !m_anyFitted; }
    // The sentences as the page shows them, a blank line apart.
    QString text() const;
    // The chart's title (the analyte's name), its font and colour.
    QString title() const { return m_title.text; }
    QFont titleFont() const { return m_title.font; }
    QColor titleColour() const { return m_title.brush.color(); }

    // The height of the band that holds the sentences above a chart of that width, both in the
    // pixels the chart is laid out in.
    qreal bandHeight(qreal width) const;
    // Paints the sentences into the area, which is in the pixels the chart is laid out in, as the
    // page shows them: grey, centred and wrapped on a light grey ground. In place of the chart
    // (replaceChart) the area is the chart's and the sentences stand under its title.
    void paint(QPainter& painter, const QRectF& area) const;

private:
    // What of the chart draws its title: the title and the grounds and margins around it.
    struct Title
    {
        QString text;
        QFont font;
        QBrush brush;
        QChart::ChartTheme theme = QChart::ChartThemeLight;
        QBrush background;
        QPen backgroundPen;
        bool backgroundVisible = true;
        qreal roundness = 0;
        QMargins margins;
        QMarginsF layoutMargins;
    };

    static QFont font();
    // Draws the title at the top of the area as a chart of the area's size would; returns the
    // height it takes.
    qreal paintTitle(QPainter& painter, const QRectF& area) const;
    void paintSentences(QPainter& painter, const QRectF& area) const;

    QStringList m_sentences;
    bool m_anyFitted = false;
    Title m_title;
};
