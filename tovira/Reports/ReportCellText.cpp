/*
 * Turns one model cell into report text by trying its sources in a fixed order: the display rule
 * when the cell names its column, then a numeric value, then non-empty text, then the check state,
 * then the icon. The first that applies wins, so check boxes and icons count only in cells with
 * neither a column name nor text.
 */
#include "ReportCellText.h"

#include "CustomDataRole.h"
#include "NumberFormatter.h"

#include <QIcon>
#include <QModelIndex>

namespace {

// Judges by the stored type, not by the content: the int 12 passes, the string "12" does not.
bool isNumeric(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isNumericRule(const FormatRule& rule)
{
    return rule.format() == FormatRule::Decimal || rule.format() == FormatRule::Percentage;
}

} // namespace

ReportCellText::Field ReportCellText::of(const QModelIndex& index, const NumberFormatter& formatter)
{
    const QVariant display = index.data(Qt::DisplayRole);
    const QVariant columnName = index.data(ColumnNameRole);
    if (columnName.isValid()) {
        const QVariant analyte = index.data(AnalyteIdRole);
        // A cell without an analyte looks up its rule with -1 as the analyte id.
        const FormatRule rule
            = formatter.ruleFor(columnName.toString(), analyte.isValid() ? analyte.toInt() : -1);
        bool figure = isNumeric(display);
        // A number held as text is a figure where the rule formats numbers.
        if (!figure && isNumericRule(rule))
            display.toDouble(&figure);
        return { rule.format(display), figure };
    }
    if (isNumeric(display))
        return { display.toString(), true };
    const QString text = display.toString();
    if (!text.isEmpty())
        return { text, false };
    const QVariant checkState = index.data(Qt::CheckStateRole);
    if (checkState.isValid()) {
        switch (Qt::CheckState(checkState.toInt())) {
        case Qt::Checked:
            return { QStringLiteral("true"), false };
        case Qt::PartiallyChecked:
            return { QStringLiteral("partial"), false };
        // An unchecked box ends here with an empty field, so its icon is not looked at.
        case Qt::Unchecked:
            return {};
        }
    }
    if (!index.data(Qt::DecorationRole).value<QIcon>().isNull())
        return { QStringLiteral("true"), false };
    return {};
}
