#include "MultiAnalyteCurveWidget.h"

#include "CAnalytes.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "CurveFitFailureText.h"
#include "QStandardCurveChart.h"
#include "ui_MultiAnalyteCurveWidget.h"

#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int chartRowHeight = 300;

QLogValueAxis* newLogAxis(int base)
{
    auto* axis = new QLogValueAxis();
    axis->setBase(base);
    axis->setLabelFormat(QStringLiteral("%g"));
    return axis;
}

// The labels of a logarithmic axis as Qt Charts makes them: each power of the base from the one at or
// above the minimum, up to the one below the power at or above the maximum.
QStringList logLabels(const QLogValueAxis* axis)
{
    QStringList labels;
    if (!(axis->min() > 0.0) || !(axis->max() > axis->min()) || !(axis->base() > 1.0))
        return labels;
    const double logBase = std::log10(axis->base());
    const int first = int(std::ceil(std::log10(axis->min()) / logBase));
    const int last = int(std::ceil(std::log10(axis->max()) / logBase));
    const QByteArray format = axis->labelFormat().toLatin1();
    for (int power = first; power < last; ++power)
        labels << QString::asprintf(format.constData(), std::pow(axis->base(), power));
    return labels;
}

// Qt Charts cuts short ("1000...") the labels of a horizontal axis that do not fit side by side; a
// small chart over many decades has no room for them. Labels turned upright need only their height.
void keepLabelsWhole(QChart* chart)
{
    const double width = chart->plotArea().width();
    if (!(width > 0.0))
        return;
    const QList<QAbstractAxis*> axes = chart->axes(Qt::Horizontal);
    for (QAbstractAxis* axis : axes) {
        const auto* log = qobject_cast<QLogValueAxis*>(axis);
        const QStringList labels = log ? logLabels(log) : QStringList();
        if (labels.isEmpty())
            continue;
        const QFontMetricsF metrics(axis->labelsFont());
        double widest = 0.0;
        for (const QString& label : labels)
            widest = std::max(widest, metrics.horizontalAdvance(label));
        // A label's room is its share of the axis, less a gap of a line height to its neighbours.
        const bool fits = widest + metrics.height() <= width / labels.size();
        const int angle = fits ? 0 : -90;
        if (axis->labelsAngle() != angle)
            axis->setLabelsAngle(angle);
    }
}

void removeNonPositivePoints(QXYSeries* series)
{
    for (int i = series->count() - 1; i >= 0; --i) {
        const QPointF point = series->at(i);
        if (!(point.x() > 0.0) || !(point.y() > 0.0))
            series->remove(i);
    }
}

} // namespace

MultiAnalyteCurveWidget::MultiAnalyteCurveWidget(
    int experimentId, QSharedPointer<CTest> test, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::MultiAnalyteCurveWidget>())
    , m_test(std::move(test))
    , m_experimentId(experimentId)
{
    m_ui->setupUi(this);
    // The two columns share the width evenly, whatever their boxes hold.
    m_ui->gridLayout->setColumnStretch(0, 1);
    m_ui->gridLayout->setColumnStretch(1, 1);
}

MultiAnalyteCurveWidget::~MultiAnalyteCurveWidget() = default;

QChart* MultiAnalyteCurveWidget::chartOf(int analyteId) const
{
    auto* self = const_cast<MultiAnalyteCurveWidget*>(this);
    self->m_chartsHandedOut = true;
    self->drawPending();
    return madeChartOf(analyteId);
}

QPoint MultiAnalyteCurveWidget::placeOf(int analyteId) const
{
    const_cast<MultiAnalyteCurveWidget*>(this)->drawPending();
    return m_chartPlaces.value(analyteId, QPoint(-1, -1));
}

QList<int> MultiAnalyteCurveWidget::chartedAnalytes() const
{
    const_cast<MultiAnalyteCurveWidget*>(this)->drawPending();
    return m_chartedAnalytes.values();
}

QChart* MultiAnalyteCurveWidget::madeChartOf(int analyteId) const
{
    const QChartView* view = m_views.value(analyteId);
    return view ? view->chart() : nullptr;
}

void MultiAnalyteCurveWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    drawPending();
}

void MultiAnalyteCurveWidget::placeChart(int analyteId)
{
    if (m_chartPlaces.contains(analyteId))
        return;
    const QPoint place(m_nextColumn, m_nextRow);
    m_chartPlaces.insert(analyteId, place);
    m_chartedAnalytes.insert(analyteId);
    if (m_nextColumn == 0) {
        m_nextColumn = 1;
    } else {
        m_nextColumn = 0;
        ++m_nextRow;
    }
    // The scroll area bounds its size hint to 24 lines of its font: once the rows reach past that,
    // the charts of further rows change nothing of the page's layout until the grid is on show.
    const bool sizeSettled = place.y() * chartRowHeight > 24 * m_ui->scrollArea->fontMetrics().height();
    if (sizeSettled && !isVisible() && !m_chartsHandedOut)
        m_waitingViews.append(analyteId);
    else
        makeChartView(analyteId, place);
}

void MultiAnalyteCurveWidget::makeChartView(int analyteId, QPoint place)
{
    auto* chart = new QChart();
    chart->setBackgroundRoundness(0);
    chart->legend()->hide();
    const QSharedPointer<CUserConfigurationFile> configuration = m_test->userConfiguration();
    if (configuration && configuration->darkMode())
        chart->setTheme(QChart::ChartThemeDark);
    connect(chart, &QChart::plotAreaChanged, chart, [chart] { keepLabelsWhole(chart); });
    auto* view = new QChartView(chart, m_ui->m_gridLayout);
    view->setRenderHint(QPainter::Antialiasing);
    view->setRenderHint(QPainter::SmoothPixmapTransform);
    // A chart view asks for the size it was last given: followed, one column would keep the width it
    // once had and squeeze the other's axes.
    view->setSizePolicy(QSizePolicy::Ignored, view->sizePolicy().verticalPolicy());
    // A layout, not a widget, holds the view: a fit message joins it only when one is needed.
    auto* box = new QVBoxLayout();
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(view);
    m_ui->gridLayout->setRowMinimumHeight(place.y(), chartRowHeight);
    m_ui->gridLayout->addLayout(box, place.y(), place.x());
    m_views.insert(analyteId, view);
    m_boxes.insert(analyteId, box);
}

void MultiAnalyteCurveWidget::makeWaitingChartViews()
{
    const QList<int> waiting = std::exchange(m_waitingViews, {});
    for (int analyteId : waiting)
        makeChartView(analyteId, m_chartPlaces.value(analyteId));
}

MultiAnalyteCurveWidget::ChartLabels MultiAnalyteCurveWidget::labelsOf(int analyteId) const
{
    ChartLabels labels;
    if (m_test->analytes()->indexOfId(analyteId) >= 0) {
        const CAnalyteData* analyte = m_test->analytes()->byId(analyteId);
        labels.analyteKnown = true;
        labels.name = analyte->name();
        labels.units = analyte->units();
    }
    labels.response = m_test->responseLabel();
    return labels;
}

void MultiAnalyteCurveWidget::drawCurve(
    const CurveLine& line, const StandardCurve& curve, const ChartLabels& labels)
{
    QChart* chart = madeChartOf(line.analyteId);
    if (!chart)
        return;
    chart->setTitle(labels.name);

    const QList<QPointF> points = curve.curvePoints();
    if (points.isEmpty())
        return;
    auto* series = new QLineSeries();
    series->setColor(line.colour);
    series->replace(points);
    chart->addSeries(series);

    QList<QPointF> all;
    const QList<QAbstractSeries*> drawn = chart->series();
    for (QAbstractSeries* one : drawn) {
        if (const auto* xy = qobject_cast<QXYSeries*>(one))
            all += xy->points();
    }
    // The vertical widening is log base over range divisor in whole numbers: 3.
    double minX = 1.0;
    double maxX = 10.0;
    double minY = 1.0;
    double maxY = 10.0;
    QStandardCurveChart::logRanges(all, double(m_logBase / m_rangeDivisor), minX, maxX, minY, maxY);
    replaceAxes(chart, line.fit, minX, maxX, minY, maxY, labels);
}

