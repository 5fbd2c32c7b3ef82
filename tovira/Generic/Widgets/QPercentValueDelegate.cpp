/*
 * Scales fractions by 100 on their way to the screen and divides by 100 on their way back, so the
 * model holds fractions throughout. Editing runs from createEditor through setEditorData to
 * setModelData, with NumberEditor supplying the line edit. Cells whose display value is not a
 * number fall back to the base class at each step.
 */
#include "QPercentValueDelegate.h"

#include "NumberEditor.h"

#include <QLineEdit>

namespace {
// The three editor methods share this test, so they agree on which cells get the number editor.
bool fractionOf(const QModelIndex& index, double* value)
{
    bool ok = false;
    *value = index.data(Qt::DisplayRole).toDouble(&ok);
    return ok;
}
}

QPercentValueDelegate::QPercentValueDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void QPercentValueDelegate::setDisplayFormat(char format, int precision)
{
    m_displayFormat = format;
    m_displayPrecision = precision;
}

QString QPercentValueDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    bool ok = false;
    const double fraction = value.toDouble(&ok);
    if (!ok)
        return QStyledItemDelegate::displayText(value, locale);
    return locale.toString(fraction * 100.0, m_displayFormat, m_displayPrecision) + QLatin1Char('%');
}

void QPercentValueDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The option arrives const, so the icon's side is changed on a copy.
    QStyleOptionViewItem rightDecoration(option);
    if (m_decorationRight)
        rightDecoration.decorationPosition = QStyleOptionViewItem::Right;
    QStyledItemDelegate::paint(painter, rightDecoration, index);
}

QWidget* QPercentValueDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    double fraction = 0.0;
    if (!fractionOf(index, &fraction))
        return QStyledItemDelegate::createEditor(parent, option, index);
    return NumberEditor::create(parent, const_cast<QPercentValueDelegate*>(this), m_displayPrecision, -1.0);
}

void QPercentValueDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    double fraction = 0.0;
    if (!edit || !fractionOf(index, &fraction)) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QLocale locale = NumberEditor::locale(edit);
    QString text = locale.toString(fraction * 100.0, m_displayFormat, m_displayPrecision);
    // Only fixed notation with decimals may be trimmed: with precision 0, a text of 100 would
    // shrink to 1.
    if (m_displayFormat == 'f' && m_displayPrecision > 0) {
        // 12.500 edits as 12.5 and 12.000 as 12.
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(locale.decimalPoint()))
            text.chop(locale.decimalPoint().size());
    }
    NumberEditor::setStartText(edit, text);
}

void QPercentValueDelegate::setModelData(
    QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    double fraction = 0.0;
    if (!edit || !fractionOf(index, &fraction)) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    double percent = 0.0;
    // Without a reported change the model is not written and keeps digits the editor rounded away:
    // 0.123456 edits as 12.346. An entry of 12.5 is stored as 0.125.
    if (NumberEditor::changedValue(edit, &percent))
        model->setData(index, percent / 100.0, Qt::EditRole);
}

void QPercentValueDelegate::updateEditorGeometry(
    QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The editor covers the whole cell, including the icon's place, which the base class would
    // leave out.
    editor->setGeometry(option.rect);
}
