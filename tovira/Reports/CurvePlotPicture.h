#pragma once

#include "ChartFitFailures.h"

#include <QImage>
#include <QPixmap>
#include <QSize>

class ChartImageRenderer;
class QGraphicsView;
class QPainter;

// The curve plot of a page as a picture, as the page shows it: the chart view, or the sentences
// that say why its curves have no fit in its place (none fitted) or in a band above it (some
// fitted). The view is read, never changed.
class CurvePlotPicture
{
public:
    explicit CurvePlotPicture(QGraphicsView* view);

    bool hasFailures() const { return !m_failures.isEmpty(); }
    // In the view's pixels: the view's size, with the band above it, or without a chart the area the
    // page gives the sentences (the view's parent, where the page hides the view).
    QSize size() const { return m_size; }
    // Draws the picture into the painter's rectangle of size() from (0, 0).
    void paint(QPainter& painter) const;
    // The picture in an image whose smaller side is inches x dpi pixels, as renderWidget draws a view.
    QImage image(const ChartImageRenderer& renderer, int inches) const;
    // The picture as grabbed from the screen.
    QPixmap pixmap() const;

private:
    QGraphicsView* m_view;
    ChartFitFailures m_failures;
    qreal m_band = 0;
    QSize m_size;
};
