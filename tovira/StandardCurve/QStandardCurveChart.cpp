/*
 * Keeps a chart in step with a curve tree model. When the model reports a change,
 * populateFromModel compares its visible rows with m_curves: series that are still current stay,
 * changed ones take over the items of a stale series, and the rest are added or removed. setUpAxes
 * runs after each change of m_curves, because the curves decide the axes: a single linear fit
 * gives the whole chart default axes, otherwise logarithmic ones are ranged over the points of all
 * curves. Selection and callouts are passed on to the series.
 */
#include "QStandardCurveChart.h"

#include "CCurveFit.h"
#include "QStandardCurveSeries.h"
#include "QStandardCurveTreeModel.h"
#include "WellSeries.h"

#include <QLegend>
#include <QLogValueAxis>
#include <QXYSeries>

#include <cmath>
#include <limits>

namespace {

// Responses from this value up do not raise the top of the axis: of 50, 3000 and 2e23 the largest
// counted is 3000.
constexpr double responseCeiling = 1e23;

// Removes the points a logarithmic axis cannot show (not above 0 in both coordinates, NaN too).
void dropUnplottablePoints(QXYSeries* series)
{
    const auto plottable = [](const QPointF& point) { return point.x() > 0.0 && point.y() > 0.0; };
    if (auto* wells = qobject_cast<WellSeries*>(series)) {
        // Walks its own copy of the points, because removePoint changes the series during the
        // loop.
        const QList<QPointF> points = wells->points();
        for (const QPointF& point : points) {
            if (!plottable(point))
                wells->removePoint(point);
        }
        return;
    }
    // Runs backwards, so that a removal shifts only points that were already checked.
    for (int i = series->count() - 1; i >= 0; --i) {
        if (!plottable(series->at(i)))
            series->remove(i);
    }
}

// Returns an axis without an owner; the chart takes it over in addAxis.
QLogValueAxis* newLogAxis(double base)
{
    auto* axis = new QLogValueAxis();
    axis->setBase(base);
    axis->setLabelFormat(QStringLiteral("%g"));
    // With -1 Qt works out the number of minor ticks from the base.
    axis->setMinorTickCount(-1);
    return axis;
}

} // namespace

QStandardCurveChart::QStandardCurveChart(QGraphicsItem* parent, Qt::WindowFlags flags)
    : QChart(parent, flags)
{
    legend()->setMarkerShape(QLegend::MarkerShapeRectangle);
    legend()->setShowToolTips(true);
}

QStandardCurveChart::~QStandardCurveChart()
{
    // The series are shared pointers and may outlive the chart, so they are taken off while it
    // still exists.
    for (const Curve& curve : std::as_const(m_curves))
        curve->removeFromChart(this);
    m_curves.clear();
}

void QStandardCurveChart::setModel(QStandardCurveTreeModel* model)
{
    // Without this, a replaced model would go on refilling the chart, and setting the same model
    // twice would connect it twice.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    // Fills the chart at once instead of waiting for the first signal; a null model empties it.
    populateFromModel();
    if (m_model)
        connect(
            m_model, &QStandardCurveTreeModel::curvesChanged, this, &QStandardCurveChart::populateFromModel);
}

QString QStandardCurveChart::concentrationAxisTitle() const
{
    return QStringLiteral("Concentration (") + m_units + QLatin1Char(')');
}

void QStandardCurveChart::retitleHorizontalAxis()
{
    const QList<QAbstractAxis*> horizontal = axes(Qt::Horizontal);
    if (!horizontal.isEmpty())
        horizontal.last()->setTitleText(concentrationAxisTitle());
}

// With a model set, this holds only until the next populateFromModel, which takes the units from
// the model.
void QStandardCurveChart::setUnits(QString units)
{
    m_units = units;
    retitleHorizontalAxis();
}

void QStandardCurveChart::select(QRect rect)
{
    for (const Curve& curve : std::as_const(m_curves))
        curve->select(rect);
}

void QStandardCurveChart::clearSelection()
{
    for (const Curve& curve : std::as_const(m_curves))
        curve->clearSelection();
}

void QStandardCurveChart::hideCallouts()
{
    for (const Curve& curve : std::as_const(m_curves))
        curve->hideCallouts();
}

void QStandardCurveChart::resultsRowSelected(double signal, double concentration)
{
    // The arguments come as signal, concentration, but a point has the concentration as x and the
    // signal as y.
    for (const Curve& curve : std::as_const(m_curves))
        curve->selectPoint(QPointF(concentration, signal));
}

QList<QPointF> QStandardCurveChart::selectedPoints() const
{
    QList<QPointF> points;
    for (const Curve& curve : m_curves)
        points += curve->selectedPoints();
    return points;
}

