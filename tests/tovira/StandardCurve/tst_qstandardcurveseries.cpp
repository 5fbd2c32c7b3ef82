// One standard curve as the chart draws it, on the shared test document: the fitted line from the
// plates manager's curve, the markers of each sample group at their expected or read-back
// concentration, the hover box's figures, its place on a chart and its selection.

#include "../common/TestDocumentFixture.h"
#include "CalloutHolder.h"
#include "CurveFittingApi.h"
#include "FuzzyCompare.h"
#include "QCurvePointCallout.h"
#include "QStandardCurveSeries.h"
#include "SampleGroupSeries.h"
#include "WellSeries.h"

#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace TestDocumentFixture;

namespace {

// The concentration of a response on the fixture's 4PL of the analyte: the inverse of fourPL.
double inverseFourPL(int analyteId, double y)
{
    // This works between the asymptotes a and d: there a - y and y - d are both negative, so their
    // ratio is positive. At y = 15025 for IL-6 it is -14975 / -14975 = 1, which gives c = 120.
    // Beyond either asymptote the ratio is negative and pow returns NaN for these fractional
    // exponents; y = d divides by zero.
    const bool first = analyteId == il6;
    const double a = first ? 50.0 : 20.0;
    const double d = first ? 30000.0 : 18000.0;
    const double c = first ? 120.0 : 60.0;
    const double b = first ? 1.2 : 0.9;
    return c * std::pow((a - y) / (y - d), 1.0 / b);
}

// The order matters: the tests below reach the standards as group 0, the controls as group 1 and
// the unknowns as group 2.
QStringList plate1Groups()
{
    return { standard96(), control96(), unknown96() };
}

} // namespace

// Each test builds its own series on a document that init has just made, so the tests that change
// responses, outliers or sample ids leave nothing behind for the next one. The series are locals
// of the test function and are gone before cleanup drops the document.
class tst_QStandardCurveSeries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startUp(); }
    // Qt Test calls init and cleanup around each data row as well as each plain test, so rows do
    // not share a document either.
    void init() { m_test = build(); }
    void cleanup() { m_test.reset(); }

    // Qt Test pairs a slot with its table by the _data suffix, so the two must be renamed
    // together.
    void fittedLineIsTheCachedCurve_data();
    void fittedLineIsTheCachedCurve();
    void markersOfEachGroupKind_data();
    void markersOfEachGroupKind();
    void outliersAndUnplottableWells();
    void curveWithoutFitHasNoMarkers();
    void groupOnNoPlateIsLeftOut();
    void figuresText_data();
    void figuresText();
    void hoverTextOfTheFixtureCurve();
    void onAndOffAChart();
    void clicksSelectAndControlClicksToggle();
    void selectPointAcrossGroups();
    void coloursOfLineAndGroups();
    void isCurrentFollowsTheCurveAndItsWells();

private:
    QSharedPointer<CTest> m_test;
};

// The fit column holds the number that is cast to CCurveFit::FitOption, as the series constructor
// takes a plain int. The name column fixes how an option is worded in the legend: 5 must read
// "Robust 4PL" and 7 "Cubic Spline".
void tst_QStandardCurveSeries::fittedLineIsTheCachedCurve_data()
{
    QTest::addColumn<int>("fit");
    QTest::addColumn<int>("analyte");
    QTest::addColumn<QString>("name");
    QTest::newRow("4PL IL-6") << 0 << il6 << "Standard 1 (4PL)";
    QTest::newRow("4PL TNF-a") << 0 << tnf << "Standard 1 (4PL)";
    QTest::newRow("5PL") << 1 << il6 << "Standard 1 (5PL)";
    QTest::newRow("Robust 4PL") << 5 << il6 << "Standard 1 (Robust 4PL)";
    QTest::newRow("Cubic Spline") << 7 << tnf << "Standard 1 (Cubic Spline)";
}

