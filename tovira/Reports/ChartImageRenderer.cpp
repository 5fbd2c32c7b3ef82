/*
 * Draws a graphics view into an image using two sizes: the pixels the view is laid out in, which
 * set how large text looks against the plot, and the pixels of the image, which follow from the
 * resolution. The painting is stretched from the first to the second. A null view or an empty
 * image size gives a null image.
 */
#include "ChartImageRenderer.h"

#include <QChartView>
#include <QGraphicsLayout>
#include <QPainter>

int ChartImageRenderer::dotsPerMeter() const
{
    return int(m_dpi * 39.37007874015748);
}

QSize ChartImageRenderer::layoutSize(const QSize& size) const
{
    // With the default scale of 1.5, a size of 160 x 100 is laid out at 240 x 150 pixels.
    return QSize(qRound(size.width() * m_scale), qRound(size.height() * m_scale));
}

QSize ChartImageRenderer::imageSize(const QSize& size) const
{
    // Inches per millimetre times dots per inch: at 300 dpi this is 11.81, so 100 mm become 1181
    // pixels.
    const double dotsPerMillimetre = m_dpi * 0.03937007874015748;
    return QSize(qRound(size.width() * dotsPerMillimetre), qRound(size.height() * dotsPerMillimetre));
}

void ChartImageRenderer::squareChart(QChart* chart)
{
    if (!chart)
        return;
    if (chart->layout())
        chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
}

QImage ChartImageRenderer::renderChartView(QChartView* view, const QSize& size) const
{
    if (!view)
        return QImage();
    view->resize(layoutSize(size));
    view->setBackgroundBrush(Qt::NoBrush);
    squareChart(view->chart());
    // Grabbing once makes the view lay itself out at the new size before it is rendered.
    view->grab();
    return renderToImage(view, imageSize(size));
}

QImage ChartImageRenderer::renderToImage(QGraphicsView* view, const QSize& pixels) const
{
    if (!view)
        return QImage();
    QImage image = whiteImage(pixels);
    renderInto(view, image);
    return image;
}

void ChartImageRenderer::renderInto(QGraphicsView* view, QImage& image) const
{
    if (!view || image.isNull())
        return;
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The empty rectangles stand for the whole image and the whole viewport.
    view->render(&painter, QRectF(), QRect(), Qt::IgnoreAspectRatio);
    painter.end();
}

QImage ChartImageRenderer::whiteImage(const QSize& pixels) const
{
    if (pixels.isEmpty())
        return QImage();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.setDotsPerMeterX(dotsPerMeter());
    image.setDotsPerMeterY(dotsPerMeter());
    image.fill(Qt::white);
    return image;
}

QSize ChartImageRenderer::widgetPixels(const QSize& size, int inches) const
{
    QSize pixels = size;
    // A 400 x 200 view at 3 inches and 100 dpi has to cover a 300 x 300 box, which gives 600 x
    // 300.
    pixels.scale(inches * m_dpi, inches * m_dpi, Qt::KeepAspectRatioByExpanding);
    return pixels;
}

QImage ChartImageRenderer::renderWidget(QGraphicsView* view, int inches) const
{
    if (!view)
        return QImage();
    return renderToImage(view, widgetPixels(view->size(), inches));
}