bool QStandardCurveChart::hasPoints() const
{
    for (const Curve& curve : m_curves) {
        if (!curve->isEmpty())
            return true;
    }
    return false;
}

void QStandardCurveChart::addStandardCurve(QSharedPointer<QStandardCurveSeries> standardCurve)
{
    m_curves.append(standardCurve);
    standardCurve->addToChart(this);
    setUpAxes();
    // Emitted last, so that receivers find the curve on the chart with its axes ready.
    emit standardCurveAdded(standardCurve);
}

// The pointer is taken by value, which keeps the series alive even if the list held the only other
// reference.
void QStandardCurveChart::removeCurve(QSharedPointer<QStandardCurveSeries> series)
{
    series->removeFromChart(this);
    m_curves.removeOne(series);
    setUpAxes();
}

// Returns the curves now shown, in the order of the model's rows. Without a model or an analyte
// the list stays empty and all earlier series leave the chart.
QList<QSharedPointer<QStandardCurveSeries>> QStandardCurveChart::populateFromModel()
{
    hideCallouts();
    if (m_model)
        m_units = m_model->units();
    retitleHorizontalAxis();

    // Each series that is reused or taken over is removed from previous, so it cannot serve two
    // rows, and what remains at the end is no longer wanted. onChart holds the series that still
    // have to add their own items.
    QList<Curve> previous = m_curves;
    QList<Curve> current;
    QList<Curve> added;
    QList<Curve> onChart;
    if (m_model && m_model->hasAnalyte()) {
        const int analyteId = m_model->analyteId();
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (!m_model->isCurveVisible(row))
                continue;
            const QString name = m_model->curveName(row);
            const int fit = m_model->fitOption(row);
            const QStringList groups = m_model->sampleGroupNames(row);
            Curve curve;
            for (qsizetype i = 0; i < previous.size(); ++i) {
                // Name, fit, analyte and sample groups must all still match; a different colour
                // alone does not call for a new series.
                if (previous.at(i)->isCurrent(name, fit, analyteId, groups)) {
                    curve = previous.takeAt(i);
                    break;
                }
            }
            if (curve) {
                // Colours are kept by the series; setting an unchanged one would repaint for nothing.
                const QColor colour = m_model->curveColor(row);
                if (curve->color() != colour)
                    curve->setColor(colour);
                const QList<QColor> colours = m_model->sampleGroupColors(row);
                for (qsizetype i = 0; i < groups.size(); ++i)
                    curve->setSampleGroupColor(groups.at(i), colours.at(i));
            } else {
                curve = m_model->createSeries(row);
                // A changed curve takes over the items of its stale series; only a curve new to the
                // chart adds its own.
                qsizetype stale = 0;
                // Stops at the first stale series the new one can take over, or at the end of the
                // list if there is none.
                while (stale < previous.size() && !curve->canTakeOver(*previous.at(stale)))
                    ++stale;
                if (stale < previous.size())
                    curve->takeOver(*previous.takeAt(stale), this);
                else
                    onChart.append(curve);
                added.append(curve);
            }
            current.append(curve);
        }
    }

    for (const Curve& curve : std::as_const(previous))
        curve->removeFromChart(this);
    // Set before setUpAxes, which reads fits and points from m_curves.
    m_curves = current;
    for (const Curve& curve : std::as_const(onChart))
        curve->addToChart(this);
    setUpAxes();
    // Receivers may look at the chart, so they are told only after all series and axes are in
    // place.
    for (const Curve& curve : std::as_const(added))
        emit standardCurveAdded(curve);
    return current;
}

// Finds the smallest and largest usable value of each coordinate separately, so a point with x 0
// still counts for y. Values of x 0, 2 and 50 give 2 to 50. If nothing is usable, the minimum
// keeps the largest double and the maximum stays 0, and minimum above maximum is how logRanges
// recognises this.
void QStandardCurveChart::pointBounds(
    const QList<QPointF>& points, double& maxX, double& maxY, double& minX, double& minY)
{
    maxX = 0.0;
    maxY = 0.0;
    minX = std::numeric_limits<double>::max();
    minY = std::numeric_limits<double>::max();
    for (const QPointF& point : points) {
        const double x = point.x();
        const double y = point.y();
        if (y > maxY && y < responseCeiling)
            maxY = y;
        if (y < minY && y > 0.0)
            minY = y;
        if (x > maxX && std::isfinite(x))
            maxX = x;
        if (x < minX && x > 0.0)
            minX = x;
    }
}

