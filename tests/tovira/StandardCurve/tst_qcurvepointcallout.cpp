// The hover box: its rectangles from the measuring font, its bounding rectangle with the anchor, the
// wedge, the placement beside a chart point and its mirror at the right edge, hiding, replacing and
// dragging.

#include "CalloutHolder.h"
#include "QCurvePointCallout.h"

#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QLineSeries>
#include <QTest>
#include <QValueAxis>

namespace {

// Lays the text out as the callout is expected to, in a 150 by 150 rectangle with the same font.
// Line breaks in the text start new lines, but without a wrap flag a long line is not broken and
// may run past 150.
QRectF measured(const QString& text)
{
    const QFontMetricsF metrics(QFont(QStringLiteral("Lato"), 10));
    return metrics.boundingRect(QRectF(0, 0, 150, 150), Qt::AlignLeft, text);
}

// Looks at the direct children of the chart only, which is where the holder puts its callout.
// Hidden callouts are left out here and counted by the next function, so the two together tell
// hiding from removing.
int visibleCallouts(const QChart& chart)
{
    int count = 0;
    for (QGraphicsItem* item : chart.childItems()) {
        if (dynamic_cast<QCurvePointCallout*>(item) && item->isVisible())
            ++count;
    }
    return count;
}

int calloutsIn(const QChart& chart)
{
    int count = 0;
    for (QGraphicsItem* item : chart.childItems())
        count += dynamic_cast<QCurvePointCallout*>(item) != nullptr;
    return count;
}

} // namespace

class tst_QCurvePointCallout : public QObject
{
    Q_OBJECT

private slots:
    void rectanglesFromTheMeasuringFont_data();
    void rectanglesFromTheMeasuringFont();
    void boundingRectCoversTheAnchor_data();
    void boundingRectCoversTheAnchor();
    void wedgeOnlyTowardsAnOutsideAnchor_data();
    void wedgeOnlyTowardsAnOutsideAnchor();
    void placedBesideThePointAndMirroredAtTheRightEdge_data();
    void placedBesideThePointAndMirroredAtTheRightEdge();
    void leavingHidesAndEnteringReplaces();
    void draggedWithTheLeftButtonOnly();

private:
    // A chart 600 by 400 with one line series over x 0..100, y 0..100, laid out in a view.
    struct ChartSetUp
    {
        // Chart and series are plain pointers into what the view owns: the view's scene deletes
        // the chart, and the chart its series. Both are dangling once the view is reset.
        QChart* chart = nullptr;
        QLineSeries* series = nullptr;
        std::unique_ptr<QChartView> view;
    };
    ChartSetUp chart();
};

tst_QCurvePointCallout::ChartSetUp tst_QCurvePointCallout::chart()
{
    ChartSetUp setUp;
    setUp.chart = new QChart();
    setUp.series = new QLineSeries();
    setUp.series->append(0, 0);
    setUp.series->append(100, 100);
    setUp.chart->addSeries(setUp.series);
    // Default axes are made from the series already on the chart, so the series has to be added
    // before this call, and the ranges can only be set after it.
    setUp.chart->createDefaultAxes();
    setUp.chart->axes(Qt::Horizontal).first()->setRange(0, 100);
    setUp.chart->axes(Qt::Vertical).first()->setRange(0, 100);
    setUp.view = std::make_unique<QChartView>(setUp.chart);
    setUp.view->resize(600, 400);
    setUp.view->show();
    // Showing the view and handling the pending events lets the chart be laid out. Without that,
    // mapping a value to a position would work on a plot area that is not final.
    QCoreApplication::processEvents();
    return setUp;
}

void tst_QCurvePointCallout::rectanglesFromTheMeasuringFont_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("one line") << QStringLiteral("A1");
    QTest::newRow("well box") << QStringLiteral("Unknown 1\nA5\nS-01\nX: 250\nY: 20510.3");
    QTest::newRow("curve box") << QStringLiteral("Standard 1 (4PL)\nLoD: 1.234\nLLoQ: 5.678\nSlope: "
                                                 "1.200\nRSquared: 0.999\n\nCurve Parameters:\nA: 50.00");
    QTest::newRow("empty") << QString();
}

void tst_QCurvePointCallout::rectanglesFromTheMeasuringFont()
{
    QFETCH(QString, text);
    QCurvePointCallout callout;
    callout.setText(text);
    // With a measured text of 40 by 16 at the origin, the text rectangle is 40 by 16 at (5, 5) and
    // the frame 50 by 26 at (0, 0): a padding of 5 on each side, hence the 10 in the two size
    // checks.
    const QRectF expected = measured(text).translated(5, 5);
    QCOMPARE(callout.textRect(), expected);
    QCOMPARE(callout.frameRect(), expected.adjusted(-5, -5, 5, 5));
    QCOMPARE(callout.frameRect().width(), measured(text).width() + 10);
    QCOMPARE(callout.frameRect().height(), measured(text).height() + 10);
    QCOMPARE(callout.text(), text);
}

