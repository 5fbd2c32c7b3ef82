// The per-analyte grid: places two charts wide, lines in the curves' colours, ranges from the fitted
// points, linear axes for a linear fit, titles that follow renames, redraws of changed analytes only,
// and a hidden grid that draws only when shown or asked for a chart, what a grid drawn at once shows,
// and makes the charts of rows past its size hint only then. A curve without a fit is named with its
// reason in its analyte's box, in the words and look of the single chart's message.

#include "../common/FuzzyCompare.h"
#include "../common/ResultsFixture.h"
#include "AnalyzeExperimentWidget.h"
#include "CAnalytes.h"
#include "Commands.h"
#include "MultiAnalyteCurveWidget.h"
#include "MultiAnalyteExperimentResultsModel.h"
#include "QStandardCurveTreeModel.h"
#include "SingleAnalyteExperimentResultsModel.h"

#include <QChart>
#include <QChartView>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QUndoStack>
#include <QValueAxis>

#include <algorithm>

using namespace TestDocumentFixture;
using Line = MultiAnalyteCurveWidget::CurveLine;

namespace {

const QColor blue(31, 119, 180);
const QColor red(214, 39, 40);

QList<Line> linesOf(const QList<int>& analytes, const QList<QPair<QString, QColor>>& curves, int fit = 0)
{
    QList<Line> lines;
    for (int analyte : analytes) {
        for (const auto& curve : curves)
            lines.append({ curve.first, CCurveFit::FitOption(fit), curve.second, analyte });
    }
    return lines;
}

// The widget of that kind in the box at a grid place, read through the layout: the grid is not
// asked, so draws nothing.
template <typename Widget> Widget* widgetAt(MultiAnalyteCurveWidget& grid, QPoint place)
{
    auto* layout = grid.findChild<QGridLayout*>(QStringLiteral("gridLayout"));
    QLayoutItem* item = layout->itemAtPosition(place.y(), place.x());
    QLayout* box = item ? item->layout() : nullptr;
    for (int i = 0; box && i < box->count(); ++i) {
        if (auto* widget = qobject_cast<Widget*>(box->itemAt(i)->widget()))
            return widget;
    }
    return nullptr;
}

QChart* chartAt(MultiAnalyteCurveWidget& grid, QPoint place)
{
    auto* view = widgetAt<QChartView>(grid, place);
    return view ? view->chart() : nullptr;
}

// What the box of an analyte tells about its fits: empty when it has no message on show.
QString messageOf(MultiAnalyteCurveWidget& grid, int analyteId)
{
    const QLabel* label = widgetAt<QLabel>(grid, grid.placeOf(analyteId));
    return label && !label->isHidden() ? label->text() : QString();
}

bool chartShown(MultiAnalyteCurveWidget& grid, int analyteId)
{
    return !widgetAt<QChartView>(grid, grid.placeOf(analyteId))->isHidden();
}

// The wells of "Standard 1" on plate 1 and of "Standard 2" on plate 2.
QList<CWellLocation> standardWells(const QString& standard)
{
    return standard == standard96() ? block(0, 7, 0, 1) : block(0, 7, 8, 9);
}

// The standard's expected concentrations of the analyte set to 0, as one edit, as in an export whose
// standards carry none.
QUndoCommand* clearConcentrations(CTest& test, const QString& standard, int analyteId)
{
    QUndoCommand* edit = Commands::compositeEdit(QStringLiteral("Clear Concentrations"));
    const int plateId = standard == standard96() ? plate96 : plate384;
    for (const CWellLocation& well : standardWells(standard))
        Commands::setExpectedConcentration(plateId, 0.0, well, test.plates(), analyteId, edit);
    return edit;
}

// Said of a curve whose standards have no concentration, and of one with a single concentration.
QString noConcentration(const QString& standard)
{
    return QStringLiteral("The standard curve %1 (4PL) could not be fitted: its standards have no expected "
                          "concentration above zero. Enter the standards' expected concentrations to see the "
                          "standard curve plot.")
        .arg(standard);
}

QString oneConcentration(const QString& standard)
{
    return QStringLiteral("The standard curve %1 (4PL) could not be fitted: its standards have only one "
                          "distinct expected concentration above zero, and a curve needs two. Enter the "
                          "standards' expected concentrations to see the standard curve plot.")
        .arg(standard);
}

QString number(double value)
{
    return QString::number(value, 'g', 17);
}

// What a chart shows: title, each line's colour and points, each axis' kind, range and title.
QStringList lookOf(QChart* chart)
{
    QStringList look { chart->title() };
    for (QAbstractSeries* series : chart->series()) {
        const auto* line = qobject_cast<QLineSeries*>(series);
        QString points;
        for (const QPointF& point : line->points())
            points += number(point.x()) + QLatin1Char(',') + number(point.y()) + QLatin1Char(' ');
        look << line->color().name() + QLatin1Char(':') + points;
    }
    for (QAbstractAxis* axis : chart->axes()) {
        QString range;
        if (const auto* log = qobject_cast<QLogValueAxis*>(axis))
            range = QStringLiteral("log ") + number(log->min()) + QLatin1Char(' ') + number(log->max());
        else if (const auto* value = qobject_cast<QValueAxis*>(axis))
            range = QStringLiteral("value ") + number(value->min()) + QLatin1Char(' ') + number(value->max());
        look << QString::number(axis->orientation()) + QLatin1Char(' ') + range + QLatin1Char(' ')
                + axis->titleText();
    }
    return look;
}

QList<QPointF> positivePoints(const QList<QPointF>& points)
{
    QList<QPointF> positive;
    for (const QPointF& point : points) {
        if (point.x() > 0.0 && point.y() > 0.0)
            positive.append(point);
    }
    return positive;
}

QList<QLineSeries*> linesIn(QChart* chart)
{
    QList<QLineSeries*> lines;
    for (QAbstractSeries* series : chart->series())
        lines.append(qobject_cast<QLineSeries*>(series));
    return lines;
}

} // namespace

class MultiAnalyteCurveWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void placesTwoWide();
    void rangesFromTheFittedPoints();
    void linearFitGivesLinearAxes();
    void clearKeepsChartsAndPlaces();
    void redrawsOnlyChangedAnalytes();
    void renameRetitlesAtTheNextRefresh();
    void hiddenDrawsWhenShownOrAsked_data();
    void hiddenDrawsWhenShownOrAsked();
    void editWhileHiddenIsDrawnWhenShown();
    void laterRowsWaitWithoutChangingTheSize_data();
    void laterRowsWaitWithoutChangingTheSize();
    void unfittedCurveSaysWhy_data();
    void unfittedCurveSaysWhy();
    void fitMessageFollowsTheFits();
    void pageGridSaysWhatTheSingleChartSays();
};

// Three analytes and two curves: charts at (0, 0), (1, 0) and (0, 1), each with two lines (the third
// analyte has no responses: its chart has its title but no line); rows at least 300 pixels high.
void MultiAnalyteCurveWidgetTest::placesTwoWide()
{
    const auto test = buildTwoPlate();
    const int third = test->analytes()->add(QStringLiteral("IL-10"));
    MultiAnalyteCurveWidget grid(twoPlateExperiment, test);
    const QList<QPair<QString, QColor>> curves { { standard96(), blue }, { standard384(), red } };
    for (const Line& line : linesOf({ il6, tnf, third }, curves))
        grid.placeCurve(line.standardName, line.fit, line.colour, line.analyteId);
    QCOMPARE(grid.placeOf(il6), QPoint(0, 0));
    QCOMPARE(grid.placeOf(tnf), QPoint(1, 0));
    QCOMPARE(grid.placeOf(third), QPoint(0, 1));
    auto* layout = grid.findChild<QGridLayout*>(QStringLiteral("gridLayout"));
    QCOMPARE(layout->rowMinimumHeight(0), 300);
    QCOMPARE(layout->rowMinimumHeight(1), 300);
    for (int analyte : { il6, tnf }) {
        const QList<QLineSeries*> lines = linesIn(grid.chartOf(analyte));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0)->color(), blue);
        QCOMPARE(lines.at(1)->color(), red);
    }
    QCOMPARE(grid.chartOf(third)->title(), QStringLiteral("IL-10"));
    QVERIFY(grid.chartOf(third)->series().isEmpty());
    QVERIFY(!grid.chartOf(il6)->legend()->isVisible());
    // An analyte charted already is drawn at its place; the next new one takes the free place.
    grid.placeCurve(standard96(), CCurveFit::FourPL, blue, il6);
    QCOMPARE(grid.placeOf(il6), QPoint(0, 0));
    const int fourth = test->analytes()->add(QStringLiteral("IL-1b"));
    grid.placeCurve(standard96(), CCurveFit::FourPL, blue, fourth);
    QCOMPARE(grid.placeOf(fourth), QPoint(1, 1));
}

