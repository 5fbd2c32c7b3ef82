#pragma once

#include "ChartImageRenderer.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

class QChart;
class QStandardCurveChartView;

// The chart pictures of one report, drawn through one view that is laid out once: each chart is
// shown in the view in place of the one before, drawn into an image, and deleted with the next.
class ReportChartPictures
{
public:
    // Charts laid out as the renderer's renderChartView lays out a view for size, drawn into images
    // of pixels (by default the renderer's image of size).
    ReportChartPictures(const ChartImageRenderer& renderer, const QSize& size, const QSize& pixels = QSize());
    ~ReportChartPictures();

    // Takes the chart and draws it; white where it paints nothing.
    QImage render(QChart* chart);

    QSize pixels() const { return m_pixels; }

    // The image as PNG; empty when it could not be encoded. Needs no GUI thread.
    static QByteArray png(const QImage& image);

private:
    ChartImageRenderer m_renderer;
    QSize m_pixels;
    std::unique_ptr<QStandardCurveChartView> m_view;
};