void tst_QStandardCurveSeries::fittedLineIsTheCachedCurve()
{
    QFETCH(int, fit);
    QFETCH(int, analyte);
    QFETCH(QString, name);
    QStandardCurveSeries series(standard96(), fit, analyte, plate1Groups(), m_test);
    // The plates manager is asked for the same standard, fit and analyte as the series was.
    // Comparing curveId as well as the points shows that the series holds this very curve and not
    // another with the same shape.
    const StandardCurve cached
        = m_test->plates()->standardCurve(standard96(), CCurveFit::FitOption(fit), analyte);
    QCOMPARE(series.displayName(), name);
    QCOMPARE(series.fittedLine()->name(), name);
    // The check on allPoints at the end relies on this count, as it takes the last 50 points to be
    // the line.
    QCOMPARE(series.fittedLine()->count(), 50);
    QCOMPARE(series.fittedLine()->points(), cached.curvePoints());
    QCOMPARE(series.standardCurve().curveId(), cached.curveId());
    QCOMPARE(series.fittedLine()->pen().style(), Qt::SolidLine);
    QCOMPARE(series.fittedLine()->pen().width(), 2);
    QCOMPARE(series.standardName(), standard96());
    QCOMPARE(series.fitOption(), fit);
    QCOMPARE(series.analyteId(), analyte);
    QVERIFY(!series.isEmpty());
    // The line's points follow the markers of the sample groups in allPoints.
    QCOMPARE(series.allPoints().mid(series.allPoints().size() - 50), cached.curvePoints());
}

void tst_QStandardCurveSeries::markersOfEachGroupKind_data()
{
    QTest::addColumn<int>("analyte");
    QTest::newRow("IL-6") << il6;
    QTest::newRow("TNF-a") << tnf;
}

void tst_QStandardCurveSeries::markersOfEachGroupKind()
{
    QFETCH(int, analyte);
    QStandardCurveSeries series(standard96(), CCurveFit::FourPL, analyte, plate1Groups(), m_test);
    const QList<SampleGroupSeries*> groups = series.sampleGroupSeries();
    // QCOMPARE leaves the function when it fails, so this line also guards the at(0) to at(2)
    // calls that follow.
    QCOMPARE(groups.size(), 3);
    QCOMPARE(groups.at(0)->name(), standard96());
    QCOMPARE(groups.at(0)->includedSeries()->markerShape(), QScatterSeries::MarkerShapeRectangle);
    QCOMPARE(groups.at(1)->includedSeries()->markerShape(), QScatterSeries::MarkerShapeCircle);
    QCOMPARE(groups.at(2)->name(), unknown96());

    // Standards at (expected concentration, response): 14 wells, the blank row H left out.
    const WellSeries* standards = groups.at(0)->includedSeries();
    QCOMPARE(standards->count(), 14);
    // Row A holds the top standard and each row below a third of the one above. For IL-6 that is
    // 3000 in row 0, 1000 in row 1 and 3000 / 729 = 4.115 in row 6; two replicates in seven rows
    // make the 14 markers.
    const double top = analyte == il6 ? 3000.0 : 1000.0;
    for (int i = 0; i < standards->count(); ++i) {
        const CWellLocation well = standards->wellLocations().at(i);
        const double expected = top / std::pow(3.0, well.row());
        // Neither coordinate of a standard depends on the fit, so the tolerance can be 1e-12. The
        // concentrations of unknowns and controls are read off a fitted curve and get 2e-3.
        COMPARE_DOUBLE(standards->at(i).x(), expected, 1e-12);
        COMPARE_DOUBLE(standards->at(i).y(), fourPL(analyte, expected), 1e-12);
    }

    // Controls and unknowns at the concentration read off the curve, not times their dilution of 2.
    const WellSeries* unknowns = groups.at(2)->includedSeries();
    // The index in wellLocations, labels and the points is the same well throughout, which is what
    // lets the loop look up the level and the label from the row of well i.
    QCOMPARE(unknowns->count(), 8);
    const QList<QPair<double, double>> levels = unknownLevels();
    for (int i = 0; i < unknowns->count(); ++i) {
        const CWellLocation well = unknowns->wellLocations().at(i);
        const double level = analyte == il6 ? levels.at(well.row()).first : levels.at(well.row()).second;
        // The two checks differ: this one ties x to the marker's own response through the ideal
        // curve, the next one ties x to the level the fixture put in that row.
        COMPARE_DOUBLE(unknowns->at(i).x(), inverseFourPL(analyte, unknowns->at(i).y()), 2e-3);
        COMPARE_DOUBLE(unknowns->at(i).x(), level, 2e-3);
        // The row is padded to two digits, so row 0 gives "S-01" and row 7 gives "S-08".
        QCOMPARE(
            unknowns->labels().at(i), QStringLiteral("S-%1").arg(well.row() + 1, 2, 10, QLatin1Char('0')));
    }
    const WellSeries* controls = groups.at(1)->includedSeries();
    QCOMPARE(controls->count(), 4);
    for (int i = 0; i < controls->count(); ++i) {
        // Controls in row 0 are at the full level and those in the other row at a quarter: 400 and
        // 100 for IL-6, 150 and 37.5 for TNF-a.
        const double expected
            = (analyte == il6 ? 400.0 : 150.0) / (controls->wellLocations().at(i).row() ? 4 : 1);
        COMPARE_DOUBLE(controls->at(i).x(), expected, 2e-3);
    }
}

