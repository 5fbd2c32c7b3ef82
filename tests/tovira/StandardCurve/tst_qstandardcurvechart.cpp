// The chart of an experiment's curves for one analyte, headless on the shared test document: its
// axes and their exact ranges, the curves it keeps and rebuilds when the curve tree changes, the
// LLoQ lines, and the selection it passes on.

#include "../common/TestDocumentFixture.h"
#include "CStandardCurveTreeItem.h"
#include "ChartImageRenderer.h"
#include "Commands.h"
#include "CurveFittingApi.h"
#include "FuzzyCompare.h"
#include "QStandardCurveChart.h"
#include "QStandardCurveSeries.h"
#include "QStandardCurveTreeModel.h"
#include "SampleGroupSeries.h"
#include "WellSeries.h"

#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>
#include <QValueAxis>

#include <cmath>
#include <limits>

using namespace TestDocumentFixture;

// Well locations print as their names in failure messages.
char* toString(const CWellLocation& location)
{
    // Test macros free the text they get from this function, so it has to be a newly allocated
    // one, which the library's own conversion returns.
    return QTest::toString(location.toString());
}

namespace {

// The factor by which the response axis is widened at each end. It equals 1 / 0.3, which is why
// the expected ranges below are written with 0.3 as well.
constexpr double widening = 10.0 / 3.0;

// The points the chart should range over, gathered without the chart: each plotted well of each
// group of each curve (standards at their expected value, the others read back through the bridge)
// and the fitted curve of the plates manager.
QList<QPointF> expectedPoints(CTest& test, int analyteId)
{
    QList<QPointF> points;
    const CExperimentData* experiment = test.experiments()->byId(TestDocumentFixture::experiment);
    for (int i = 0; i < experiment->curveCount(); ++i) {
        const ExperimentCurve curve = experiment->curves().at(i);
        // An analyte missing from the fit map falls back to option 0.
        const auto fit = CCurveFit::FitOption(curve.fitMap().value(analyteId, 0));
        const StandardCurve fitted = test.plates()->standardCurve(curve.standardName(), fit, analyteId);
        for (const QString& name : curve.sampleGroups()) {
            // The groups of one curve may lie on different plates, so the plate is looked up for
            // each group and not once per curve.
            const CPlateData* plate = test.plates()->byId(test.plates()->plateIdOfGroup(name));
            const CGroupData group = plate->group(name);
            for (const CWellLocation& location : plate->wellsInGroup(group)) {
                const CWellData well = plate->well(location);
                const double y = well.response(analyteId);
                double x = well.expectedConcentration(analyteId);
                if (group.type() != CGroupData::Standard) {
                    // An estimate that is not valid becomes 0 and is then dropped by the check on
                    // positive values, so such a well does not count towards the range. The
                    // standards keep their expected value and need no estimate.
                    const ConcentrationResult result = test.curveFittingApi()->estimateConcentration(
                        well, fitted.curveId(), analyteId, false);
                    x = result.valid ? result.value : 0.0;
                }
                // A logarithmic axis has no place for zero or negative values, so both coordinates
                // must be positive. A value that is not a number fails the comparison and is
                // dropped too.
                if (x > 0 && y > 0)
                    points.append(QPointF(x, y));
            }
        }
        // The fitted points are added unfiltered. Deciding which of their coordinates count is
        // left to the range function below.
        points += fitted.curvePoints();
    }
    return points;
}

// The minima start at the largest double and the maxima at 0, so the first usable coordinate
// replaces them. If none is usable they stay as they are, which marks an empty range.
struct Range
{
    double minX = std::numeric_limits<double>::max();
    double maxX = 0;
    double minY = std::numeric_limits<double>::max();
    double maxY = 0;
};

Range rangeOf(const QList<QPointF>& points)
{
    Range range;
    for (const QPointF& p : points) {
        // Each coordinate is judged on its own, so a point with an unusable response still
        // contributes its concentration, and the other way round.
        if (p.x() > 0)
            range.minX = qMin(range.minX, p.x());
        if (std::isfinite(p.x()))
            range.maxX = qMax(range.maxX, p.x());
        if (p.y() > 0)
            range.minY = qMin(range.minY, p.y());
        // The limit is strict: a response of exactly 1e23 no longer raises the maximum. A response
        // that is not a number fails this comparison as well.
        if (p.y() < 1e23)
            range.maxY = qMax(range.maxY, p.y());
    }
    return range;
}

// Gives null unless there is exactly one axis in that direction and it is logarithmic, so a
// leftover second axis shows up as a failure just like an axis of the wrong kind.
QLogValueAxis* logAxis(QChart& chart, Qt::Orientation orientation)
{
    const QList<QAbstractAxis*> axes = chart.axes(orientation);
    return axes.size() == 1 ? qobject_cast<QLogValueAxis*>(axes.first()) : nullptr;
}

// Seventeen significant digits are enough to tell any two doubles apart, so equal texts mean equal
// coordinates. The value 0.1, for instance, prints as 0.10000000000000001.
QString pointsText(const QList<QPointF>& points)
{
    QStringList texts;
    for (const QPointF& point : points)
        texts.append(
            QString::number(point.x(), 'g', 17) + QLatin1Char(' ') + QString::number(point.y(), 'g', 17));
    return texts.join(QStringLiteral(", "));
}

// Includes whether each entry is visible, since a marker that exists but is hidden would otherwise
// read the same as one that is shown.
QString legendText(QChart& chart, QAbstractSeries* series)
{
    QStringList texts;
    const QList<QLegendMarker*> markers = chart.legend()->markers(series);
    for (const QLegendMarker* marker : markers)
        texts.append(
            marker->label() + (marker->isVisible() ? QStringLiteral(" shown") : QStringLiteral(" hidden")));
    return texts.join(QStringLiteral(", "));
}

// Everything the chart draws, line by line: its axes and their ranges, and for each curve its lines
// and the points, wells, labels, colours and legend entries of each group's series.
QStringList drawing(QStandardCurveChart& chart)
{
    // The whole drawing is turned into text, so two charts built from different objects can be
    // compared with one list comparison, and a failure names the first line that differs.
    QStringList lines { QStringLiteral("%1 series").arg(chart.series().size()), chart.title() };
    const QList<QAbstractAxis*> axes = chart.axes();
    for (const QAbstractAxis* axis : axes) {
        const auto* log = qobject_cast<const QLogValueAxis*>(axis);
        const auto* value = qobject_cast<const QValueAxis*>(axis);
        // The ends of the axis are passed as one point, so they are printed with the same full
        // precision as the plotted values.
        lines.append(axis->titleText() + QLatin1Char(' ')
            + (log          ? pointsText({ QPointF(log->min(), log->max()) })
                    : value ? pointsText({ QPointF(value->min(), value->max()) })
                            : QStringLiteral("other")));
    }
    const QList<QStandardCurveChart::Curve> curves = chart.curves();
    for (const QStandardCurveChart::Curve& curve : curves) {
        QLineSeries* line = curve->fittedLine();
        lines.append(line->name() + QLatin1Char(' ') + line->pen().color().name() + QLatin1Char(' ')
            + legendText(chart, line) + QStringLiteral(": ") + pointsText(line->points()));
        QLineSeries* lloq = curve->lloqLine();
        // The LLoQ line exists even when it is not on the chart, so it is listed only if it
        // belongs to this chart.
        if (lloq->chart() == &chart)
            lines.append(QStringLiteral("LLoQ ") + lloq->pen().color().name() + QStringLiteral(": ")
                + pointsText(lloq->points()));
        const QList<SampleGroupSeries*> groups = curve->sampleGroupSeries();
        for (const SampleGroupSeries* group : groups) {
            lines.append(group->name() + QLatin1Char(' ') + group->color().name() + QLatin1Char(' ')
                + legendText(chart, group->includedSeries()));
            const QList<WellSeries*> states = group->seriesList();
            for (const WellSeries* series : states) {
                QStringList wells;
                for (const CWellLocation& location : series->wellLocations())
                    wells.append(location.toString());
                // The colour is written with its alpha value, so series that differ only in
                // transparency read differently. Wells, labels and points follow in series order,
                // so a changed order counts as a difference too.
                lines.append(QStringLiteral("  ") + series->brush().color().name(QColor::HexArgb)
                    + QLatin1Char(' ')
                    + (series->chart() == &chart ? QStringLiteral("on chart") : QStringLiteral("off chart"))
                    + QStringLiteral(": ") + wells.join(QLatin1Char(' ')) + QStringLiteral(" / ")
                    + series->labels().join(QLatin1Char(' ')) + QStringLiteral(" / ")
                    + pointsText(series->points()));
            }
        }
    }
    return lines;
}

enum class Edit { SampleId, UnknownExcluded, StandardExcluded, Fit, Analyte };

// Makes a new command for the caller to execute, and gives null for the analyte case, which is a
// change of the model and not of the test. The caller has to handle that case before asking for a
// command.
QUndoCommand* command(Edit edit, CTest& test)
{
    const CWellLocation unknownWell(QStringLiteral("A5"));
    switch (edit) {
    case Edit::SampleId:
        return Commands::setSampleId(plate96, QStringLiteral("Patient 7"), unknownWell, test.plates());
    case Edit::UnknownExcluded:
        return Commands::selectOutliers(plate96, { { unknownWell, true } }, test.plates(), il6);
    case Edit::StandardExcluded:
        // C1 belongs to the standard, so excluding it changes the fit itself and not just the
        // marker of one well.
        return Commands::selectOutliers(
            plate96, { { CWellLocation(QStringLiteral("C1")), true } }, test.plates(), il6);
    case Edit::Fit:
        // The second curve starts with a 5PL fit for IL-6, so 4PL for both analytes is a real
        // change for the analyte shown.
        return Commands::replaceStandardCurve(experiment, test.experiments(), 1, standard384(),
            { { il6, CCurveFit::FourPL }, { tnf, CCurveFit::FourPL } }, secondCurveColor(), true);
    case Edit::Analyte:
        break;
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Edit)

class tst_QStandardCurveChart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    void init();
    void cleanup();

    void pointBounds_data();
    void pointBounds();
    void logRanges_data();
    void logRanges();
    void logAxesRangeOverEveryPoint_data();
    void logAxesRangeOverEveryPoint();
    void dataReachesThePlotEnds_data();
    void dataReachesThePlotEnds();
    void curvesLinesAndLegend();
    void lloqLinesSpanTheFinalRange();
    void linearCurveGivesLinearAxes();
    void responsesOf1e23AndAboveDoNotWiden();
    void rebuildsOnlyWhatChanged();
    void editAndUndoDrawAsBuiltAfresh_data();
    void editAndUndoDrawAsBuiltAfresh();
    void hiddenRowsLeaveTheChart();
    void noVisibleCurveKeepsTheRange();
    void emptyExperimentAndNoAnalytes();
    void unitsAndLloqSwitch();
    void resultsRowSelectsItsMarker();
    void addAndRemoveCurves();

private:
    QSharedPointer<CTest> m_test;
    // Owned by the fixture and deleted by hand in the cleanup, because the chart only refers to
    // it.
    QStandardCurveTreeModel* m_model = nullptr;
    std::unique_ptr<QStandardCurveChart> m_chart;
};

// The chart is left without a model, so each test can first alter the document, choose an analyte
// or attach a spy, and then set the model.
void tst_QStandardCurveChart::init()
{
    m_test = build();
    addSecondCurve(*m_test);
    m_model = new QStandardCurveTreeModel(experiment, m_test);
    m_chart = std::make_unique<QStandardCurveChart>();
}

void tst_QStandardCurveChart::cleanup()
{
    // Taken down in reverse order of dependence: the chart refers to the model and the model to
    // the document, so each goes before what it uses.
    m_chart.reset();
    delete m_model;
    m_test.reset();
}

void tst_QStandardCurveChart::pointBounds_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QList<double>>("bounds"); // maxX, maxY, minX, minY
    const double big = std::numeric_limits<double>::max();
    // Without points the results are the starting values, with the minima above the maxima. A
    // caller can recognise from this that there is nothing to range over.
    QTest::newRow("none") << QList<QPointF>() << QList<double> { 0, 0, big, big };
    QTest::newRow("plain") << QList<QPointF> { { 2, 30 }, { 0.5, 400 }, { 8, 5 } }
                           << QList<double> { 8, 400, 0.5, 5 };
    QTest::newRow("zero and negative")
        << QList<QPointF> { { 0, -3 }, { -2, 0 }, { 4, 9 } } << QList<double> { 4, 9, 4, 9 };
    // The two huge responses are left out, but their points still count for the concentration: 1
    // remains the smallest although its response is 1e23.
    QTest::newRow("1e23 and above") << QList<QPointF> { { 1, 1e23 }, { 2, 5e24 }, { 3, 7 } }
                                    << QList<double> { 3, 7, 1, 7 };
    QTest::newRow("not a number") << QList<QPointF> { { std::nan(""), std::nan("") }, { 3, 7 } }
                                  << QList<double> { 3, 7, 3, 7 };
    // The infinite concentration is ignored while the response 9 of the same point becomes the
    // maximum.
    QTest::newRow("infinite concentration")
        << QList<QPointF> { { std::numeric_limits<double>::infinity(), 9 }, { 3, 7 } }
        << QList<double> { 3, 9, 3, 7 };
}

