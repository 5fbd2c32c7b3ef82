// The markers of one sample group: parallel points, locations and labels; selection as moves between
// the four series; the looks of each state and group kind; the hover text; the hover box.

#include "CGroupData.h"
#include "CalloutHolder.h"
#include "ControlSampleGroupSeries.h"
#include "Equation.h"
#include "QCurvePointCallout.h"
#include "SampleGroupSeries.h"
#include "StandardSampleGroupSeries.h"
#include "UnknownSampleGroupSeries.h"
#include "WellSeries.h"

#include <QChart>
#include <QChartView>
#include <QSignalSpy>
#include <QTest>
#include <QValueAxis>

namespace {

// The group finds a point by its coordinates, so the four test points differ clearly in both x and
// y. Their plain values also make the expected hover texts easy to read.
const QPointF p1(10, 100);
const QPointF p2(20, 200);
const QPointF p3(30, 300);
const QPointF o1(40, 400);

// Series by the order included, selected, excluded, selected-excluded.
enum Series { Included, Selected, Excluded, SelectedExcluded };

// Three included points (A1..A3, labels S-1..S-3) and one outlier (B1, no label).
void fill(SampleGroupSeries& group)
{
    group.setName(QStringLiteral("Unknown 1"));
    group.addPoint(p1, CWellLocation(0, 0), QStringLiteral("S-1"), false);
    group.addPoint(p2, CWellLocation(0, 1), QStringLiteral("S-2"), false);
    group.addPoint(p3, CWellLocation(0, 2), QStringLiteral("S-3"), false);
    // The last argument marks an outlier, so this point starts in the excluded series. A freshly
    // filled group therefore reads "A1 A2 A3||B1|".
    group.addPoint(o1, CWellLocation(1, 0), QString(), true);
}

// Rows turn into letters and columns count from 1 in the text: location (0, 2) gives "A3" and (1,
// 0) gives "B1".
QStringList wellNames(const WellSeries* series)
{
    QStringList names;
    for (const CWellLocation& location : series->wellLocations())
        names.append(location.toString());
    return names;
}

// The wells of each of the four series, as "A1 A2|A3||B1".
QString layoutOf(const SampleGroupSeries& group)
{
    QStringList parts;
    for (const WellSeries* series : group.seriesList()) {
        // Points, wells and labels are separate lists matched by index. If their lengths differ,
        // the returned text equals none of the expected layouts, so the failing row names the
        // cause.
        if (series->count() != series->wellLocations().size() || series->count() != series->labels().size())
            return QStringLiteral("lists out of step");
        parts.append(wellNames(series).join(QLatin1Char(' ')));
    }
    // An empty series still adds an empty part, so four series give three bars and the position
    // between the bars tells the series.
    return parts.join(QLatin1Char('|'));
}

} // namespace

using Operation = std::function<void(SampleGroupSeries&)>;
// QTest keeps column values by metatype, so the std::function type must be declared before
// addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(Operation)

class tst_SampleGroupSeries : public QObject
{
    Q_OBJECT

private slots:
    void wellSeriesKeepsItsListsParallel();
    void pointsCompareAsQtPoints_data();
    void pointsCompareAsQtPoints();
    void selectionMovesPoints_data();
    void selectionMovesPoints();
    void selectionQueries();
    void looksOfTheFourSeries_data();
    void looksOfTheFourSeries();
    void kindsChooseShapeAndColour_data();
    void kindsChooseShapeAndColour();
    void hoverText_data();
    void hoverText();
    void oneHoverBoxForTheFourSeries();
    void clicksAreForwarded();
    void equationAnnouncesNewText();
};

