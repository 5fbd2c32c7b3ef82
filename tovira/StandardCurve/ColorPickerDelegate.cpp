/*
 * Connects the colour column of a view to a ColorPickerWidget. The view calls createEditor and
 * setEditorData to open it; a pick then runs commitAndClose, which leads to setModelData.
 */
#include "ColorPickerDelegate.h"

#include "ColorPickerWidget.h"
#include "CustomDataRole.h"
#include "EditorCommit.h"

ColorPickerDelegate::ColorPickerDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QWidget* ColorPickerDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new ColorPickerWidget(parent);
    // The colours are handed over once, so a later setColors on the delegate reaches only editors
    // created after it.
    editor->setColors(m_colors);
    editor->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    connect(editor, &ColorPickerWidget::colorSelected, this, &ColorPickerDelegate::commitAndClose);
    return editor;
}

void ColorPickerDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* picker = qobject_cast<ColorPickerWidget*>(editor)) {
        picker->setColor(index.model() ? index.data(CurveColorRole).value<QColor>() : QColor());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void ColorPickerDelegate::setModelData(
    QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* picker = qobject_cast<ColorPickerWidget*>(editor)) {
        // The colour is read under CurveColorRole but written under the edit role, so the model
        // has to accept a QColor there.
        model->setData(index, picker->color(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// sender() is the editor that emitted colorSelected, so this works only as a slot run by that
// signal; in a direct call there is no sender.
void ColorPickerDelegate::commitAndClose()
{
    commitAndCloseEditor(this, sender());
}
