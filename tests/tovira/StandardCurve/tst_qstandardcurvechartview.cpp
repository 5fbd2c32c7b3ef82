// The chart view under real mouse, wheel and key input on the shared test document with two
// curves: drag selection, Control clicks, Alt zoom, the wheel, panning, the hover boxes, markers
// under the LLoQ and fitted lines, and a picture of the whole under the build folder.

#include "../common/TestDocumentFixture.h"
#include "CalloutHolder.h"
#include "FuzzyCompare.h"
#include "QCurvePointCallout.h"
#include "QStandardCurveChart.h"
#include "QStandardCurveChartView.h"
#include "QStandardCurveSeries.h"
#include "QStandardCurveTreeModel.h"
#include "SampleGroupSeries.h"
#include "WellSeries.h"

#include <QDir>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QRubberBand>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace TestDocumentFixture;

// Well locations print as their names in failure messages.
char* toString(const CWellLocation& location)
{
    // QTest::toString returns a newly allocated copy, which the comparison macros delete after
    // printing, so the text outlives the temporary string made here.
    return QTest::toString(location.toString());
}

namespace {

// Works on its own copy of the list. Selections come in the order of clicking and of the curves,
// so both sides of a comparison are sorted first.
QList<CWellLocation> sorted(QList<CWellLocation> wells)
{
    std::sort(wells.begin(), wells.end());
    return wells;
}

// Counts the keys that reach it, to show which ones the view passes on.
class KeyCountingParent : public QWidget
{
public:
    int keys = 0;

protected:
    // Qt hands a key event on to the parent when the child ignores it. The base class is not
    // called, so a key that arrives here is counted and goes no further.
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

} // namespace

// Each test function, and each data row, runs between its own init() and cleanup(), so zoom,
// selection and hidden curves do not carry over from one to the next.
class tst_QStandardCurveChartView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void init();
    void cleanup();

    void dragSelectsTheMarkersInsideTheBand();
    void controlDragAddsAndPlainPressClears();
    void controlClickTogglesOneMarker();
    void altDragZoomsIntoTheBand();
    void wheelZoomsInAndResets();
    void arrowsPanOnlyWhileZoomed_data();
    void arrowsPanOnlyWhileZoomed();
    void zoomOntoTheSelection();
    void nothingToZoomWithoutMarkers();
    void hoverBoxOfAMarker();
    void hoverBoxOfALineAndPicture();
    void markerOnItsLloqLine_data();
    void markerOnItsLloqLine();
    void clickThroughAnotherCurvesFittedLine();

private:
    // The marker's place in the viewport, where the mouse events go.
    QPoint viewportPoint(const QPointF& value, QAbstractSeries* series) const;
    // Mouse and wheel events have to go to the viewport, the child widget that receives them in a
    // graphics view. Keys are sent to the view itself.
    QWidget* viewport() const { return m_view->viewport(); }
    // Synthetic events leave their modifiers as the application's state: end on a plain one.
    void releaseModifiers() { QTest::mouseMove(viewport(), QPoint(5, 5)); }
    void drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers modifiers);
    QList<CWellLocation> selectedWells() const;
    // The wells of every marker whose rounded position in view pixels lies in the last band, sorted.
    QList<CWellLocation> wellsInBand() const;
    // Whether any hover box of the chart is shown.
    bool anyBoxShown() const;
    // Unchecking column 2 of the curve's row takes the curve out of curves() altogether, so index
    // 0 is then the one valid index.
    void hideSecondCurve()
    {
        QVERIFY(m_model->setData(m_model->index(1, 2), int(Qt::Unchecked), Qt::CheckStateRole));
        QCOMPARE(m_chart->curves().size(), 1);
    }

    QSharedPointer<CTest> m_test;
    std::unique_ptr<KeyCountingParent> m_window;
    // The model and the view are children of m_window and die with it. These plain pointers are
    // valid from init() until cleanup() resets the window.
    QStandardCurveTreeModel* m_model = nullptr;
    QStandardCurveChartView* m_view = nullptr;
    QStandardCurveChart* m_chart = nullptr;
};

