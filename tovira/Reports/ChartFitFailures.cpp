#include "ChartFitFailures.h"

#include "CPlates.h"
#include "CTest.h"
#include "CurveFitFailureText.h"
#include "QStandardCurveChart.h"
#include "QStandardCurveTreeModel.h"
#include "StandardCurve.h"

#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QLegend>
#include <QPainter>

namespace {

constexpr int textFlags = Qt::AlignCenter | Qt::TextWordWrap;
// Around the text, in the pixels a chart is laid out in.
constexpr qreal margin = 8;

} // namespace

ChartFitFailures::ChartFitFailures(const QStandardCurveChart* chart)
{
    const QStandardCurveTreeModel* model = chart ? chart->model() : nullptr;
    if (!model || !model->hasAnalyte())
        return;
    m_title.text = chart->title();
    m_title.font = chart->titleFont();
    m_title.brush = chart->titleBrush();
    m_title.theme = chart->theme();
    m_title.background = chart->backgroundBrush();
    m_title.backgroundPen = chart->backgroundPen();
    m_title.backgroundVisible = chart->isBackgroundVisible();
    m_title.roundness = chart->backgroundRoundness();
    m_title.margins = chart->margins();
    if (const QGraphicsLayout* layout = chart->layout()) {
        qreal left = 0;
        qreal top = 0;
        qreal right = 0;
        qreal bottom = 0;
        layout->getContentsMargins(&left, &top, &right, &bottom);
        m_title.layoutMargins = QMarginsF(left, top, right, bottom);
    }
    CPlates* plates = model->test()->plates();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (!model->isCurveVisible(row))
            continue;
        add(plates->standardCurve(
            model->curveName(row), CCurveFit::FitOption(model->fitOption(row)), model->analyteId()));
    }
}

void ChartFitFailures::add(const StandardCurve& curve)
{
    if (curve.hasFit())
        m_anyFitted = true;
    else
        m_sentences.append(CurveFitFailureText::sentence(curve));
}

ChartFitFailures ChartFitFailures::ofView(const QGraphicsView* view)
{
    const auto* chartView = qobject_cast<const QChartView*>(view);
    return ChartFitFailures(
        chartView ? qobject_cast<const QStandardCurveChart*>(chartView->chart()) : nullptr);
}

QString ChartFitFailures::text() const
{
    return m_sentences.join(QStringLiteral("\n\n"));
}

QFont ChartFitFailures::font()
{
    // The page's message is 12 points, 16 pixels on a screen of 96 dots per inch.
    QFont font = QGuiApplication::font();
    font.setPixelSize(16);
    return font;
}

qreal ChartFitFailures::bandHeight(qreal width) const
{
    if (m_sentences.isEmpty())
        return 0;
    const QFontMetricsF metrics(font());
    const QRectF text = metrics.boundingRect(
        QRectF(0, 0, qMax<qreal>(1, width - 2 * margin), 1e6), textFlags, this->text());
    // Half a line to spare for a device that breaks the lines a little differently.
    return text.height() + 2 * margin + metrics.height() / 2;
}

void ChartFitFailures::paint(QPainter& painter, const QRectF& area) const
{
    if (!replaceChart() || m_title.text.isEmpty()) {
        paintSentences(painter, area);
        return;
    }
    const qreal title = paintTitle(painter, area);
    paintSentences(painter, area.adjusted(0, title, 0, 0));
}

qreal ChartFitFailures::paintTitle(QPainter& painter, const QRectF& area) const
{
    // A chart of its own without series, axes or legend lays the title out and draws it, so that it
    // comes out as the chart's own: font, eliding, place and ground.
    QGraphicsScene scene;
    auto* chart = new QChart();
    scene.addItem(chart);
    chart->setTheme(m_title.theme);
    chart->legend()->hide();
    chart->setBackgroundBrush(m_title.background);
    chart->setBackgroundPen(m_title.backgroundPen);
    chart->setBackgroundVisible(m_title.backgroundVisible);
    chart->setBackgroundRoundness(m_title.roundness);
    chart->setMargins(m_title.margins);
    chart->layout()->setContentsMargins(m_title.layoutMargins.left(), m_title.layoutMargins.top(),
        m_title.layoutMargins.right(), m_title.layoutMargins.bottom());
    chart->setTitleFont(m_title.font);
    chart->setTitleBrush(m_title.brush);
    chart->setTitle(m_title.text);
    chart->setGeometry(QRectF(QPointF(0, 0), area.size()));
    // Laid out now rather than on the layout request the event loop would deliver.
    chart->layout()->invalidate();
    chart->layout()->activate();
    // Without axes the plot area starts where the title ends.
    const qreal height = qBound<qreal>(0, chart->plotArea().top(), area.height());
    scene.render(&painter, QRectF(area.topLeft(), QSizeF(area.width(), height)),
        QRectF(0, 0, area.width(), height), Qt::IgnoreAspectRatio);
    return height;
}

void ChartFitFailures::paintSentences(QPainter& painter, const QRectF& area) const
{
    painter.save();
    painter.fillRect(area, CurveFitFailureText::messageGround());
    painter.setPen(CurveFitFailureText::messageColour());
    painter.setFont(font());
    painter.drawText(area.adjusted(margin, margin, -margin, -margin), textFlags, text());
    painter.restore();
}