// The same point is stored twice with different wells and labels, which shows whether a removal
// takes the matching entry out of every list.
void tst_SampleGroupSeries::wellSeriesKeepsItsListsParallel()
{
    WellSeries series;
    series.addPoint(p1, CWellLocation(0, 0), QStringLiteral("a"));
    series.addPoint(p2, CWellLocation(1, 1), QStringLiteral("b"));
    series.addPoint(p1, CWellLocation(2, 2), QStringLiteral("c"));
    QCOMPARE(series.points(), (QList<QPointF> { p1, p2, p1 }));
    // With p1 stored at indexes 0 and 2, a lookup answers for the first match, A1.
    QCOMPARE(series.wellLocation(p1), CWellLocation(0, 0));
    QCOMPARE(series.label(p2), QStringLiteral("b"));

    // The first equal point goes, with its own location and label.
    series.removePoint(p1);
    QCOMPARE(series.points(), (QList<QPointF> { p2, p1 }));
    QCOMPARE(series.wellLocations(), (QList<CWellLocation> { CWellLocation(1, 1), CWellLocation(2, 2) }));
    QCOMPARE(series.labels(), (QStringList { QStringLiteral("b"), QStringLiteral("c") }));
    // Once the first p1 is gone, the same question reaches the second one, which still has its own
    // well C3.
    QCOMPARE(series.wellLocation(p1), CWellLocation(2, 2));

    // Removing a point that is not held leaves both entries in place, and lookups for it give an
    // invalid location and an empty label, not an error.
    series.removePoint(p3);
    QCOMPARE(series.count(), 2);
    QVERIFY(!series.wellLocation(p3).isValid());
    QVERIFY(series.label(p3).isEmpty());
}

// Lookup follows the tolerance of QPointF's operator==. These rows sit on both sides of its limit,
// so a change to exact or looser comparison fails here.
void tst_SampleGroupSeries::pointsCompareAsQtPoints_data()
{
    QTest::addColumn<QPointF>("stored");
    QTest::addColumn<QPointF>("asked");
    QTest::addColumn<bool>("equal");
    QTest::newRow("same") << QPointF(3000, 29000) << QPointF(3000, 29000) << true;
    // The x values differ by about 3e-10, which is 1e-13 of 3000 and so counts as equal. The next
    // row differs by 1e-11 of 3000, ten times the limit.
    QTest::newRow("within 1e-12 relative")
        << QPointF(3000, 29000) << QPointF(3000 * (1 + 1e-13), 29000) << true;
    QTest::newRow("beyond 1e-12 relative")
        << QPointF(3000, 29000) << QPointF(3000 * (1 + 1e-11), 29000) << false;
    // A relative tolerance is of no use against 0, so Qt tests the difference itself: 1e-13 is
    // below 1e-12 and matches, 1e-11 does not.
    QTest::newRow("zero against tiny") << QPointF(0, 5) << QPointF(1e-13, 5) << true;
    QTest::newRow("zero against small") << QPointF(0, 5) << QPointF(1e-11, 5) << false;
}

void tst_SampleGroupSeries::pointsCompareAsQtPoints()
{
    QFETCH(QPointF, stored);
    QFETCH(QPointF, asked);
    QFETCH(bool, equal);
    WellSeries series;
    series.addPoint(stored, CWellLocation(3, 4), QStringLiteral("x"));
    // The stored well is valid, so a valid answer means that the asked point matched the stored
    // one.
    QCOMPARE(series.wellLocation(asked).isValid(), equal);
}