void MultiAnalyteCurveWidget::replaceAxes(QChart* chart, CCurveFit::FitOption fit, double minX, double maxX,
    double minY, double maxY, const ChartLabels& labels) const
{
    const QList<QAbstractAxis*> oldAxes = chart->axes();
    for (QAbstractAxis* axis : oldAxes) {
        chart->removeAxis(axis);
        delete axis;
    }
    if (fit == CCurveFit::Linear) {
        chart->createDefaultAxes();
    } else {
        QLogValueAxis* horizontal = newLogAxis(m_logBase);
        chart->addAxis(horizontal, Qt::AlignBottom);
        QLogValueAxis* vertical = newLogAxis(m_logBase);
        chart->addAxis(vertical, Qt::AlignLeft);
        const QList<QAbstractSeries*> all = chart->series();
        for (QAbstractSeries* one : all) {
            if (auto* xy = qobject_cast<QXYSeries*>(one))
                removeNonPositivePoints(xy);
            one->attachAxis(horizontal);
            one->attachAxis(vertical);
        }
        horizontal->setRange(minX, maxX);
        vertical->setRange(minY, maxY);
        keepLabelsWhole(chart);
    }
    const QList<QAbstractAxis*> vertical = chart->axes(Qt::Vertical);
    if (!vertical.isEmpty())
        vertical.last()->setTitleText(labels.response);
    const QList<QAbstractAxis*> horizontal = chart->axes(Qt::Horizontal);
    if (!horizontal.isEmpty())
        horizontal.last()->setTitleText(QStringLiteral("Concentration (") + labels.units + QLatin1Char(')'));
}

void MultiAnalyteCurveWidget::placeCurve(
    QString standardName, CCurveFit::FitOption fit, QColor colour, int analyteId)
{
    placeChart(analyteId);
    PendingChart& pending = m_pending[analyteId];
    pending.lines.append({ standardName, fit, colour, analyteId });
    pending.labels = labelsOf(analyteId);
    drawPendingIfVisible();
}

void MultiAnalyteCurveWidget::updateCurve(
    QString groupName, CCurveFit::FitOption fit, QColor color, int analyte)
{
    // An analyte without a chart gets its place as placeCurve would give it.
    placeCurve(groupName, fit, color, analyte);
}

void MultiAnalyteCurveWidget::clearChart(int analyteId)
{
    PendingChart cleared;
    cleared.reset = true;
    m_pending.insert(analyteId, cleared);
}

void MultiAnalyteCurveWidget::clearCharts()
{
    for (int analyteId : std::as_const(m_chartedAnalytes))
        clearChart(analyteId);
    drawPendingIfVisible();
}

bool MultiAnalyteCurveWidget::drawnAsShown(int analyteId) const
{
    const auto pending = m_pending.constFind(analyteId);
    return pending == m_pending.cend() ? m_drawn.contains(analyteId) : pending->shown;
}

void MultiAnalyteCurveWidget::drawPendingIfVisible()
{
    if (isVisible() || m_chartsHandedOut)
        drawPending();
}

void MultiAnalyteCurveWidget::drawPending()
{
    makeWaitingChartViews();
    if (m_pending.isEmpty())
        return;
    const QHash<int, PendingChart> pending = std::exchange(m_pending, {});
    for (auto chart = pending.cbegin(); chart != pending.cend(); ++chart)
        drawPendingChart(chart.key(), chart.value());
}

void MultiAnalyteCurveWidget::drawPendingChart(int analyteId, const PendingChart& pending)
{
    QStringList signature;
    if (pending.shown) {
        signature = signatureOf(analyteId, pending.lines, pending.labels);
        const auto drawn = m_drawn.constFind(analyteId);
        if (drawn != m_drawn.cend() && *drawn == signature)
            return;
    }
    if (pending.reset || pending.shown) {
        if (QChart* chart = madeChartOf(analyteId))
            chart->removeAllSeries();
        m_fitMessages.remove(analyteId);
    }
    ChartFitFailures& failures = m_fitMessages[analyteId];
    for (const CurveLine& line : pending.lines) {
        const StandardCurve curve
            = m_test->plates()->standardCurve(line.standardName, line.fit, line.analyteId);
        drawCurve(line, curve, pending.labels);
        failures.add(curve);
    }
    showFitMessage(analyteId, failures, pending.labels);
    // Lines placed one by one match no signature: the next showCurves draws the analyte anew.
    if (pending.shown)
        m_drawn.insert(analyteId, std::move(signature));
    else
        m_drawn.remove(analyteId);
}

