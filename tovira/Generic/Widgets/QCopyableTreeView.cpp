/*
 * Filters the view's own key presses to serve Copy and, if enabled, Paste before QTreeView sees
 * them. It also drops data changes that lie under a collapsed row.
 */
#include "QCopyableTreeView.h"

#include "ViewClipboard.h"

#include <QKeyEvent>

QCopyableTreeView::QCopyableTreeView(bool pasteEnabled, QWidget* parent)
    : QTreeView(parent)
    , m_pasteEnabled(pasteEnabled)
{
    installEventFilter(this);
}

bool QCopyableTreeView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (keyEvent->matches(QKeySequence::Copy)) {
            copySelectionToClipboard(this);
            return true;
        }
        if (m_pasteEnabled && keyEvent->matches(QKeySequence::Paste)) {
            pasteIntoTable(this);
            return true;
        }
    }
    return QTreeView::eventFilter(watched, event);
}

void QCopyableTreeView::dataChanged(
    const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // Both corners share one parent, so walking up from topLeft is enough. One collapsed ancestor
    // ends the walk; top-level rows skip the loop and reach the base class.
    for (QModelIndex parent = topLeft.parent(); parent.isValid() && parent != rootIndex();
         parent = parent.parent()) {
        if (!isExpanded(parent))
            return;
    }
    QTreeView::dataChanged(topLeft, bottomRight, roles);
}