// Each row pairs an operation on the filled group with the layout it must leave. A moved point is
// appended to its new series, so the order within a series shows the order of the moves.
void tst_SampleGroupSeries::selectionMovesPoints_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("layout");

    QTest::newRow("nothing") << Operation([](SampleGroupSeries&) {}) << "A1 A2 A3||B1|";
    QTest::newRow("select one") << Operation([](SampleGroupSeries& g) { g.selectPoint(p2); })
                                << "A1 A3|A2|B1|";
    QTest::newRow("select two keeps the order of selection") << Operation([](SampleGroupSeries& g) {
        g.selectPoint(p3);
        g.selectPoint(p1);
    }) << "A2|A3 A1|B1|";
    // Selecting p3 gives "A1 A2|A3". Clearing puts A3 back at the end of the included series, and
    // then A1 moves over, leaving "A2 A3|A1".
    QTest::newRow("select with clearing") << Operation([](SampleGroupSeries& g) {
        g.selectPoint(p3);
        g.selectPoint(p1, true);
    }) << "A2 A3|A1|B1|";
    QTest::newRow("selecting a selected point without clearing changes nothing") << Operation(
        [](SampleGroupSeries& g) {
            g.selectPoint(p1);
            g.selectPoint(p2);
            g.selectPoint(p1);
        }) << "A3|A1 A2|B1|";
    // After two selections the layout is "A3|A1 A2". Clearing returns both in their order, giving
    // "A3 A1 A2", and selecting p1 again leaves "A3 A2|A1".
    QTest::newRow("selecting it again with clearing puts it last") << Operation([](SampleGroupSeries& g) {
        g.selectPoint(p1);
        g.selectPoint(p2);
        g.selectPoint(p1, true);
    }) << "A3 A2|A1|B1|";
    // Whether a point is an outlier is told by its series, so a selected outlier goes to the
    // fourth series and not to the second.
    QTest::newRow("a selected outlier keeps its look")
        << Operation([](SampleGroupSeries& g) { g.selectPoint(o1); }) << "A1 A2 A3|||B1";
    // The point is appended on its return and not put back at its old index, so A1 ends up behind
    // A3.
    QTest::newRow("toggle twice returns to the end") << Operation([](SampleGroupSeries& g) {
        g.toggleSelect(p1);
        g.toggleSelect(p1);
    }) << "A2 A3 A1||B1|";
    QTest::newRow("toggle adds without clearing") << Operation([](SampleGroupSeries& g) {
        g.toggleSelect(p1);
        g.toggleSelect(o1);
    }) << "A2 A3|A1||B1";
    QTest::newRow("deselect a selected outlier") << Operation([](SampleGroupSeries& g) {
        g.selectPoint(o1);
        g.deselectPoint(o1);
    }) << "A1 A2 A3||B1|";
    QTest::newRow("deselect an unselected point changes nothing")
        << Operation([](SampleGroupSeries& g) { g.deselectPoint(p2); }) << "A1 A2 A3||B1|";
    // Clearing must empty both selected series, each into its own counterpart: A2 goes back to the
    // included points and B1 to the excluded ones.
    QTest::newRow("clear returns outliers to the excluded series") << Operation([](SampleGroupSeries& g) {
        g.selectPoint(o1);
        g.selectPoint(p2);
        g.clearSelection();
    }) << "A1 A3 A2||B1|";
    // A point found in none of the series must be ignored by all three operations, without adding
    // an entry anywhere.
    QTest::newRow("a point nobody holds") << Operation([](SampleGroupSeries& g) {
        g.selectPoint(QPointF(1, 1));
        g.toggleSelect(QPointF(1, 1));
        g.deselectPoint(QPointF(1, 1));
    }) << "A1 A2 A3||B1|";
}

// Applies the row's operation to a fresh group, then checks the layout and the pairing of wells,
// labels and points.
void tst_SampleGroupSeries::selectionMovesPoints()
{
    QFETCH(Operation, operation);
    QFETCH(QString, layout);
    UnknownSampleGroupSeries group;
    fill(group);
    operation(group);
    QCOMPARE(layoutOf(group), layout);
    // Labels travel with their wells.
    for (const WellSeries* series : group.seriesList()) {
        for (int i = 0; i < series->count(); ++i) {
            const CWellLocation well = series->wellLocations().at(i);
            // The label can be worked out from the well as fill() set it: A3 has column 2 and
            // expects "S-3", while row 1 holds the outlier without a label.
            const QString expected
                = well.row() == 0 ? QStringLiteral("S-%1").arg(well.column() + 1) : QString();
            QCOMPARE(series->labels().at(i), expected);
            // The group must find the well whichever of its series now holds the point.
            QCOMPARE(group.wellLocation(series->at(i)), well);
        }
    }
}

void tst_SampleGroupSeries::selectionQueries()
{
    ControlSampleGroupSeries group;
    fill(group);
    group.selectPoint(p3);
    group.selectPoint(o1);
    group.selectPoint(p1);
    // The outlier was selected second but comes last, because the result lists the selected series
    // first and the selected-excluded series after it. Order of selection holds only within a
    // series.
    QCOMPARE(group.selectedPoints(), (QList<QPointF> { p3, p1, o1 }));
    QCOMPARE(group.selectedWells(),
        (QList<CWellLocation> { CWellLocation(0, 2), CWellLocation(0, 0), CWellLocation(1, 0) }));
    // The points come series by series: p2 is still included, p3 and p1 are selected, the excluded
    // series is empty, and o1 is selected-excluded.
    QCOMPARE(group.allPoints(), (QList<QPointF> { p2, p3, p1, o1 }));
    QCOMPARE(group.wellLocation(o1), CWellLocation(1, 0));
    QCOMPARE(group.label(p3), QStringLiteral("S-3"));
    QVERIFY(!group.wellLocation(QPointF(7, 7)).isValid());
    QCOMPARE(group.wellLocation(QPointF(7, 7)).row(), -1);
    QVERIFY(group.label(QPointF(7, 7)).isEmpty());
    QCOMPARE(group.name(), QStringLiteral("Unknown 1"));
    QCOMPARE(group.includedSeries()->name(), QStringLiteral("Unknown 1"));
    // The group's name appears on the included series, while the selected series stays unnamed.
    QVERIFY(group.selectedSeries()->name().isEmpty());
}

