/*
 * Emits commitData before closeEditor, because a view may dispose of the editor as soon as it is
 * closed.
 */
#include "EditorCommit.h"

#include <QAbstractItemDelegate>
#include <QWidget>

void commitAndCloseEditor(QAbstractItemDelegate* delegate, QObject* editor)
{
    auto* widget = qobject_cast<QWidget*>(editor);
    if (!delegate || !widget)
        return;
    emit delegate->commitData(widget);
    emit delegate->closeEditor(widget, QAbstractItemDelegate::NoHint);
}
