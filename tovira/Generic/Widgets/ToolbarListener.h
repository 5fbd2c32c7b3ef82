#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QMenu;
class QToolBar;

// What the main window asks of the page shown in the analysis area: fill the toolbar
// and menus, switch analyte mode, offer and apply filter values.
class ToolbarListener
{
public:
    virtual ~ToolbarListener() = default;

    virtual void switchToSingleAnalyteMode() = 0;
    virtual void switchToMultiAnalyteMode() = 0;
    virtual QStringList filterValues() = 0;
    virtual void applyFilterValue(const QString& value) = 0;
    virtual void populateToolBar(QToolBar* toolBar) = 0;
    virtual void populateEditMenu(QMenu* menu) = 0;
    virtual void populateViewMenu(QMenu* menu) = 0;
    virtual void populateExportMenu(QMenu* menu) = 0;
    virtual void populateImportMenu(QMenu* menu) = 0;
    virtual QString title() = 0;
};

#define ToolbarListener_iid "com.tavik.interfaces.ToolbarListener"
Q_DECLARE_INTERFACE(ToolbarListener, ToolbarListener_iid)
