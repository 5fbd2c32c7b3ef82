#include "ReportChartPictures.h"

#include "QStandardCurveChartView.h"

#include <QBuffer>
#include <QChart>

ReportChartPictures::ReportChartPictures(
    const ChartImageRenderer& renderer, const QSize& size, const QSize& pixels)
    : m_renderer(renderer)
    , m_pixels(pixels.isValid() ? pixels : renderer.imageSize(size))
    , m_view(std::make_unique<QStandardCurveChartView>())
{
    m_view->resize(m_renderer.layoutSize(size));
    m_view->setBackgroundBrush(Qt::NoBrush);
    // The view of a hidden widget takes its size on its first paint; later charts are resized to it
    // as they are shown.
    m_view->grab(QRect(0, 0, 1, 1));
}

ReportChartPictures::~ReportChartPictures() = default;

QImage ReportChartPictures::render(QChart* chart)
{
    ChartImageRenderer::squareChart(chart);
    m_view->replaceChart(chart);
    return m_renderer.renderToImage(m_view.get(), m_pixels);
}

QByteArray ReportChartPictures::png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return QByteArray();
    return bytes;
}