// Builds document, window, model, view and chart afresh. The window size is fixed because the
// tests work with pixel positions, which follow from the laid-out size of the plot.
void tst_QStandardCurveChartView::init()
{
    m_test = build();
    addSecondCurve(*m_test);
    m_window = std::make_unique<KeyCountingParent>();
    m_window->resize(900, 650);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_model = new QStandardCurveTreeModel(experiment, m_test, m_window.get());
    m_view = new QStandardCurveChartView(m_window.get());
    layout->addWidget(m_view);
    m_chart = new QStandardCurveChart();
    m_chart->setBackgroundRoundness(0);
    m_view->replaceChart(m_chart);
    m_chart->setModel(m_model);
    m_window->show();
    // Positions mapped before the window is shown and laid out would not match the later ones, so
    // the tests start after exposure and after the pending events have run.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCoreApplication::processEvents();
    m_view->setFocus();
}

void tst_QStandardCurveChartView::cleanup()
{
    // Comes first because it needs the viewport. It also covers a test that failed and returned
    // while Control or Alt was still in effect, which would otherwise reach the next test.
    releaseModifiers();
    // The window goes before the document, since its child model was built on m_test.
    m_window.reset();
    m_test.reset();
}

QPoint tst_QStandardCurveChartView::viewportPoint(const QPointF& value, QAbstractSeries* series) const
{
    // Three steps: the value goes through the axes of the series to a chart position, from there
    // to the scene, and then to whole viewport pixels. The result holds for the current zoom, so
    // it must be computed anew after a zoom.
    const QPointF inChart = m_chart->mapToPosition(value, series);
    return m_view->mapFromScene(m_chart->mapToScene(inChart));
}

void tst_QStandardCurveChartView::drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers modifiers)
{
    // The modifiers go with the press and the release, as mouseMove takes none. The stop halfway
    // gives the view a move inside the drag before the final one. Callers that pass a modifier and
    // continue with plain events call releaseModifiers() first.
    QTest::mousePress(viewport(), Qt::LeftButton, modifiers, from);
    QTest::mouseMove(viewport(), (from + to) / 2);
    QTest::mouseMove(viewport(), to);
    QTest::mouseRelease(viewport(), Qt::LeftButton, modifiers, to);
}

QList<CWellLocation> tst_QStandardCurveChartView::selectedWells() const
{
    // The wells are joined curve by curve and not sorted, so a comparison with wellsInBand() needs
    // sorted() around this result.
    QList<CWellLocation> wells;
    for (const QStandardCurveChart::Curve& curve : m_chart->curves())
        wells += curve->selectedWells();
    return wells;
}

QList<CWellLocation> tst_QStandardCurveChartView::wellsInBand() const
{
    // Works out from the marker positions what a drag should have selected, independently of the
    // view's own selection. It goes through all series in seriesList(), because a marker changes
    // series when it is selected and must still be found after the drag.
    QList<CWellLocation> wells;
    for (const QStandardCurveChart::Curve& curve : m_chart->curves()) {
        for (SampleGroupSeries* group : curve->sampleGroupSeries()) {
            for (WellSeries* series : group->seriesList()) {
                for (int i = 0; i < series->count(); ++i) {
                    const QPointF p = m_chart->mapToPosition(series->at(i), series);
                    const QPoint pixel(int(std::lround(p.x())), int(std::lround(p.y())));
                    // The band's geometry can still be read after the release has hidden it.
                    // QRect::contains counts the edges as inside. Point i of a series belongs to
                    // entry i of its wellLocations().
                    if (m_view->rubberBand()->geometry().contains(pixel))
                        wells.append(series->wellLocations().at(i));
                }
            }
        }
    }
    return sorted(wells);
}

