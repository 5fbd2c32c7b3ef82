#pragma once

#include "FormatRule.h"

#include <QHash>
#include <QString>

// The display rules of one test: rules by column name, and per analyte a copy whose
// unitized rules follow that analyte's precision.
class NumberFormatter
{
public:
    using RuleHash = QHash<QString, FormatRule>;

    // Merges the defaults of the rule file and the overrides of the source into the
    // rules held. An unreadable or malformed file changes nothing and answers false.
    bool loadRulesFromJsonFile(const QString& filePath, const QString& source);

    // The rule of a column for an analyte (-1: no analyte); the default rule when none.
    FormatRule ruleFor(const QString& columnName, int analyteId = -1) const;

    void setAnalytePrecision(int analyteId, int precision);

private:
    RuleHash m_defaultRules;
    QHash<int, RuleHash> m_analyteRules;
};

Q_DECLARE_METATYPE(NumberFormatter)
