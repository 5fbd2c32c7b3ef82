/*
 * Item delegate that writes well locations as text and sets limits on the editors Qt creates by
 * default.
 */
#include "QWellLocationRenderingDelegate.h"

#include "CWellLocation.h"

#include <QDoubleSpinBox>
#include <QLineEdit>

QWellLocationRenderingDelegate::QWellLocationRenderingDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QString QWellLocationRenderingDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    if (value.canConvert<CWellLocation>())
        return value.value<CWellLocation>().toString(CWellLocation::WholePlate);
    // Plain texts and numbers, which hold no location, keep Qt's usual formatting.
    return QStyledItemDelegate::displayText(value, locale);
}

QWidget* QWellLocationRenderingDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The base class picks the editor by the value's type, so the limits depend on what came back;
    // other editors pass unchanged.
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setMaxLength(100);
    else if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor))
        spin->setDecimals(3);
    return editor;
}
