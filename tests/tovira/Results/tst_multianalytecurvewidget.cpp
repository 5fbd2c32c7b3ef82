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
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGridLayout>
#include <QLabel>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QUndoStack>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <memory>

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

// The two-plate document with analytes up to the count, as an export whose standards carry no
// expected concentration gives them: responses on every standard of plate 1, no concentration. The
// last one has IL-6's concentrations and four times its responses, up to 120000: the last row holds a
// fitted box, whose vertical axis reaches past 100000.
QSharedPointer<CTest> buildManyAnalytes(int count)
{
    const auto test = buildTwoPlate();
    CPlates* plates = test->plates();
    const QList<CWellLocation> wells = standardWells(standard96());
    int analyteId = -1;
    for (int n = test->analytes()->count(); n < count; ++n) {
        analyteId = test->analytes()->add(QStringLiteral("Analyte %1").arg(n + 1));
        for (const CWellLocation& well : wells) {
            const double expected = plates->byId(plate96)->well(well).expectedConcentration(il6);
            plates->setResponse(plate96, well, fourPL(il6, expected), analyteId);
        }
    }
    for (const CWellLocation& well : wells) {
        const double expected = plates->byId(plate96)->well(well).expectedConcentration(il6);
        plates->setExpectedConcentration(plate96, well, expected, analyteId);
        plates->setResponse(plate96, well, 4.0 * fourPL(il6, expected), analyteId);
    }
    return test;
}

// What the box of an analyte shows once the layout has shown what it will: its words (empty when none
// are on show) and whether its chart is on show.
QString wordsOnShow(MultiAnalyteCurveWidget& grid, int analyteId)
{
    const QLabel* label = widgetAt<QLabel>(grid, grid.placeOf(analyteId));
    return label && label->isVisible() ? label->text() : QString();
}

bool chartOnShow(MultiAnalyteCurveWidget& grid, int analyteId)
{
    const QChartView* view = widgetAt<QChartView>(grid, grid.placeOf(analyteId));
    return view && view->isVisible();
}

// TNF-a's standards on plate 1 from the top concentration down by the factor (rows A to G, row H the
// blank), responding on a logistic centred on the middle level, so a fit spans six factors.
void spreadStandards(CTest& test, double top, double factor)
{
    CPlates* plates = test.plates();
    const double middle = top / std::pow(factor, 3);
    const double slope = 0.5 / std::log10(factor);
    for (const CWellLocation& well : standardWells(standard96())) {
        const double x = well.row() < 7 ? top / std::pow(factor, well.row()) : 0.0;
        plates->setExpectedConcentration(plate96, well, x, tnf);
        const double response = x > 0.0 ? 20.0 + 59980.0 / (1.0 + std::pow(middle / x, slope)) : 20.0;
        plates->setResponse(plate96, well, response, tnf);
    }
}

// The axis labels drawn on a chart, each with its place in the scene: the number texts beside or
// under the plot area.
QList<QPair<QString, QRectF>> numberLabels(QChart* chart)
{
    QStringList titles { chart->title() };
    for (const QAbstractAxis* axis : chart->axes())
        titles << axis->titleText();
    QList<QPair<QString, QRectF>> labels;
    for (QGraphicsItem* item : chart->scene()->items()) {
        const auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item);
        if (text && text->isVisible() && !titles.contains(text->toPlainText()))
            labels.append({ text->toPlainText(), text->sceneBoundingRect() });
    }
    return labels;
}

// The texts of the axis labels drawn on a chart.
QStringList axisLabelsDrawn(QChart* chart)
{
    QStringList texts;
    for (const auto& label : numberLabels(chart))
        texts << label.first;
    return texts;
}

// The first label that is not a number printed as "%g" prints it; empty when there is none.
QString labelNotPrintedAsNumber(const QStringList& labels)
{
    for (const QString& label : labels) {
        bool isNumber = false;
        const double value = label.toDouble(&isNumber);
        if (!isNumber || label != QString::asprintf("%g", value))
            return label.isEmpty() ? QStringLiteral("(an empty label)") : label;
    }
    return QString();
}

// The analysis page of the two-plate experiment as the analysis area makes it, 1400 by 900, not yet
// shown.
std::unique_ptr<AnalyzeExperimentWidget> pageOf(const QSharedPointer<CTest>& test)
{
    auto* curveModel = new QStandardCurveTreeModel(twoPlateExperiment, test);
    auto page = std::make_unique<AnalyzeExperimentWidget>(twoPlateExperiment, test, curveModel,
        resultsChain<SingleAnalyteExperimentResultsModel>(twoPlateExperiment, test),
        resultsChain<MultiAnalyteExperimentResultsModel>(twoPlateExperiment, test));
    page->resize(1400, 900);
    return page;
}

