/*
 * Changes just the creation of the editor; loading and storing the text stay with
 * QStyledItemDelegate.
 */
#pragma once

#include <QStyledItemDelegate>

// Text edited in at most 100 characters.
class MaxCharacterLimitDelegate : public QStyledItemDelegate
{
public:
    explicit MaxCharacterLimitDelegate(QObject* parent = nullptr);

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