void tst_QStandardCurveChart::pointBounds()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(QList<double>, bounds);
    // The outputs start at -1, which no row expects, so a bound that the function failed to write
    // would be noticed.
    double maxX = -1;
    double maxY = -1;
    double minX = -1;
    double minY = -1;
    QStandardCurveChart::pointBounds(points, maxX, maxY, minX, minY);
    QCOMPARE((QList<double> { maxX, maxY, minX, minY }), bounds);
}

void tst_QStandardCurveChart::logRanges_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QList<double>>("ranges"); // minX, maxX, minY, maxY, starting from 2, 20, 3, 30
    QTest::newRow("nothing keeps the ranges") << QList<QPointF>() << QList<double> { 2, 20, 3, 30 };
    // The concentrations are zero or negative and the only positive response lies above the limit,
    // so neither axis has a usable value and both keep their range.
    QTest::newRow("nothing positive keeps the ranges")
        << QList<QPointF> { { 0, 0 }, { -1, 5e23 } } << QList<double> { 2, 20, 3, 30 };
    // A single concentration would give an axis of no length, so here it is widened as well: 10
    // becomes 3 to 33.3. The response 300 becomes 90 to 1000.
    QTest::newRow("one point") << QList<QPointF> { { 10, 300 } } << QList<double> { 3, 100.0 / 3, 90, 1000 };
    QTest::newRow("equal values") << QList<QPointF> { { 10, 300 }, { 10, 300 } }
                                  << QList<double> { 3, 100.0 / 3, 90, 1000 };
    // With distinct concentrations the ends 0.75 and 10000 are kept exactly, and only the
    // responses are widened, to 35.1 and about 99507.
    QTest::newRow("a spread") << QList<QPointF> { { 0.75, 117 }, { 10000, 29852 } }
                              << QList<double> { 0.75, 10000, 117 * 0.3, 29852 / 0.3 };
    // Four decades of concentration: exactly those, without widening; the responses 0.3 times wider.
    QTest::newRow("four decades") << QList<QPointF> { { 1, 10 }, { 10000, 1000 } }
                                  << QList<double> { 1, 10000, 3, 10000.0 / 3 };
    // A response of 1e23 does not count, nor a concentration of 0; each coordinate counts on its own.
    QTest::newRow("huge response and zero concentration") << QList<QPointF> { { 0, 50 }, { 2, 1e23 },
        { 4, 20 }, { 8, 40 } } << QList<double> { 2, 8, 6, 500.0 / 3 };
}

