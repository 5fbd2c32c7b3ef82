/*
 * Installs the view as its own event filter, so Copy and Paste key presses are handled before
 * QTableView's key handling and go no further. Other events pass on to the base class filter.
 */
#include "QCopyableTableView.h"

#include "ViewClipboard.h"

#include <QKeyEvent>

QCopyableTableView::QCopyableTableView(QWidget* parent)
    : QTableView(parent)
{
    installEventFilter(this);
}

bool QCopyableTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (keyEvent->matches(QKeySequence::Copy)) {
            copySelectionToClipboard(this);
            return true;
        }
        if (keyEvent->matches(QKeySequence::Paste)) {
            pasteIntoEditableTable(this);
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}