void tst_QStandardCurveSeries::outliersAndUnplottableWells()
{
    // The edits come before the series is built, because it takes its markers from the wells as
    // they are at construction. They use IL-6, the analyte of the series; each one costs a
    // different group one included marker.
    CPlates* plates = m_test->plates();
    plates->setOutlier(plate96, CWellLocation(QStringLiteral("B2")), true, il6);
    plates->setResponse(plate96, CWellLocation(QStringLiteral("A3")), 0.0, il6);
    plates->setResponse(plate96, CWellLocation(QStringLiteral("B5")), std::nan(""), il6);
    QStandardCurveSeries series(standard96(), CCurveFit::FourPL, il6, plate1Groups(), m_test);
    const QList<SampleGroupSeries*> groups = series.sampleGroupSeries();
    // Of the 14 standards B2 moves to the excluded markers, which leaves 13. The control with
    // response 0 and the unknown with response NaN are dropped, so 4 becomes 3 and 8 becomes 7.
    QCOMPARE(groups.at(0)->includedSeries()->count(), 13);
    QCOMPARE(groups.at(0)->excludedSeries()->wellLocations(),
        QList<CWellLocation> { CWellLocation(QStringLiteral("B2")) });
    QCOMPARE(groups.at(1)->includedSeries()->count(), 3);
    QCOMPARE(groups.at(2)->includedSeries()->count(), 7);
    // The axes are logarithmic, so a coordinate must be above zero. The comparison also catches
    // NaN, since NaN > 0 is false.
    for (const QPointF& point : series.allPoints())
        QVERIFY(point.x() > 0 && point.y() > 0);
}

void tst_QStandardCurveSeries::curveWithoutFitHasNoMarkers()
{
    // The expected warning has to be registered before the constructor that emits it. Qt Test
    // fails the test if the message never arrives, so this also checks that the warning is given.
    QTest::ignoreMessage(QtWarningMsg, "Attempt to generate curve for group that doesn't exist: Nothing");
    QStandardCurveSeries series(QStringLiteral("Nothing"), CCurveFit::FourPL, il6, plate1Groups(), m_test);
    QCOMPARE(series.fittedLine()->count(), 0);
    // The name is put together from the requested standard and fit, so it is there even when no
    // curve is. The groups passed in do exist on the plate, yet they get no series, because
    // without a curve nothing is drawn.
    QCOMPARE(series.fittedLine()->name(), QStringLiteral("Nothing (4PL)"));
    QVERIFY(series.sampleGroupSeries().isEmpty());
    QVERIFY(series.isEmpty());
    QVERIFY(series.allPoints().isEmpty());
}

void tst_QStandardCurveSeries::groupOnNoPlateIsLeftOut()
{
    // One warning is expected for each of the two names that match no samples. They stand before
    // and after the valid group in the list, so a miss must neither stop the loop nor leave a null
    // entry.
    QTest::ignoreMessage(QtWarningMsg, "Sample series was null for Ext: Standard 9");
    QTest::ignoreMessage(QtWarningMsg, "Sample series was null for ");
    QStandardCurveSeries series(standard96(), CCurveFit::FourPL, il6,
        { QStringLiteral("Ext: Standard 9"), standard96(), QString() }, m_test);
    QCOMPARE(series.sampleGroupSeries().size(), 1);
    QCOMPARE(series.sampleGroupSeries().first()->name(), standard96());
    QCOMPARE(series.fittedLine()->count(), 50);
}

