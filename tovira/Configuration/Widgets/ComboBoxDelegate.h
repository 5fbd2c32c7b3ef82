/*
 * Declares a delegate whose choices are fixed at construction and are the same for each cell it
 * serves. A table that needs different choices per column therefore uses one delegate object for
 * each of those columns.
 */
#pragma once

#include <QItemDelegate>
#include <QStringList>

// Edits a cell by choosing one of a fixed list of texts.
class ComboBoxDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit ComboBoxDelegate(const QStringList& items = QStringList(), QObject* parent = nullptr);

    QStringList items() const { return m_items; }

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(
        QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QStringList m_items;
};
