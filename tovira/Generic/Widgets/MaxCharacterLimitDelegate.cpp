/*
 * Caps the length of typed text by adjusting the editor that QStyledItemDelegate creates.
 */
#include "MaxCharacterLimitDelegate.h"

#include <QLineEdit>

MaxCharacterLimitDelegate::MaxCharacterLimitDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QWidget* MaxCharacterLimitDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Editors of another kind, such as a spin box, are returned unchanged.
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setMaxLength(100);
    return editor;
}