bool tst_QStandardCurveChartView::anyBoxShown() const
{
    // A holder may have no box yet, so the pointer is tested before its visibility.
    const auto shown
        = [](const CalloutHolder& holder) { return holder.callout() && holder.callout()->isVisible(); };
    for (const QStandardCurveChart::Curve& curve : m_chart->curves()) {
        if (shown(curve->callout()))
            return true;
        for (const SampleGroupSeries* group : curve->sampleGroupSeries()) {
            if (shown(group->callout()))
                return true;
        }
    }
    return false;
}

void tst_QStandardCurveChartView::dragSelectsTheMarkersInsideTheBand()
{
    // A band around the unknowns of the first plate, rows A and B (250 and 80 pg/mL).
    SampleGroupSeries* unknowns = m_chart->curves().at(0)->sampleGroupSeries().at(2);
    // The positions are taken before the drag: selecting moves markers out of the included series
    // and shifts the indexes. Replicates are neighbours here, so index 0 is A5 and index 2 the
    // first well of row B.
    WellSeries* included = unknowns->includedSeries();
    const QPoint a = viewportPoint(included->at(0), included);
    const QPoint b = viewportPoint(included->at(2), included);
    // The two markers may lie in either order on screen, and normalized() makes topLeft() the real
    // upper left corner. The 4 pixels on each side keep the markers off the edge of the band.
    const QRect band = QRect(a, b).normalized().adjusted(-4, -4, 4, 4);
    drag(band.topLeft(), band.bottomRight(), Qt::NoModifier);

    const QList<CWellLocation> selected = sorted(selectedWells());
    // Compared with the computed set because markers of other groups may lie in the band too. The
    // two checks that follow make sure that the sets are not simply both empty.
    QCOMPARE(selected, wellsInBand());
    QVERIFY(selected.contains(CWellLocation(QStringLiteral("A5"))));
    QVERIFY(selected.contains(CWellLocation(QStringLiteral("B6"))));
    QVERIFY(!m_view->rubberBand()->isVisible());
    // wellsInBand() reads the band's geometry as view pixels, which is right as long as the view
    // is its parent.
    QCOMPARE(m_view->rubberBand()->parentWidget(), m_view);
    QVERIFY(!m_chart->isZoomed());
}

void tst_QStandardCurveChartView::controlDragAddsAndPlainPressClears()
{
    SampleGroupSeries* standards = m_chart->curves().at(0)->sampleGroupSeries().at(0);
    WellSeries* included = standards->includedSeries();
    // Both places are read before the first drag. Once A1 and A2 are selected they leave the
    // included series, and index 2 would then be another well.
    const QPoint top = viewportPoint(included->at(0), included); // A1, A2
    const QPoint next = viewportPoint(included->at(2), included); // B1, B2
    drag(top - QPoint(3, 3), top + QPoint(3, 3), Qt::NoModifier);
    QCOMPARE(m_chart->curves().at(0)->selectedWells().size(), 2);
    // The count tells the cases apart: adding gives 2 + 2 = 4, while replacing the selection would
    // leave 2.
    drag(next - QPoint(3, 3), next + QPoint(3, 3), Qt::ControlModifier);
    QCOMPARE(m_chart->curves().at(0)->selectedWells().size(), 4);
    releaseModifiers();

    // A plain press on empty space clears everything.
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(viewport()->width() - 3, 3));
    QTRY_VERIFY(m_chart->selectedPoints().isEmpty());
}

