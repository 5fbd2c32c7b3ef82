/*
 * Builds the drawable parts of one fitted curve from the test's data: markers for the wells of its
 * sample groups, the fitted line and a dashed line at the LLoQ. Construction fills the series
 * without touching a chart; addToChart puts them on one, and drawLloqLineOnChart needs the
 * vertical axis to have its range. After a change of data isCurrent tells whether the curve would
 * draw the same; if not, a newly built curve can check canTakeOver and then continue with the old
 * curve's series through takeOver. Clicks and hovering come back as selection in the groups and a
 * callout with the figures.
 */
#include "QStandardCurveSeries.h"

#include "CAnalytes.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "CalloutHolder.h"
#include "ControlSampleGroupSeries.h"
#include "CurveFittingApi.h"
#include "StandardSampleGroupSeries.h"
#include "UnknownSampleGroupSeries.h"
#include "WellSeries.h"

#include <QChart>
#include <QDataStream>
#include <QGraphicsItem>
#include <QGuiApplication>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QLogValueAxis>
#include <QValueAxis>

#include <cmath>

namespace {

// Logarithmic axes show only values above 0; infinite values have no place on any axis.
bool isPlottable(double x, double y)
{
    return x > 0.0 && y > 0.0 && std::isfinite(x) && std::isfinite(y);
}

// Equal, NaN included (a figure that was not computed stays not computed).
bool sameFigure(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// The legend makes its markers when a series is added to the chart, so this has to follow
// addSeries; before that there is nothing to hide.
void hideLegendMarkers(QChart* chart, QAbstractSeries* series)
{
    const QList<QLegendMarker*> markers = chart->legend()->markers(series);
    for (QLegendMarker* marker : markers)
        marker->setVisible(false);
}

// Adding a series makes the graphics items that draw it, as children of the chart, stacked in the
// order of adding; a line's item would take the presses and the hover of the markers under it. Qt
// gives no handle on them, so the new children are the line's: they let every button through, and
// the hover too unless the line shows a box of its own.
void addLineOverMarkers(QChart* chart, QLineSeries* line, bool hoverable)
{
    const QList<QGraphicsItem*> before = chart->childItems();
    chart->addSeries(line);
    const QList<QGraphicsItem*> after = chart->childItems();
    for (QGraphicsItem* item : after) {
        if (before.contains(item))
            continue;
        item->setAcceptedMouseButtons(Qt::NoButton);
        item->setAcceptHoverEvents(hoverable);
    }
}

// Axes are detached first, then the series leaves the chart, which hands its ownership back to the
// caller. The check of the chart lets this be called for a series that was not added, such as the
// LLoQ line of a curve without a limit.
void takeOffChart(QChart* chart, QAbstractSeries* series)
{
    const QList<QAbstractAxis*> axes = series->attachedAxes();
    for (QAbstractAxis* axis : axes)
        series->detachAxis(axis);
    if (series->chart() == chart)
        chart->removeSeries(series);
}

} // namespace

// The test must not be null, as it is read at once to build the series. An analyte id the test
// does not know leaves the analyte name, and so the chart title, empty.
QStandardCurveSeries::QStandardCurveSeries(QString standardName, int fitOption, int analyteId,
    QStringList sampleGroups, QSharedPointer<CTest> test, QObject* parent)
    : QObject(parent)
    , m_fittedLine(new QLineSeries())
    , m_lloqLine(new QLineSeries())
    , m_standardName(std::move(standardName))
    , m_test(std::move(test))
    , m_fitOption(fitOption)
    , m_analyteId(analyteId)
    , m_sampleGroups(std::move(sampleGroups))
    , m_callout(std::make_unique<CalloutHolder>())
{
    if (const CAnalyteData* analyte = m_test->analytes()->byId(m_analyteId))
        m_analyteName = analyte->name();
    populateSeries(m_test);
}

QStandardCurveSeries::~QStandardCurveSeries()
{
    // After takeOver a stale curve holds the series that were built for its successor but not put
    // on the chart, so destroying it leaves the drawn ones alone.
    for (SampleGroupSeries* group : std::as_const(m_sampleGroupSeries))
        group->deleteLater();
    // A chart destroyed while still holding a line has deleted it already.
    for (const QPointer<QLineSeries>& line : { m_fittedLine, m_lloqLine }) {
        if (line)
            line->deleteLater();
    }
}

QString QStandardCurveSeries::displayName() const
{
    return m_standardName + QStringLiteral(" (")
        + CCurveFit::curveFitEnumToString(CCurveFit::FitOption(m_fitOption)) + QLatin1Char(')');
}

// The curve is fetched first because the groups need its id to estimate concentrations. Without
// curve points no group is made, so the lists stay empty and the curve shows no markers. The name
// and the digest are set in either case, which lets isCurrent compare an unfitted curve as well.
void QStandardCurveSeries::populateSeries(QSharedPointer<CTest> test)
{
    m_standardCurve
        = test->plates()->standardCurve(m_standardName, CCurveFit::FitOption(m_fitOption), m_analyteId);
    const QList<QPointF> points = m_standardCurve.curvePoints();
    if (!points.isEmpty()) {
        for (const QString& name : std::as_const(m_sampleGroups)) {
            if (SampleGroupSeries* group = createSampleGroupSeries(name))
                m_sampleGroupSeries.append(group);
            else
                qWarning().noquote() << QStringLiteral("Sample series was null for ") + name;
        }
        QPen pen(Qt::SolidLine);
        pen.setWidth(m_lineWidth);
        // A new pen is black, so the line's present colour is carried over into it.
        pen.setColor(m_fittedLine->color());
        m_fittedLine->setPen(pen);
        m_fittedLine->append(points);
    }
    m_fittedLine->setName(displayName());
    m_wellDigest = wellDigest();
}

// Returns null for an empty name or a group whose plate is not found; a group that is found gets a
// series even if none of its wells can be plotted. The caller keeps the result, which the
// destructor deletes.
SampleGroupSeries* QStandardCurveSeries::createSampleGroupSeries(QString groupName)
{
    if (groupName.isEmpty())
        return nullptr;
    CPlates* plates = m_test->plates();
    const CPlateData* plate = plates->byId(plates->plateIdOfGroup(groupName));
    if (!plate)
        return nullptr;
    const CGroupData group = plate->group(groupName);
    const QList<CWellLocation> wells = plate->wellsInGroup(group);

    SampleGroupSeries* series = nullptr;
    switch (group.type()) {
    case CGroupData::Standard:
        series = new StandardSampleGroupSeries();
        break;
    case CGroupData::Control:
        series = new ControlSampleGroupSeries();
        break;
    default:
        series = new UnknownSampleGroupSeries();
        break;
    }
    series->setName(groupName);

    const bool isStandard = group.type() == CGroupData::Standard;
    CurveFittingApi* api = m_test->curveFittingApi().data();
    const QString curveId = m_standardCurve.curveId();
    for (const CWellLocation& location : wells) {
        const CWellData well = plate->well(location);
        const double y = well.response(m_analyteId);
        double x = 0.0;
        // Standards are placed at their known concentration, other wells at the one read back from
        // their response through this curve. A failed estimate leaves x at 0, which isPlottable
        // then rejects; so does a standard with an expected concentration of 0, whatever its
        // response. A response of 0 or below is dropped in any case, so no estimate is asked for.
        if (isStandard) {
            x = well.expectedConcentration(m_analyteId);
        } else if (y > 0.0) {
            const ConcentrationResult estimate
                = api->estimateConcentration(well, curveId, m_analyteId, false);
            x = estimate.valid ? estimate.value : 0.0;
        }
        if (isPlottable(x, y))
            series->addPoint(QPointF(x, y), location, well.sampleId(), well.isOutlier(m_analyteId));
    }
    return series;
}

// Writes the inputs of the markers one after another into a byte array, to be compared as a whole.
// A missing plate still leaves its group name and id in the bytes, so its appearing later counts
// as a change. Wells other than standards get 0.0 for the concentration: theirs is estimated from
// the curve, which isCurrent compares separately. Whatever new well data the markers come to
// depend on has to be added here, or a change of it would go unnoticed.
QByteArray QStandardCurveSeries::wellDigest() const
{
    QByteArray digest;
    QDataStream stream(&digest, QIODevice::WriteOnly);
    const CPlates* plates = m_test->plates();
    for (const QString& name : m_sampleGroups) {
        const int plateId = plates->plateIdOfGroup(name);
        stream << name << plateId;
        const CPlateData* plate = plates->byId(plateId);
        if (!plate)
            continue;
        const CGroupData group = plate->group(name);
        const bool isStandard = group.type() == CGroupData::Standard;
        stream << group.type();
        const QList<CWellLocation> wells = plate->wellsInGroup(group);
        for (const CWellLocation& location : wells) {
            const CWellData well = plate->well(location);
            stream << location.row() << location.column() << well.response(m_analyteId)
                   << (isStandard ? well.expectedConcentration(m_analyteId) : 0.0)
                   << well.isOutlier(m_analyteId) << well.sampleId();
        }
    }
    return digest;
}

// Fetches the curve anew from the test and compares it with the copy kept at construction. LoD,
// slope and R squared move no line but appear in the hover text, so they count too. The well
// digest comes last, since it walks through the wells of all groups.
bool QStandardCurveSeries::isCurrent(
    const QString& standardName, int fitOption, int analyteId, const QStringList& sampleGroups) const
{
    if (standardName != m_standardName || fitOption != m_fitOption || analyteId != m_analyteId
        || sampleGroups != m_sampleGroups)
        return false;
    // A refit of unchanged points gets a new curve id but draws the same: compare what is drawn.
    const StandardCurve curve
        = m_test->plates()->standardCurve(m_standardName, CCurveFit::FitOption(m_fitOption), m_analyteId);
    const StandardCurve& mine = m_standardCurve;
    if (curve.curvePoints() != mine.curvePoints() || curve.parameters() != mine.parameters()
        || !sameFigure(curve.lloq(), mine.lloq()) || !sameFigure(curve.lod(), mine.lod())
        || !sameFigure(curve.slope(), mine.slope()) || !sameFigure(curve.rSquared(), mine.rSquared())
        || curve.isCompetitive() != mine.isCompetitive())
        return false;
    return wellDigest() == m_wellDigest;
}

// Has to hold before takeOver is called, which pairs the groups by index and uses both lines
// unchecked. The fit option and the analyte may differ, as takeOver renames the line and retitles
// the chart. The lines are checked for null because a chart that was destroyed deletes the series
// it held.
bool QStandardCurveSeries::canTakeOver(const QStandardCurveSeries& stale) const
{
    if (stale.m_standardName != m_standardName || stale.m_sampleGroups != m_sampleGroups
        || !stale.m_fittedLine || !stale.m_lloqLine || !m_fittedLine || !m_lloqLine
        || stale.m_sampleGroupSeries.size() != m_sampleGroupSeries.size()
        || stale.m_standardCurve.curvePoints().isEmpty() != m_standardCurve.curvePoints().isEmpty())
        return false;
    for (qsizetype i = 0; i < m_sampleGroupSeries.size(); ++i) {
        if (!m_sampleGroupSeries.at(i)->drawsLike(*stale.m_sampleGroupSeries.at(i)))
            return false;
    }
    return true;
}

// Copies this curve's data into the series the stale curve has on the chart, then swaps the two
// sets. The chart keeps its series objects, with their axes and stacking order, and merely sees
// their contents change. The chart must be the one the stale curve is on.
void QStandardCurveSeries::takeOver(QStandardCurveSeries& stale, QChart* chart)
{
    for (qsizetype i = 0; i < m_sampleGroupSeries.size(); ++i) {
        SampleGroupSeries* drawn = stale.m_sampleGroupSeries.at(i);
        const SampleGroupSeries* mine = m_sampleGroupSeries.at(i);
        // Clicks have to move from the stale curve to this one; with the old connection left in
        // place both would handle them.
        disconnect(drawn, &SampleGroupSeries::clicked, &stale, &QStandardCurveSeries::clickedForSelect);
        drawn->hideCallouts();
        drawn->assign(*mine);
        if (drawn->color() != mine->color())
            drawn->setColor(mine->color());
        connect(drawn, &SampleGroupSeries::clicked, this, &QStandardCurveSeries::clickedForSelect,
            Qt::QueuedConnection);
        WellSeries* included = drawn->includedSeries();
        const QList<QLegendMarker*> markers = chart->legend()->markers(included);
        for (QLegendMarker* marker : markers) {
            // New data can fill or empty the included series, so the legend entry is shown or
            // hidden by the same rule as in addToChart.
            if (marker->isVisible() != (included->count() > 0))
                marker->setVisible(included->count() > 0);
        }
    }
    QLineSeries* line = stale.m_fittedLine;
    disconnect(line, nullptr, &stale, nullptr);
    // The callout is not swapped along with the series: the stale curve's box leaves the chart,
    // and this curve shows its own on the next hover.
    stale.m_callout->discard(chart);
    const QList<QPointF> points = m_fittedLine->points();
    if (line->points() != points)
        line->replace(points);
    if (line->pen() != m_fittedLine->pen())
        line->setPen(m_fittedLine->pen());
    // Another fit names the line, and so its legend entry, anew.
    if (line->name() != m_fittedLine->name())
        line->setName(m_fittedLine->name());
    connect(line, &QXYSeries::hovered, this, &QStandardCurveSeries::onHover, Qt::QueuedConnection);
    // Another analyte titles the chart anew, as adding the curve would.
    if (chart->title() != m_analyteName)
        chart->setTitle(m_analyteName);
    // The swap comes last, as the code above reads the new data from this curve and writes it to
    // the stale one. The LLoQ line comes over with its old ends; drawLloqLineOnChart has to run
    // afterwards to move it or take it off.
    std::swap(m_sampleGroupSeries, stale.m_sampleGroupSeries);
    std::swap(m_fittedLine, stale.m_fittedLine);
    std::swap(m_lloqLine, stale.m_lloqLine);
}

// The order of adding is the stacking order: excluded markers lie under the fitted line, included
// ones above it, and the two selection series on top. Axes are not attached here, so the caller
// has to do that. Calling it twice without removeFromChart in between would connect the clicks
// twice, and a Ctrl click would toggle a point on and straight off again.
void QStandardCurveSeries::addToChart(QChart* chart)
{
    for (SampleGroupSeries* group : std::as_const(m_sampleGroupSeries)) {
        connect(group, &SampleGroupSeries::clicked, this, &QStandardCurveSeries::clickedForSelect,
            Qt::QueuedConnection);
        chart->addSeries(group->excludedSeries());
        hideLegendMarkers(chart, group->excludedSeries());
    }
    addLineOverMarkers(chart, m_fittedLine, true);
    connect(m_fittedLine, &QXYSeries::hovered, this, &QStandardCurveSeries::onHover, Qt::QueuedConnection);
    for (SampleGroupSeries* group : std::as_const(m_sampleGroupSeries)) {
        WellSeries* included = group->includedSeries();
        chart->addSeries(included);
        const QList<QLegendMarker*> markers = chart->legend()->markers(included);
        for (QLegendMarker* marker : markers) {
            // A group without included points gets no legend entry. The series stays on the chart
            // all the same, so that takeOver can fill it later and show the entry.
            marker->setVisible(included->count() > 0);
            marker->setShape(included->markerShape() == QScatterSeries::MarkerShapeCircle
                    ? QLegend::MarkerShapeCircle
                    : QLegend::MarkerShapeRectangle);
        }
        chart->addSeries(group->selectedExcludedSeries());
        hideLegendMarkers(chart, group->selectedExcludedSeries());
        chart->addSeries(group->selectedSeries());
        hideLegendMarkers(chart, group->selectedSeries());
    }
    chart->setTitle(m_analyteName);
}

// Undoes addToChart and drawLloqLineOnChart. The series remain with this object, so the curve can
// be added again. It must run while the chart still exists, since a destroyed chart takes the
// lines with it and they are used here without a check.
void QStandardCurveSeries::removeFromChart(QChart* chart)
{
    for (SampleGroupSeries* group : std::as_const(m_sampleGroupSeries)) {
        const QList<WellSeries*> series = group->seriesList();
        for (WellSeries* well : series)
            takeOffChart(chart, well);
        disconnect(group, &SampleGroupSeries::clicked, this, &QStandardCurveSeries::clickedForSelect);
        group->callout().discard(chart);
    }
    takeOffChart(chart, m_lloqLine);
    takeOffChart(chart, m_fittedLine);
    disconnect(m_fittedLine, nullptr, this, nullptr);
    m_callout->discard(chart);
}

// Draws a vertical line at the limit across the present range of the vertical axis. With a limit
// of 2.5 and an axis from 10 to 1000 it runs from (2.5, 10) to (2.5, 1000). The ends do not follow
// the axis, so this has to be called again whenever the range changes.
void QStandardCurveSeries::drawLloqLineOnChart(QChart* chart)
{
    const double lloq = m_standardCurve.lloq();
    // Written as a negation so that NaN is caught too, along with 0 and the -1 of a limit that was
    // not computed.
    if (!(lloq > 0.0)) {
        // A line taken over from a curve that had a limit leaves the chart, as it was never drawn.
        m_lloqLine->clear();
        takeOffChart(chart, m_lloqLine);
        return;
    }
    const QList<QAbstractAxis*> verticalAxes = chart->axes(Qt::Vertical);
    QAbstractAxis* axis = verticalAxes.isEmpty() ? nullptr : verticalAxes.last();
    double minimum = 0.0;
    double maximum = 0.0;
    if (auto* logAxis = qobject_cast<QLogValueAxis*>(axis)) {
        minimum = logAxis->min();
        maximum = logAxis->max();
    } else if (auto* valueAxis = qobject_cast<QValueAxis*>(axis)) {
        minimum = valueAxis->min();
        maximum = valueAxis->max();
    } else {
        qWarning() << "Can't draw LLoQ line due to unknown axis type";
        return;
    }
    // Unchanged ends are not set again, which would redraw the line.
    const QList<QPointF> ends { QPointF(lloq, minimum), QPointF(lloq, maximum) };
    if (m_lloqLine->points() != ends)
        m_lloqLine->replace(ends);
    QPen pen(Qt::DashLine);
    pen.setWidth(1);
    pen.setColor(m_fittedLine->color());
    if (m_lloqLine->pen() != pen)
        m_lloqLine->setPen(pen);
    // On later calls the line is already on the chart and has its axes, so just its ends and pen
    // are brought up to date.
    if (!chart->series().contains(m_lloqLine)) {
        addLineOverMarkers(chart, m_lloqLine, false);
        hideLegendMarkers(chart, m_lloqLine);
        // A series added after the axes were made is drawn in its own domain until it has them.
        for (QAbstractAxis* chartAxis : chart->axes())
            m_lloqLine->attachAxis(chartAxis);
    }
}

void QStandardCurveSeries::selectPoint(QPointF point)
{
    for (SampleGroupSeries* group : std::as_const(m_sampleGroupSeries))
        group->selectPoint(point, true);
    emit selectedPointsChanged();
}

// The rectangle is in the chart's pixels, so each point is mapped to its position through its own
// series and rounded. A point at (99.6, 40.4) becomes (100, 40) and is inside a rectangle whose
// left edge is 100. Series that are on no chart have no position and are skipped. The signal is
// sent once at the end, even if nothing was hit.
void QStandardCurveSeries::select(QRect rect)
{
    for (SampleGroupSeries* group : std::as_const(m_sampleGroupSeries)) {
        for (WellSeries* series : { group->includedSeries(), group->excludedSeries() }) {
            QChart* chart = series->chart();
            if (!chart)
                continue;
            // The loop runs over a copy of the points, so it does not depend on what selecting
            // does to the series.
            const QList<QPointF> points = series->points();
            for (const QPointF& point : points) {
                const QPointF position = chart->mapToPosition(point, series);
                const QPoint pixel(int(std::lround(position.x())), int(std::lround(position.y())));
                if (rect.contains(pixel))
                    group->selectPoint(point, false);
            }
        }
    }
    emit selectedPointsChanged();
}

QList<QPointF> QStandardCurveSeries::selectedPoints() const
{
    QList<QPointF> points;
    for (const SampleGroupSeries* group : m_sampleGroupSeries)
        points += group->selectedPoints();
    return points;
}

QList<CWellLocation> QStandardCurveSeries::selectedWells() const
{
    QList<CWellLocation> wells;
    for (const SampleGroupSeries* group : m_sampleGroupSeries)
        wells += group->selectedWells();
    return wells;
}

// Includes the fitted line, so a range taken over these points covers the curve where it reaches
// beyond the markers. The ends of the LLoQ line are left out, since they are themselves derived
// from the axis range.
QList<QPointF> QStandardCurveSeries::allPoints() const
{
    QList<QPointF> points;
    for (const SampleGroupSeries* group : m_sampleGroupSeries)
        points += group->allPoints();
    return points + m_fittedLine->points();
}

// Looks at the markers alone: a curve with a fitted line but no well that can be plotted counts as
// empty.
bool QStandardCurveSeries::isEmpty() const
{
    for (const SampleGroupSeries* group : m_sampleGroupSeries) {
        for (const WellSeries* series : group->seriesList()) {
            if (series->count() > 0)
                return false;
        }
    }
    return true;
}

void QStandardCurveSeries::setColor(QColor color)
{
    m_color = color;
    m_fittedLine->setColor(color);
    // An LLoQ line without points needs no colour yet, as drawLloqLineOnChart takes the fitted
    // line's colour when it draws.
    if (m_lloqLine->count() > 0)
        m_lloqLine->setColor(color);
}

void QStandardCurveSeries::setSampleGroupColor(QString groupName, QColor color)
{
    for (SampleGroupSeries* group : std::as_const(m_sampleGroupSeries)) {
        if (group->name() == groupName)
            group->setColor(color);
    }
}

// Finds the clicked group through sender(), so it has to be reached by a signal; called directly
// it selects nothing and just reports a change. The connection is queued, so Ctrl is read when the
// slot runs, slightly after the click.
void QStandardCurveSeries::clickedForSelect(QPointF point)
{
    auto* group = qobject_cast<SampleGroupSeries*>(sender());
    if (group) {
        if (QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier))
            group->toggleSelect(point);
        else
            group->selectPoint(point, true);
    }
    emit selectedPointsChanged();
}

