#pragma once

#include <QStyledItemDelegate>

// A check box centred in its cell. Only a cell that is enabled and user-checkable
// toggles, once per click.
class CheckBoxDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CheckBoxDelegate(QObject* parent = nullptr);

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    static QRect checkBoxRect(const QStyleOptionViewItem& option);
};