void tst_QStandardCurveChartView::controlClickTogglesOneMarker()
{
    // C5 and C6 (unknown, 20 pg/mL) share a place; D5 (5 pg/mL) is elsewhere.
    SampleGroupSeries* unknowns = m_chart->curves().at(0)->sampleGroupSeries().at(2);
    // Copies of the values, which stay usable when the markers move between the included and the
    // selected series during the test.
    const QPointF c = unknowns->includedSeries()->at(4);
    const QPointF d = unknowns->includedSeries()->at(6);
    QCOMPARE(unknowns->wellLocation(c), CWellLocation(QStringLiteral("C5")));
    QCOMPARE(unknowns->wellLocation(d), CWellLocation(QStringLiteral("D5")));

    QTest::mouseClick(
        viewport(), Qt::LeftButton, Qt::NoModifier, viewportPoint(c, unknowns->includedSeries()));
    // A click takes one marker even where two share the place, so C5 is selected and C6 is not. A
    // band would take both.
    QTRY_COMPARE(unknowns->selectedWells(), QList<CWellLocation> { CWellLocation(QStringLiteral("C5")) });

    QTest::mouseClick(
        viewport(), Qt::LeftButton, Qt::ControlModifier, viewportPoint(d, unknowns->includedSeries()));
    QTRY_COMPARE(unknowns->selectedWells().size(), 2);
    QCOMPARE(unknowns->selectedWells().last(), CWellLocation(QStringLiteral("D5")));

    // C5 is selected by now, so its marker is drawn by the selected series and the click is aimed
    // there.
    QTest::mouseClick(
        viewport(), Qt::LeftButton, Qt::ControlModifier, viewportPoint(c, unknowns->selectedSeries()));
    QTRY_COMPARE(unknowns->selectedWells(), QList<CWellLocation> { CWellLocation(QStringLiteral("D5")) });
    releaseModifiers();

    // A plain click makes the clicked marker the only selection of the whole chart. C5 went to the end
    // of its series when it was deselected, so the first marker at its place is now its twin C6.
    SampleGroupSeries* standards = m_chart->curves().at(0)->sampleGroupSeries().at(0);
    // Selects a marker of another group, to show that the plain click clears beyond the group it
    // hits.
    standards->selectPoint(standards->includedSeries()->at(0));
    QTest::mouseClick(
        viewport(), Qt::LeftButton, Qt::NoModifier, viewportPoint(c, unknowns->includedSeries()));
    QTRY_COMPARE(unknowns->selectedWells(), QList<CWellLocation> { CWellLocation(QStringLiteral("C6")) });
    QVERIFY(standards->selectedPoints().isEmpty());
}

void tst_QStandardCurveChartView::altDragZoomsIntoTheBand()
{
    auto* x = qobject_cast<QLogValueAxis*>(m_chart->axes(Qt::Horizontal).first());
    // The axis is logarithmic, so its width is measured in decades. Equal numbers of pixels then
    // stand for equal widths.
    const double widthBefore = std::log10(x->max()) - std::log10(x->min());
    const QRectF plot = m_chart->plotArea();
    const QPoint from = m_view->mapFromScene(m_chart->mapToScene(plot.topLeft() + QPointF(100, 50)));
    const QPoint to = m_view->mapFromScene(m_chart->mapToScene(plot.topLeft() + QPointF(300, 200)));
    drag(from, to, Qt::AltModifier);
    releaseModifiers();
    QVERIFY(m_chart->isZoomed());
    // The axis is looked up again, so the test does not depend on the same axis object surviving
    // the zoom.
    x = qobject_cast<QLogValueAxis*>(m_chart->axes(Qt::Horizontal).first());
    const double widthAfter = std::log10(x->max()) - std::log10(x->min());
    // The band is 300 - 100 = 200 pixels wide. In a plot of 800 pixels the axis should keep 200 /
    // 800 = a quarter of its decades.
    COMPARE_DOUBLE(widthAfter / widthBefore, 200.0 / plot.width(), 0.02);
    QVERIFY(m_chart->selectedPoints().isEmpty());

    m_view->zoomReset();
    QVERIFY(!m_chart->isZoomed());
}