void tst_QCurvePointCallout::boundingRectCoversTheAnchor_data()
{
    QTest::addColumn<QPointF>("anchor");
    QTest::newRow("inside") << QPointF(112, 215);
    QTest::newRow("left of the box") << QPointF(40, 215);
    QTest::newRow("below right") << QPointF(500, 400);
    QTest::newRow("above") << QPointF(115, 10);
}

void tst_QCurvePointCallout::boundingRectCoversTheAnchor()
{
    QFETCH(QPointF, anchor);
    QGraphicsRectItem parent(0, 0, 800, 600);
    QCurvePointCallout callout(&parent);
    callout.setText(QStringLiteral("Standard 1\nA1\nX: 3000\nY: 29000"));
    callout.setPos(100, 200);
    callout.setAnchor(anchor);
    const QRectF frame = callout.frameRect();
    // The anchor is given in the parent's coordinates and the bounding rectangle in the item's
    // own. With the box at (100, 200), an anchor at (40, 215) becomes (-60, 15), so the left edge
    // moves out to -60 while the top stays with the frame.
    const QPointF a = anchor - QPointF(100, 200);
    const QRectF expected(QPointF(qMin(frame.left(), a.x()), qMin(frame.top(), a.y())),
        QPointF(qMax(frame.right(), a.x()), qMax(frame.bottom(), a.y())));
    QCOMPARE(callout.boundingRect(), expected);
}

void tst_QCurvePointCallout::wedgeOnlyTowardsAnOutsideAnchor_data()
{
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<bool>("wedge");
    QTest::newRow("inside") << QPointF(10, 10) << false;
    QTest::newRow("left") << QPointF(-10, 10) << true;
    QTest::newRow("above left corner") << QPointF(-10, -10) << true;
    QTest::newRow("right") << QPointF(500, 12) << true;
    QTest::newRow("below right") << QPointF(500, 300) << true;
}

void tst_QCurvePointCallout::wedgeOnlyTowardsAnOutsideAnchor()
{
    QFETCH(QPointF, anchor);
    QFETCH(bool, wedge);
    QGraphicsRectItem parent(0, 0, 800, 600);
    QCurvePointCallout callout(&parent);
    callout.setText(QStringLiteral("Control 1\nA3\nX: 400\nY: 21000"));
    // The callout is left at position (0, 0), so parent and item coordinates agree and the anchor
    // can be compared with the outline without a shift.
    callout.setAnchor(anchor);
    const QPainterPath outline = callout.outline();
    QPainterPath box;
    box.addRoundedRect(callout.frameRect(), 5, 5);
    if (!wedge) {
        QCOMPARE(outline.boundingRect(), callout.frameRect());
        // Without a wedge the outline has to be the rounded box element for element. The equal
        // bounding rectangle alone would also fit a box with other corners.
        QVERIFY(outline == box);
        return;
    }
    // The outline reaches the anchor and still holds the whole box.
    QCOMPARE(outline.boundingRect(), callout.boundingRect());
    QVERIFY(outline.contains(callout.frameRect().center()));
    QVERIFY(outline.boundingRect().contains(anchor));

    // The painted box is white with a black text.
    QImage image(800, 600, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Painting is called directly, without a style option or a widget, so the item's origin falls
    // on the image's origin and item coordinates serve as pixels.
    callout.paint(&painter, nullptr, nullptr);
    painter.end();
    QCOMPARE(image.pixelColor(callout.frameRect().center().toPoint() + QPoint(0, 2)).alpha(), 255);
    // A pixel 2 left of and 4 above the lower right corner is clear of the text and still inside
    // the rounding: it lies about 3.2 from the centre of the corner arc, whose radius is 5.
    QCOMPARE(image.pixelColor(callout.frameRect().bottomRight().toPoint() - QPoint(2, 4)), QColor(Qt::white));
}

void tst_QCurvePointCallout::placedBesideThePointAndMirroredAtTheRightEdge_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("mirrored");
    QTest::newRow("middle") << QPointF(40, 50) << false;
    QTest::newRow("low left") << QPointF(5, 5) << false;
    QTest::newRow("right edge") << QPointF(98, 50) << true;
}

