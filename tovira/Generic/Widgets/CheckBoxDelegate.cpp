/*
 * Draws a check box in the middle of an item view's cell and toggles the model's check state on a
 * mouse or key press. paint() and editorEvent() both take the box's place from checkBoxRect(), so
 * the area that reacts to the mouse follows the drawing. The state lives in the model under
 * Qt::CheckStateRole, and nothing is kept here.
 */
#include "CheckBoxDelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>

CheckBoxDelegate::CheckBoxDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QRect CheckBoxDelegate::checkBoxRect(const QStyleOptionViewItem& option)
{
    QStyleOptionButton button;
    const QRect indicator
        = QApplication::style()->subElementRect(QStyle::SE_CheckBoxIndicator, &button, nullptr);
    const QRect& cell = option.rect;
    // A cell from 0 to 99 with an indicator 20 wide gives left 0 + 50 - 10 = 40 and right 99 + 10
    // - 50 = 59, which is 20 pixels in the middle. The height stays that of the cell.
    const int left = cell.left() + cell.width() / 2 - indicator.width() / 2;
    const int right = cell.right() + indicator.width() / 2 - cell.width() / 2;
    return QRect(QPoint(left, cell.top()), QPoint(right, cell.bottom()));
}

void CheckBoxDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    // Without this the style would draw its own indicator beside the centred one.
    item.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &item, painter);

    QStyleOptionButton checkBox;
    checkBox.rect = checkBoxRect(option);
    const QVariant state = index.data(Qt::CheckStateRole);
    if (state.isValid() && state.toInt() == Qt::Unchecked)
        checkBox.state = QStyle::State_Off;
    else if (state.isValid() && state.toInt() == Qt::PartiallyChecked)
        checkBox.state = QStyle::State_NoChange;
    else
        checkBox.state = QStyle::State_On;
    QApplication::style()->drawControl(QStyle::CE_CheckBox, &checkBox, painter);
}

bool CheckBoxDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // A cell the user may not change (no permission, read-only row) is left alone.
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsEnabled) || !(flags & Qt::ItemIsUserCheckable))
        return false;

    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!checkBoxRect(option).contains(mouse->position().toPoint()))
            return false;
        // The double click follows a press that already toggled: swallow it so the
        // box changes once and the view does not start an editor.
        if (event->type() == QEvent::MouseButtonDblClick)
            return true;
        break;
    }
    case QEvent::KeyPress:
        break;
    default:
        return false;
    }
    // A partially checked box counts as not checked, so it becomes checked.
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    // Reported as handled whether or not the model took the value.
    return true;
}