void tst_QStandardCurveChartView::wheelZoomsInAndResets()
{
    // The third argument is the pixel delta, left empty, and the fourth the angle delta, where 120
    // is one notch of a common wheel. A new event counts as accepted, so the flag is cleared
    // before sending and read back afterwards.
    const auto wheel = [this](QPoint delta) {
        QWheelEvent event(QPointF(200, 200), m_view->mapToGlobal(QPoint(200, 200)), QPoint(), delta,
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        event.setAccepted(false);
        QCoreApplication::sendEvent(viewport(), &event);
        return event.isAccepted();
    };
    // Sideways turning is accepted but does not zoom. One notch up zooms in, and one notch down
    // returns to the full view.
    QVERIFY(wheel(QPoint(120, 0)));
    QVERIFY(!m_chart->isZoomed());
    QVERIFY(wheel(QPoint(0, 120)));
    QVERIFY(m_chart->isZoomed());
    QVERIFY(wheel(QPoint(0, -120)));
    QVERIFY(!m_chart->isZoomed());
    // With a horizontal part of 30 the chart stays as it is, although the vertical part is a full
    // notch. The event is accepted all the same.
    QVERIFY(wheel(QPoint(30, 120)));
    QVERIFY(!m_chart->isZoomed());
}

void tst_QStandardCurveChartView::arrowsPanOnlyWhileZoomed_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::Orientation>("moves");
    // The sign of the change expected in the axis minimum: up shows higher values, so the minimum
    // rises and the direction is 1.
    QTest::addColumn<int>("direction");
    QTest::newRow("left") << int(Qt::Key_Left) << Qt::Horizontal << -1;
    QTest::newRow("right") << int(Qt::Key_Right) << Qt::Horizontal << 1;
    QTest::newRow("up") << int(Qt::Key_Up) << Qt::Vertical << 1;
    QTest::newRow("down") << int(Qt::Key_Down) << Qt::Vertical << -1;
}

void tst_QStandardCurveChartView::arrowsPanOnlyWhileZoomed()
{
    QFETCH(int, key);
    QFETCH(Qt::Orientation, moves);
    QFETCH(int, direction);
    const auto minimumOf = [this](Qt::Orientation orientation) {
        return qobject_cast<QLogValueAxis*>(m_chart->axes(orientation).first())->min();
    };

    const double before = minimumOf(moves);
    QTest::keyClick(m_view, Qt::Key(key));
    // Without a zoom the arrow changes nothing, and the parent's count of 0 shows that the view
    // still keeps the key to itself.
    QCOMPARE(minimumOf(moves), before);
    QCOMPARE(m_window->keys, 0);

    // An empty rectangle names no area. As nothing is selected here, the view chooses the area
    // itself; with a selection it zooms onto that, as zoomOntoTheSelection() shows.
    m_view->zoomIn(QRect());
    QVERIFY(m_chart->isZoomed());
    const double zoomed = minimumOf(moves);
    const Qt::Orientation other = moves == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal;
    // Read after the zoom, which changes both axes. From here on the key may move just the one
    // named by the row.
    const double otherBefore = minimumOf(other);
    QTest::keyClick(m_view, Qt::Key(key));
    QVERIFY(direction > 0 ? minimumOf(moves) > zoomed : minimumOf(moves) < zoomed);
    QCOMPARE(minimumOf(other), otherBefore);
    QTest::keyClick(m_view, Qt::Key_A);
    QCOMPARE(m_window->keys, 0);
}