void QStandardCurveSeries::clearSelection()
{
    for (SampleGroupSeries* group : std::as_const(m_sampleGroupSeries))
        group->clearSelection();
    emit selectedPointsChanged();
}

void QStandardCurveSeries::hideCallouts()
{
    m_callout->hide();
    for (SampleGroupSeries* group : std::as_const(m_sampleGroupSeries))
        group->hideCallouts();
}

void QStandardCurveSeries::onHover(QPointF point, bool entered)
{
    auto* line = qobject_cast<QLineSeries*>(sender());
    if (!line)
        return;
    if (!entered) {
        m_callout->hide();
        return;
    }
    m_callout->show(hoverText(), line, point);
}

// Built at each hover, so a changed number of decimal places shows without rebuilding the curve.
QString QStandardCurveSeries::hoverText() const
{
    return figuresText(displayName(), m_fitOption, m_standardCurve.lod(), m_standardCurve.lloq(),
        m_standardCurve.hasValidSlope(), m_standardCurve.slope(), m_standardCurve.rSquared(),
        m_standardCurve.parameters(), m_test->userConfiguration()->decimalPlaces());
}

// Works from its arguments alone. With 2 decimals, an LoD of -1 gives "LoD: N/A" and an LLoQ of
// 3.14159 gives "LLoQ: 3.14". The C locale keeps the decimal point whatever the user's language.
// The curve parameters ignore the setting and have two decimals.
QString QStandardCurveSeries::figuresText(const QString& displayName, int fitOption, double lod, double lloq,
    bool hasValidSlope, double slope, double rSquared, const QList<double>& parameters, int decimals)
{
    const QString missing = QStringLiteral("N/A");
    const auto figure = [decimals](double value) { return QLocale::c().toString(value, 'f', decimals); };
    // Not computed is -1; NaN fails the comparison too.
    const auto limit = [&](double value) { return value >= 0.0 ? figure(value) : missing; };
    QStringList lines { displayName, QStringLiteral("LoD: ") + limit(lod),
        QStringLiteral("LLoQ: ") + limit(lloq),
        QStringLiteral("Slope: ") + (hasValidSlope ? figure(slope) : missing),
        QStringLiteral("RSquared: ") + figure(rSquared), QString(), QStringLiteral("Curve Parameters:") };
    lines += parameterLines(fitOption, parameters);
    return lines.join(QLatin1Char('\n'));
}