// Keeps a picture of the widget under the build folder, to be looked at.
bool savePicture(QWidget& widget, const QString& name)
{
    const QDir folder(
        QDir(QStringLiteral(TOVIRA_BIN_DIR)).absoluteFilePath(QStringLiteral("../screenshots")));
    return QDir().mkpath(folder.path()) && widget.grab().save(folder.absoluteFilePath(name + ".png"));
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
    void everyBoxOfEveryRow();
    void axisLabelsWhole_data();
    void axisLabelsWhole();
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
    const std::unique_ptr<AnalyzeExperimentWidget> shown = pageOf(test);
    AnalyzeExperimentWidget& page = *shown;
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

    QVERIFY(savePicture(*grid, QStringLiteral("analyte_grid_unfitted")));
}

// A page of more analytes than one screen holds makes its grid as it makes it for a file: hidden, its
// rows past the first made when Multi-Analyte mode first shows it. Scrolled to the end, every box shows
// the sentence alone for an analyte without a fit and its chart alone for a fitted one; so it stays
// after a switch to single mode and back, and a later change of fit turns a box of the last row over.
// Every axis label of a chart on show is drawn whole.
void MultiAnalyteCurveWidgetTest::everyBoxOfEveryRow()
{
    const int count = 62;
    const auto test = buildManyAnalytes(count);
    const QList<int> ids = test->analytes()->ids();
    QCOMPARE(ids.size(), count);
    const int last = ids.last();
    QVERIFY(test->plates()->standardCurve(standard96(), CCurveFit::FourPL, last).hasFit());
    QCOMPARE(test->plates()->standardCurve(standard96(), CCurveFit::FourPL, ids.at(count - 2)).fitFailure(),
        CurveFitFailure::NoConcentration);
    const std::unique_ptr<AnalyzeExperimentWidget> shown = pageOf(test);
    AnalyzeExperimentWidget& page = *shown;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    MultiAnalyteCurveWidget* grid = page.analyteGrid();
    auto* area = grid->findChild<QScrollArea*>();

    const QSet<int> fitted { il6, tnf, last };
    auto checkEveryBox = [&](const char* when) {
        page.switchToMultiAnalyteMode();
        QTest::qWait(0);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QTest::qWait(0);
        QVERIFY2(area->verticalScrollBar()->maximum() > 0, when);
        QCOMPARE(grid->placeOf(last), QPoint(1, (count - 1) / 2));
        for (int id : ids) {
            const QString name = test->analytes()->byId(id)->name();
            const QString where = QStringLiteral("%1, %2").arg(QString::fromLatin1(when), name);
            QVERIFY2(chartOnShow(*grid, id) == fitted.contains(id), qPrintable(where));
            if (fitted.contains(id)) {
                QVERIFY2(wordsOnShow(*grid, id).isEmpty(), qPrintable(where));
                QCOMPARE(linesIn(grid->chartOf(id)).size(), 1);
            } else {
                QCOMPARE(
                    wordsOnShow(*grid, id), name + QStringLiteral("\n\n") + noConcentration(standard96()));
            }
        }
        // The last row is in sight: the sentence beside the chart, both the height of the row.
        const QWidget* sentence = widgetAt<QLabel>(*grid, grid->placeOf(ids.at(count - 2)));
        const QWidget* chart = widgetAt<QChartView>(*grid, grid->placeOf(last));
        for (const QWidget* box : { sentence, chart }) {
            const QRect inViewport(box->mapTo(area->viewport(), QPoint()), box->size());
            QVERIFY2(area->viewport()->rect().contains(inViewport), when);
        }
        QCOMPARE(sentence->geometry().top(), chart->geometry().top());
        QCOMPARE(sentence->height(), chart->height());
    };
    checkEveryBox("first shown");
    page.switchToSingleAnalyteMode();
    QTest::qWait(0);
    QVERIFY(!grid->isVisible());
    checkEveryBox("shown again");

    // The axes of the last chart show each power of ten in its range, every label whole.
    QChart* lastChart = grid->chartOf(last);
    for (QAbstractAxis* axis : lastChart->axes()) {
        const auto* log = qobject_cast<QLogValueAxis*>(axis);
        QVERIFY(log);
        QVERIFY2(!axis->labelsTruncated(), qPrintable(axis->titleText()));
    }
    const QStringList labels = axisLabelsDrawn(lastChart);
    QVERIFY(!labels.isEmpty());
    const QString notNumber = labelNotPrintedAsNumber(labels);
    QVERIFY2(notNumber.isEmpty(), qPrintable(notNumber));
    // The horizontal axis runs to the top standard, 3000, the vertical one past 100000.
    for (const QString& label : { QStringLiteral("1000"), QStringLiteral("100000") })
        QVERIFY2(labels.contains(label), qPrintable(labels.join(QLatin1Char(' '))));

    // The last analyte's standards lose their concentrations: its box says why, in place of its chart;
    // they get them back: the chart again.
    QVERIFY(test->executeCommand(clearConcentrations(*test, standard96(), last)));
    QTest::qWait(0);
    QVERIFY(!chartOnShow(*grid, last));
    QCOMPARE(wordsOnShow(*grid, last),
        test->analytes()->byId(last)->name() + QStringLiteral("\n\n") + noConcentration(standard96()));
    test->undoStack()->undo();
    QTest::qWait(0);
    QVERIFY(chartOnShow(*grid, last));
    QVERIFY(wordsOnShow(*grid, last).isEmpty());

    QVERIFY(savePicture(*grid, QStringLiteral("analyte_grid_last_row")));
}