void tst_QStandardCurveChartView::zoomOntoTheSelection()
{
    SampleGroupSeries* controls = m_chart->curves().at(0)->sampleGroupSeries().at(1);
    const QPointF marker = controls->includedSeries()->at(0);
    controls->selectPoint(marker);
    // Without a series argument the chart maps through its first series, which gives the same
    // place when the series share their axes.
    const QPointF position = m_chart->mapToPosition(marker);
    const QPoint centre(int(std::lround(position.x())), int(std::lround(position.y())));
    const QRect rect = m_view->selectionRect(m_chart->selectedPoints());
    // One marker gives 10 pixels on each side plus its own: for a centre at 100 the rectangle runs
    // from 90 to 110, which is 21 pixels. The odd size lets QRect::center() return the marker's
    // pixel exactly.
    QCOMPARE(rect.size(), QSize(21, 21));
    QCOMPARE(rect.center(), centre);

    auto* x = qobject_cast<QLogValueAxis*>(m_chart->axes(Qt::Horizontal).first());
    const double decadesBefore = std::log10(x->max() / x->min());
    const double plotWidth = m_chart->plotArea().width();
    m_view->zoomIn(QRect());
    QVERIFY(m_chart->isZoomed());
    QCoreApplication::processEvents();
    // The plot now shows the 21 pixels around the marker, which sits in its middle (a pixel of
    // rounding before the zoom is some 40 after it).
    x = qobject_cast<QLogValueAxis*>(m_chart->axes(Qt::Horizontal).first());
    // The axis shrinks in the ratio of 21 pixels to the plot width. With 5 decades on 840 pixels,
    // 5 * 21 / 840 = 0.125 decades remain.
    COMPARE_DOUBLE(std::log10(x->max() / x->min()), decadesBefore * 21 / plotWidth, 0.05);
    const QPointF after = m_chart->mapToPosition(marker);
    const QRectF plot = m_chart->plotArea();
    // A tenth of the plot is about 2 of the 21 pixels from before the zoom, which leaves room for
    // the rounding of the centre.
    QVERIFY(qAbs(after.x() - plot.center().x()) < plot.width() / 10);
    QVERIFY(qAbs(after.y() - plot.center().y()) < plot.height() / 10);
}

void tst_QStandardCurveChartView::nothingToZoomWithoutMarkers()
{
    // With both curves unchecked no points are left. A given rectangle, an empty one and an Alt
    // drag must then each leave the chart unzoomed.
    QVERIFY(m_model->setData(m_model->index(0, 2), int(Qt::Unchecked), Qt::CheckStateRole));
    QVERIFY(m_model->setData(m_model->index(1, 2), int(Qt::Unchecked), Qt::CheckStateRole));
    QVERIFY(!m_chart->hasPoints());
    m_view->zoomIn(QRect(50, 50, 200, 100));
    QVERIFY(!m_chart->isZoomed());
    m_view->zoomIn(QRect());
    QVERIFY(!m_chart->isZoomed());
    drag(QPoint(50, 50), QPoint(300, 200), Qt::AltModifier);
    QVERIFY(!m_chart->isZoomed());
}

void tst_QStandardCurveChartView::hoverBoxOfAMarker()
{
    // Leaves the first curve alone in the chart, so that nothing of the second lies over the
    // marker.
    hideSecondCurve();
    // Over a marker: the group's box, at once.
    SampleGroupSeries* unknowns = m_chart->curves().at(0)->sampleGroupSeries().at(2);
    const QPointF marker = unknowns->includedSeries()->at(0);
    QTest::mouseMove(viewport(), viewportPoint(marker, unknowns->includedSeries()));
    // The pointer is tested first because the box may not exist before the first hover.
    // QTRY_VERIFY repeats the whole condition until it holds or time runs out.
    QTRY_VERIFY(unknowns->callout().callout() && unknowns->callout().callout()->isVisible());
    QVERIFY(unknowns->callout().callout()->text().startsWith(QStringLiteral("Unknown 1\nA5\nS-01\nX: ")));
    QTest::mouseMove(viewport(), QPoint(viewport()->width() - 5, 5));
    QTRY_VERIFY(!unknowns->callout().callout()->isVisible());
}