void QStandardCurveChart::setUpAxes()
{
    bool linear = false;
    for (const Curve& curve : std::as_const(m_curves)) {
        if (curve->fitOption() == CCurveFit::Linear) {
            linear = true;
            break;
        }
    }
    // Logarithmic axes are kept and only ranged anew, so that the chart does not lay out its
    // grid, ticks and labels again for every change; a zoomed chart gets new axes, which forget the
    // zoom as before.
    const QList<QAbstractAxis*> horizontalAxes = axes(Qt::Horizontal);
    const QList<QAbstractAxis*> verticalAxes = axes(Qt::Vertical);
    auto* horizontal
        = horizontalAxes.size() == 1 ? qobject_cast<QLogValueAxis*>(horizontalAxes.first()) : nullptr;
    auto* vertical = verticalAxes.size() == 1 ? qobject_cast<QLogValueAxis*>(verticalAxes.first()) : nullptr;
    if (!linear && horizontal && vertical && !isZoomed()) {
        rangeLogAxes(horizontal, vertical);
    } else {
        // A copy of the list, since the loop takes axes off the chart. removeAxis gives ownership
        // back to the caller, hence the delete.
        const QList<QAbstractAxis*> oldAxes = axes();
        for (QAbstractAxis* axis : oldAxes) {
            removeAxis(axis);
            delete axis;
        }
        if (linear)
            createDefaultAxes();
        else
            setUpLogAxes();
    }

    // Titles are set for both branches, because newly made axes have none and kept ones may show
    // an old label.
    const QList<QAbstractAxis*> responseAxes = axes(Qt::Vertical);
    if (!responseAxes.isEmpty())
        responseAxes.last()->setTitleText(m_model ? m_model->responseLabel() : QString());
    retitleHorizontalAxis();

    if (m_showLloqLines) {
        for (const Curve& curve : std::as_const(m_curves))
            curve->drawLloqLineOnChart(this);
    }
}

// Without a usable value in a direction, its two results keep what the caller passed in. A range
// in x is taken as it is and widened only when it has a single value, as an axis needs some
// extent; y is always widened. With a widening of 2, x values that are all 4 give 2 to 8, and y
// from 50 to 800 gives 25 to 1600.
void QStandardCurveChart::logRanges(
    const QList<QPointF>& points, double widening, double& minX, double& maxX, double& minY, double& maxY)
{
    double largestX = 0.0;
    double largestY = 0.0;
    double smallestX = 0.0;
    double smallestY = 0.0;
    pointBounds(points, largestX, largestY, smallestX, smallestY);
    if (smallestX <= largestX) {
        if (smallestX == largestX) {
            smallestX /= widening;
            largestX *= widening;
        }
        minX = smallestX;
        maxX = largestX;
    }
    if (smallestY <= largestY) {
        minY = smallestY / widening;
        maxY = largestY * widening;
    }
}

void QStandardCurveChart::setUpLogAxes()
{
    // Both axes must belong to the chart before rangeLogAxes attaches series to them.
    QLogValueAxis* horizontal = newLogAxis(m_logBase);
    addAxis(horizontal, Qt::AlignBottom);
    QLogValueAxis* vertical = newLogAxis(m_logBase);
    addAxis(vertical, Qt::AlignLeft);
    rangeLogAxes(horizontal, vertical);
}

void QStandardCurveChart::rangeLogAxes(QLogValueAxis* horizontal, QLogValueAxis* vertical)
{
    QList<QPointF> points;
    for (const Curve& curve : std::as_const(m_curves))
        points += curve->allPoints();
    // The members serve as input too: when no point is usable, the last range stays in force.
    logRanges(points, m_logBase / m_wideningDivisor, m_minX, m_maxX, m_minY, m_maxY);
    attachToLogAxes(horizontal, vertical);
    horizontal->setRange(m_minX, m_maxX);
    vertical->setRange(m_minY, m_maxY);
}

void QStandardCurveChart::attachToLogAxes(QLogValueAxis* horizontal, QLogValueAxis* vertical)
{
    // Goes through all series on the chart, not only m_curves, because one curve may consist of
    // several; those that are not QXYSeries are skipped.
    const QList<QAbstractSeries*> all = series();
    for (QAbstractSeries* one : all) {
        auto* xy = qobject_cast<QXYSeries*>(one);
        if (!xy)
            continue;
        // Done before attaching, because the logarithm of zero or a negative value is undefined.
        dropUnplottablePoints(xy);
        const QList<QAbstractAxis*> attached = xy->attachedAxes();
        // On kept axes most series may be attached already; only the missing connection is made.
        if (!attached.contains(horizontal))
            xy->attachAxis(horizontal);
        if (!attached.contains(vertical))
            xy->attachAxis(vertical);
    }
}
