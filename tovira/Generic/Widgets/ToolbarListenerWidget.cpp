/*
 * Answers the listener interface with defaults, so that a page overrides only what it offers. Mode
 * switches and filters do nothing, and the filter values and title are empty.
 */
#include "ToolbarListenerWidget.h"

#include <QMenu>

ToolbarListenerWidget::ToolbarListenerWidget(QWidget* parent)
    : QWidget(parent)
{
}

void ToolbarListenerWidget::switchToSingleAnalyteMode() { }

void ToolbarListenerWidget::switchToMultiAnalyteMode() { }

QStringList ToolbarListenerWidget::filterValues()
{
    return QStringList();
}

void ToolbarListenerWidget::applyFilterValue(const QString&) { }

void ToolbarListenerWidget::populateToolBar(QToolBar*) { }

void ToolbarListenerWidget::populateEditMenu(QMenu*) { }

void ToolbarListenerWidget::populateViewMenu(QMenu*) { }

void ToolbarListenerWidget::populateExportMenu(QMenu* menu)
{
    // An override that doesn't call this one must set the menu's enabled state itself.
    if (menu)
        menu->setEnabled(false);
}

void ToolbarListenerWidget::populateImportMenu(QMenu* menu)
{
    if (menu)
        menu->setEnabled(false);
}

QString ToolbarListenerWidget::title()
{
    return QString();
}
