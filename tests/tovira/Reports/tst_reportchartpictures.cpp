#include "../common/TestDocumentFixture.h"
#include "ChartImageRenderer.h"
#include "ExperimentReporter.h"
#include "FitFailureChecks.h"
#include "QStandardCurveChart.h"
#include "ReportChartPictures.h"

#include <QChartView>
#include <QTest>

#include <memory>

using namespace TestDocumentFixture;

// Charts drawn in turn through the one view of ReportChartPictures come out as each chart drawn
// through a view of its own.
class tst_ReportChartPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void sameAsOwnView_data();
    void sameAsOwnView();
    void pictureSize();
    void pngReadsBack();
    void unfittedCurvesSayWhy_data();
    void unfittedCurvesSayWhy();
    void unfittedPictureNamesItsAnalyte_data();
    void unfittedPictureNamesItsAnalyte();
};

namespace {

// A chart of the report: a curve with its sample groups, or every curve (empty curve name).
struct ChartRequest
{
    QString curve;
    QStringList groups;
    int analyteId;
};

QStandardCurveChart* requestedChart(ExperimentReporter& reporter, const ChartRequest& request)
{
    return request.curve.isEmpty() ? reporter.allCurvesChart(request.analyteId)
                                   : reporter.curveChart(request.curve, request.groups, request.analyteId);
}

// The number of pixels that differ between two images of one size.
int differentPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return count;
}

} // namespace

Q_DECLARE_METATYPE(ChartRequest)

void tst_ReportChartPictures::sameAsOwnView_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QList<ChartRequest>>("charts");

    const QList<ChartRequest> curvesAndGroups { { standard96(), { standard96() }, il6 },
        { standard96(), { control96() }, tnf }, { standard384(), { unknown384() }, il6 },
        { standard96(), { standard96(), control96(), unknown96() }, tnf }, { QString(), {}, il6 },
        { standard384(), { standard384() }, tnf } };
    // The workbook's pictures, and the PDF's charts at the printer's resolution.
    QTest::newRow("workbook") << QSize(400, 225) << 72 << curvesAndGroups;
    QTest::newRow("pdf") << QSize(451, 254) << 100 << curvesAndGroups;
    // Fewer points after more, other units after others, every curve after one.
    QTest::newRow("alternating analytes")
        << QSize(400, 225) << 72
        << QList<ChartRequest> { { QString(), {}, tnf }, { standard96(), { standard96() }, il6 },
               { QString(), {}, il6 }, { QString(), {}, tnf } };
}

void tst_ReportChartPictures::sameAsOwnView()
{
    QFETCH(QSize, size);
    QFETCH(int, dpi);
    QFETCH(QList<ChartRequest>, charts);

    const auto test = build();
    addSecondCurve(*test);
    ExperimentReporter reporter(experiment, test);
    ChartImageRenderer renderer;
    renderer.setDpi(dpi);
    ReportChartPictures pictures(renderer, size);
    for (int i = 0; i < charts.size(); ++i) {
        const QImage reused = pictures.render(requestedChart(reporter, charts.at(i)));
        QStandardCurveChart* own = requestedChart(reporter, charts.at(i));
        QChartView view(own);
        const QImage expected = renderer.renderChartView(&view, size);
        QCOMPARE(reused.size(), expected.size());
        QCOMPARE(reused.dotsPerMeterX(), expected.dotsPerMeterX());
        QVERIFY2(differentPixels(reused, expected) == 0, qPrintable(QStringLiteral("chart %1").arg(i)));
    }
}

void tst_ReportChartPictures::pictureSize()
{
    const auto test = build();
    ExperimentReporter reporter(experiment, test);
    ChartImageRenderer renderer;
    renderer.setDpi(100);
    // A PDF chart of 451 x 254 points printed at 100 dpi from a 96 dpi layout.
    ReportChartPictures pictures(renderer, QSize(451, 254), QSize(470, 265));
    const QImage image = pictures.render(reporter.allCurvesChart(il6));
    QCOMPARE(image.size(), QSize(470, 265));
    QCOMPARE(image.dotsPerMeterX(), 3937);
    // The chart is drawn, not only the white ground.
    QVERIFY(
        image.convertToFormat(QImage::Format_Grayscale8) != QImage(image.size(), QImage::Format_Grayscale8));
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    QVERIFY(dark > 100);
}

void tst_ReportChartPictures::pngReadsBack()
{
    const auto test = build();
    ExperimentReporter reporter(experiment, test);
    ReportChartPictures pictures(ChartImageRenderer(), QSize(400, 225));
    const QImage image = pictures.render(reporter.curveChart(standard96(), { control96() }, tnf));
    const QByteArray png = ReportChartPictures::png(image);
    QVERIFY(png.startsWith("\x89PNG"));
    const QImage back = QImage::fromData(png, "PNG");
    QCOMPARE(back.size(), QSize(1134, 638));
    QCOMPARE(differentPixels(back.convertToFormat(image.format()), image), 0);
    QVERIFY(ReportChartPictures::png(QImage()).isEmpty());
}

