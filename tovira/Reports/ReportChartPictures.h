#pragma once

#include "ChartImageRenderer.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

#include <memory>

class ChartFitFailures;
class QChart;
class QStandardCurveChartView;

// The chart pictures of one report, drawn through one view that is laid out once: each chart is
// shown in the view in place of the one before, drawn into an image, and deleted with the next.
// A chart whose curves have no fit is drawn as the sentences that say why, in place of the chart
// or above it (ChartFitFailures).
class ReportChartPictures
{
public:
    // Charts laid out as the renderer's renderChartView lays out a view for size, drawn into images
    // of pixels (by default the renderer's image of size).
    ReportChartPictures(const ChartImageRenderer& renderer, const QSize& size, const QSize& pixels = QSize());
    ~ReportChartPictures();

    // Takes the chart and draws it; white where it paints nothing. The image's memory is drawn
    // into again for a later chart once no copy of the image is left.
    QImage render(QChart* chart);

    QSize pixels() const { return m_pixels; }

    // The image as PNG; empty when it could not be encoded. Needs no GUI thread.
    static QByteArray png(const QImage& image);

private:
    // The sentences in place of the chart in the view, or in a band above it.
    QImage renderWithFailures(const ChartFitFailures& failures);
    // Lays the view out at the size, as it does for a hidden view on its first paint.
    void layOutView(const QSize& size);
    // A white image of the pictures' size that no one else holds: a new one costs its memory's
    // first touch, which is many times the cost of painting it white again.
    QImage& canvas();

    ChartImageRenderer m_renderer;
    QSize m_layout;
    QSize m_pixels;
    std::unique_ptr<QStandardCurveChartView> m_view;
    QList<QImage> m_canvases;
};
