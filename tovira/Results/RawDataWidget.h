#pragma once

#include "ReportChoices.h"
#include "ToolbarListenerWidget.h"

#include <QSharedPointer>
#include <QStringList>

#include <memory>

class AnalyteFilterProxyModel;
class CTest;
class MultiAnalyteRawDataModel;
class QAction;
class QSplitterController;
class QTableView;
class QToolBox;
class SingleAnalyteRawDataTableModel;

namespace Ui {
class RawDataWidget;
}

// The "Raw Data" page: the raw signal values of the test's measured wells, per analyte
// (single-analyte mode) or per raw signal name (multi-analyte mode), with the rule flags, the
// exclusion of flagged wells (permission 102) and exports as text, CSV and Excel files. The main
// window puts the "Table Columns" editor into the tool box on the right.
class RawDataWidget : public ToolbarListenerWidget
{
    Q_OBJECT

public:
    // The answers of the report options: columns as displayed or all, and the analytes to report.
    using ReportChoices = ::ReportChoices;

    explicit RawDataWidget(QSharedPointer<CTest> test, QWidget* parent = nullptr);
    ~RawDataWidget() override;

    QTableView* singleAnalyteView() const;
    QTableView* multiAnalyteView() const;
    QToolBox* toolBox() const;
    bool isSingleAnalyteMode() const;

    QAction* excludeFlaggedAction() const;
    QAction* exportToCsvAction() const;
    QAction* exportToTxtAction() const;
    QAction* exportToExcelAction() const;
    QAction* toggleRightPanelAction() const;

    // The layout key of the column editor and of the saved column layout.
    static QString layoutKey(const QSharedPointer<CTest>& test);

    void switchToSingleAnalyteMode() override;
    void switchToMultiAnalyteMode() override;
    QStringList filterValues() override;
    void applyFilterValue(const QString& value) override;
    void populateToolBar(QToolBar* toolBar) override;
    void populateEditMenu(QMenu* menu) override;
    void populateViewMenu(QMenu* menu) override;
    void populateExportMenu(QMenu* menu) override;
    QString title() override;

    ReportChoices askReportOptions(const QString& reportKind, bool& cancelled);
    void saveTextFile(bool asDisplayed, const QString& suffix, const QString& filter, QChar separator);

private slots:
    void on_actionExclude_Flagged_triggered();
    void on_actionExport_to_CSV_triggered();
    void on_actionExport_to_TXT_triggered();
    void on_actionExport_to_Excel_triggered();
    void on_actionHide_Right_Panel_triggered();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildTables();
    void restoreColumnLayout();
    QTableView* viewOnShow();

    std::unique_ptr<Ui::RawDataWidget> m_ui;
    QSharedPointer<CTest> m_test;
    AnalyteFilterProxyModel* m_singleProxy = nullptr;
    AnalyteFilterProxyModel* m_multiProxy = nullptr;
    SingleAnalyteRawDataTableModel* m_singleModel = nullptr;
    MultiAnalyteRawDataModel* m_multiModel = nullptr;
    int m_rightPanelWidth = 260;
    QSplitterController* m_splitterController = nullptr;
};