void tst_QStandardCurveSeries::figuresText_data()
{
    // The decimals column applies to LoD, LLoQ, slope and RSquared; curve parameters have two
    // decimals in all rows. Slope 8.1944 and RSquared 0.998092 are the same for all rows, so with
    // one decimal they read 8.2 and 1.0.
    QTest::addColumn<int>("fit");
    QTest::addColumn<double>("lod");
    QTest::addColumn<double>("lloq");
    QTest::addColumn<bool>("validSlope");
    QTest::addColumn<QList<double>>("parameters");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QStringList>("lines");

    const QStringList head { "Std 1 (4PL)" };
    // A negative LoD or LLoQ means there is none and prints N/A, whereas 0 is a real value and
    // prints as 0.000.
    QTest::newRow("4PL, LoD not computed, LLoQ 0")
        << 0 << -1.0 << 0.0 << true << QList<double> { 49.9759, 1.19998, 120.002, 30000.1 } << 3
        << QStringList { "Std 1 (4PL)", "LoD: N/A", "LLoQ: 0.000", "Slope: 8.194", "RSquared: 0.998", "",
               "Curve Parameters:", "A: 49.98", "B: 1.20", "C: 120.00", "D: 30000.10" };
    // NaN counts as no LoD, just like a negative number. With validSlope false the slope is N/A
    // although a number is passed for it.
    QTest::newRow("5PL, NaN LoD, invalid slope")
        << 1 << std::nan("") << 4.115226 << false << QList<double> { 1, 2, 3, 4, 0.999985 } << 2
        << QStringList { "Std 1 (5PL)", "LoD: N/A", "LLoQ: 4.12", "Slope: N/A", "RSquared: 1.00", "",
               "Curve Parameters:", "A: 1.00", "B: 2.00", "C: 3.00", "D: 4.00", "G: 1.00" };
    // A parameter the list is too short for keeps its label with nothing after it, here "G: ", so
    // the number of lines depends on the fit and not on the list.
    QTest::newRow("2C 5PL with only four values")
        << 3 << 0.5 << 1.0 << true << QList<double> { 1, 2, 3, 4 } << 1
        << QStringList { "Std 1 (2C 5PL)", "LoD: 0.5", "LLoQ: 1.0", "Slope: 8.2", "RSquared: 1.0", "",
               "Curve Parameters:", "A: 1.00", "B: 2.00", "C: 3.00", "D: 4.00", "G: " };
    QTest::newRow("Linear") << 6 << 0.25 << -1.0 << true << QList<double> { 2.5, 0.75 } << 3
                            << QStringList { "Std 1 (Linear)", "LoD: 0.250", "LLoQ: N/A", "Slope: 8.194",
                                   "RSquared: 0.998", "", "Curve Parameters:", "m: 0.75", "b: 2.50" };
    // With a single value it is not clear which of the two it is, so both labels stay empty, even
    // the intercept that would come first.
    QTest::newRow("Linear with one value")
        << 6 << 0.25 << -1.0 << true << QList<double> { 2.5 } << 3
        << QStringList { "Std 1 (Linear)", "LoD: 0.250", "LLoQ: N/A", "Slope: 8.194", "RSquared: 0.998", "",
               "Curve Parameters:", "m: ", "b: " };
    // The slope is the last value and the intercept the first, whatever lies between: m is 14.7685
    // and b is 55.2798, and the two zeros are not shown. Reading the slope from index 1 would pass
    // the two-value row above but give 0.00 here.
    QTest::newRow("Linear slope last")
        << 6 << 0.25 << -1.0 << true << QList<double> { 55.2798, 0, 0, 14.7685 } << 3
        << QStringList { "Std 1 (Linear)", "LoD: 0.250", "LLoQ: N/A", "Slope: 8.194", "RSquared: 0.998", "",
               "Curve Parameters:", "m: 14.77", "b: 55.28" };
    // The leading 3 is not printed. The twelve values after it are split into three runs of four,
    // one each for kx, ky and kyp, and each run is set in brackets.
    QTest::newRow("Cubic Spline knots")
        << 7 << 0.278909 << -1.0 << true
        << QList<double> { 3, 0.001, 12.3457, 111.111, 3000, 52.0632, 2050.87, 13108.9, 29385.4, 56.7306,
               205.904, 61.7831, 81.0895 }
        << 3
        << QStringList { "Std 1 (Cubic Spline)", "LoD: 0.279", "LLoQ: N/A", "Slope: 8.194", "RSquared: 0.998",
               "", "Curve Parameters:", "kx: (0.00 12.35 111.11 3000.00)",
               "ky: (52.06 2050.87 13108.90 29385.40)", "kyp: (56.73 205.90 61.78 81.09)" };
    // Five values cannot fill the three runs, so the first three values are printed singly and
    // without brackets, the leading 3 included.
    QTest::newRow("Cubic Spline with few values")
        << 7 << -1.0 << -1.0 << true << QList<double> { 3, 1, 2, 4, 5 } << 3
        << QStringList { "Std 1 (Cubic Spline)", "LoD: N/A", "LLoQ: N/A", "Slope: 8.194", "RSquared: 0.998",
               "", "Curve Parameters:", "kx: 3.00", "ky: 1.00", "kyp: 2.00" };
    QTest::newRow("Robust 4PL without parameters")
        << 5 << -1.0 << -1.0 << false << QList<double>() << 3
        << QStringList { "Std 1 (Robust 4PL)", "LoD: N/A", "LLoQ: N/A", "Slope: N/A", "RSquared: 0.998", "",
               "Curve Parameters:", "A: ", "B: ", "C: ", "D: " };
}

