#pragma once

#include "ToolbarListener.h"

#include <QWidget>

// Base of the analysis-area pages: every toolbar operation has a harmless default,
// and pages without exports or imports leave those menus disabled.
class ToolbarListenerWidget : public QWidget, public ToolbarListener
{
    Q_OBJECT
    Q_INTERFACES(ToolbarListener)

public:
    explicit ToolbarListenerWidget(QWidget* parent = nullptr);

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
};
