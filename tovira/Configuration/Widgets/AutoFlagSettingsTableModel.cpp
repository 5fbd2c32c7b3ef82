/*
 * Presents a list of flag rules to a view, one row per rule, and writes edits back into that list.
 * Changes are announced to the view as they happen: single cells by setData(), rows by
 * insertRows() and removeRows(), whole lists by resetTo(). The default list is kept apart and
 * comes into view only when revertToDefault() copies it.
 */
#include "AutoFlagSettingsTableModel.h"

AutoFlagSettingsTableModel::AutoFlagSettingsTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int AutoFlagSettingsTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(m_rules.size());
}

int AutoFlagSettingsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AutoFlagSettingsTableModel::data(const QModelIndex& index, int role) const
{
    // The row has to be in range before at() is called; a foreign, stale or child index gets an
    // empty value instead.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FlagDataRule& rule = m_rules.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case ParameterColumn:
            return rule.parameter();
        case RuleColumn:
            return rule.ruleSymbol();
        case LimitColumn:
            return rule.limit();
        default:
            return {};
        }
    case Qt::CheckStateRole:
        // The other columns answer an invalid value for this role, so no check box is drawn there.
        if (index.column() == ActiveColumn)
            return rule.isActive() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

bool AutoFlagSettingsTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    // A value equal to the current one returns false and emits nothing, so views are not told of a
    // change that did not happen.
    const QVariant current = data(index, role);
    // A check state may come as the enumeration or as its number.
    if ((role == Qt::CheckStateRole && current.isValid()) ? value.toInt() == current.toInt()
                                                          : value == current)
        return false;
    FlagDataRule& rule = m_rules[index.row()];
    const int column = index.column();
    if (column == ActiveColumn && role == Qt::CheckStateRole) {
        // Only Qt::Checked (2) switches the rule on; a partial check (1) counts as off.
        rule.setActive(value.toInt() == Qt::Checked);
    } else if (role != Qt::EditRole) {
        return false;
    } else if (column == ParameterColumn) {
        rule.setParameter(value.toString());
    } else if (column == RuleColumn) {
        rule.setRuleSymbol(value.toString());
    } else if (column == LimitColumn) {
        bool ok = false;
        // Text that is not a number, such as "abc", is refused before the rule is touched.
        const double limit = value.toDouble(&ok);
        if (!ok)
            return false;
        rule.setLimit(limit);
    } else {
        return false;
    }
    emit dataChanged(index, index, { role });
    return true;
}

QVariant AutoFlagSettingsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ActiveColumn:
        return QStringLiteral("Active");
    case ParameterColumn:
        return QStringLiteral("Parameter");
    case RuleColumn:
        return QStringLiteral("Rule");
    case LimitColumn:
        return QStringLiteral("Limit");
    default:
        return {};
    }
}

bool AutoFlagSettingsTableModel::insertRows(int row, int count, const QModelIndex& parent)
{
    // A row equal to the size is allowed and appends.
    if (parent.isValid() || row < 0 || row > m_rules.size() || count < 1)
        return false;
    // The last row is inclusive: two rows inserted at 3 are announced as 3 to 4. The list may
    // change only between the begin and end calls. New rows hold the default rule, an active
    // "Recovery" below 0.7.
    beginInsertRows(parent, row, row + count - 1);
    m_rules.insert(row, count, FlagDataRule());
    endInsertRows();
    return true;
}

bool AutoFlagSettingsTableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // The whole range has to exist: with 5 rules, removing 2 from row 3 works, from row 4 it is
    // refused and nothing is removed.
    if (parent.isValid() || m_rules.isEmpty() || row < 0 || count < 1 || row + count > m_rules.size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    m_rules.remove(row, count);
    endRemoveRows();
    return true;
}

Qt::ItemFlags AutoFlagSettingsTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Active is switched by its check box, so it is not marked editable and opens no text editor.
    if (index.column() == ActiveColumn)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

void AutoFlagSettingsTableModel::revertToDefault()
{
    resetTo(m_defaultRules);
}

void AutoFlagSettingsTableModel::clear()
{
    resetTo({});
}

void AutoFlagSettingsTableModel::setRuleList(const QList<FlagDataRule>& rules)
{
    resetTo(rules);
}

void AutoFlagSettingsTableModel::setDefaultRuleList(const QList<FlagDataRule>& rules)
{
    // The shown rows do not change, so no signal is needed.
    m_defaultRules = rules;
}

void AutoFlagSettingsTableModel::resetTo(const QList<FlagDataRule>& rules)
{
    // A reset makes views drop their indexes, which is needed because the new list may have any
    // length.
    beginResetModel();
    m_rules = rules;
    endResetModel();
}