void tst_QCurvePointCallout::placedBesideThePointAndMirroredAtTheRightEdge()
{
    QFETCH(QPointF, point);
    QFETCH(bool, mirrored);
    ChartSetUp setUp = chart();
    CalloutHolder holder;
    holder.show(QStringLiteral("Standard 1 (4PL)\nLoD: N/A"), setUp.series, point);

    QCurvePointCallout* callout = holder.callout();
    QVERIFY(callout);
    QCOMPARE(callout->parentItem(), setUp.chart);
    QVERIFY(callout->isVisible());
    QCOMPARE(callout->zValue(), 11.0);
    // In chart coordinates, which are also those of the callout's parent, so anchor and position
    // can be compared with it directly.
    const QPointF p = setUp.chart->mapToPosition(point, setUp.series);
    if (!mirrored) {
        QCOMPARE(callout->anchor(), QPointF(p.x() + 5, p.y()));
        // For a point at (300, 200) the anchor is (305, 200) and the box starts at (315, 145): 10
        // right of the anchor, and 55 above the point.
        QCOMPARE(callout->pos(), QPointF(p.x() + 15, p.y() - 55));
        QVERIFY(setUp.chart->size().width() >= callout->boundingRect().width() + p.x());
    } else {
        // The bounding width with the anchor 10 left of the box, measured before the mirror.
        const qreal width = callout->frameRect().width() + 10;
        QCOMPARE(callout->anchor(), QPointF(p.x() - 5, p.y()));
        // For a point at (560, 200) and a frame 110 wide, the width is 120, the anchor (555, 200)
        // and the box starts at 425. Its right edge is then at 535, left of the point.
        QCOMPARE(callout->pos(), QPointF(p.x() - 15 - width, p.y() - 55));
        QVERIFY(callout->mapToParent(callout->frameRect().topRight()).x() < p.x());
    }
}

void tst_QCurvePointCallout::leavingHidesAndEnteringReplaces()
{
    ChartSetUp setUp = chart();
    CalloutHolder holder;
    holder.show(QStringLiteral("first"), setUp.series, QPointF(20, 20));
    QCurvePointCallout* first = holder.callout();
    QCOMPARE(visibleCallouts(*setUp.chart), 1);

    holder.hide();
    // Hiding keeps the same item on the chart and only makes it invisible. The box is replaced
    // when the next text is shown, so the first pointer is not used after that.
    QCOMPARE(holder.callout(), first);
    QVERIFY(!first->isVisible());
    QCOMPARE(calloutsIn(*setUp.chart), 1);

    holder.show(QStringLiteral("second"), setUp.series, QPointF(60, 60));
    QCOMPARE(calloutsIn(*setUp.chart), 1);
    QCOMPARE(visibleCallouts(*setUp.chart), 1);
    QCOMPARE(holder.callout()->text(), QStringLiteral("second"));

    // The box goes with its chart; the holder does not touch it afterwards.
    setUp.view.reset();
    QCOMPARE(holder.callout(), nullptr);
    holder.hide();
}

void tst_QCurvePointCallout::draggedWithTheLeftButtonOnly()
{
    QGraphicsScene scene;
    auto* callout = new QCurvePointCallout();
    // The scene takes ownership of the callout, so the test does not delete it.
    scene.addItem(callout);
    callout->setText(QStringLiteral("drag me"));
    callout->setPos(50, 60);

    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::LeftButton);
    press.setButtons(Qt::LeftButton);
    press.setPos(QPointF(10, 10));
    // Events start out accepted, so the flag is cleared to make the acceptance below the callout's
    // own doing.
    press.setAccepted(false);
    scene.sendEvent(callout, &press);
    QVERIFY(press.isAccepted());

    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    move.setButtons(Qt::LeftButton);
    move.setButtonDownPos(Qt::LeftButton, QPointF(10, 10));
    move.setPos(QPointF(40, 30));
    scene.sendEvent(callout, &move);
    QVERIFY(move.isAccepted());
    // The pointer moved from (10, 10) to (40, 30) within the item, a shift of (30, 20), which
    // takes the box from (50, 60) to (80, 80).
    QCOMPARE(callout->pos(), QPointF(80, 80));

    QGraphicsSceneMouseEvent hover(QEvent::GraphicsSceneMouseMove);
    // A move without a button held is left unaccepted and does not shift the box, although its
    // position differs from the last one.
    hover.setButtons(Qt::NoButton);
    hover.setPos(QPointF(90, 90));
    scene.sendEvent(callout, &hover);
    QVERIFY(!hover.isAccepted());
    QCOMPARE(callout->pos(), QPointF(80, 80));
}

QTEST_MAIN(tst_QCurvePointCallout)
#include "tst_qcurvepointcallout.moc"