void MultiAnalyteCurveWidgetTest::axisLabelsWhole_data()
{
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("width");
    QTest::newRow("3 decades, wide grid") << 3000.0 << 3.0 << 1100;
    QTest::newRow("6 decades, wide grid") << 1e6 << 10.0 << 1100;
    QTest::newRow("6 decades, narrow grid") << 1e6 << 10.0 << 700;
    QTest::newRow("9 decades, wide grid") << 1e6 << 30.0 << 1100;
    QTest::newRow("9 decades, narrow grid") << 1e6 << 30.0 << 700;
}

// Every label of a chart's axes is drawn whole, each power of ten within the range once, and no two
// labels of an axis overlap, however many decades the fit spans in a box of the grid.
void MultiAnalyteCurveWidgetTest::axisLabelsWhole()
{
    QFETCH(double, top);
    QFETCH(double, factor);
    QFETCH(int, width);
    const auto test = buildTwoPlate();
    spreadStandards(*test, top, factor);
    QVERIFY(test->plates()->standardCurve(standard96(), CCurveFit::FourPL, tnf).hasFit());
    MultiAnalyteCurveWidget grid(twoPlateExperiment, test);
    grid.resize(width, 700);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.showCurves(linesOf({ il6, tnf }, { { standard96(), blue } }));
    QTest::qWait(0);
    for (int analyte : { il6, tnf }) {
        QChart* chart = grid.chartOf(analyte);
        QStringList expected;
        for (QAbstractAxis* axis : chart->axes()) {
            QVERIFY2(!axis->labelsTruncated(), qPrintable(axis->titleText()));
            const auto* log = qobject_cast<QLogValueAxis*>(axis);
            QVERIFY(log);
            // The powers of ten strictly inside the range are labelled; one at an end may be.
            for (int power = int(std::floor(std::log10(log->min())));
                 power <= int(std::ceil(std::log10(log->max()))); ++power) {
                const double value = std::pow(10.0, power);
                if (value > log->min() && value < log->max())
                    expected << QString::asprintf("%g", value);
            }
        }
        const QList<QPair<QString, QRectF>> labels = numberLabels(chart);
        QStringList drawn;
        for (const auto& label : labels)
            drawn << label.first;
        const QString notNumber = labelNotPrintedAsNumber(drawn);
        QVERIFY2(notNumber.isEmpty(), qPrintable(notNumber));
        for (const QString& label : std::as_const(expected))
            QVERIFY2(drawn.contains(label),
                qPrintable(label + QLatin1String(" of ") + drawn.join(QLatin1Char(' '))));
        if (analyte == tnf)
            QVERIFY2(drawn.contains(QStringLiteral("100000")), qPrintable(drawn.join(QLatin1Char(' '))));
        for (int i = 0; i < labels.size(); ++i) {
            for (int j = i + 1; j < labels.size(); ++j) {
                QVERIFY2(!labels.at(i).second.intersects(labels.at(j).second),
                    qPrintable(labels.at(i).first + QLatin1Char(' ') + labels.at(j).first));
            }
        }
    }
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(savePicture(grid,
        QStringLiteral("analyte_grid_axes_") + QString(tag).replace(QRegularExpression("[^a-z0-9]+"), "_")));
}

QTEST_MAIN(MultiAnalyteCurveWidgetTest)
#include "tst_multianalytecurvewidget.moc"
