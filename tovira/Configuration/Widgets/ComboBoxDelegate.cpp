/*
 * Offers a fixed list of texts in a combo box and writes the chosen one back to the model. The
 * view calls createEditor(), then setEditorData() to select the stored text, and setModelData()
 * when the edit is committed.
 */
#include "ComboBoxDelegate.h"

#include <QComboBox>

ComboBoxDelegate::ComboBoxDelegate(const QStringList& items, QObject* parent)
    : QItemDelegate(parent)
    , m_items(items)
{
}

QWidget* ComboBoxDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QComboBox(parent);
    editor->setEditable(false);
    editor->addItems(m_items);
    return editor;
}

void ComboBoxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo)
        return;
    // A stored text that is not in the list gives -1, which clears the first entry that addItems()
    // had selected. Case counts: "recovery" does not select "Recovery".
    combo->setCurrentIndex(
        combo->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void ComboBoxDelegate::setModelData(
    QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    // An editor left without a choice (a stored text that is not offered) keeps the cell as it is.
    if (!combo || combo->currentIndex() < 0)
        return;
    model->setData(index, combo->currentText(), Qt::EditRole);
}

void ComboBoxDelegate::updateEditorGeometry(
    QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
