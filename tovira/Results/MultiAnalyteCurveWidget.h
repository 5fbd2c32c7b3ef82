#pragma once

#include "CCurveFit.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class CTest;
class QChart;
class QChartView;

namespace Ui {
class MultiAnalyteCurveWidget;
}

// The fitted lines of every standard curve of an experiment, one small chart per analyte in a
// scrolling grid two charts wide. A chart keeps its place once made; refreshes only clear and redraw
// lines. The fitted points come from the plates manager's curve cache.
class MultiAnalyteCurveWidget : public QWidget
{
    Q_OBJECT

public:
    // One line of the grid: the curve of a standard group for one analyte, in the curve's colour.
    struct CurveLine
    {
        QString standardName;
        CCurveFit::FitOption fit = CCurveFit::FourPL;
        QColor colour;
        int analyteId = -1;
    };

    MultiAnalyteCurveWidget(int experimentId, QSharedPointer<CTest> test, QWidget* parent = nullptr);
    ~MultiAnalyteCurveWidget() override;

    // Draws the line at the analyte's place; a new analyte gets the next free place.
    void placeCurve(QString standardName, CCurveFit::FitOption fit, QColor colour, int analyteId);
    // Takes every line off every chart; charts and places stay.
    void clearCharts();
    // Shows exactly these lines (grouped by analyte, in order). An analyte whose lines, curve fits,
    // name and units are those drawn already is left as it is; only the others are redrawn.
    void showCurves(const QList<CurveLine>& lines);

    QChart* chartOf(int analyteId) const;
    // The grid place of the analyte's chart (x the column, y the row); (-1, -1) when it has none.
    QPoint placeOf(int analyteId) const;
    QList<int> chartedAnalytes() const;

public slots:
    void updateCurve(QString groupName, CCurveFit::FitOption fit, QColor color, int analyte);

private:
    // True when a new chart was made for the analyte.
    bool drawCurve(const CurveLine& line);
    QChartView* chartViewFor(int analyteId, bool* made);
    void replaceAxes(QChart* chart, CCurveFit::FitOption fit, double minX, double maxX, double minY,
        double maxY, const QString& units) const;
    // What an analyte's chart shows for these lines: names, fits, colours, curve ids, titles.
    QStringList signatureOf(int analyteId, const QList<CurveLine>& lines) const;
    void clearChart(int analyteId);

    std::unique_ptr<Ui::MultiAnalyteCurveWidget> m_ui;
    QSharedPointer<CTest> m_test;
    QMap<int, QPoint> m_chartPlaces;
    QSet<int> m_chartedAnalytes;
    int m_experimentId;
    const int m_logBase = 10;
    const int m_rangeDivisor = 3;
    int m_nextRow = 0;
    int m_nextColumn = 0;
    QHash<int, QPointer<QChartView>> m_views;
    QHash<int, QStringList> m_drawn;
};
