#pragma once

#include "CWellLocation.h"
#include "StandardCurve.h"

#include <QByteArray>
#include <QColor>
#include <QLineSeries>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSharedPointer>
#include <QStringList>

#include <memory>

class CTest;
class CalloutHolder;
class QChart;
class QXYSeries;
class SampleGroupSeries;

// One standard curve of one analyte as the chart draws it: the fitted line, a dashed LLoQ line and
// the markers of every paired sample group. Built complete from the test in the constructor (the
// fitted curve comes from the plates manager's cache); it never refetches.
class QStandardCurveSeries : public QObject
{
    Q_OBJECT

public:
    QStandardCurveSeries(QString standardName, int fitOption, int analyteId, QStringList sampleGroups,
        QSharedPointer<CTest> test, QObject* parent = nullptr);
    ~QStandardCurveSeries() override;

    void populateSeries(QSharedPointer<CTest> test);
    void addToChart(QChart* chart);
    void removeFromChart(QChart* chart);
    void drawLloqLineOnChart(QChart* chart);

    void selectPoint(QPointF point);
    void select(QRect rect);
    QList<QPointF> selectedPoints() const;
    QList<CWellLocation> selectedWells() const;
    QList<QPointF> allPoints() const;
    bool isEmpty() const;

    void setColor(QColor color);
    QColor color() const { return m_color; }
    void setSampleGroupColor(QString groupName, QColor color);

    QString standardName() const { return m_standardName; }
    int analyteId() const { return m_analyteId; }
    int fitOption() const { return m_fitOption; }
    QString displayName() const;
    QStringList sampleGroupNames() const { return m_sampleGroups; }
    StandardCurve standardCurve() const { return m_standardCurve; }
    QString hoverText() const;
    // The curve's box: name, limits, slope, RSquared and the parameters named for the fit option.
    static QString figuresText(const QString& displayName, int fitOption, double lod, double lloq,
        bool hasValidSlope, double slope, double rSquared, const QList<double>& parameters, int decimals);

    QList<SampleGroupSeries*> sampleGroupSeries() const { return m_sampleGroupSeries; }
    QLineSeries* fittedLine() const { return m_fittedLine; }
    QLineSeries* lloqLine() const { return m_lloqLine; }
    CalloutHolder& callout() const { return *m_callout; }

    // True when a series built now from these arguments would draw exactly what this one draws:
    // the same curve from the cache and the same values in the wells of its groups. Fits nothing
    // that is not fitted already.
    bool isCurrent(
        const QString& standardName, int fitOption, int analyteId, const QStringList& sampleGroups) const;

    // Whether this series, not on a chart, can take over the chart items of stale: the same standard
    // and groups, drawn by the same kinds of series (the fit and the analyte may differ).
    bool canTakeOver(const QStandardCurveSeries& stale) const;
    // Takes over the items stale has on chart, giving them this series' points and colours, so that
    // the chart keeps its series and legend and redraws only what changed. Stale is left with this
    // series' items, which are on no chart.
    void takeOver(QStandardCurveSeries& stale, QChart* chart);

signals:
    void onSampleSeriesHovered(QPointF point, bool state);
    void onPointHovered(QXYSeries& series, QPointF point, bool state);
    void selectedPointsChanged();

public slots:
    void onHover(QPointF point, bool entered);
    void clickedForSelect(QPointF point);
    void clearSelection();
    SampleGroupSeries* createSampleGroupSeries(QString groupName);
    void hideCallouts();

private:
    // The plotted values of the wells of the sample groups, in a form that compares exactly.
    QByteArray wellDigest() const;
    static QStringList parameterLines(int fitOption, const QList<double>& parameters);

    QList<SampleGroupSeries*> m_sampleGroupSeries;
    QPointer<QLineSeries> m_fittedLine;
    QPointer<QLineSeries> m_lloqLine;
    StandardCurve m_standardCurve;
    QColor m_color;
    QString m_standardName;
    const int m_lineWidth = 2;
    QSharedPointer<CTest> m_test;
    int m_fitOption;
    int m_analyteId;
    QString m_analyteName;
    QStringList m_sampleGroups;
    std::unique_ptr<CalloutHolder> m_callout;
    QByteArray m_wellDigest;
};