void tst_QStandardCurveSeries::figuresText()
{
    QFETCH(int, fit);
    QFETCH(double, lod);
    QFETCH(double, lloq);
    QFETCH(bool, validSlope);
    QFETCH(QList<double>, parameters);
    QFETCH(int, decimals);
    QFETCH(QStringList, lines);
    // The name is built from the option's own text, so the first line of each row also checks what
    // curveFitEnumToString returns for that number.
    const QString name = QStringLiteral("Std 1 (")
        + CCurveFit::curveFitEnumToString(CCurveFit::FitOption(fit)) + QLatin1Char(')');
    // figuresText is static and takes plain numbers, so these rows can try values that a fit on
    // the fixture would not yield.
    const QString text = QStandardCurveSeries::figuresText(
        name, fit, lod, lloq, validSlope, 8.1944, 0.998092, parameters, decimals);
    // split keeps empty parts, so the blank line before "Curve Parameters:" is an element of its
    // own and must be in the expected list.
    QCOMPARE(text.split(QLatin1Char('\n')), lines);
}

void tst_QStandardCurveSeries::hoverTextOfTheFixtureCurve()
{
    QStandardCurveSeries series(standard96(), CCurveFit::FourPL, tnf, plate1Groups(), m_test);
    const StandardCurve curve = m_test->plates()->standardCurve(standard96(), CCurveFit::FourPL, tnf);
    const QStringList lines = series.hoverText().split(QLatin1Char('\n'));
    // Eleven lines are the name, four figures, a blank, the heading and A to D, which puts the
    // parameters at indexes 7 to 10.
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines.at(0), QStringLiteral("Standard 1 (4PL)"));
    // Whether the fit yields an LoD is left open: a negative one must read N/A, any other must
    // appear with three decimals. The LLoQ line has no such branch, so this curve must have one.
    QCOMPARE(lines.at(1),
        curve.lod() >= 0 ? QStringLiteral("LoD: %1").arg(curve.lod(), 0, 'f', 3)
                         : QStringLiteral("LoD: N/A"));
    QCOMPARE(lines.at(2), QStringLiteral("LLoQ: %1").arg(curve.lloq(), 0, 'f', 3));
    // The fitted parameters are the fixture's TNF-a curve: a 20, b 0.9, c 60, d 18000.
    QCOMPARE(lines.at(7).left(5), QStringLiteral("A: 19"));
    QCOMPARE(lines.at(8), QStringLiteral("B: 0.90"));
    QCOMPARE(lines.at(9).left(5), QStringLiteral("C: 60"));
    QCOMPARE(lines.at(10).left(6), QStringLiteral("D: 180"));
}

