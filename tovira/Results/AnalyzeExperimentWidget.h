#pragma once

#include "ExperimentExports.h"
#include "GenericTestDataWidget.h"
#include "ReportChoices.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AnalyteFilterProxyModel;
class CTest;
class ExpandedTreeNodeWatcher;
class MultiAnalyteCurveWidget;
class QAction;
class QHeaderView;
class QMenu;
class QSplitterController;
class QStackedWidget;
class QStandardCurveChart;
class QStandardCurveChartView;
class QStandardCurveSeries;
class QStandardCurveTreeModel;
class QToolBox;
class QTreeView;

// The page of one experiment in the analysis area: its standard curves above (one chart for the
// chosen analyte, or a grid of one chart per analyte) and its results below (one row per well and
// analyte, or one column per analyte for the chosen statistic). Rows select their chart points, the
// outlier toggle excludes or includes the wells of the selected points, external standards are
// imported, and the main window's toolbar and menus are filled through the toolbar contract.
class AnalyzeExperimentWidget : public GenericTestDataWidget
{
    Q_OBJECT

public:
    // What a results export reports: the columns as displayed or all, and the analytes.
    using ReportOptions = ReportChoices;

    // Joins a results table's filter proxy, given without a source, to the rest of its chain.
    using ResultsChainBuilder = std::function<void(AnalyteFilterProxyModel*)>;

    AnalyzeExperimentWidget(int experimentId, QSharedPointer<CTest> test, QStandardCurveTreeModel* curveModel,
        AnalyteFilterProxyModel* singleAnalyteModel, AnalyteFilterProxyModel* multiAnalyteModel,
        QWidget* parent = nullptr);
    ~AnalyzeExperimentWidget() override;

    // A results table given without a source model is built by its builder when its mode is first
    // shown or an export needs it.
    void setResultsChainBuilders(ResultsChainBuilder single, ResultsChainBuilder multi);

    QToolBox* toolBoxWidget() const;
    QTreeView* singleAnalyteView() const;
    QTreeView* multiAnalyteView() const;
    QStandardCurveChartView* chartView() const;
    QStandardCurveChart* chart() const { return m_chart; }
    MultiAnalyteCurveWidget* analyteGrid() const { return m_analyteGrid; }
    bool isSingleAnalyteMode() const { return m_singleAnalyteMode; }
    // The form's action of that object name ("actionZoom_In", "actionFlag_Wells", ...).
    QAction* action(const QString& objectName) const;

    // The menus of the chart view (and of the sentences that tell why its curves have no fit) and
    // of the results tables as their context menus show them.
    std::unique_ptr<QMenu> chartContextMenu() const;
    std::unique_ptr<QMenu> tableContextMenu() const;

    void switchToSingleAnalyteMode() override;
    void switchToMultiAnalyteMode() override;
    QStringList filterValues() override;
    void applyFilterValue(const QString& value) override;
    void populateToolBar(QToolBar* toolBar) override;
    void populateEditMenu(QMenu* menu) override;
    void populateViewMenu(QMenu* menu) override;
    void populateExportMenu(QMenu* menu) override;
    void populateImportMenu(QMenu* menu) override;
    QString title() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The report options of a kind ("Text" or "Excel"), asked when the user configuration says so.
    ReportOptions askReportOptions(const QString& reportKind, bool& cancelled);

signals:
    void curvePointSelectionChanged(bool pointsSelected);

public slots:
    void showResultsOrHelp();
    void nameChanged(int experimentId) override;
    void onStandardCuveAdded(QSharedPointer<QStandardCurveSeries> curve);
    void setCurveAndSampleGroup(QString standardName, QString groupName);
    void onCurveChanged(int experimentId, int curveIndex);
    void updateMultiAnalyteCharts();

private slots:
    void showSelectedRowOnGraph();
    void on_m_chartView_customContextMenuRequested(QPoint pos);
    void on_m_table_customContextMenuRequested(QPoint pos);
    void updateOutlierToggleButton();
    void setupResultsTable();
    void setupCurveChart();
    // Names, above the chart, every curve of the analyte on show that has no fit, and why.
    void showFitFailures();
    void refreshMultiAnalyteCurveCharts();
    void setChartHelpMsgVisible(bool visible = false);
    void setTableHelpMsgVisible(bool visible = false);
    void filterColumn(int column, QString value);
    void setShowUnitsInResults(bool showUnits);
    void on_actionZoom_In_triggered();
    void on_actionZoom_Out_triggered();
    void on_actionFlag_Wells_triggered();
    void on_actionShow_Curve_triggered();
    void on_actionShow_Results_triggered();
    void on_actionSplit_triggered();
    void on_actionImport_External_Curve_triggered();
    void on_actionHide_Replicates_triggered();
    void on_actionShow_Replicates_triggered();
    void on_actionHide_Right_Panel_triggered();
    void on_m_multiTable_customContextMenuRequested(QPoint pos);

private:
    struct Form;

    // Curves of the experiment (its standards with their fits) and its distinct paired groups.
    int curveCount() const;
    int pairedGroupCount() const;
    bool mayExcludeData() const;
    bool mayEditLayout() const;
    void applyHeaderState(const QString& layoutKey);
    // Every column of a results view fitted to its contents, once, after the view was first shown
    // with the rows the page shows.
    void sizeColumnsOnFirstShow(QTreeView* view);
    // The header of the results table on show, which a results export follows.
    QHeaderView* headerOnShow();
    void buildResultsTable(bool single);
    void finishResultsTable(bool single);
    // The export actions shown at a place for this experiment's type, in the exports table's order.
    QList<QAction*> exportActionsAt(int place) const;
    // Runs an export of the table with the page's state of the moment.
    void runExport(const ExperimentExports::Entry& entry);
    // The tool-box pages that take part in the toolbar contract.
    QList<ToolbarListener*> toolBoxListeners() const;

    std::unique_ptr<Form> m_ui;
    QStandardCurveTreeModel* m_curveModel;
    MultiAnalyteCurveWidget* m_analyteGrid = nullptr;
    QSharedPointer<CTest> m_test;
    int m_rightPanelWidth = 260;
    ExpandedTreeNodeWatcher* m_singleExpansion = nullptr;
    ExpandedTreeNodeWatcher* m_multiExpansion = nullptr;
    QSplitterController* m_panelController = nullptr;
    QStandardCurveChart* m_chart = nullptr;
    AnalyteFilterProxyModel* m_singleAnalyteModel;
    AnalyteFilterProxyModel* m_multiAnalyteModel;
    bool m_singleAnalyteMode = true;
    int m_experimentType = 0;
    QList<QTreeView*> m_viewsToSize;
    ResultsChainBuilder m_singleChainBuilder;
    ResultsChainBuilder m_multiChainBuilder;
};
