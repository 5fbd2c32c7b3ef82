/*
 * Lets a view edit one list of flag rules in place while a second list stays ready to go back to.
 * Callers fill both through the slots, the view works through the overridden model methods, and
 * ruleList() hands out the result. The two lists are independent, so edits do not reach the
 * defaults.
 */
#pragma once

#include "FlagDataRule.h"

#include <QAbstractTableModel>
#include <QList>

// The automatic flag rules of one data type as an editable table: Active, Parameter,
// Rule and Limit. Holds the current list and the list that Reset goes back to.
class AutoFlagSettingsTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The values are column positions, also used to attach the delegates; ColumnCount has to stay
    // one past the last column.
    enum Column { ActiveColumn = 0, ParameterColumn = 1, RuleColumn = 2, LimitColumn = 3, ColumnCount = 4 };

    explicit AutoFlagSettingsTableModel(QObject* parent = nullptr);

    QList<FlagDataRule> ruleList() const { return m_rules; }
    QList<FlagDataRule> defaultRuleList() const { return m_defaultRules; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

public slots:
    void revertToDefault();
    void clear();
    void setRuleList(const QList<FlagDataRule>& rules);
    void setDefaultRuleList(const QList<FlagDataRule>& rules);

private:
    void resetTo(const QList<FlagDataRule>& rules);

    QList<FlagDataRule> m_rules;
    // Empty until set, so reverting before that empties the table.
    QList<FlagDataRule> m_defaultRules;
};