void tst_QStandardCurveChart::logRanges()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(QList<double>, ranges);
    // The ranges passed in are both input and output: they are what remains when the points give
    // nothing to range over.
    double minX = 2;
    double maxX = 20;
    double minY = 3;
    double maxY = 30;
    QStandardCurveChart::logRanges(points, widening, minX, maxX, minY, maxY);
    const QList<double> actual { minX, maxX, minY, maxY };
    const QString mismatch = TestCompare::firstMismatch(actual, ranges, 1e-12, 1e-12);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // Holds in each row, also for a single point and for no points, because a logarithmic axis
    // needs two different ends.
    QVERIFY(minX < maxX && minY < maxY);
}

void tst_QStandardCurveChart::logAxesRangeOverEveryPoint_data()
{
    QTest::addColumn<int>("analyte");
    QTest::newRow("IL-6") << il6;
    QTest::newRow("TNF-a") << tnf;
}

void tst_QStandardCurveChart::logAxesRangeOverEveryPoint()
{
    QFETCH(int, analyte);
    // The analyte is chosen before the chart sees the model, so the chart is built for it at once
    // and not switched over.
    m_model->setAnalyteId(analyte);
    m_chart->setModel(m_model);

    QLogValueAxis* x = logAxis(*m_chart, Qt::Horizontal);
    QLogValueAxis* y = logAxis(*m_chart, Qt::Vertical);
    QVERIFY(x && y);
    QCOMPARE(x->alignment(), Qt::AlignBottom);
    QCOMPARE(y->alignment(), Qt::AlignLeft);
    for (QLogValueAxis* axis : { x, y }) {
        QCOMPARE(axis->base(), 10.0);
        QCOMPARE(axis->labelFormat(), QStringLiteral("%g"));
        // Minus one leaves the number of minor ticks to the axis.
        QCOMPARE(axis->minorTickCount(), -1);
    }
    const Range range = rangeOf(expectedPoints(*m_test, analyte));
    // The concentration ends are met exactly while the response ends are moved out by 10/3. The
    // expected values were gathered without asking the chart, so an error in the chart cannot hide
    // in them.
    COMPARE_DOUBLE(x->min(), range.minX, 1e-12);
    COMPARE_DOUBLE(x->max(), range.maxX, 1e-12);
    COMPARE_DOUBLE(y->min(), range.minY / widening, 1e-12);
    COMPARE_DOUBLE(y->max(), range.maxY * widening, 1e-12);

    QCOMPARE(y->titleText(), QStringLiteral("Response"));
    QCOMPARE(x->titleText(),
        analyte == il6 ? QStringLiteral("Concentration (pg/mL)") : QStringLiteral("Concentration (ng/mL)"));
    QCOMPARE(m_chart->title(), analyte == il6 ? il6Name() : tnfName());

    // Every series on the chart is on both axes and shows only what a logarithmic axis can.
    for (QAbstractSeries* series : m_chart->series()) {
        // A series missing from one of the axes would be drawn on a scale of its own, so both
        // attachments are checked.
        QCOMPARE(series->attachedAxes().size(), 2);
        for (const QPointF& point : qobject_cast<QXYSeries*>(series)->points())
            QVERIFY(point.x() > 0 && point.y() > 0);
    }
}