void tst_QStandardCurveChartView::hoverBoxOfALineAndPicture()
{
    // Over the fitted line of the second curve: its figures, queued.
    QStandardCurveSeries* second = m_chart->curves().at(1).data();
    // One of the line's own points, so the mouse is on the line as drawn and not beside a straight
    // segment of it.
    const QPointF onLine = second->fittedLine()->at(25);
    QTest::mouseMove(viewport(), viewportPoint(onLine, second->fittedLine()));
    QTRY_VERIFY(second->callout().callout() && second->callout().callout()->isVisible());
    QCOMPARE(second->callout().callout()->text(), second->hoverText());
    QVERIFY(second->hoverText().startsWith(QStringLiteral("Standard 2 (5PL)\nLoD: ")));

    // Taken while the mouse still rests on the line, so the picture includes the hover box.
    const QImage image = m_window->grab().toImage();
    const QString folder = QDir(QStringLiteral(TOVIRA_BIN_DIR)).absoluteFilePath("../screenshots");
    // mkpath also succeeds when the folder is already there, so repeated runs pass and write to
    // the same file name.
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).absoluteFilePath("standard_curve_chart.png");
    QVERIFY(image.save(path));
    qInfo().noquote() << "wrote" << path;
}

void tst_QStandardCurveChartView::markerOnItsLloqLine_data()
{
    QTest::addColumn<bool>("bothCurves");
    QTest::addColumn<int>("curveIndex");
    QTest::newRow("one curve") << false << 0;
    // Both LLoQ lines are drawn after every marker of both curves.
    QTest::newRow("second of two curves") << true << 1;
}

void tst_QStandardCurveChartView::markerOnItsLloqLine()
{
    QFETCH(bool, bothCurves);
    QFETCH(int, curveIndex);
    if (!bothCurves)
        hideSecondCurve();
    QStandardCurveSeries* curve = m_chart->curves().at(curveIndex).data();
    QVERIFY(m_chart->series().contains(curve->lloqLine()));
    // The limit is one of the standards' concentrations: the markers of that level lie on the line.
    const double lloq = curve->standardCurve().lloq();
    SampleGroupSeries* standards = curve->sampleGroupSeries().at(0);
    WellSeries* included = standards->includedSeries();
    QPointF marker;
    for (const QPointF& point : included->points()) {
        // A fuzzy comparison, since the plotted concentration and the limit may differ in their
        // last digits.
        if (qFuzzyCompare(point.x(), lloq)) {
            marker = point;
            break;
        }
    }
    // A null point can stand for "not found" because a logarithmic axis has no place for a
    // concentration of 0.
    QVERIFY2(!marker.isNull(), qPrintable(QStringLiteral("no standard at the LLoQ %1").arg(lloq)));
    const QPoint centre = viewportPoint(marker, included);
    const QPoint onLine = viewportPoint(QPointF(lloq, marker.y()), curve->lloqLine());
    // Shows that the line runs through the marker's own pixel, without which the hover and the
    // click below would prove nothing about a marker under the line.
    QCOMPARE(onLine, centre);
    const CWellLocation well = standards->wellLocation(marker);

    // Hovering its centre shows the marker's box.
    QTest::mouseMove(viewport(), centre);
    QTRY_VERIFY(standards->callout().callout() && standards->callout().callout()->isVisible());
    QVERIFY(standards->callout().callout()->text().startsWith(
        standards->name() + QLatin1Char('\n') + well.toString() + QLatin1Char('\n')));

    // A click selects it (the first well at that place: its replicate shares the point).
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTRY_COMPARE(selectedWells(), QList<CWellLocation> { well });

    // A band pressed beside the marker selects it together with everything else inside.
    drag(centre - QPoint(8, 8), centre + QPoint(8, 8), Qt::NoModifier);
    const QList<CWellLocation> inBand = wellsInBand();
    QVERIFY(inBand.contains(well));
    QCOMPARE(sorted(selectedWells()), inBand);

    // The line itself, away from every marker, neither shows a box nor changes the selection.
    const QPoint lineTop
        = viewportPoint(QPointF(lloq, curve->lloqLine()->at(1).y()), curve->lloqLine()) + QPoint(0, 3);
    // Puts away the box left from the hover above, which would otherwise count as shown.
    m_chart->hideCallouts();
    QTest::mouseMove(viewport(), lineTop);
    // That nothing happens cannot be waited for: QTRY would pass at its first look. The queued
    // events are run first, then the state is checked.
    QCoreApplication::processEvents();
    QCOMPARE(anyBoxShown(), false);
    const QList<CWellLocation> before = selectedWells();
    // Control is held because a plain click on an empty place clears the selection, which would
    // hide whether the line itself had reacted.
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::ControlModifier, lineTop);
    QCoreApplication::processEvents();
    releaseModifiers();
    QCOMPARE(selectedWells(), before);
}