void tst_QStandardCurveSeries::onAndOffAChart()
{
    QStandardCurveSeries series(standard96(), CCurveFit::FourPL, il6, plate1Groups(), m_test);
    auto* chart = new QChart();
    // The view takes ownership of the chart, and the chart of the series added to it. Removing the
    // curve from the chart gives its series back, so they can still be used afterwards.
    QChartView view(chart);
    view.show();
    const QList<QAbstractSeries*> before = chart->series();
    // The colour is set before the curve is on the chart and before the LLoQ line is drawn; the
    // line is expected to pick it up later.
    series.setColor(QColor(31, 119, 180));
    series.addToChart(chart);
    QCoreApplication::processEvents();

    // Excluded markers under the fitted line, the other three above it.
    QList<QAbstractSeries*> expected;
    for (SampleGroupSeries* group : series.sampleGroupSeries())
        expected.append(group->excludedSeries());
    expected.append(series.fittedLine());
    for (SampleGroupSeries* group : series.sampleGroupSeries())
        expected << group->includedSeries() << group->selectedExcludedSeries() << group->selectedSeries();
    // The order is part of the check, because the chart lists series in the order they were added.
    // Three groups give 3 excluded series, the line and 9 more, 13 in all.
    QCOMPARE(chart->series(), expected);
    QCOMPARE(chart->title(), il6Name());

    int visibleMarkers = 0;
    for (QLegendMarker* marker : chart->legend()->markers()) {
        // Each of the 13 series has a legend marker, but just four may show: the fitted line and
        // the included wells of the three groups.
        if (!marker->isVisible())
            continue;
        ++visibleMarkers;
        if (marker->series() == series.fittedLine()) {
            QCOMPARE(marker->label(), QStringLiteral("Standard 1 (4PL)"));
        } else {
            // The cast gives null for a series that is not a WellSeries, and the && then stops
            // before count is called on it.
            auto* included = qobject_cast<WellSeries*>(marker->series());
            QVERIFY(included && included->count() > 0);
            QCOMPARE(marker->shape(),
                included->markerShape() == QScatterSeries::MarkerShapeCircle ? QLegend::MarkerShapeCircle
                                                                             : QLegend::MarkerShapeRectangle);
        }
    }
    QCOMPARE(visibleMarkers, 4);

    // The LLoQ line needs a vertical axis; with one it spans its whole range, dashed, in the curve colour.
    auto* x = new QLogValueAxis();
    auto* y = new QLogValueAxis();
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // The range has to be set before the LLoQ line is drawn, because the ends of the line, 10 and
    // 100000, are taken from it.
    y->setRange(10, 100000);
    series.drawLloqLineOnChart(chart);
    const double lloq = series.standardCurve().lloq();
    QVERIFY(lloq > 0);
    QCOMPARE(series.lloqLine()->points(), (QList<QPointF> { QPointF(lloq, 10), QPointF(lloq, 100000) }));
    QCOMPARE(series.lloqLine()->pen().style(), Qt::DashLine);
    QCOMPARE(series.lloqLine()->pen().width(), 1);
    QCOMPARE(series.lloqLine()->color(), QColor(31, 119, 180));
    QCOMPARE(series.lloqLine()->attachedAxes().size(), 2);
    QVERIFY(!chart->legend()->markers(series.lloqLine()).first()->isVisible());
    // Drawing again must reuse the line already on the chart and not add it a second time.
    series.drawLloqLineOnChart(chart);
    QCOMPARE(chart->series().count(series.lloqLine()), 1);

    series.removeFromChart(chart);
    // The LLoQ line was added in a separate call, yet removeFromChart has to take it off too,
    // along with its axes.
    QCOMPARE(chart->series(), before);
    QVERIFY(series.lloqLine()->attachedAxes().isEmpty());
}