void tst_QStandardCurveChart::dataReachesThePlotEnds_data()
{
    QTest::addColumn<int>("analyte");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("picture"); // laid out without margins, as the report pictures are
    QTest::newRow("window, IL-6") << il6 << QSize(800, 450) << false;
    QTest::newRow("window, TNF-a") << tnf << QSize(640, 360) << false;
    QTest::newRow("workbook picture, IL-6") << il6 << QSize(400, 225) << true;
    QTest::newRow("workbook picture, TNF-a") << tnf << QSize(400, 225) << true;
    QTest::newRow("PDF picture, TNF-a") << tnf << QSize(523, 294) << true;
}

// On screen and in the report pictures alike, the smallest positive and the largest concentration
// plotted lie on the plot's left and right ends, and the smallest and largest response a factor 10/3
// inside its bottom and top.
void tst_QStandardCurveChart::dataReachesThePlotEnds()
{
    QFETCH(int, analyte);
    QFETCH(QSize, size);
    QFETCH(bool, picture);
    m_model->setAnalyteId(analyte);
    m_chart->setModel(m_model);
    // The chart passes into the view's ownership, so the fixture's pointer is empty from here on
    // and the raw pointer is used instead. The cleanup then has no chart to delete.
    QStandardCurveChart* chart = m_chart.get();
    // Made with the chart: a view made without one owns a default chart that setChart lets go.
    QChartView view(m_chart.release());
    if (picture) {
        // Rendering also lays the chart out at the picture's size, so the plot area read below is
        // the one in the picture.
        QVERIFY(!ChartImageRenderer().renderChartView(&view, size).isNull());
    } else {
        view.resize(size);
        view.show();
        // The plot area is only final once the window is up, so the test waits for it before
        // reading positions.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    const QRectF plot = chart->plotArea();
    // Guards against a chart that was not laid out, in which all positions would fall together and
    // the comparisons would say nothing.
    QVERIFY(plot.width() > 100 && plot.height() > 50);

    // The LLoQ lines are left out on purpose: they run over the full height of the plot and would
    // hide the gap to the data at the bottom and top.
    QList<QXYSeries*> plotted;
    for (const QStandardCurveChart::Curve& curve : chart->curves()) {
        plotted.append(curve->fittedLine());
        for (SampleGroupSeries* group : curve->sampleGroupSeries()) {
            for (WellSeries* series : group->seriesList())
                plotted.append(series);
        }
    }
    // Each extreme starts at the opposite end of the plot, so the first mapped point pulls it in.
    double left = plot.right();
    double right = plot.left();
    double top = plot.bottom();
    double bottom = plot.top();
    for (QXYSeries* series : std::as_const(plotted)) {
        for (const QPointF& point : series->points()) {
            const QPointF at = chart->mapToPosition(point, series);
            left = qMin(left, at.x());
            right = qMax(right, at.x());
            top = qMin(top, at.y());
            bottom = qMax(bottom, at.y());
        }
    }
    const Range range = rangeOf(expectedPoints(*m_test, analyte));
    // The axis spans log10(maxY * w * w / minY) decades, w being the widening, and each margin
    // takes log10(w) of them. With responses from 117 to 29852 that is 0.523 of 3.453 decades, so
    // a plot 200 high has margins of about 30.3.
    const double widened
        = plot.height() * std::log10(widening) / std::log10(range.maxY * widening * widening / range.minY);
    // Within a hundredth of a pixel: the mapping is linear in the logarithm.
    COMPARE_DOUBLE_ABS(left, plot.left(), 1e-2);
    COMPARE_DOUBLE_ABS(right, plot.right(), 1e-2);
    // Pixels grow downwards, so the smallest y position belongs to the largest response.
    COMPARE_DOUBLE_ABS(top - plot.top(), widened, 1e-2);
    COMPARE_DOUBLE_ABS(plot.bottom() - bottom, widened, 1e-2);
}

void tst_QStandardCurveChart::curvesLinesAndLegend()
{
    m_chart->setModel(m_model);
    const QList<QStandardCurveChart::Curve> curves = m_chart->curves();
    QCOMPARE(curves.size(), 2);
    QCOMPARE(curves.at(0)->fittedLine()->name(), QStringLiteral("Standard 1 (4PL)"));
    QCOMPARE(curves.at(1)->fittedLine()->name(), QStringLiteral("Standard 2 (5PL)"));
    QCOMPARE(curves.at(0)->fittedLine()->count(), 50);
    QCOMPARE(curves.at(0)->fittedLine()->color(), QColor(31, 119, 180));
    QCOMPARE(curves.at(1)->fittedLine()->color(), secondCurveColor());

    // Four series for each of the three groups of each curve, the fitted and the LLoQ line.
    QCOMPARE(m_chart->series().size(), 2 * (3 * 4 + 2));
    for (const QStandardCurveChart::Curve& curve : curves) {
        QCOMPARE(curve->sampleGroupSeries().size(), 3);
        for (SampleGroupSeries* group : curve->sampleGroupSeries()) {
            for (WellSeries* series : group->seriesList())
                QCOMPARE(series->chart(), m_chart.get());
        }
        // The group colours of the experiment, not the kind's default.
        QCOMPARE(curve->sampleGroupSeries().at(0)->color(),
            curve == curves.at(0)
                ? m_test->experiments()->byId(experiment)->sampleGroupColor(0, standard96())
                : m_test->experiments()->byId(experiment)->sampleGroupColor(1, standard384()));
    }
    QVERIFY(m_chart->hasPoints());
    QVERIFY(m_chart->legend()->showToolTips());
    QCOMPARE(m_chart->legend()->markerShape(), QLegend::MarkerShapeRectangle);
}

void tst_QStandardCurveChart::lloqLinesSpanTheFinalRange()
{
    m_chart->setModel(m_model);
    QLogValueAxis* y = logAxis(*m_chart, Qt::Vertical);
    for (const QStandardCurveChart::Curve& curve : m_chart->curves()) {
        // The limit is read from the plates manager with the curve's own fit option, so it does
        // not depend on what the chart has drawn.
        const double lloq
            = m_test->plates()
                  ->standardCurve(curve->standardName(), CCurveFit::FitOption(curve->fitOption()), il6)
                  .lloq();
        // The rest of the loop needs a positive limit, because a logarithmic axis could not show
        // the line otherwise.
        QVERIFY(lloq > 0);
        QLineSeries* line = curve->lloqLine();
        // The ends are compared exactly with the axis, so the line has to be placed after the
        // range is settled. Placed earlier, it would stop short of the plot's edge or reach past
        // it.
        QCOMPARE(line->points(), (QList<QPointF> { QPointF(lloq, y->min()), QPointF(lloq, y->max()) }));
        QCOMPARE(line->pen().style(), Qt::DashLine);
        QCOMPARE(line->color(), curve->fittedLine()->color());
        QCOMPARE(line->chart(), m_chart.get());
        QCOMPARE(line->attachedAxes().size(), 2);
        // The legend has an entry for the line, but a hidden one, so a curve is named once.
        QVERIFY(!m_chart->legend()->markers(line).first()->isVisible());
    }
}

void tst_QStandardCurveChart::linearCurveGivesLinearAxes()
{
    m_chart->setModel(m_model);
    // Confirms the starting point: the chart does change from logarithmic to linear axes below.
    QVERIFY(logAxis(*m_chart, Qt::Horizontal));
    // Only the second curve and only IL-6 become linear. One linear curve is enough to turn the
    // axes shared by both curves.
    m_test->experiments()->replaceCurve(experiment, 1, standard384(),
        { { il6, CCurveFit::Linear }, { tnf, CCurveFit::FourPL } }, secondCurveColor(), true);
    QCOMPARE(m_chart->curves().at(1)->fitOption(), int(CCurveFit::Linear));
    const QList<QAbstractAxis*> horizontal = m_chart->axes(Qt::Horizontal);
    const QList<QAbstractAxis*> vertical = m_chart->axes(Qt::Vertical);
    // Exactly one axis in each direction, so the logarithmic ones have been taken off and not just
    // joined by linear ones.
    QCOMPARE(horizontal.size(), 1);
    QCOMPARE(vertical.size(), 1);
    QVERIFY(qobject_cast<QValueAxis*>(horizontal.first()));
    QVERIFY(qobject_cast<QValueAxis*>(vertical.first()));
    QCOMPARE(vertical.first()->titleText(), QStringLiteral("Response"));
    QCOMPARE(horizontal.first()->titleText(), QStringLiteral("Concentration (pg/mL)"));
    for (const QStandardCurveChart::Curve& curve : m_chart->curves())
        QCOMPARE(curve->fittedLine()->count(), 50);
    // The LLoQ line still spans the vertical axis (a Linear fit computes none).
    const auto* axis = qobject_cast<QValueAxis*>(vertical.first());
    const QList<QPointF> lloq = m_chart->curves().at(0)->lloqLine()->points();
    QCOMPARE(lloq.size(), 2);
    QCOMPARE(lloq.at(0).y(), axis->min());
    QCOMPARE(lloq.at(1).y(), axis->max());

    // The linear axes run exactly over the points of the chart's series, not beyond.
    Range bounds { std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
        std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest() };
    for (QAbstractSeries* series : m_chart->series()) {
        for (const QPointF& point : qobject_cast<QXYSeries*>(series)->points()) {
            bounds.minX = qMin(bounds.minX, point.x());
            bounds.maxX = qMax(bounds.maxX, point.x());
            bounds.minY = qMin(bounds.minY, point.y());
            bounds.maxY = qMax(bounds.maxY, point.y());
        }
    }
    const auto* concentration = qobject_cast<QValueAxis*>(horizontal.first());
    QVERIFY(bounds.minX < bounds.maxX && bounds.minY < bounds.maxY);
    COMPARE_DOUBLE(concentration->min(), bounds.minX, 1e-12);
    COMPARE_DOUBLE(concentration->max(), bounds.maxX, 1e-12);
    COMPARE_DOUBLE(axis->min(), bounds.minY, 1e-12);
    COMPARE_DOUBLE(axis->max(), bounds.maxY, 1e-12);
}

void tst_QStandardCurveChart::responsesOf1e23AndAboveDoNotWiden()
{
    // Set before the model, so the chart is built with the huge response already in the document.
    m_test->plates()->setResponse(plate96, CWellLocation(QStringLiteral("H1")), 5e23, il6);
    m_chart->setModel(m_model);
    const QList<QPointF> points = expectedPoints(*m_test, il6);
    // As long as the expected concentration is 0 the well is not plotted, and so the huge response
    // does not turn up among the points.
    QVERIFY(
        std::any_of(points.cbegin(), points.cend(), [](const QPointF& p) { return p.y() >= 1e23; }) == false);
    // H1 is the blank (expected 0): give it a concentration so that its marker is plotted.
    m_test->plates()->setExpectedConcentration(plate96, CWellLocation(QStringLiteral("H1")), 2.0, il6);
    const QList<QPointF> withMarker = expectedPoints(*m_test, il6);
    // Makes sure that the huge response is now among the points. Without this the following checks
    // would pass without testing the limit.
    QVERIFY(withMarker.contains(QPointF(2.0, 5e23)));
    const Range range = rangeOf(withMarker);
    QVERIFY(range.maxY < 1e23);
    // If the marker counted, the top of the axis would be about 1.67e24. It stays at the largest
    // response below the limit times 10/3.
    COMPARE_DOUBLE(logAxis(*m_chart, Qt::Vertical)->max(), range.maxY * widening, 1e-12);
    COMPARE_DOUBLE(logAxis(*m_chart, Qt::Horizontal)->min(), range.minX, 1e-12);
}

void tst_QStandardCurveChart::rebuildsOnlyWhatChanged()
{
    // Attached before the model is set, so the curves of the first build are recorded as well.
    QSignalSpy added(m_chart.get(), &QStandardCurveChart::standardCurveAdded);
    m_chart->setModel(m_model);
    QCOMPARE(added.count(), 2);
    QCOMPARE(added.at(0).at(0).value<QSharedPointer<QStandardCurveSeries>>(), m_chart->curves().at(0));
    QCOMPARE(added.at(1).at(0).value<QSharedPointer<QStandardCurveSeries>>(), m_chart->curves().at(1));

    // Another analyte: every curve is new.
    added.clear();
    // The copy keeps the old series alive, so a new one cannot be given the same address and be
    // mistaken for the old one.
    const QList<QStandardCurveChart::Curve> il6Curves = m_chart->curves();
    m_model->setAnalyteId(tnf);
    QCOMPARE(added.count(), 2);
    QVERIFY(m_chart->curves().at(0) != il6Curves.at(0));
    QCOMPARE(m_chart->curves().at(0)->analyteId(), tnf);
    QCOMPARE(m_chart->title(), tnfName());

    // The same analyte again rebuilds nothing.
    added.clear();
    const QList<QStandardCurveChart::Curve> tnfCurves = m_chart->curves();
    m_model->setAnalyteId(tnf);
    QCOMPARE(added.count(), 0);
    // Shared pointers compare by address, so equal lists mean the very same series objects and not
    // just equal contents.
    QCOMPARE(m_chart->curves(), tnfCurves);

    // A new colour is given to the kept series.
    QVERIFY(m_test->executeCommand(
        Commands::changeCurveColor(experiment, m_test->experiments(), 0, QColor(235, 60, 150))));
    QCOMPARE(added.count(), 0);
    QCOMPARE(m_chart->curves(), tnfCurves);
    QCOMPARE(m_chart->curves().at(0)->fittedLine()->color(), QColor(235, 60, 150));
    // The LLoQ line has to follow its curve's colour although no series was rebuilt.
    QCOMPARE(m_chart->curves().at(0)->lloqLine()->color(), QColor(235, 60, 150));
    QVERIFY(m_test->executeCommand(Commands::changeSampleGroupColor(
        experiment, m_test->experiments(), 1, unknown384(), QColor(20, 155, 95))));
    QCOMPARE(added.count(), 0);
    QCOMPARE(m_chart->curves().at(1)->sampleGroupSeries().at(2)->color(), QColor(20, 155, 95));

    // A fit of the shown analyte rebuilds that curve alone; one of another analyte rebuilds nothing.
    QVERIFY(m_test->executeCommand(
        Commands::replaceStandardCurve(experiment, m_test->experiments(), 1, standard384(),
            { { il6, CCurveFit::FivePL }, { tnf, CCurveFit::Robust4PL } }, secondCurveColor(), true)));
    // Only the TNF-a fit differs from before, and that is the analyte shown. The first curve must
    // still be the same object.
    QCOMPARE(added.count(), 1);
    QCOMPARE(m_chart->curves().at(0), tnfCurves.at(0));
    QCOMPARE(m_chart->curves().at(1)->fittedLine()->name(), QStringLiteral("Standard 2 (Robust 4PL)"));
    added.clear();
    QVERIFY(m_test->executeCommand(
        Commands::replaceStandardCurve(experiment, m_test->experiments(), 1, standard384(),
            { { il6, CCurveFit::FourPL }, { tnf, CCurveFit::Robust4PL } }, secondCurveColor(), true)));
    // This time the IL-6 fit changes while TNF-a is shown, so no curve is rebuilt.
    QCOMPARE(added.count(), 0);

    // A well of one plate rebuilds the curve that plots it.
    const QStandardCurveChart::Curve second = m_chart->curves().at(1);
    QVERIFY(m_test->executeCommand(Commands::selectOutliers(
        plate96, { { CWellLocation(QStringLiteral("A5")), true } }, m_test->plates(), tnf)));
    QCOMPARE(added.count(), 1);
    QCOMPARE(m_chart->curves().at(1), second);
    QCOMPARE(m_chart->curves().at(0)->sampleGroupSeries().at(2)->excludedSeries()->wellLocations(),
        QList<CWellLocation> { CWellLocation(QStringLiteral("A5")) });

    // Undo brings back the earlier state, with a series built for it.
    m_test->undoStack()->undo();
    // Counted since the last clearing: one for the exclusion and one for its undo.
    QCOMPARE(added.count(), 2);
    QVERIFY(m_chart->curves().at(0)->sampleGroupSeries().at(2)->excludedSeries()->wellLocations().isEmpty());
}

void tst_QStandardCurveChart::editAndUndoDrawAsBuiltAfresh_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::newRow("sample id") << Edit::SampleId;
    QTest::newRow("unknown excluded") << Edit::UnknownExcluded;
    QTest::newRow("standard excluded, a refit") << Edit::StandardExcluded;
    QTest::newRow("fit") << Edit::Fit;
    // Not an edit of the test: the curve tree shows another analyte, and back.
    QTest::newRow("another analyte") << Edit::Analyte;
}

