// The per-analyte grid: places two charts wide, lines in the curves' colours, ranges from the fitted
// points, linear axes for a linear fit, titles that follow renames, and redraws of changed analytes only.

#include "../common/FuzzyCompare.h"
#include "../common/ResultsFixture.h"
#include "CAnalytes.h"
#include "Commands.h"
#include "MultiAnalyteCurveWidget.h"

#include <QChart>
#include <QGridLayout>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QTest>
#include <QValueAxis>

#include <cmath>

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

// Log axes over the fitted points: x from the smallest positive to the largest value, y a factor 3
// below the smallest positive and above the largest, both padded; titles from the response label
// and units.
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
    // Each end a twentieth of the span in decades further out.
    const double xMargin = std::pow(10.0, 0.05 * std::log10(maxX / minX));
    const double yMargin = std::pow(10.0, 0.05 * std::log10(maxY * 9.0 / minY));
    COMPARE_DOUBLE(horizontal->min(), minX / xMargin, 1e-12);
    COMPARE_DOUBLE(horizontal->max(), maxX * xMargin, 1e-12);
    COMPARE_DOUBLE(vertical->min(), minY / 3.0 / yMargin, 1e-12);
    COMPARE_DOUBLE(vertical->max(), maxY * 3.0 * yMargin, 1e-12);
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
    QVERIFY(qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).last()));
    QVERIFY(qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).last()));
    QCOMPARE(chart->axes(Qt::Vertical).last()->titleText(), QStringLiteral("Response"));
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

QTEST_MAIN(MultiAnalyteCurveWidgetTest)
#include "tst_multianalytecurvewidget.moc"
