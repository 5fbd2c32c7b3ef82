#include "ChartImageRenderer.h"

#include <QChartView>
#include <QGraphicsLayout>
#include <QPainter>

int ChartImageRenderer::dotsPerMeter() const
{
    return int(m_dpi * 39.37007874015748);
}

QImage ChartImageRenderer::renderChartView(QChartView* view, const QSize& size) const
{
    if (!view)
        return QImage();
    view->resize(qRound(size.width() * m_scale), qRound(size.height() * m_scale));
    view->setBackgroundBrush(Qt::NoBrush);
    if (QChart* chart = view->chart()) {
        if (chart->layout())
            chart->layout()->setContentsMargins(0, 0, 0, 0);
        chart->setBackgroundRoundness(0);
    }
    // Grabbing once makes the view lay itself out at the new size before it is rendered.
    view->grab();
    const double dotsPerMillimetre = m_dpi * 0.03937007874015748;
    return renderToImage(
        view, QSize(qRound(size.width() * dotsPerMillimetre), qRound(size.height() * dotsPerMillimetre)));
}

QImage ChartImageRenderer::renderToImage(QGraphicsView* view, const QSize& pixels) const
{
    if (!view || pixels.isEmpty())
        return QImage();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.setDotsPerMeterX(dotsPerMeter());
    image.setDotsPerMeterY(dotsPerMeter());
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    view->render(&painter, QRectF(), QRect(), Qt::IgnoreAspectRatio);
    painter.end();
    return image;
}

QImage ChartImageRenderer::renderWidget(QGraphicsView* view, int inches) const
{
    if (!view)
        return QImage();
    QSize pixels = view->size();
    pixels.scale(inches * m_dpi, inches * m_dpi, Qt::KeepAspectRatioByExpanding);
    return renderToImage(view, pixels);
}
