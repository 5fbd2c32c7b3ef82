#pragma once

#include "FlagDataRule.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class AutoFlagSettingsTableModel;

namespace Ui {
class FlagRuleTableView;
}

// The rule table of one data type with its Add Rule, Remove Rule and Reset buttons.
class FlagRuleTableView : public QWidget
{
    Q_OBJECT

public:
    FlagRuleTableView(const QString& dataType, const QStringList& parameters, QWidget* parent = nullptr);
    ~FlagRuleTableView() override;

    // The parameters whose limits are fractions, shown and edited as percent.
    static QStringList percentParameters();
    // The comparison symbols in code order.
    static QStringList ruleSymbols();

    QString dataType() const { return m_dataType; }
    QStringList parameters() const { return m_parameters; }
    QList<FlagDataRule> ruleList() const;
    void setRuleList(const QList<FlagDataRule>& rules);
    void setDefaultRuleList(const QList<FlagDataRule>& rules);

private:
    void removeCurrentRule();

    std::unique_ptr<Ui::FlagRuleTableView> m_ui;
    QString m_dataType;
    QStringList m_parameters;
    AutoFlagSettingsTableModel* m_model;
};