void MultiAnalyteCurveWidget::showFitMessage(
    int analyteId, const ChartFitFailures& failures, const ChartLabels& labels)
{
    QChartView* view = m_views.value(analyteId);
    if (!view)
        return;
    QLabel* label = m_messageLabels.value(analyteId);
    // Shown or hidden explicitly, whatever the view's state now: a view added to a grid on show is
    // hidden until the layout shows it, later, unless it was hidden on purpose.
    if (failures.isEmpty()) {
        if (label)
            label->hide();
        view->show();
        return;
    }
    if (!label) {
        label = new QLabel(m_ui->m_gridLayout);
        label->setObjectName(QStringLiteral("m_chartFitMsgLabel"));
        CurveFitFailureText::styleMessageLabel(label);
        // Names of analytes and groups come from files: never read as markup.
        label->setTextFormat(Qt::PlainText);
        // Boxes meet edge to edge: a margin keeps the words off their edges.
        label->setMargin(8);
        m_boxes.value(analyteId)->insertWidget(0, label);
        m_messageLabels.insert(analyteId, label);
    }
    // With no curve fitted the chart would show empty axes: the sentences take its place, under the
    // analyte's name, which its title showed.
    const bool chartShown = !failures.replaceChart();
    QString text = failures.text();
    if (!chartShown && !labels.name.isEmpty())
        text = labels.name + QStringLiteral("\n\n") + text;
    label->setText(text);
    // The sentences wrap to the width of the box: they never widen the grid.
    label->setSizePolicy(QSizePolicy::Ignored, chartShown ? QSizePolicy::Maximum : QSizePolicy::Expanding);
    label->show();
    view->setVisible(chartShown);
}

QStringList MultiAnalyteCurveWidget::signatureOf(
    int analyteId, const QList<CurveLine>& lines, const ChartLabels& labels) const
{
    QStringList signature;
    if (labels.analyteKnown)
        signature << labels.name << labels.units;
    signature << labels.response;
    for (const CurveLine& line : lines) {
        // The cache fits a curve once per key and refits it with a new id after an edit of its plate.
        // A curve without a fit has no id: why it has none is told instead.
        const StandardCurve curve = m_test->plates()->standardCurve(line.standardName, line.fit, analyteId);
        signature << line.standardName + QLatin1Char('\n') + QString::number(line.fit) + QLatin1Char('\n')
                + line.colour.name(QColor::HexArgb) + QLatin1Char('\n')
                + (curve.hasFit() ? curve.curveId() : CurveFitFailureText::sentence(curve));
    }
    return signature;
}

void MultiAnalyteCurveWidget::showCurves(const QList<CurveLine>& lines)
{
    QList<int> order;
    QHash<int, QList<CurveLine>> byAnalyte;
    for (const CurveLine& line : lines) {
        if (!byAnalyte.contains(line.analyteId))
            order.append(line.analyteId);
        byAnalyte[line.analyteId].append(line);
    }
    for (int analyteId : std::as_const(m_chartedAnalytes)) {
        if (!byAnalyte.contains(analyteId) && drawnAsShown(analyteId))
            clearChart(analyteId);
    }
    // The charts get their places now, in this order; whether their lines changed is found when drawn.
    for (int analyteId : std::as_const(order)) {
        placeChart(analyteId);
        PendingChart shown;
        shown.shown = true;
        shown.lines = byAnalyte.take(analyteId);
        shown.labels = labelsOf(analyteId);
        m_pending.insert(analyteId, std::move(shown));
    }
    drawPendingIfVisible();
}
