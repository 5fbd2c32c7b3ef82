#pragma once

// A curve of the test document that cannot be fitted, and what a picture of it must look like: the
// page's message (grey text on a light grey ground) where the chart would be, never an empty plot.

#include "../common/TestDocumentFixture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QRect>
#include <QString>

#include <cmath>

namespace FitFailureChecks {

// The analyte's standards of "Standard 1" (IL-6 by default) lose their expected concentrations: its
// 4PL has nothing to fit.
inline void removeStandardConcentrations(CTest& test, int analyteId = TestDocumentFixture::il6)
{
    for (const CWellLocation& well : TestDocumentFixture::block(0, 7, 0, 1))
        test.plates()->setExpectedConcentration(TestDocumentFixture::plate96, well, 0.0, analyteId);
}

// What the page says of that curve.
inline QString noConcentrationSentence()
{
    return QStringLiteral(
        "The standard curve Standard 1 (4PL) could not be fitted: its standards have no expected "
        "concentration above zero. Enter the standards' expected concentrations to see the "
        "standard curve plot.");
}

// How the pixels of a part of a picture are spent.
struct Look
{
    double messageGround = 0; // share of the light grey ground of the page's messages, rgb(240, 240, 240)
    double white = 0; // share of white, the ground of a chart
    int ink = 0; // pixels of text or lines, darker than grey 200
};

inline Look lookOf(const QImage& picture, QRect area = QRect())
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    if (area.isNull())
        area = image.rect();
    Look look;
    int ground = 0;
    int white = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = line[x] & 0xffffff;
            ground += pixel == 0xf0f0f0 ? 1 : 0;
            white += pixel == 0xffffff ? 1 : 0;
            look.ink += qGray(line[x]) < 200 ? 1 : 0;
        }
    }
    const double pixels = double(area.width()) * area.height();
    look.messageGround = ground / pixels;
    look.white = white / pixels;
    return look;
}

// The message fills the area: its ground nearly everywhere, some text on it, nothing of a chart's white.
inline bool isMessage(const Look& look)
{
    return look.messageGround > 0.8 && look.white < 0.01 && look.ink > 100;
}

// The first row from the top of which at least 80 % is the message's ground; the image's height
// when there is none.
inline int messageTop(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int ground = 0;
        for (int x = 0; x < image.width(); ++x)
            ground += (line[x] & 0xffffff) == 0xf0f0f0 ? 1 : 0;
        if (ground >= 0.8 * image.width())
            return y;
    }
    return image.height();
}

// The smallest rectangle that holds every pixel of the area darker than grey 200; null when none is.
inline QRect inkBounds(const QImage& picture, const QRect& area)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 200)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// In place of the chart, the chart's title on a white band at the top, no more than a fifth of the
// picture, and the message under it to the bottom.
inline bool isTitledMessage(const QImage& picture)
{
    const int top = messageTop(picture);
    if (top <= 0 || top > picture.height() / 5)
        return false;
    const Look band = lookOf(picture, QRect(0, 0, picture.width(), top));
    return band.white > 0.8 && band.ink > 20
        && isMessage(lookOf(picture, QRect(0, top, picture.width(), picture.height() - top)));
}

// What is wrong with the title above the message, empty when nothing: its ink must be one line of
// the name set in the font, as wide as the font's metrics make the name (in layout pixels, times
// scale for the picture's) within a tenth, centred within a fiftieth of the picture's width.
inline QString titleProblem(const QImage& picture, const QString& name, const QFont& font, double scale)
{
    const int top = messageTop(picture);
    const QRect ink = inkBounds(picture, QRect(0, 0, picture.width(), top));
    if (ink.isNull())
        return QStringLiteral("no title");
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(name) * scale;
    const double lineHeight = metrics.height() * scale;
    if (std::abs(ink.width() - width) > 0.1 * width + 2 * scale)
        return QStringLiteral("title %1 pixels wide, %2 expected").arg(ink.width()).arg(width);
    if (ink.height() > lineHeight)
        return QStringLiteral("title %1 pixels high, more than a line").arg(ink.height());
    if (std::abs(ink.center().x() - picture.width() / 2.0) > picture.width() / 50.0)
        return QStringLiteral("title centred at %1 of %2").arg(ink.center().x()).arg(picture.width());
    return QString();
}

// A chart: white ground with lines and labels on it.
inline bool isChart(const Look& look)
{
    return look.white > 0.5 && look.messageGround < 0.05 && look.ink > 100;
}

} // namespace FitFailureChecks