// Log axes over the fitted points: x exactly from the smallest positive to the largest value, y a
// factor 3 (not 10/3) below the smallest positive and above the largest; titles from the response
// label and units.
void MultiAnalyteCurveWidgetTest::rangesFromTheFittedPoints()
{
    const auto test = buildTwoPlate();
    MultiAnalyteCurveWidget grid(twoPlateExperiment, test);
    grid.placeCurve(standard96(), CCurveFit::FourPL, blue, tnf);
    const QList<QPointF> points
        = test->plates()->standardCurve(standard96(), CCurveFit::FourPL, tnf).curvePoints();
    QVERIFY(!points.isEmpty());
    double minX = 1e300, maxX = 0.0, minY = 1e300, maxY = 0.0;
    for (const QPointF& p : points) {
        if (p.x() > 0.0)
            minX = std::min(minX, p.x());
        if (p.y() > 0.0)
            minY = std::min(minY, p.y());
        maxX = std::max(maxX, p.x());
        maxY = std::max(maxY, p.y());
    }
    QChart* chart = grid.chartOf(tnf);
    auto* horizontal = qobject_cast<QLogValueAxis*>(chart->axes(Qt::Horizontal).last());
    auto* vertical = qobject_cast<QLogValueAxis*>(chart->axes(Qt::Vertical).last());
    QVERIFY(horizontal && vertical);
    QCOMPARE(horizontal->base(), 10.0);
    QCOMPARE(horizontal->labelFormat(), QStringLiteral("%g"));
    COMPARE_DOUBLE(horizontal->min(), minX, 1e-12);
    COMPARE_DOUBLE(horizontal->max(), maxX, 1e-12);
    COMPARE_DOUBLE(vertical->min(), minY / 3.0, 1e-12);
    COMPARE_DOUBLE(vertical->max(), maxY * 3.0, 1e-12);
    QCOMPARE(vertical->titleText(), QStringLiteral("Response"));
    QCOMPARE(horizontal->titleText(), QStringLiteral("Concentration (ng/mL)"));
}

