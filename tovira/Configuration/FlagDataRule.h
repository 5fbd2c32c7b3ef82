#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

class QDataStream;

// One automatic flag rule: values of a column are flagged when they compare with the
// limit as the rule says.
class FlagDataRule
{
public:
    enum Rule { LessThan = 0, LessOrEqual = 1, GreaterThan = 2, GreaterOrEqual = 3, Equal = 4, NotEqual = 5 };

    explicit FlagDataRule(const QString& parameter = QStringLiteral("Recovery"), int rule = LessThan,
        double limit = 0.7, bool active = true);

    QString parameter() const { return m_parameter; }
    int rule() const { return m_rule; }
    QString ruleWords() const { return m_ruleWords; }
    QString ruleSymbol() const { return m_ruleSymbol; }
    double limit() const { return m_limit; }
    bool isActive() const { return m_active; }

    void setParameter(const QString& parameter) { m_parameter = parameter; }
    // Codes outside 0-5 change nothing.
    void setRule(int rule);
    void setRuleSymbol(const QString& symbol);
    void setLimit(double limit) { m_limit = limit; }
    void setActive(bool active) { m_active = active; }

    bool matches(double value) const;

    // Words and symbols are not compared; limits are compared fuzzily.
    friend bool operator==(const FlagDataRule& a, const FlagDataRule& b);
    friend bool operator!=(const FlagDataRule& a, const FlagDataRule& b) { return !(a == b); }

    friend QDataStream& operator<<(QDataStream& stream, const FlagDataRule& rule);
    friend QDataStream& operator>>(QDataStream& stream, FlagDataRule& rule);

private:
    QString m_parameter;
    int m_rule = LessThan;
    QString m_ruleWords;
    QString m_ruleSymbol;
    double m_limit = 0.7;
    bool m_active = true;
};

// Data type ("Generic", "Luminex", "RovurIRI", ...) to its rules in order.
using FlagRuleMap = QMap<QString, QList<FlagDataRule>>;

Q_DECLARE_METATYPE(FlagDataRule)
