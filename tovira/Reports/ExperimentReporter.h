#pragma once

#include "CCurveFit.h"
#include "CExperimentData.h"
#include "FileReporter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QChartView;
class QSortFilterProxyModel;
class QStandardItem;
class QStandardCurveTreeModel;

// The report models of one experiment of the open test: the test and experiment information, the
// summary of the fitted standard curves, the excluded wells and chart views of the curves. The experiment is
// copied at construction; curves and wells are read from the test at each call.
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

    int experimentId() const { return m_experimentId; }
    const CExperimentData& experiment() const { return m_experiment; }

    // The legend of the result flags, the value of the "Messages:" row.
    static QString messagesLegend();

private:
    QChartView* chartView(int analyteId, const std::function<void(QStandardCurveTreeModel*)>& show);

    int m_experimentId;
    CExperimentData m_experiment;
};