// A chart that follows an edit and its undo draws what a chart made afresh from the test draws.
void tst_QStandardCurveChart::editAndUndoDrawAsBuiltAfresh()
{
    QFETCH(Edit, edit);
    m_chart->setModel(m_model);
    // The way back in the analyte case sets IL-6, so the test has to start there for the drawing
    // to be the same again.
    QCOMPARE(m_model->analyteId(), il6);
    // Builds a second model and chart on the same document and returns only text, so both can go
    // at the end of the call. The chart is declared last and is therefore destroyed before its
    // model.
    const auto afresh = [this] {
        QStandardCurveTreeModel model(experiment, m_test);
        // A new model does not know which analyte the followed chart shows, so it is carried over.
        // Otherwise the two drawings could differ for that reason alone.
        model.setAnalyteId(m_model->analyteId());
        QStandardCurveChart chart;
        chart.setModel(&model);
        return drawing(chart);
    };
    // One step forward or back for each kind of edit. Changing the analyte puts nothing on the
    // undo stack, so it is reversed by setting the analyte and not by an undo.
    const auto apply = [&](bool forward) {
        if (edit == Edit::Analyte)
            m_model->setAnalyteId(forward ? tnf : il6);
        else if (forward)
            QVERIFY(m_test->executeCommand(command(edit, *m_test)));
        else
            m_test->undoStack()->undo();
    };
    const QStringList before = drawing(*m_chart);
    QCOMPARE(before, afresh());

    apply(true);
    const QStringList edited = drawing(*m_chart);
    // The edit must be visible in the drawing, otherwise a chart that ignored it would pass the
    // comparisons that follow.
    QVERIFY(edited != before);
    QCOMPARE(edited, afresh());

    apply(false);
    QCOMPARE(drawing(*m_chart), before);
    // Repeats the step by a redo and not by a second command, so the path through the undo stack
    // is covered in both directions.
    if (edit == Edit::Analyte)
        apply(true);
    else
        m_test->undoStack()->redo();
    QCOMPARE(drawing(*m_chart), edited);
}