void tst_QStandardCurveSeries::clicksSelectAndControlClicksToggle()
{
    QStandardCurveSeries series(standard96(), CCurveFit::FourPL, il6, plate1Groups(), m_test);
    auto* chart = new QChart();
    QChartView view(chart);
    series.addToChart(chart);
    QSignalSpy changed(&series, &QStandardCurveSeries::selectedPointsChanged);
    SampleGroupSeries* standards = series.sampleGroupSeries().at(0);
    SampleGroupSeries* unknowns = series.sampleGroupSeries().at(2);
    // Replicates share their coordinates: A1 and B1 are different points, A1 and A2 the same.
    const QPointF a = standards->includedSeries()->at(0);
    // Wells are listed row by row, so index 0 is A1, 1 is A2 and 2 is B1. Index 1 would have the
    // coordinates of a and could not show a change of selection.
    const QPointF b = standards->includedSeries()->at(2);
    const QPointF u = unknowns->includedSeries()->at(0);

    // Clicks arrive queued, after the mouse event that caused them.
    emit standards->includedSeries()->clicked(a);
    // The count must still be 0 here, which proves the click is queued; QTRY_COMPARE then runs the
    // event loop until it is handled.
    QCOMPARE(changed.count(), 0);
    QTRY_COMPARE(changed.count(), 1);
    emit unknowns->includedSeries()->clicked(u);
    QTRY_COMPARE(changed.count(), 2);
    emit standards->includedSeries()->clicked(b);
    QTRY_COMPARE(changed.count(), 3);
    // A plain click makes its marker the only selected one of its group; other groups keep theirs.
    QCOMPARE(series.selectedPoints(), (QList<QPointF> { b, u }));

    // Control held at the moment the queued click runs toggles.
    QWidget keys;
    // This click on a spare widget serves just to leave Control as the current keyboard modifier
    // while the queued clicks are handled.
    QTest::mouseClick(&keys, Qt::LeftButton, Qt::ControlModifier);
    // b is already selected, so its click comes from the selected markers and takes it out; a
    // comes from the included ones and is put in. The selection goes from b, u to u and then to a,
    // u, with one signal for each click, 3 + 2 = 5.
    emit standards->selectedSeries()->clicked(b);
    emit standards->includedSeries()->clicked(a);
    QTRY_COMPARE(changed.count(), 5);
    QCOMPARE(series.selectedPoints(), (QList<QPointF> { a, u }));
    // The modifier is application-wide state and would otherwise still be Control for whatever
    // runs next.
    QTest::mouseClick(&keys, Qt::LeftButton, Qt::NoModifier);

    series.clearSelection();
    // clearSelection signals at once, so a plain QCOMPARE will do. There is one signal although
    // two groups had a selected point.
    QCOMPARE(changed.count(), 6);
    QVERIFY(series.selectedPoints().isEmpty());

    // Off the chart, clicks no longer reach the curve.
    series.removeFromChart(chart);
    emit standards->includedSeries()->clicked(a);
    // The event loop must run before the count is checked, otherwise a click still waiting in the
    // queue would go unnoticed.
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 6);
}

void tst_QStandardCurveSeries::selectPointAcrossGroups()
{
    QStandardCurveSeries series(standard96(), CCurveFit::FourPL, il6, plate1Groups(), m_test);
    SampleGroupSeries* standards = series.sampleGroupSeries().at(0);
    const QPointF a = standards->includedSeries()->at(0);
    const QPointF b = standards->includedSeries()->at(3);
    // B2 lies on B1, its replicate: the first equal point, B1, is the one selected.
    QCOMPARE(standards->includedSeries()->wellLocations().at(3), CWellLocation(QStringLiteral("B2")));
    // The spy is created after this first selection, so the counts below start from zero with a
    // already selected.
    series.selectPoint(a);
    QSignalSpy changed(&series, &QStandardCurveSeries::selectedPointsChanged);
    // Replacing a by b deselects one point and selects another but gives one signal.
    series.selectPoint(b);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(series.selectedPoints(), QList<QPointF> { b });
    QCOMPARE(series.selectedWells(), QList<CWellLocation> { CWellLocation(QStringLiteral("B1")) });
    // No marker lies at (1, 1). Such a point clears the selection and signals it, instead of
    // leaving the old one in place.
    series.selectPoint(QPointF(1, 1));
    QCOMPARE(changed.count(), 2);
    QVERIFY(series.selectedPoints().isEmpty());
}

