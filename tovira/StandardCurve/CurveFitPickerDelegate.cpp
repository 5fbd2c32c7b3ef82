#include "CurveFitPickerDelegate.h"

#include "CCurveFit.h"
#include "CurveFitEditor.h"
#include "EditorCommit.h"

CurveFitPickerDelegate::CurveFitPickerDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QWidget* CurveFitPickerDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new CurveFitEditor(parent);
    editor->setMenuActions(m_actions);
    QList<int> options;
    for (CCurveFit::FitOption option : CCurveFit::availableFitOptions())
        options.append(option);
    editor->setFitOptions(options);
    auto* self = const_cast<CurveFitPickerDelegate*>(this);
    // The view fills the editor before it registers and shows it; that first report is no choice.
    // A commit refreshes the cell, which refills the open editor: that report is no choice either.
    connect(editor, &CurveFitEditor::editingFinished, self, [self, editor] {
        if (!editor->isVisible() || self->m_committing)
            return;
        self->m_committing = true;
        commitAndCloseEditor(self, editor);
        self->m_committing = false;
    });
    return editor;
}

void CurveFitPickerDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* fitEditor = qobject_cast<CurveFitEditor*>(editor)) {
        fitEditor->setCurrentFit(index.model() ? index.data(Qt::EditRole).toString() : QString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void CurveFitPickerDelegate::setModelData(
    QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* fitEditor = qobject_cast<CurveFitEditor*>(editor)) {
        // Closing the editor (focus out, another cell) must not write a fit nobody chose.
        if (fitEditor->hasUserChoice())
            model->setData(index, fitEditor->currentFit(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