void tst_QStandardCurveChart::hiddenRowsLeaveTheChart()
{
    m_chart->setModel(m_model);
    QSignalSpy added(m_chart.get(), &QStandardCurveChart::standardCurveAdded);
    const QStandardCurveChart::Curve first = m_chart->curves().at(0);
    // Rows at the top level are curves, and the check box that shows or hides them is in column 2.
    QVERIFY(m_model->setData(m_model->index(1, 2), int(Qt::Unchecked), Qt::CheckStateRole));
    // The remaining curve is the same object as before and no new one is reported, so hiding one
    // curve does not rebuild the other.
    QCOMPARE(m_chart->curves(), QList<QStandardCurveChart::Curve> { first });
    QCOMPARE(added.count(), 0);
    QCOMPARE(m_chart->series().size(), 3 * 4 + 2);

    // Hiding a sample group rebuilds its curve without it.
    QVERIFY(
        m_model->setData(m_model->index(1, 2, m_model->index(0, 0)), int(Qt::Unchecked), Qt::CheckStateRole));
    QCOMPARE(added.count(), 1);
    // Row 1 below the first curve is its second group, so the first and third remain, in their
    // order.
    QCOMPARE(m_chart->curves().at(0)->sampleGroupNames(), (QStringList { standard96(), unknown96() }));

    QVERIFY(m_model->setData(m_model->index(1, 2), int(Qt::Checked), Qt::CheckStateRole));
    // A curve shown again is built anew and reported: the second signal after the one for the
    // hidden group.
    QCOMPARE(added.count(), 2);
    // Filling again from an unchanged model gives back the curves already on the chart.
    const QList<QSharedPointer<QStandardCurveSeries>> result = m_chart->populateFromModel();
    QCOMPARE(result, m_chart->curves());
    QCOMPARE(result.at(1)->standardName(), standard384());
}

