#pragma once

#include "CCurveFit.h"
#include "CExperimentData.h"
#include "FileReporter.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AnalyteFilterProxyModel;
class QChartView;
class QModelIndex;
class QStandardCurveChart;
class QSortFilterProxyModel;
class QStandardItem;
class QStandardItemModel;
class QStandardCurveTreeModel;
class ReportTableOptions;

// The report models of one experiment of the open test: the test and experiment information, the
// summary of the fitted standard curves, the excluded wells, chart views of the curves, and the
// result, potency and plate-layout tables. The experiment is copied at construction; curves and
// wells are read from the test at each call. The result tables are copied from two results trees
// of the experiment behind filter proxies, which follow the test and keep the filters and sort of
// the last request.
class ExperimentReporter : public FileReporter
{
public:
    // The experiment must exist in the test.
    ExperimentReporter(int experimentId, QSharedPointer<CTest> test);
    ~ExperimentReporter() override;

    // The fourteen rows of the test followed by five rows of the experiment.
    QAbstractItemModel* testInfoModel() override;
    // One row per analyte and curve (analyteId -1: all analytes; an empty name: all curves),
    // sorted by the first column.
    QSortFilterProxyModel* curveSummaryModel(
        int analyteId, const QString& curveName, bool withGroupAndAnalyte);
    QList<QStandardItem*> curveStatisticsRow(
        const QString& standardName, CCurveFit::FitOption fit, int analyteId, bool withGroupAndAnalyte);
    // One row per excluded well and analyte, ordered by analyte and then well id.
    QSortFilterProxyModel* excludedWellsModel();
    // A chart of one curve of the analyte with the named sample groups, without LLoQ lines, for the
    // report pictures; the caller owns the view, and through it the chart and its model.
    QChartView* curveChartView(const QString& curveName, const QStringList& sampleGroups, int analyteId);
    // The same chart with every curve of the analyte and no sample groups.
    QChartView* allCurvesChartView(int analyteId);
    // The charts of those views without a view; the caller owns the chart and through it its model.
    QStandardCurveChart* curveChart(const QString& curveName, const QStringList& sampleGroups, int analyteId);
    QStandardCurveChart* allCurvesChart(int analyteId);

    // The split columns of the single-analyte results: "Result", the response label and "Recovery".
    static bool isSplitColumn(int column);

    // One results row per well and analyte, with the replicate wells under each set when asked.
    QStandardItemModel* singleAnalyteResultsModel(
        const ReportTableOptions& options, bool splitReplicateColumns, bool showUnits);
    QList<QStandardItem*> singleAnalyteRowItems(
        const QStringList& columns, int row, bool splitReplicateColumns, const QModelIndex& parent);
    // The rows of one statistic with one column per analyte; empty for the expected values and
    // recoveries of unknowns.
    QStandardItemModel* multiAnalyteResultsModel(const ReportTableOptions& options, bool showResultFlags);
    QList<QStandardItem*> multiAnalyteRowItems(
        const QStringList& columns, int row, const QModelIndex& parent, bool showResultFlags);
    // One "Result" row per replicate set.
    QStandardItemModel* resultSummaryModel(const ReportTableOptions& options);
    AnalyteFilterProxyModel* singleAnalytePotencyModel(const ReportTableOptions& options);
    AnalyteFilterProxyModel* multiAnalytePotencyModel(const ReportTableOptions& options);
    // One statistic of every well of a plate or quadrant (0 the whole plate, 1 to 4 a quadrant) at
    // its place in the grid; "N/A" where there is no figure.
    QStandardItemModel* plateLayoutModel(const ReportTableOptions& options, const int& quadrant);

    // The results trees behind their filter proxies, made on first use.
    AnalyteFilterProxyModel* singleResults();
    AnalyteFilterProxyModel* multiResults();

    int experimentId() const { return m_experimentId; }
    const CExperimentData& experiment() const { return m_experiment; }

    // The legend of the result flags, the value of the "Messages:" row.
    static QString messagesLegend();

private:
    static QList<QStandardItem*> rowItems(AnalyteFilterProxyModel* proxy, const QList<int>& columns, int row,
        bool splitReplicateColumns, const QModelIndex& parent);
    static QList<QStandardItem*> multiRowItems(AnalyteFilterProxyModel* proxy, const QStringList& titles,
        const QList<int>& columns, const QSet<QString>& flaggedTitles, int row, const QModelIndex& parent);
    // The titles that name an analyte, whose cells show result flags; none without flags.
    QSet<QString> flaggedAnalyteTitles(const QStringList& titles, bool showResultFlags) const;
    QStandardCurveChart* chart(int analyteId, const std::function<void(QStandardCurveTreeModel*)>& show);
    static QChartView* chartView(QStandardCurveChart* chart);

    int m_experimentId;
    CExperimentData m_experiment;
    std::unique_ptr<AnalyteFilterProxyModel> m_singleResults;
    std::unique_ptr<AnalyteFilterProxyModel> m_multiResults;
};
