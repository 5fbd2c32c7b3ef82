/*
 * Decides on construction which of three pictures a curve plot gives: the plain view, failure
 * sentences in its place, or a band of sentences above it. The failures, size and band are fixed
 * then, while the view itself is rendered anew for each picture. The view is held by plain
 * pointer, so it must not be null and has to outlive the object.
 */
#include "CurvePlotPicture.h"

#include "ChartImageRenderer.h"

#include <QGraphicsView>
#include <QPainter>
#include <QtMath>

CurvePlotPicture::CurvePlotPicture(QGraphicsView* view)
    : m_view(view)
    , m_failures(ChartFitFailures::ofView(view))
    , m_size(view->size())
{
    if (m_failures.replaceChart()) {
        const QWidget* area = view->parentWidget();
        if (view->isHidden() && area && !area->contentsRect().isEmpty())
            m_size = area->contentsRect().size();
    } else if (!m_failures.isEmpty()) {
        // Rounded up to whole pixels: a band of 57.2 takes 58, so a view 400 pixels high gives a
        // picture 458 high.
        m_band = qCeil(m_failures.bandHeight(m_size.width()));
        m_size.rheight() += int(m_band);
    }
}

void CurvePlotPicture::paint(QPainter& painter) const
{
    if (m_failures.isEmpty()) {
        m_view->render(&painter, QRectF(QPointF(0, 0), m_size));
        return;
    }
    if (m_failures.replaceChart()) {
        m_failures.paint(painter, QRectF(QPointF(0, 0), m_size));
        return;
    }
    m_failures.paint(painter, QRectF(0, 0, m_size.width(), m_band));
    m_view->render(
        &painter, QRectF(0, m_band, m_view->width(), m_view->height()), QRect(), Qt::IgnoreAspectRatio);
}

QImage CurvePlotPicture::image(const ChartImageRenderer& renderer, int inches) const
{
    if (!hasFailures())
        return renderer.renderWidget(m_view, inches);
    QImage image = renderer.whiteImage(renderer.widgetPixels(m_size, inches));
    if (image.isNull())
        return image;
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // paint works in the pixels of m_size, so 400 x 500 drawn into 300 x 375 is scaled by 0.75.
    painter.scale(qreal(image.width()) / m_size.width(), qreal(image.height()) / m_size.height());
    paint(painter);
    return image;
}

QPixmap CurvePlotPicture::pixmap() const
{
    if (!hasFailures())
        return m_view->grab(QRect(QPoint(0, 0), QSize(-1, -1)));
    const qreal ratio = m_view->devicePixelRatioF();
    QPixmap pixmap(m_size * ratio);
    // At a ratio of 2, a 400 x 300 picture has 800 x 600 pixels, but the painter still counts in
    // 400 x 300.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    paint(painter);
    return pixmap;
}