// The two states show independently: selection changes the colour and width of the outline,
// exclusion its style and the opacity of the fill. The fourth row combines both.
void tst_SampleGroupSeries::looksOfTheFourSeries_data()
{
    QTest::addColumn<int>("series");
    QTest::addColumn<QColor>("penColour");
    QTest::addColumn<int>("penWidth");
    QTest::addColumn<int>("penStyle");
    QTest::addColumn<double>("fillAlpha");

    const QColor colour(80, 50, 145);
    // For this colour the HSV value is its largest channel, 145. A factor of 200 halves it to 72,
    // matching the integer division checked in the test.
    const QColor outline = colour.darker(200);
    QTest::newRow("included") << int(Included) << outline << 1 << int(Qt::SolidLine) << 1.0;
    QTest::newRow("selected") << int(Selected) << QColor(255, 79, 0) << 2 << int(Qt::SolidLine) << 1.0;
    QTest::newRow("excluded") << int(Excluded) << outline << 1 << int(Qt::DotLine) << 0.6;
    QTest::newRow("selected excluded")
        << int(SelectedExcluded) << QColor(255, 79, 0) << 2 << int(Qt::DotLine) << 0.6;
}

void tst_SampleGroupSeries::looksOfTheFourSeries()
{
    QFETCH(int, series);
    QFETCH(QColor, penColour);
    QFETCH(int, penWidth);
    QFETCH(int, penStyle);
    QFETCH(double, fillAlpha);
    const QColor colour(80, 50, 145);
    // Half the brightness of the group colour, as an independent reading of darker(200).
    QCOMPARE(colour.darker(200).value(), colour.value() / 2);

    StandardSampleGroupSeries group;
    // The colour is set after construction, so the checks below also show that setColor() reaches
    // the pens and brushes of the existing series.
    group.setColor(colour);
    const WellSeries* s = group.seriesList().at(series);
    QCOMPARE(s->markerSize(), 12.0);
    QCOMPARE(s->pen().color(), penColour);
    QCOMPARE(s->pen().width(), penWidth);
    QCOMPARE(int(s->pen().style()), penStyle);
    QCOMPARE(s->brush().style(), Qt::SolidPattern);
    // rgb() leaves the alpha out, so the fill colour is compared here and its opacity in the next
    // check: 0.6 * 255 gives 153.
    QCOMPARE(s->brush().color().rgb(), colour.rgb());
    QCOMPARE(s->brush().color().alpha(), qRound(fillAlpha * 255));
}

// The type column holds the number that colorForType() takes, and the test uses the same number to
// pick the class to create.
void tst_SampleGroupSeries::kindsChooseShapeAndColour_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("shape");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("standard") << 0 << int(QScatterSeries::MarkerShapeRectangle) << QColor(205, 255, 205);
    QTest::newRow("control") << 1 << int(QScatterSeries::MarkerShapeCircle) << QColor(205, 205, 255);
    QTest::newRow("unknown") << 2 << int(QScatterSeries::MarkerShapeCircle) << QColor(255, 205, 205);
}

void tst_SampleGroupSeries::kindsChooseShapeAndColour()
{
    QFETCH(int, type);
    QFETCH(int, shape);
    QFETCH(QColor, colour);
    std::unique_ptr<SampleGroupSeries> group;
    if (type == 0)
        group = std::make_unique<StandardSampleGroupSeries>();
    else if (type == 1)
        group = std::make_unique<ControlSampleGroupSeries>();
    else
        group = std::make_unique<UnknownSampleGroupSeries>();
    QCOMPARE(group->color(), colour);
    // The colour a new group starts with must agree with the one CGroupData gives for its type, or
    // the two would drift apart unnoticed.
    QCOMPARE(group->color(), CGroupData::colorForType(type));
    for (const WellSeries* series : group->seriesList()) {
        QCOMPARE(int(series->markerShape()), shape);
        QCOMPARE(series->brush().color().rgb(), colour.rgb());
    }
}

