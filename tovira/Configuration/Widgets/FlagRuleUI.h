#pragma once

#include "FlagDataRule.h"

#include <QMap>
#include <QWidget>

#include <memory>

class FlagRuleTableView;

namespace Ui {
class FlagRuleUI;
}

// The automatic flag-rule editor: one rule table per data type, chosen with a selector.
// Works on copies: filled from the configuration, collected by the caller on OK or Apply.
class FlagRuleUI : public QWidget
{
    Q_OBJECT

public:
    explicit FlagRuleUI(QWidget* parent = nullptr);
    ~FlagRuleUI() override;

    // The built-in data types and the parameters their tables offer.
    static QMap<QString, QStringList> builtInParameters();

    void setDefaultRuleMap(const FlagRuleMap& rules);
    void setRuleMap(const FlagRuleMap& rules);
    // Every page's current list, an emptied one included, so that an emptied list is
    // stored as empty rather than left to come back from the settings file.
    FlagRuleMap ruleMap() const;

    FlagRuleTableView* page(const QString& dataType) const { return m_pages.value(dataType); }

public slots:
    void addRuleSet();

private:
    void addPage(const QString& dataType, const QStringList& parameters);

    std::unique_ptr<Ui::FlagRuleUI> m_ui;
    QMap<QString, FlagRuleTableView*> m_pages;
};
