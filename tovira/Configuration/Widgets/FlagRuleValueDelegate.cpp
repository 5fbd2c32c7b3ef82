/*
 * Shows and edits a limit as a percentage or as a plain number by forwarding to one of two child
 * delegates. delegateFor() picks the child from the parameter in the same row, and editors and
 * cell text both go through it. Nothing is cached, so a row whose parameter changes from "Count"
 * to "Recovery" uses the other child at the next call.
 */
#include "FlagRuleValueDelegate.h"

#include "AutoFlagSettingsTableModel.h"
#include "DecimalNumberDelegate.h"
#include "QPercentValueDelegate.h"

FlagRuleValueDelegate::FlagRuleValueDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_decimalDelegate(new DecimalNumberDelegate(this))
    , m_percentDelegate(new QPercentValueDelegate(this))
{
    m_decimalDelegate->setDisplayFormat('g', 6);
    m_decimalDelegate->setEditFormat('g', 6);
    m_percentDelegate->setDisplayFormat('g', 6);
    // The view commits and closes the editors through this delegate's own event filter; the
    // two it forwards to have no view of their own.
}

void FlagRuleValueDelegate::setPercentParameters(const QStringList& parameters)
{
    m_percentParameters = parameters;
}

QStyledItemDelegate* FlagRuleValueDelegate::delegateFor(const QModelIndex& index) const
{
    // The limit alone cannot tell a fraction from a count, so the row's Parameter cell is read
    // through the model.
    const QString parameter
        = index.siblingAtColumn(AutoFlagSettingsTableModel::ParameterColumn).data(Qt::DisplayRole).toString();
    if (m_percentParameters.contains(parameter, Qt::CaseSensitive))
        return m_percentDelegate;
    return m_decimalDelegate;
}

QWidget* FlagRuleValueDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The filling and reading steps pick the child again, so the row's parameter has to stay the
    // same while the editor is open.
    return delegateFor(index)->createEditor(parent, option, index);
}

void FlagRuleValueDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    delegateFor(index)->setEditorData(editor, index);
}

void FlagRuleValueDelegate::setModelData(
    QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    delegateFor(index)->setModelData(editor, model, index);
}

QString FlagRuleValueDelegate::cellText(const QModelIndex& index, const QLocale& locale) const
{
    // displayText() is used because it is public, while a child's initStyleOption() is protected.
    return delegateFor(index)->displayText(index.data(Qt::DisplayRole), locale);
}

void FlagRuleValueDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base call comes first: it fills the option, text included, and the text is then replaced
    // by the chosen child's version.
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = cellText(index, option->locale);
}