void tst_QStandardCurveChart::noVisibleCurveKeepsTheRange()
{
    m_chart->setModel(m_model);
    QVERIFY(m_model->setData(m_model->index(0, 2), int(Qt::Unchecked), Qt::CheckStateRole));
    // Remembered while one curve is still shown, so the range to be kept is that of real data and
    // not the starting range.
    const double minX = logAxis(*m_chart, Qt::Horizontal)->min();
    const double maxY = logAxis(*m_chart, Qt::Vertical)->max();
    // The fitted line of the curve left sets the left end.
    COMPARE_DOUBLE(minX,
        rangeOf(m_test->plates()->standardCurve(standard384(), CCurveFit::FivePL, il6).curvePoints()).minX,
        1e-12);
    QVERIFY(m_model->setData(m_model->index(1, 2), int(Qt::Unchecked), Qt::CheckStateRole));
    QVERIFY(m_chart->curves().isEmpty());
    QVERIFY(!m_chart->hasPoints());
    QCOMPARE(m_chart->series().size(), 0);
    // Compared exactly: with no points left, the ends must not be recalculated or reset.
    QCOMPARE(logAxis(*m_chart, Qt::Horizontal)->min(), minX);
    QCOMPARE(logAxis(*m_chart, Qt::Vertical)->max(), maxY);
    QCOMPARE(m_chart->title(), il6Name());
}