void tst_SampleGroupSeries::hoverText_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    // Without a sample id its line is left out altogether. Six significant digits turn 20510.26
    // into 20510.3.
    QTest::newRow("no sample id") << QPointF(250, 20510.26) << QString()
                                  << "Unknown 1\nC4\nX: 250\nY: 20510.3";
    QTest::newRow("sample id") << QPointF(0.125, 48.5) << QStringLiteral("S-01")
                               << "Unknown 1\nC4\nS-01\nX: 0.125\nY: 48.5";
    // At six digits large and small values change to exponent form: 1234567 becomes 1.23457e+06.
    QTest::newRow("six significant digits")
        << QPointF(1234567, 1e-7) << QStringLiteral("P") << "Unknown 1\nC4\nP\nX: 1.23457e+06\nY: 1e-07";
}

void tst_SampleGroupSeries::hoverText()
{
    QFETCH(QPointF, point);
    QFETCH(QString, label);
    QFETCH(QString, text);
    UnknownSampleGroupSeries group;
    group.setName(QStringLiteral("Unknown 1"));
    group.addPoint(point, CWellLocation(QStringLiteral("C4")), label, false);
    QCOMPARE(group.hoverText(group.includedSeries(), point), text);
    // Name, well, X and Y make four lines with three breaks, and a label adds one more. An empty
    // label must not leave a blank line.
    QCOMPARE(
        group.hoverText(group.includedSeries(), point).count(QLatin1Char('\n')), label.isEmpty() ? 3 : 4);
}

void tst_SampleGroupSeries::oneHoverBoxForTheFourSeries()
{
    // The view takes ownership of the chart, so the chart is not deleted by hand.
    auto* chart = new QChart();
    QChartView view(chart);
    view.resize(500, 400);
    UnknownSampleGroupSeries group;
    fill(group);
    group.selectPoint(p2);
    for (WellSeries* series : group.seriesList())
        chart->addSeries(series);
    // Axes, a shown view and processed events come before the first callout, so that the chart has
    // been laid out when the box is placed.
    chart->createDefaultAxes();
    view.show();
    QCoreApplication::processEvents();

    group.showCallout(group.includedSeries(), p1, true);
    QCurvePointCallout* first = group.callout().callout();
    QVERIFY(first && first->isVisible());
    QCOMPARE(first->text(), QStringLiteral("Unknown 1\nA1\nS-1\nX: 10\nY: 100"));

    group.showCallout(group.selectedSeries(), p2, true);
    // The box is fetched again after moving to another series, since nothing here promises that it
    // is still the same object.
    QCurvePointCallout* second = group.callout().callout();
    QVERIFY(second && second->isVisible());
    QCOMPARE(second->text(), QStringLiteral("Unknown 1\nA2\nS-2\nX: 20\nY: 200"));

    group.showCallout(group.selectedSeries(), p2, false);
    QVERIFY(!second->isVisible());
    // A null series must be accepted even with the show flag set, and no box may appear for it.
    group.showCallout(nullptr, p2, true);
    QVERIFY(!second->isVisible());
    group.hideCallouts();

    // addSeries() handed the series to the chart. Taking them out again gives up that ownership,
    // so the chart does not delete series that belong with the group.
    for (WellSeries* series : group.seriesList())
        chart->removeSeries(series);
}

// Emitting the series' own signal stands in for a mouse click. Both an excluded and an included
// point must come out of the group's signal, in the order clicked.
void tst_SampleGroupSeries::clicksAreForwarded()
{
    ControlSampleGroupSeries group;
    fill(group);
    QSignalSpy clicked(&group, &SampleGroupSeries::clicked);
    emit group.excludedSeries()->clicked(o1);
    emit group.includedSeries()->clicked(p1);
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(clicked.at(0).at(0).toPointF(), o1);
    QCOMPARE(clicked.at(1).at(0).toPointF(), p1);
}

void tst_SampleGroupSeries::equationAnnouncesNewText()
{
    Equation equation;
    QCOMPARE(equation.text(), QStringLiteral("$$y = {mx}$$"));
    QSignalSpy changed(&equation, &Equation::textChanged);
    // Writing the text it already has must not emit the signal. The new text further down emits it
    // once, with that text as the argument.
    equation.setProperty("text", QStringLiteral("$$y = {mx}$$"));
    QCOMPARE(changed.count(), 0);
    equation.setText(QStringLiteral("$$y = {2x}$$"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("$$y = {2x}$$"));
}

// The test class is declared in a source file, so its moc output has to be included after it.
QTEST_MAIN(tst_SampleGroupSeries)
#include "tst_samplegroupseries.moc"
