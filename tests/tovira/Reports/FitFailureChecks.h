#pragma once

// A curve of the test document that cannot be fitted, and what a picture of it must look like: the
// page's message (grey text on a light grey ground) where the chart would be, never an empty plot.

#include "../common/TestDocumentFixture.h"

#include <QImage>
#include <QRect>
#include <QString>

namespace FitFailureChecks {

// The IL-6 standards of "Standard 1" lose their expected concentrations: its 4PL has nothing to fit.
inline void removeStandardConcentrations(CTest& test)
{
    for (const CWellLocation& well : TestDocumentFixture::block(0, 7, 0, 1))
        test.plates()->setExpectedConcentration(
            TestDocumentFixture::plate96, well, 0.0, TestDocumentFixture::il6);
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

// A chart: white ground with lines and labels on it.
inline bool isChart(const Look& look)
{
    return look.white > 0.5 && look.messageGround < 0.05 && look.ink > 100;
}

} // namespace FitFailureChecks