void tst_ReportChartPictures::unfittedCurvesSayWhy_data()
{
    QTest::addColumn<ChartRequest>("request");
    QTest::addColumn<bool>("secondCurve");
    // 0: a chart; 1: the message in place of the chart; 2: the message above the chart.
    QTest::addColumn<int>("shows");
    QTest::newRow("the curve without a fit")
        << ChartRequest { standard96(), { standard96() }, il6 } << false << 1;
    QTest::newRow("every curve, none fitted") << ChartRequest { QString(), {}, il6 } << false << 1;
    QTest::newRow("every curve, one of two fitted") << ChartRequest { QString(), {}, il6 } << true << 2;
    QTest::newRow("the other analyte's fitted curve")
        << ChartRequest { standard96(), { standard96() }, tnf } << true << 0;
}

// A chart whose curves have no fit is a picture of the same size that says why: the page's message
// in place of the chart, or above it when another curve is fitted; a chart drawn after it through
// the same view comes out as through a view of its own.
void tst_ReportChartPictures::unfittedCurvesSayWhy()
{
    QFETCH(ChartRequest, request);
    QFETCH(bool, secondCurve);
    QFETCH(int, shows);
    const auto test = build();
    if (secondCurve)
        addSecondCurve(*test);
    FitFailureChecks::removeStandardConcentrations(*test);
    ExperimentReporter reporter(experiment, test);
    const ChartImageRenderer renderer;
    const QSize size(400, 225);
    ReportChartPictures pictures(renderer, size);
    const QImage image = pictures.render(requestedChart(reporter, request));
    QCOMPARE(image.size(), QSize(1134, 638));
    QCOMPARE(image.dotsPerMeterX(), 2834);
    const QRect top(0, 0, image.width(), image.height() / 20);
    const QRect bottom(0, image.height() / 2, image.width(), image.height() / 2);
    using namespace FitFailureChecks;
    switch (shows) {
    case 0:
        QVERIFY(isChart(lookOf(image)));
        break;
    case 1:
        QVERIFY(isTitledMessage(image));
        break;
    default:
        QVERIFY(isMessage(lookOf(image, top)));
        QVERIFY(isChart(lookOf(image, bottom)));
        break;
    }

    const ChartRequest fitted { standard96(), { control96() }, tnf };
    const QImage next = pictures.render(requestedChart(reporter, fitted));
    QChartView view(requestedChart(reporter, fitted));
    QCOMPARE(differentPixels(next, renderer.renderChartView(&view, size)), 0);
}

void tst_ReportChartPictures::unfittedPictureNamesItsAnalyte_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("curve");
    QTest::newRow("workbook, the curve") << QSize(400, 225) << 72 << standard96();
    QTest::newRow("workbook, every curve") << QSize(400, 225) << 72 << QString();
    QTest::newRow("pdf, the curve") << QSize(451, 254) << 100 << standard96();
}

// Two analytes whose curves fail alike say the same sentence: each picture names its analyte above
// it, as the chart's title would, so that the pictures differ by that name alone.
void tst_ReportChartPictures::unfittedPictureNamesItsAnalyte()
{
    QFETCH(QSize, size);
    QFETCH(int, dpi);
    QFETCH(QString, curve);
    const auto test = build();
    using namespace FitFailureChecks;
    removeStandardConcentrations(*test, il6);
    removeStandardConcentrations(*test, tnf);
    ExperimentReporter reporter(experiment, test);
    ChartImageRenderer renderer;
    renderer.setDpi(dpi);
    ReportChartPictures pictures(renderer, size);
    QList<QImage> images;
    for (const auto& [analyteId, name] : { std::pair { il6, il6Name() }, std::pair { tnf, tnfName() } }) {
        const ChartRequest request { curve, curve.isEmpty() ? QStringList() : QStringList { curve },
            analyteId };
        QStandardCurveChart* chart = requestedChart(reporter, request);
        QCOMPARE(chart->title(), name);
        const QFont font = chart->titleFont();
        const QImage image = pictures.render(chart).copy();
        QVERIFY2(isTitledMessage(image), qPrintable(name));
        const double scale = double(image.width()) / renderer.layoutSize(size).width();
        const QString problem = titleProblem(image, name, font, scale);
        QVERIFY2(problem.isEmpty(), qPrintable(name + QStringLiteral(": ") + problem));
        images.append(image);
    }
    QVERIFY(images.at(0) != images.at(1));
    const int top = messageTop(images.at(0));
    QCOMPARE(messageTop(images.at(1)), top);
    const QRect below(0, top, images.at(0).width(), images.at(0).height() - top);
    QCOMPARE(images.at(0).copy(below), images.at(1).copy(below));
}

QTEST_MAIN(tst_ReportChartPictures)
#include "tst_reportchartpictures.moc"