// The equation form fixes the names and so the number of lines; a name without a matching value
// keeps its line with nothing after the colon. Five-parameter names with four values, for example,
// end in an empty "G: ".
QStringList QStandardCurveSeries::parameterLines(int fitOption, const QList<double>& p)
{
    const CCurveFit::EquationForm form = CCurveFit::equationForm(CCurveFit::FitOption(fitOption));
    QStringList names;
    switch (form) {
    case CCurveFit::EquationForm::Line:
        names = QStringList { QStringLiteral("m"), QStringLiteral("b") };
        break;
    case CCurveFit::EquationForm::SplineKnots:
        names = QStringList { QStringLiteral("kx"), QStringLiteral("ky"), QStringLiteral("kyp") };
        break;
    case CCurveFit::EquationForm::FiveParameterLogistic:
        names = QStringList { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
            QStringLiteral("D"), QStringLiteral("G") };
        break;
    default:
        names = QStringList { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
            QStringLiteral("D") };
        break;
    }

    const qsizetype n = p.size();
    const auto number = [](double value) { return QString::number(value, 'f', 2); };
    QStringList values;
    // The last parameter goes to m and the first to b: {1.5, 2.0} gives "m: 2.00" and "b: 1.50".
    if (form == CCurveFit::EquationForm::Line && n >= 2) {
        values = QStringList { number(p.at(n - 1)), number(p.at(0)) };
    } else if (form == CCurveFit::EquationForm::SplineKnots && n > 12) {
        // Each line shows four values in a row, from indexes 1 to 4, 5 to 8 and 9 to 12. Index 0
        // is not shown, which is why at least 13 parameters are needed.
        for (int first : { 1, 5, 9 }) {
            values.append(QStringLiteral("(%1 %2 %3 %4)")
                              .arg(p.at(first), 0, 'f', 2)
                              .arg(p.at(first + 1), 0, 'f', 2)
                              .arg(p.at(first + 2), 0, 'f', 2)
                              .arg(p.at(first + 3), 0, 'f', 2));
        }
    } else if (n > 3) {
        for (int i = 0; i < 4; ++i)
            values.append(number(p.at(i)));
        if (form == CCurveFit::EquationForm::FiveParameterLogistic && n > 4)
            values.append(number(p.at(4)));
    }

    QStringList lines;
    for (qsizetype i = 0; i < names.size(); ++i)
        lines.append(names.at(i) + QStringLiteral(": ") + (i < values.size() ? values.at(i) : QString()));
    return lines;
}
