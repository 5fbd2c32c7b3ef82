/*
 * Checks the pixel size, resolution data and background of images made from chart views. The two
 * table-driven tests run once per data row, and each run builds a fresh chart view and sets
 * resolution and scale on a new renderer before rendering. One goes from inches to pixels and
 * expects the view unchanged, while the other goes from millimetres to pixels and expects the view
 * to be laid out again. The last test renders a plain graphics view to a given pixel size and
 * covers the null results.
 */
#include "ChartImageRenderer.h"

#include <QChart>
#include <QChartView>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineSeries>
#include <QTest>

class tst_ChartImageRenderer : public QObject
{
    Q_OBJECT

private slots:
    void renderWidget_data();
    void renderWidget();
    void renderChartView_data();
    void renderChartView();
    void unpaintedAreasAreWhite();
};

namespace {

// A small line chart like the standard-curve charts, owned by its view.
QChartView* lineChartView()
{
    auto* series = new QLineSeries;
    // A rising S-curve of 21 points: about 2.5 at x = 0, exactly 500 at x = 10 and about 997.5 at
    // x = 20.
    for (int i = 0; i <= 20; ++i)
        series->append(i, 1000.0 / (1.0 + std::exp(-(i - 10) * 0.6)));
    auto* chart = new QChart;
    chart->addSeries(series);
    // Must follow addSeries, because the default axes are built from the series already in the
    // chart.
    chart->createDefaultAxes();
    chart->setTitle(QStringLiteral("Standard 1 (4PL)"));
    auto* view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

} // namespace

void tst_ChartImageRenderer::renderWidget_data()
{
    QTest::addColumn<QSize>("viewSize");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("inches");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<int>("dotsPerMeter");

    // Smaller side inches x dpi, aspect ratio kept; dots per metre = dpi / 0.0254, truncated.
    QTest::newRow("wide at 300 dpi") << QSize(800, 450) << 300 << 12 << QSize(6400, 3600) << 11811;
    // The smaller side is now the width: 12 x 300 = 3600 pixels, and the height follows as 3600 x
    // 800 / 450 = 6400.
    QTest::newRow("tall at 300 dpi") << QSize(450, 800) << 300 << 12 << QSize(3600, 6400) << 11811;
    QTest::newRow("square at 100 dpi") << QSize(500, 500) << 100 << 2 << QSize(200, 200) << 3937;
    // 72 / 0.0254 is 2834.6, so this row would fail if the renderer rounded instead of truncating.
    QTest::newRow("wide at 72 dpi") << QSize(640, 480) << 72 << 1 << QSize(96, 72) << 2834;
}

void tst_ChartImageRenderer::renderWidget()
{
    QFETCH(QSize, viewSize);
    QFETCH(int, dpi);
    QFETCH(int, inches);
    QFETCH(QSize, expected);
    QFETCH(int, dotsPerMeter);

    std::unique_ptr<QChartView> view(lineChartView());
    // The aspect ratio of the image comes from this size, so it has to be set before rendering.
    view->resize(viewSize);
    ChartImageRenderer renderer;
    renderer.setDpi(dpi);
    renderer.setScale(1.0);
    const QImage image = renderer.renderWidget(view.get(), inches);
    QCOMPARE(image.size(), expected);
    QCOMPARE(image.dotsPerMeterX(), dotsPerMeter);
    QCOMPARE(image.dotsPerMeterY(), dotsPerMeter);
    QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    // The view itself is left as it was.
    QCOMPARE(view->size(), viewSize);
}

void tst_ChartImageRenderer::renderChartView_data()
{
    QTest::addColumn<QSize>("size"); // millimetres at the renderer's resolution
    QTest::addColumn<int>("dpi");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("layoutSize");

    // The layout size is size x scale, rounded: 225 x 1.5 = 337.5 becomes 338.
    QTest::newRow("workbook picture") << QSize(400, 225) << 72 << 1.5 << QSize(600, 338);
    // Differs from the row above only in scale, so the layout grows while the image stays at 1134
    // x 638 pixels.
    QTest::newRow("same picture laid out larger") << QSize(400, 225) << 72 << 2.0 << QSize(800, 450);
    QTest::newRow("PDF chart at 100 dpi") << QSize(451, 254) << 100 << 1.5 << QSize(677, 381);
}

void tst_ChartImageRenderer::renderChartView()
{
    QFETCH(QSize, size);
    QFETCH(int, dpi);
    QFETCH(double, scale);
    QFETCH(QSize, layoutSize);

    std::unique_ptr<QChartView> view(lineChartView());
    ChartImageRenderer renderer;
    renderer.setDpi(dpi);
    renderer.setScale(scale);
    const QImage image = renderer.renderChartView(view.get(), size);
    // Unlike renderWidget, this call resizes the view it is given and leaves it at the layout
    // size.
    QCOMPARE(view->size(), layoutSize);
    // The image depends on the size and the resolution only: size x dpi / 25.4 pixels.
    QCOMPARE(image.size(), QSize(qRound(size.width() * dpi / 25.4), qRound(size.height() * dpi / 25.4)));
    QCOMPARE(image.dotsPerMeterX(), int(dpi / 0.0254));
    // The chart is changed too: its background corners are square after the call.
    QCOMPARE(view->chart()->backgroundRoundness(), 0.0);

    // The row name becomes part of the file name, as in chart_workbook_picture.png, so each row
    // keeps its own picture.
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
    QVERIFY(
        image.save(QDir(QStringLiteral(TOVIRA_BIN_DIR)).filePath(QStringLiteral("chart_") + name + ".png")));
}

void tst_ChartImageRenderer::unpaintedAreasAreWhite()
{
    // A scene with one small dark square in a transparent view: everything else must come out white.
    QGraphicsScene scene(0, 0, 100, 100);
    scene.addRect(40, 40, 20, 20, QPen(Qt::NoPen), QBrush(Qt::black));
    // The view does not own the scene; declared after it, the view is destroyed first.
    QGraphicsView view(&scene);
    view.setBackgroundBrush(Qt::NoBrush);
    view.setStyleSheet(QStringLiteral("background: transparent; border: none"));
    view.resize(100, 100);
    ChartImageRenderer renderer;
    // Scene and view are 100 x 100, so at 50 x 50 the dark square covers about pixels 20 to 30 in
    // each direction.
    const QImage image = renderer.renderToImage(&view, QSize(50, 50));
    QCOMPARE(image.size(), QSize(50, 50));
    QCOMPARE(QColor(image.pixel(1, 1)), QColor(Qt::white));
    QCOMPARE(QColor(image.pixel(48, 48)), QColor(Qt::white));
    // QColor built from a QRgb ignores alpha, so the comparisons above would also pass for
    // transparent white.
    QCOMPARE(qAlpha(image.pixel(1, 1)), 255);
    // The centre of the square; the limit of 64 leaves room for smoothing during scaling.
    QVERIFY(qGray(image.pixel(25, 25)) < 64);

    // Without a view or with an empty size the result is a null image, which callers can test for.
    QVERIFY(renderer.renderToImage(nullptr, QSize(10, 10)).isNull());
    QVERIFY(renderer.renderToImage(&view, QSize(0, 10)).isNull());
}

QTEST_MAIN(tst_ChartImageRenderer)
#include "tst_chartimagerenderer.moc"
