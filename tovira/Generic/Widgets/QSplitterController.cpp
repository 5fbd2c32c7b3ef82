/*
 * Flips the visibility of one pane per slot: 0 and 1 are left and right in the horizontal
 * splitter, top and bottom in the vertical one. The splitters are set from outside and not owned;
 * until one is set, its slots do nothing.
 */
#include "QSplitterController.h"

#include <QSplitter>

namespace {
void togglePane(QSplitter* splitter, int index)
{
    if (!splitter)
        return;
    // widget() returns null for an index the splitter lacks, so a missing pane is skipped.
    if (QWidget* pane = splitter->widget(index))
        pane->setVisible(!pane->isVisible());
}
}

QSplitterController::QSplitterController(QObject* parent)
    : QObject(parent)
{
}

void QSplitterController::setHorizontalSplitter(QSplitter* splitter)
{
    m_horizontalSplitter = splitter;
}

void QSplitterController::setVerticalSplitter(QSplitter* splitter)
{
    m_verticalSplitter = splitter;
}

void QSplitterController::toggleRightPanelCollapsed()
{
    togglePane(m_horizontalSplitter, 1);
}

void QSplitterController::toggleLeftPanelCollapsed()
{
    togglePane(m_horizontalSplitter, 0);
}

void QSplitterController::toggleTopPanelCollapsed()
{
    togglePane(m_verticalSplitter, 0);
}

void QSplitterController::toggleBottomPanelCollapsed()
{
    togglePane(m_verticalSplitter, 1);
}