void MultiAnalyteCurveWidgetTest::linearFitGivesLinearAxes()
{
    const auto test = buildTwoPlate();
    MultiAnalyteCurveWidget grid(twoPlateExperiment, test);
    grid.placeCurve(standard96(), CCurveFit::FourPL, blue, il6);
    grid.placeCurve(standard384(), CCurveFit::Linear, red, il6);
    QChart* chart = grid.chartOf(il6);
    auto* horizontal = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).last());
    auto* vertical = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).last());
    QVERIFY(horizontal && vertical);
    QCOMPARE(vertical->titleText(), QStringLiteral("Response"));
    // The default axes run exactly over both lines' fitted points, not beyond.
    QList<QPointF> points = test->plates()->standardCurve(standard96(), CCurveFit::FourPL, il6).curvePoints();
    points += test->plates()->standardCurve(standard384(), CCurveFit::Linear, il6).curvePoints();
    const auto [left, right] = std::minmax_element(
        points.cbegin(), points.cend(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    const auto [low, high] = std::minmax_element(
        points.cbegin(), points.cend(), [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    COMPARE_DOUBLE(horizontal->min(), left->x(), 1e-12);
    COMPARE_DOUBLE(horizontal->max(), right->x(), 1e-12);
    COMPARE_DOUBLE(vertical->min(), low->y(), 1e-12);
    COMPARE_DOUBLE(vertical->max(), high->y(), 1e-12);
}

void MultiAnalyteCurveWidgetTest::clearKeepsChartsAndPlaces()
{
    const auto test = buildTwoPlate();
    MultiAnalyteCurveWidget grid(twoPlateExperiment, test);
    grid.showCurves(linesOf({ il6, tnf }, { { standard96(), blue } }));
    QChart* chart = grid.chartOf(tnf);
    grid.clearCharts();
    QCOMPARE(grid.chartOf(tnf), chart);
    QVERIFY(chart->series().isEmpty());
    QCOMPARE(grid.placeOf(tnf), QPoint(1, 0));
    QCOMPARE(chart->title(), tnfName());
    grid.showCurves(linesOf({ il6, tnf }, { { standard96(), blue } }));
    QCOMPARE(chart->series().size(), 1);
}

// A refresh keeps the lines of analytes whose curves, colours, names and units are those drawn; an
// edit of the standard's plate refits its curves, and those analytes are drawn again.
void MultiAnalyteCurveWidgetTest::redrawsOnlyChangedAnalytes()
{
    const auto test = buildTwoPlate();
    MultiAnalyteCurveWidget grid(twoPlateExperiment, test);
    const QList<QPair<QString, QColor>> curves { { standard96(), blue }, { standard384(), red } };
    grid.showCurves(linesOf({ il6, tnf }, curves));
    const QList<QLineSeries*> il6Lines = linesIn(grid.chartOf(il6));
    const QList<QLineSeries*> tnfLines = linesIn(grid.chartOf(tnf));

    grid.showCurves(linesOf({ il6, tnf }, curves));
    QCOMPARE(linesIn(grid.chartOf(il6)), il6Lines);
    QCOMPARE(linesIn(grid.chartOf(tnf)), tnfLines);

    // A new colour for the second curve redraws both analytes' lines.
    grid.showCurves(linesOf({ il6, tnf }, { { standard96(), blue }, { standard384(), Qt::darkGreen } }));
    QVERIFY(linesIn(grid.chartOf(il6)) != il6Lines);
    QCOMPARE(linesIn(grid.chartOf(il6)).at(1)->color(), QColor(Qt::darkGreen));

    // A fit change for one analyte redraws that analyte alone.
    const QList<QLineSeries*> tnfBefore = linesIn(grid.chartOf(tnf));
    QList<Line> lines = linesOf({ il6, tnf }, { { standard96(), blue }, { standard384(), Qt::darkGreen } });
    lines[0].fit = CCurveFit::FivePL;
    const QList<QLineSeries*> il6Before = linesIn(grid.chartOf(il6));
    grid.showCurves(lines);
    QVERIFY(linesIn(grid.chartOf(il6)) != il6Before);
    QCOMPARE(linesIn(grid.chartOf(tnf)), tnfBefore);

    // A changed standard on plate 2 refits its curves: the lines are drawn anew.
    QVERIFY(test->executeCommand(
        Commands::setExpectedConcentration(plate384, 900.0, CWellLocation(0, 8), test->plates(), tnf)));
    const QList<QLineSeries*> tnfAfterEdit = linesIn(grid.chartOf(tnf));
    grid.showCurves(lines);
    QVERIFY(linesIn(grid.chartOf(tnf)) != tnfAfterEdit);
    // No lines for an analyte: its chart stays, empty.
    grid.showCurves(linesOf({ tnf }, curves));
    QVERIFY(grid.chartOf(il6)->series().isEmpty());
}

void MultiAnalyteCurveWidgetTest::renameRetitlesAtTheNextRefresh()
{
    const auto test = buildTwoPlate();
    MultiAnalyteCurveWidget grid(twoPlateExperiment, test);
    const QList<Line> lines = linesOf({ il6, tnf }, { { standard96(), blue } });
    grid.showCurves(lines);
    QVERIFY(test->executeCommand(
        Commands::renameAnalyte(tnfName(), QStringLiteral("TNF alpha"), tnf, test->analytes())));
    QVERIFY(test->executeCommand(Commands::setUnits(tnf, test->analytes(), QStringLiteral("pg/mL"))));
    QCOMPARE(grid.chartOf(tnf)->title(), tnfName());
    grid.showCurves(lines);
    QCOMPARE(grid.chartOf(tnf)->title(), QStringLiteral("TNF alpha"));
    QCOMPARE(
        grid.chartOf(tnf)->axes(Qt::Horizontal).last()->titleText(), QStringLiteral("Concentration (pg/mL)"));
}

void MultiAnalyteCurveWidgetTest::hiddenDrawsWhenShownOrAsked_data()
{
    QTest::addColumn<bool>("showing");
    QTest::newRow("shown") << true;
    QTest::newRow("asked for a chart") << false;
}

// A hidden grid makes and places its charts but leaves them empty until it is shown or asked for a
// chart; it then shows what a grid drawing each line as it is given shows, here with log axes for IL-6
// and linear axes for TNF, whose last line is a linear fit.
void MultiAnalyteCurveWidgetTest::hiddenDrawsWhenShownOrAsked()
{
    QFETCH(bool, showing);
    const auto test = buildTwoPlate();
    QList<Line> lines = linesOf({ il6, tnf }, { { standard96(), blue }, { standard384(), red } });
    lines[3].fit = CCurveFit::Linear;
    MultiAnalyteCurveWidget grid(twoPlateExperiment, test);
    grid.showCurves(lines);
    const QList<QPoint> places { { 0, 0 }, { 1, 0 } };
    for (const QPoint& place : places) {
        QChart* chart = chartAt(grid, place);
        QVERIFY(chart);
        QVERIFY(chart->title().isEmpty());
        QVERIFY(chart->series().isEmpty());
        QVERIFY(chart->axes().isEmpty());
    }

    if (showing)
        grid.show();
    else
        QVERIFY(grid.chartOf(tnf));
    MultiAnalyteCurveWidget drawnAtOnce(twoPlateExperiment, test);
    for (const Line& line : lines) {
        drawnAtOnce.placeCurve(line.standardName, line.fit, line.colour, line.analyteId);
        QVERIFY(!drawnAtOnce.chartOf(line.analyteId)->series().isEmpty());
    }
    QCOMPARE(lookOf(chartAt(grid, places[0])), lookOf(drawnAtOnce.chartOf(il6)));
    QCOMPARE(lookOf(chartAt(grid, places[1])), lookOf(drawnAtOnce.chartOf(tnf)));
    QChart* il6Chart = chartAt(grid, places[0]);
    QCOMPARE(il6Chart->title(), il6Name());
    QCOMPARE(linesIn(il6Chart).at(0)->points(),
        positivePoints(test->plates()->standardCurve(standard96(), CCurveFit::FourPL, il6).curvePoints()));
    QCOMPARE(chartAt(grid, places[1])->title(), tnfName());
    QVERIFY(qobject_cast<QValueAxis*>(chartAt(grid, places[1])->axes(Qt::Horizontal).last()));
}

// A grid on show draws at once; hidden again, a rename, new units and a refit standard refreshed into
// it are drawn only when it is shown again, as a grid given the lines afresh draws them, and the
// analyte whose lines did not change keeps them.
void MultiAnalyteCurveWidgetTest::editWhileHiddenIsDrawnWhenShown()
{
    const auto test = buildTwoPlate();
    const QList<Line> lines = linesOf({ il6, tnf }, { { standard96(), blue }, { standard384(), red } });
    MultiAnalyteCurveWidget grid(twoPlateExperiment, test);
    grid.show();
    grid.showCurves(lines);
    QChart* il6Chart = chartAt(grid, QPoint(0, 0));
    QChart* tnfChart = chartAt(grid, QPoint(1, 0));
    QCOMPARE(tnfChart->series().size(), 2);
    const QStringList tnfBefore = lookOf(tnfChart);
    const QList<QLineSeries*> il6Lines = linesIn(il6Chart);

    grid.hide();
    QVERIFY(test->executeCommand(
        Commands::renameAnalyte(tnfName(), QStringLiteral("TNF alpha"), tnf, test->analytes())));
    QVERIFY(test->executeCommand(Commands::setUnits(tnf, test->analytes(), QStringLiteral("pg/mL"))));
    QVERIFY(test->executeCommand(
        Commands::setExpectedConcentration(plate384, 900.0, CWellLocation(0, 8), test->plates(), tnf)));
    grid.showCurves(lines);
    QCOMPARE(lookOf(tnfChart), tnfBefore);

    grid.show();
    QCOMPARE(tnfChart->title(), QStringLiteral("TNF alpha"));
    QCOMPARE(tnfChart->axes(Qt::Horizontal).last()->titleText(), QStringLiteral("Concentration (pg/mL)"));
    QCOMPARE(linesIn(tnfChart).at(1)->points(),
        positivePoints(test->plates()->standardCurve(standard384(), CCurveFit::FourPL, tnf).curvePoints()));
    MultiAnalyteCurveWidget afresh(twoPlateExperiment, test);
    afresh.showCurves(lines);
    QCOMPARE(lookOf(tnfChart), lookOf(afresh.chartOf(tnf)));
    QCOMPARE(linesIn(il6Chart), il6Lines);
}

void MultiAnalyteCurveWidgetTest::laterRowsWaitWithoutChangingTheSize_data()
{
    QTest::addColumn<int>("analytes");
    QTest::addColumn<bool>("showing");
    QTest::newRow("3 rows, shown") << 6 << true;
    QTest::newRow("15 rows, shown") << 30 << true;
    QTest::newRow("15 rows, asked for a place") << 30 << false;
}

// A hidden grid of many analytes makes the charts of its first rows only, yet has the size hints of a
// grid with every chart made; shown or asked, it makes the others at the same places.
void MultiAnalyteCurveWidgetTest::laterRowsWaitWithoutChangingTheSize()
{
    QFETCH(int, analytes);
    QFETCH(bool, showing);
    const auto test = buildTwoPlate();
    QList<int> ids { il6, tnf };
    for (int extra = 0; ids.size() < analytes; ++extra)
        ids.append(1000 + extra);
    const QList<Line> lines = linesOf(ids, { { standard96(), blue } });

    MultiAnalyteCurveWidget grid(twoPlateExperiment, test);
    grid.showCurves(lines);
    // Every chart made at once: a grid that has handed out a chart draws everything at once.
    MultiAnalyteCurveWidget allMade(twoPlateExperiment, test);
    QVERIFY(!allMade.chartOf(il6));
    allMade.showCurves(lines);
    QCOMPARE(allMade.findChildren<QChartView*>().size(), analytes);

    const int made = int(grid.findChildren<QChartView*>().size());
    QVERIFY2(made < analytes, qPrintable(QString::number(made)));
    QVERIFY(made >= 4);
    QCOMPARE(grid.sizeHint(), allMade.sizeHint());
    QCOMPARE(grid.minimumSizeHint(), allMade.minimumSizeHint());
    auto* area = grid.findChild<QScrollArea*>();
    QCOMPARE(area->sizeHint(), allMade.findChild<QScrollArea*>()->sizeHint());

    if (showing)
        grid.show();
    for (int id : std::as_const(ids)) {
        const QPoint place = grid.placeOf(id);
        QCOMPARE(place, allMade.placeOf(id));
        QCOMPARE(place, QPoint(ids.indexOf(id) % 2, ids.indexOf(id) / 2));
        QVERIFY(chartAt(grid, place));
    }
    QCOMPARE(grid.findChildren<QChartView*>().size(), analytes);
    QCOMPARE(lookOf(chartAt(grid, grid.placeOf(il6))), lookOf(allMade.chartOf(il6)));
}

void MultiAnalyteCurveWidgetTest::unfittedCurveSaysWhy_data()
{
    QTest::addColumn<bool>("secondCurve");
    QTest::addColumn<bool>("shown");
    // TNF-a's standards on plate 1 have no concentration: the only curve has no fit.
    QTest::newRow("no curve fitted, shown") << false << true;
    QTest::newRow("no curve fitted, asked") << false << false;
    // TNF-a's standards on plate 2 have none: the first curve is fitted, the second is not.
    QTest::newRow("one of two fitted, shown") << true << true;
}

// An analyte with a curve that has no fit names it and why in its box: in place of the chart, under
// the analyte's name, when no curve of it is fitted, otherwise above its chart with the fitted lines.
// An analyte whose curves are fitted has its chart alone.
void MultiAnalyteCurveWidgetTest::unfittedCurveSaysWhy()
{
    QFETCH(bool, secondCurve);
    QFETCH(bool, shown);
    const auto test = buildTwoPlate();
    if (secondCurve)
        addSecondCurve(*test);
    const QString unfitted = secondCurve ? standard384() : standard96();
    QVERIFY(test->executeCommand(clearConcentrations(*test, unfitted, tnf)));
    QCOMPARE(test->plates()->standardCurve(unfitted, CCurveFit::FourPL, tnf).fitFailure(),
        CurveFitFailure::NoConcentration);

    QList<QPair<QString, QColor>> curves { { standard96(), blue } };
    if (secondCurve)
        curves.append({ standard384(), red });
    MultiAnalyteCurveWidget grid(secondCurve ? experiment : twoPlateExperiment, test);
    grid.resize(900, 700);
    grid.showCurves(linesOf({ il6, tnf }, curves));
    if (shown) {
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
    }

    QVERIFY(messageOf(grid, il6).isEmpty());
    QVERIFY(chartShown(grid, il6));
    QCOMPARE(linesIn(grid.chartOf(il6)).size(), curves.size());

    const QLabel* label = widgetAt<QLabel>(grid, grid.placeOf(tnf));
    QVERIFY(label);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QChart* chart = grid.chartOf(tnf);
    QCOMPARE(chart->title(), tnfName());
    if (secondCurve) {
        QCOMPARE(messageOf(grid, tnf), noConcentration(standard384()));
        QVERIFY(chartShown(grid, tnf));
        QCOMPARE(linesIn(chart).size(), 1);
        QCOMPARE(linesIn(chart).at(0)->color(), blue);
    } else {
        QCOMPARE(messageOf(grid, tnf), tnfName() + QStringLiteral("\n\n") + noConcentration(standard96()));
        QVERIFY(!chartShown(grid, tnf));
        QVERIFY(chart->series().isEmpty());
    }
    if (!shown)
        return;
    // The message fills the box, or stands above the chart, within the analyte's place.
    const QWidget* view = widgetAt<QChartView>(grid, grid.placeOf(tnf));
    const QWidget* il6View = widgetAt<QChartView>(grid, grid.placeOf(il6));
    QVERIFY(label->isVisible());
    QVERIFY(label->geometry().left() >= il6View->geometry().right());
    // Every word of it has room.
    QVERIFY(label->heightForWidth(label->width()) <= label->height());
    if (secondCurve) {
        QVERIFY(view->isVisible());
        QVERIFY(label->geometry().bottom() < view->geometry().top());
        QVERIFY(view->height() > label->height());
        QCOMPARE(label->width(), view->width());
    } else {
        QVERIFY(!view->isVisible());
        QCOMPARE(label->geometry().top(), il6View->geometry().top());
        QCOMPARE(label->height(), il6View->height());
    }
}

// The message follows the fits through a refresh: another reason is told in its place, and a curve
// fitted again takes the message away and shows its chart.
void MultiAnalyteCurveWidgetTest::fitMessageFollowsTheFits()
{
    const auto test = buildTwoPlate();
    const QList<Line> lines = linesOf({ il6, tnf }, { { standard96(), blue } });
    MultiAnalyteCurveWidget grid(twoPlateExperiment, test);
    grid.show();
    grid.showCurves(lines);
    QVERIFY(messageOf(grid, tnf).isEmpty());
    const QList<QLineSeries*> fitted = linesIn(grid.chartOf(tnf));
    QCOMPARE(fitted.size(), 1);

    QVERIFY(test->executeCommand(clearConcentrations(*test, standard96(), tnf)));
    grid.showCurves(lines);
    QCOMPARE(messageOf(grid, tnf), tnfName() + QStringLiteral("\n\n") + noConcentration(standard96()));
    QVERIFY(!chartShown(grid, tnf));
    QVERIFY(chartShown(grid, il6));

    // The top pair (A1 and its replicate A2) has a concentration again: one is not enough, and the
    // message says so.
    QVERIFY(test->executeCommand(
        Commands::setExpectedConcentration(plate96, 1000.0, CWellLocation(0, 0), test->plates(), tnf)));
    QCOMPARE(test->plates()->byId(plate96)->well(CWellLocation(0, 1)).expectedConcentration(tnf), 1000.0);
    grid.showCurves(lines);
    QCOMPARE(messageOf(grid, tnf), tnfName() + QStringLiteral("\n\n") + oneConcentration(standard96()));

    while (test->undoStack()->canUndo())
        test->undoStack()->undo();
    grid.showCurves(lines);
    QVERIFY(messageOf(grid, tnf).isEmpty());
    QVERIFY(chartShown(grid, tnf));
    MultiAnalyteCurveWidget afresh(twoPlateExperiment, test);
    afresh.showCurves(lines);
    QCOMPARE(lookOf(grid.chartOf(tnf)), lookOf(afresh.chartOf(tnf)));
}

// On the analysis page, the grid of Multi-Analyte mode tells of an analyte what the single chart
// tells of it, in the same look, and the picture of the grid is kept under the build folder.
void MultiAnalyteCurveWidgetTest::pageGridSaysWhatTheSingleChartSays()
{
    const auto test = buildTwoPlate();
    QVERIFY(test->executeCommand(clearConcentrations(*test, standard96(), tnf)));
    auto* curveModel = new QStandardCurveTreeModel(twoPlateExperiment, test);
    AnalyzeExperimentWidget page(twoPlateExperiment, test, curveModel,
        resultsChain<SingleAnalyteExperimentResultsModel>(twoPlateExperiment, test),
        resultsChain<MultiAnalyteExperimentResultsModel>(twoPlateExperiment, test));
    page.resize(1400, 900);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.applyFilterValue(tnfName());
    const auto* single = page.findChild<QLabel*>(QStringLiteral("m_chartFitMsgLabel"));
    QVERIFY(single && single->isVisible());
    QCOMPARE(single->text(), noConcentration(standard96()));

    page.switchToMultiAnalyteMode();
    MultiAnalyteCurveWidget* grid = page.analyteGrid();
    QCOMPARE(page.findChild<QStackedWidget*>(QStringLiteral("m_chartStackedWidget"))->currentWidget(),
        static_cast<QWidget*>(grid));
    QCOMPARE(messageOf(*grid, tnf), tnfName() + QStringLiteral("\n\n") + single->text());
    QVERIFY(messageOf(*grid, il6).isEmpty());
    const QLabel* label = widgetAt<QLabel>(*grid, grid->placeOf(tnf));
    QTest::qWait(0);
    QVERIFY(label->isVisible());
    // In place of the chart, as wide and high as the chart beside it, with room for all its words.
    QCOMPARE(label->size(), widgetAt<QChartView>(*grid, grid->placeOf(il6))->size());
    QVERIFY(label->heightForWidth(label->width()) <= label->height());
    QCOMPARE(label->styleSheet(), single->styleSheet());
    QCOMPARE(label->font(), single->font());
    QCOMPARE(label->alignment(), single->alignment());
    QCOMPARE(label->wordWrap(), single->wordWrap());
    QCOMPARE(label->palette().color(QPalette::WindowText), single->palette().color(QPalette::WindowText));

    const QString folder
        = QDir(QStringLiteral(TOVIRA_BIN_DIR)).absoluteFilePath(QStringLiteral("../screenshots"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(grid->grab().save(QDir(folder).absoluteFilePath(QStringLiteral("analyte_grid_unfitted.png"))));
}

QTEST_MAIN(MultiAnalyteCurveWidgetTest)
#include "tst_multianalytecurvewidget.moc"