void tst_QStandardCurveSeries::coloursOfLineAndGroups()
{
    QStandardCurveSeries series(standard96(), CCurveFit::FourPL, il6, plate1Groups(), m_test);
    series.setColor(QColor(165, 205, 80));
    QCOMPARE(series.color(), QColor(165, 205, 80));
    QCOMPARE(series.fittedLine()->color(), QColor(165, 205, 80));
    // Changing the colour must keep the rest of the pen, here its width of 2.
    QCOMPARE(series.fittedLine()->pen().width(), 2);

    series.setSampleGroupColor(control96(), QColor(80, 50, 145));
    QCOMPARE(series.sampleGroupSeries().at(1)->color(), QColor(80, 50, 145));
    QCOMPARE(series.sampleGroupSeries().at(1)->includedSeries()->brush().color(), QColor(80, 50, 145));
    // Neither name belongs to a group, and a lower-case spelling does not count as a match. Such a
    // call must change no group at all.
    series.setSampleGroupColor(QStringLiteral("control 1"), QColor(1, 2, 3));
    series.setSampleGroupColor(QStringLiteral("Nobody"), QColor(1, 2, 3));
    for (SampleGroupSeries* group : series.sampleGroupSeries())
        QVERIFY(group->color() != QColor(1, 2, 3));
}

void tst_QStandardCurveSeries::isCurrentFollowsTheCurveAndItsWells()
{
    QStandardCurveSeries series(standard96(), CCurveFit::FourPL, il6, plate1Groups(), m_test);
    // The first call repeats the arguments of the constructor. Each of the next three changes one
    // of them, the fit, the analyte or the list of groups, so a failure shows which one is not
    // compared.
    QVERIFY(series.isCurrent(standard96(), CCurveFit::FourPL, il6, plate1Groups()));
    QVERIFY(!series.isCurrent(standard96(), CCurveFit::FivePL, il6, plate1Groups()));
    QVERIFY(!series.isCurrent(standard96(), CCurveFit::FourPL, tnf, plate1Groups()));
    QVERIFY(!series.isCurrent(standard96(), CCurveFit::FourPL, il6, { standard96(), unknown96() }));

    // Wells of another plate and another analyte leave it current, though the analyte's curve is refitted.
    CPlates* plates = m_test->plates();
    plates->setResponse(plate384, CWellLocation(QStringLiteral("A12")), 1234.0, il6);
    plates->setResponse(plate96, CWellLocation(QStringLiteral("A5")), 777.0, tnf);
    QVERIFY(series.isCurrent(standard96(), CCurveFit::FourPL, il6, plate1Groups()));

    // An unknown's response, a sample id and an outlier flag each change what is drawn.
    plates->setResponse(plate96, CWellLocation(QStringLiteral("A5")), 20000.0, il6);
    QVERIFY(!series.isCurrent(standard96(), CCurveFit::FourPL, il6, plate1Groups()));
    // Once a well has changed, the earlier series stays out of date, so each further edit needs a
    // series built after the previous one. The check that follows makes sure the new one starts
    // out current.
    QStandardCurveSeries second(standard96(), CCurveFit::FourPL, il6, plate1Groups(), m_test);
    QVERIFY(second.isCurrent(standard96(), CCurveFit::FourPL, il6, plate1Groups()));
    plates->setSampleId(plate96, CWellLocation(QStringLiteral("A5")), QStringLiteral("renamed"));
    QVERIFY(!second.isCurrent(standard96(), CCurveFit::FourPL, il6, plate1Groups()));
    QStandardCurveSeries third(standard96(), CCurveFit::FourPL, il6, plate1Groups(), m_test);
    // C1 is a standard, so this covers a well of the curve itself, where the two edits before it
    // were made to an unknown.
    plates->setOutlier(plate96, CWellLocation(QStringLiteral("C1")), true, il6);
    QVERIFY(!third.isCurrent(standard96(), CCurveFit::FourPL, il6, plate1Groups()));
}

// The chart view and the spare widget need a QApplication, which QTEST_MAIN creates. The moc file
// is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_QStandardCurveSeries)
#include "tst_qstandardcurveseries.moc"
