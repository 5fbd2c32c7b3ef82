/*
 * Paints numbers with optional units and edits them, choosing per cell between a number editor and
 * the standard text editor. Creating, filling and reading an editor each ask isNumeric again, so a
 * cell's rule must not change during an edit. The number path runs through NumberEditor, which
 * remembers the starting text and later decides whether there is a value to store. Painting is
 * separate: the units are added to the painted text and never reach the editor.
 */
#include "DecimalNumberDelegate.h"

#include "CustomDataRole.h"
#include "FormatRule.h"
#include "NumberEditor.h"

#include <QLineEdit>

#include <cmath>

DecimalNumberDelegate::DecimalNumberDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

DecimalNumberDelegate::DecimalNumberDelegate(bool showUnits, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_showUnits(showUnits)
{
}

void DecimalNumberDelegate::setDisplayFormat(char format, int precision)
{
    m_displayFormat = format;
    m_displayPrecision = precision;
}

// The precision is the fallback for cells without a PrecisionRole value. The format shapes the
// starting text, while the validator gets just the number of decimals.
void DecimalNumberDelegate::setEditFormat(char format, int precision)
{
    m_editFormat = format;
    m_editPrecision = precision;
}

bool DecimalNumberDelegate::isNumeric(const QModelIndex& index) const
{
    const QVariant rule = index.data(FormatRuleRole);
    return rule.isValid() && rule.value<FormatRule>().format() != FormatRule::String;
}

int DecimalNumberDelegate::precision(const QModelIndex& index) const
{
    const QVariant value = index.data(PrecisionRole);
    return value.isValid() ? value.toInt() : m_editPrecision;
}

QWidget* DecimalNumberDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (isNumeric(index)) {
        // NumberEditor::create takes -1 as no upper bound, and it stays when the maximum is
        // missing, not a number or negative. A maximum of 0 counts and admits nothing above zero.
        double top = -1.0;
        const QVariant maxValue = index.data(MaxValueRole);
        bool ok = false;
        const double max = maxValue.toDouble(&ok);
        if (maxValue.isValid() && ok && !std::isnan(max) && max >= 0.0)
            top = max;
        return NumberEditor::create(parent, const_cast<DecimalNumberDelegate*>(this), precision(index), top);
    }
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setMaxLength(m_maxLength);
    return editor;
}

void DecimalNumberDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit || !isNumeric(index)) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // Start from the stored number: the display text behind a format proxy is rounded.
    QVariant stored = index.data(Qt::EditRole);
    if (!stored.isValid())
        stored = index.data(Qt::DisplayRole);
    bool ok = false;
    const double value = stored.toDouble(&ok);
    // With format 'f' and precision 2, a stored 1.2345 starts as 1.23 where the locale has a
    // decimal point; a value that is no number starts as an empty field.
    const QString text
        = ok ? NumberEditor::locale(edit).toString(value, m_editFormat, precision(index)) : QString();
    NumberEditor::setStartText(edit, text);
}

void DecimalNumberDelegate::setModelData(
    QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit || !isNumeric(index)) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    double value = 0.0;
    if (NumberEditor::changedValue(edit, &value))
        model->setData(index, value, Qt::EditRole);
}

void DecimalNumberDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // A text of 12.5 with units mg is painted as 12.5 mg; an empty cell stays empty.
    if (m_showUnits && !option->text.isEmpty()) {
        const QVariant units = index.data(UnitsRole);
        if (units.isValid())
            option->text += QLatin1Char(' ') + units.toString();
    }
    if (m_decorationRight && isNumeric(index))
        option->decorationPosition = QStyleOptionViewItem::Right;
}
