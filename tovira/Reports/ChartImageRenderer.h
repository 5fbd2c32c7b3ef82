#pragma once

#include <QImage>
#include <QSize>

class QChart;
class QChartView;
class QGraphicsView;

// Renders chart views into images at a chosen resolution: for the chart pictures of workbooks and
// PDF reports, and the curve-plot PNG export. White where the chart paints nothing.
class ChartImageRenderer
{
public:
    ChartImageRenderer() = default;

    void setDpi(const int& dpi) { m_dpi = dpi; }
    void setScale(const double& scale) { m_scale = scale; }
    int dpi() const { return m_dpi; }
    double scale() const { return m_scale; }

    // Lays the view out at size x scale pixels and draws it into an image of size millimetres at
    // the renderer's resolution. Changes the view's size, background and the chart's margins.
    QImage renderChartView(QChartView* view, const QSize& size) const;
    // The size renderChartView lays a view out at, and the pixels of its image.
    QSize layoutSize(const QSize& size) const;
    QSize imageSize(const QSize& size) const;
    // The chart as renderChartView draws it: no margins around its layout, square corners.
    static void squareChart(QChart* chart);
    // The view at its current size, stretched into an image of exactly that many pixels.
    QImage renderToImage(QGraphicsView* view, const QSize& pixels) const;
    // The same into an image of whiteImage, drawn over.
    void renderInto(QGraphicsView* view, QImage& image) const;
    // The view at its current size, into an image whose smaller side is inches x dpi pixels.
    QImage renderWidget(QGraphicsView* view, int inches) const;
    // The pixels of renderWidget for a view of that size.
    QSize widgetPixels(const QSize& size, int inches) const;
    // A white image of the renderer's resolution, to draw a chart into.
    QImage whiteImage(const QSize& pixels) const;

    // Dots per metre stored in the images: dpi / 0.0254, truncated.
    int dotsPerMeter() const;

private:
    int m_dpi = 72;
    double m_scale = 1.5;
};
