#pragma once

#include "ToolbarListenerWidget.h"

#include <QSharedPointer>

#include <memory>

class AnalyteFilterProxyModel;
class CTest;
class MultiAnalyteExcludedWellsModel;
class QAction;
class QTableView;
class SingleAnalyteExcludedWellsModel;

namespace Ui {
class ExcludedWellsWidget;
}

// The "Excluded Wells" page: every excluded well of the test, one row per well and analyte
// (single-analyte mode, filtered to the chosen analyte) or an Exclude and a Reason row per well
// (multi-analyte mode, filtered to one row kind). Exclusions and reasons are edited in place and
// "Restore All" takes back the wells on show in one step; both need permission 102.
class ExcludedWellsWidget : public ToolbarListenerWidget
{
    Q_OBJECT

public:
    explicit ExcludedWellsWidget(QSharedPointer<CTest> test, QWidget* parent = nullptr);
    ~ExcludedWellsWidget() override;

    void switchToSingleAnalyteMode() override;
    void switchToMultiAnalyteMode() override;
    QStringList filterValues() override;
    void applyFilterValue(const QString& value) override;
    void populateToolBar(QToolBar* toolBar) override;
    void populateEditMenu(QMenu* menu) override;
    QString title() override;

    QTableView* singleAnalyteTable() const;
    QTableView* multiAnalyteTable() const;
    QAction* restoreAllAction() const;
    bool isSingleAnalyteMode() const;

private slots:
    void on_actionRestore_All_triggered();

private:
    std::unique_ptr<Ui::ExcludedWellsWidget> m_ui;
    QSharedPointer<CTest> m_test;
    AnalyteFilterProxyModel* m_singleProxy = nullptr;
    AnalyteFilterProxyModel* m_multiProxy = nullptr;
    SingleAnalyteExcludedWellsModel* m_singleModel = nullptr;
    MultiAnalyteExcludedWellsModel* m_multiModel = nullptr;
};
