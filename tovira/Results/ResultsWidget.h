#pragma once

#include "ToolbarListenerWidget.h"

#include <QSharedPointer>

#include <memory>

class CTest;
class ExperimentAnalysisListWidget;
class PlateAnalysisListWidget;
class QSplitterController;

namespace Ui {
class ResultsWidget;
}

// The analysis area of one open test: the plate and experiment lists in a collapsible side panel
// and the page stack beside them. The main window drives it like any page; it hands each request on
// to the page its stack shows.
class ResultsWidget : public ToolbarListenerWidget
{
    Q_OBJECT

public:
    static constexpr int sidePanelWidth = 100;
    static constexpr int pageStackWidth = 600;

    explicit ResultsWidget(QWidget* parent = nullptr);
    ~ResultsWidget() override;

    void setTest(QSharedPointer<CTest> test);
    // Opens the first experiment (or, for a template or a test without experiments, the first plate).
    // Pages are built when first shown: a test with experiments builds no plate editor here.
    void focusFirstItem();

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

signals:
    void currentChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ToolbarListener* currentPage() const;
    void focusExperimentList(Qt::FocusReason reason);
    void focusPlateList();

    int m_sidePanelWidth = sidePanelWidth;
    int m_pageStackWidth = pageStackWidth;
    PlateAnalysisListWidget* m_plateList = nullptr;
    ExperimentAnalysisListWidget* m_experimentList = nullptr;
    QSplitterController* m_splitterController = nullptr;
    QSharedPointer<CTest> m_test;
    std::unique_ptr<Ui::ResultsWidget> m_ui;
};