namespace {

// The distance in pixels from a chart position to a line series as drawn, straight segments
// between its points.
qreal distanceToLine(QChart* chart, QLineSeries* line, const QPointF& position)
{
    // Stays at the largest value for a line of fewer than two points, so such a line counts as far
    // from everything.
    qreal nearest = std::numeric_limits<qreal>::max();
    for (int i = 1; i < line->count(); ++i) {
        const QPointF a = chart->mapToPosition(line->at(i - 1), line);
        const QPointF ab = chart->mapToPosition(line->at(i), line) - a;
        const qreal length = QPointF::dotProduct(ab, ab);
        // The share of the segment at which the position projects onto it, held between its ends.
        // For a segment from (0, 0) to (10, 0), the position (4, 3) gives 0.4 and a distance of 3;
        // (13, 4) gives 1.3, cut to 1, and a distance of 5. A segment of no length is treated as
        // its starting point.
        const qreal t
            = length > 0 ? std::clamp(QPointF::dotProduct(position - a, ab) / length, 0.0, 1.0) : 0.0;
        const QPointF d = position - (a + t * ab);
        nearest = std::min(nearest, std::hypot(d.x(), d.y()));
    }
    return nearest;
}

} // namespace

void tst_QStandardCurveChartView::clickThroughAnotherCurvesFittedLine()
{
    // Both standards follow one 4PL, so the second curve's fitted line, drawn after the first
    // curve's markers, runs over them. Take one of them that no marker of the second curve covers.
    QStandardCurveSeries* second = m_chart->curves().at(1).data();
    const auto coveredBySecond = [&](const QPointF& position) {
        for (SampleGroupSeries* group : second->sampleGroupSeries()) {
            for (const QPointF& point : group->allPoints()) {
                const QPointF other = m_chart->mapToPosition(point, group->includedSeries());
                // Both offsets must be under 14 pixels: 13 across and 13 down is covered, 14
                // across at the same height is not.
                if (qAbs(other.x() - position.x()) < 14 && qAbs(other.y() - position.y()) < 14)
                    return true;
            }
        }
        return false;
    };
    SampleGroupSeries* owner = nullptr;
    QPointF marker;
    for (SampleGroupSeries* group : m_chart->curves().at(0)->sampleGroupSeries()) {
        for (const QPointF& point : group->includedSeries()->points()) {
            const QPointF position = m_chart->mapToPosition(point, group->includedSeries());
            // The first match is kept, as !owner stops later ones from replacing it. Under half a
            // pixel means that the line crosses the marker's centre, where the click will go.
            if (!owner && distanceToLine(m_chart, second->fittedLine(), position) < 0.5
                && !coveredBySecond(position)) {
                owner = group;
                marker = point;
            }
        }
    }
    // Fails here if the document has no such marker, before the null pointer would be used.
    QVERIFY(owner);
    const CWellLocation well = owner->wellLocation(marker);
    QTest::mouseClick(
        viewport(), Qt::LeftButton, Qt::NoModifier, viewportPoint(marker, owner->includedSeries()));
    // Covers the wells of both curves, so the click must select the first curve's marker and
    // nothing of the second.
    QTRY_COMPARE(selectedWells(), QList<CWellLocation> { well });
}

// Supplies a main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_QStandardCurveChartView)
#include "tst_qstandardcurvechartview.moc"
