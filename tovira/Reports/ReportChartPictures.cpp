#include "ReportChartPictures.h"

#include "ChartFitFailures.h"
#include "QStandardCurveChart.h"
#include "QStandardCurveChartView.h"

#include <QBuffer>
#include <QChart>
#include <QPainter>

ReportChartPictures::ReportChartPictures(
    const ChartImageRenderer& renderer, const QSize& size, const QSize& pixels)
    : m_renderer(renderer)
    , m_layout(renderer.layoutSize(size))
    , m_pixels(pixels.isValid() ? pixels : renderer.imageSize(size))
    , m_view(std::make_unique<QStandardCurveChartView>())
{
    m_view->setBackgroundBrush(Qt::NoBrush);
    // Later charts are resized to the view as they are shown.
    layOutView(m_layout);
}

ReportChartPictures::~ReportChartPictures() = default;

void ReportChartPictures::layOutView(const QSize& size)
{
    m_view->resize(size);
    // The view of a hidden widget takes its size on its first paint.
    m_view->grab(QRect(0, 0, 1, 1));
}

QImage ReportChartPictures::render(QChart* chart)
{
    ChartImageRenderer::squareChart(chart);
    // Taken from the chart as it is drawn: the title keeps the margins of the chart's picture.
    const ChartFitFailures failures(qobject_cast<QStandardCurveChart*>(chart));
    m_view->replaceChart(chart);
    if (!failures.isEmpty())
        return renderWithFailures(failures);
    QImage& image = canvas();
    m_renderer.renderInto(m_view.get(), image);
    return image;
}

QImage& ReportChartPictures::canvas()
{
    // Enough for the pictures a report holds at once.
    constexpr int kept = 8;
    for (QImage& image : m_canvases) {
        if (image.isDetached()) {
            image.fill(Qt::white);
            return image;
        }
    }
    if (m_canvases.size() >= kept)
        m_canvases.removeFirst();
    m_canvases.append(m_renderer.whiteImage(m_pixels));
    return m_canvases.last();
}

QImage ReportChartPictures::renderWithFailures(const ChartFitFailures& failures)
{
    QImage image = m_renderer.whiteImage(m_pixels);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const qreal scaleX = qreal(m_pixels.width()) / m_layout.width();
    const qreal scaleY = qreal(m_pixels.height()) / m_layout.height();
    qreal band = m_layout.height();
    if (!failures.replaceChart()) {
        // The picture keeps its size: the chart is laid out below the band, no less than half as high.
        band = qMin(failures.bandHeight(m_layout.width()), m_layout.height() / 2.0);
        layOutView(QSize(m_layout.width(), qRound(m_layout.height() - band)));
        m_view->render(&painter,
            QRectF(0, band * scaleY, m_pixels.width(), m_pixels.height() - band * scaleY), QRect(),
            Qt::IgnoreAspectRatio);
        layOutView(m_layout);
    }
    painter.scale(scaleX, scaleY);
    failures.paint(painter, QRectF(0, 0, m_layout.width(), band));
    return image;
}

QByteArray ReportChartPictures::png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return QByteArray();
    return bytes;
}
