#include "ChartFitFailures.h"

#include "CPlates.h"
#include "CTest.h"
#include "CurveFitFailureText.h"
#include "QStandardCurveChart.h"
#include "QStandardCurveTreeModel.h"
#include "StandardCurve.h"

#include <QChartView>
#include <QFontMetricsF>
#include <QGuiApplication>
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
    painter.save();
    painter.fillRect(area, CurveFitFailureText::messageGround());
    painter.setPen(CurveFitFailureText::messageColour());
    painter.setFont(font());
    painter.drawText(area.adjusted(margin, margin, -margin, -margin), textFlags, text());
    painter.restore();
}