void tst_QStandardCurveChart::emptyExperimentAndNoAnalytes()
{
    const int empty = m_test->experiments()->add(QStringLiteral("Empty"));
    QStandardCurveTreeModel model(empty, m_test);
    QStandardCurveChart chart;
    chart.setModel(&model);
    QVERIFY(chart.curves().isEmpty());
    // Without curves there is nothing to range over, so both axes keep their starting range of 1
    // to 10.
    QCOMPARE(logAxis(chart, Qt::Horizontal)->min(), 1.0);
    QCOMPARE(logAxis(chart, Qt::Horizontal)->max(), 10.0);
    QCOMPARE(logAxis(chart, Qt::Vertical)->min(), 1.0);
    QCOMPARE(logAxis(chart, Qt::Vertical)->max(), 10.0);

    // A test without analytes has curves in its tree but nothing to draw them for.
    auto bare = newTest();
    const int id = bare->experiments()->add(QStringLiteral("Bare"));
    // The curve has an empty fit map, as there is no analyte to fit. It still makes a row in the
    // tree, but no series on the chart.
    bare->experiments()->appendCurve(id, QStringLiteral("Std"), {}, QColor(Qt::red), false);
    QStandardCurveTreeModel bareModel(id, bare);
    QCOMPARE(bareModel.analyteId(), -1);
    QCOMPARE(bareModel.rowCount(), 1);
    QStandardCurveChart bareChart;
    bareChart.setModel(&bareModel);
    QVERIFY(bareChart.curves().isEmpty());
    // Without an analyte there are no units, and the brackets in the title stay empty.
    QCOMPARE(logAxis(bareChart, Qt::Horizontal)->titleText(), QStringLiteral("Concentration ()"));
}

void tst_QStandardCurveChart::unitsAndLloqSwitch()
{
    // Set before there is a model. The title follows at once, but setting the model replaces the
    // units with those of the analyte, as checked further down.
    m_chart->setUnits(QStringLiteral("IU/mL"));
    QCOMPARE(m_chart->concentrationAxisTitle(), QStringLiteral("Concentration (IU/mL)"));
    m_chart->setShowLloqLines(false);
    m_chart->setModel(m_model);
    QCOMPARE(m_chart->units(), QStringLiteral("pg/mL"));
    for (const QStandardCurveChart::Curve& curve : m_chart->curves()) {
        // The line object still exists with the switch off. It has no points and is not on the
        // chart, so it cannot affect the ranges.
        QCOMPARE(curve->lloqLine()->count(), 0);
        QVERIFY(!m_chart->series().contains(curve->lloqLine()));
    }
    m_chart->setUnits(QStringLiteral("mIU/mL"));
    QCOMPARE(m_chart->axes(Qt::Horizontal).first()->titleText(), QStringLiteral("Concentration (mIU/mL)"));
    // A change of the analyte's units in the document replaces those set by hand just before: the
    // last change wins.
    m_test->analytes()->setUnits(il6, QStringLiteral("ug/mL"));
    QCOMPARE(m_chart->axes(Qt::Horizontal).first()->titleText(), QStringLiteral("Concentration (ug/mL)"));
}

void tst_QStandardCurveChart::resultsRowSelectsItsMarker()
{
    m_chart->setModel(m_model);
    // C1 and C2 are replicates at 3000/9 pg/mL with one response: the first of them is selected, and
    // a selection on the other curve goes.
    const CPlateData* plate = m_test->plates()->byId(plate96);
    const double concentration = plate->well(CWellLocation(QStringLiteral("C1"))).expectedConcentration(il6);
    COMPARE_DOUBLE(concentration, 3000.0 / 9, 1e-12);
    const double signal = plate->well(CWellLocation(QStringLiteral("C1"))).response(il6);
    QStandardCurveSeries* second = m_chart->curves().at(1).data();
    // Gives the other curve a selection first, so that the call below has something to clear.
    second->selectPoint(second->sampleGroupSeries().at(0)->includedSeries()->at(0));
    m_chart->resultsRowSelected(signal, concentration);
    // The call takes the signal first and the concentration second, while a chart point holds the
    // concentration as x and the signal as y.
    QCOMPARE(m_chart->selectedPoints(), QList<QPointF> { QPointF(concentration, signal) });
    QCOMPARE(m_chart->curves().at(0)->selectedWells(),
        QList<CWellLocation> { CWellLocation(QStringLiteral("C1")) });
    QVERIFY(second->selectedWells().isEmpty());

    // B1 at 1000 pg/mL has twins on the other plate's standard, A9 and A10; A9 went to the end of its
    // series when its selection was cleared, so A10 is now the first equal point. Both curves select.
    const double b1 = plate->well(CWellLocation(QStringLiteral("B1"))).response(il6);
    m_chart->resultsRowSelected(b1, 1000.0);
    QCOMPARE(m_chart->curves().at(0)->selectedWells(),
        QList<CWellLocation> { CWellLocation(QStringLiteral("B1")) });
    QCOMPARE(second->selectedWells(), QList<CWellLocation> { CWellLocation(QStringLiteral("A10")) });

    m_chart->clearSelection();
    QVERIFY(m_chart->selectedPoints().isEmpty());
}

void tst_QStandardCurveChart::addAndRemoveCurves()
{
    m_chart->setModel(m_model);
    QSignalSpy added(m_chart.get(), &QStandardCurveChart::standardCurveAdded);
    // The shared pointer keeps the curve alive after its removal, so its lines can still be
    // examined.
    const QStandardCurveChart::Curve first = m_chart->curves().at(0);
    m_chart->removeCurve(first);
    QCOMPARE(m_chart->curves().size(), 1);
    // One curve's 14 series remain, so the removed curve took its lines along as well as its
    // groups.
    QCOMPARE(m_chart->series().size(), 3 * 4 + 2);
    QVERIFY(first->fittedLine()->chart() == nullptr);

    // Built by hand and not from the model, with the standard as its only group, to show that the
    // chart also takes a curve the tree does not have.
    auto extra = QSharedPointer<QStandardCurveSeries>::create(
        standard96(), int(CCurveFit::FivePL), il6, QStringList { standard96() }, m_test);
    m_chart->addStandardCurve(extra);
    QCOMPARE(added.count(), 1);
    QCOMPARE(m_chart->curves().last(), extra);
    // Adding has to attach the lines to the axes that are already there, since the model is not
    // read again for this curve.
    QCOMPARE(extra->fittedLine()->attachedAxes().size(), 2);
    QCOMPARE(extra->lloqLine()->attachedAxes().size(), 2);
}

QTEST_MAIN(tst_QStandardCurveChart)
#include "tst_qstandardcurvechart.moc"
