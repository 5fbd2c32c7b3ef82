/*
 * Keeps a rule's numeric code together with its words and symbol, and tests values against the
 * limit. setRule() derives both texts from the code, and the constructor, the symbol setter and
 * the stream reader go through it so that code and words stay in step.
 */
#include "FlagDataRule.h"

#include "StreamVersionGuard.h"

#include <QtGlobal>

namespace {

struct RuleText
{
    const char* words;
    const char16_t* symbol;
};

// Indexed by rule code, so the order has to follow the Rule enumeration.
constexpr RuleText ruleTexts[] = {
    { "less than", u"<" },
    { "less than or equal to", u"<=" },
    { "greater than", u">" },
    { "greater than or equal to", u">=" },
    { "equal to", u"=" },
    { "does not equal", u"\u2260" },
};

constexpr int ruleCount = int(sizeof(ruleTexts) / sizeof(ruleTexts[0]));

} // namespace

FlagDataRule::FlagDataRule(const QString& parameter, int rule, double limit, bool active)
    : m_parameter(parameter)
    , m_limit(limit)
    , m_active(active)
{
    // Gives the rule valid texts first: a code such as 9 is then ignored and the rule stays "less
    // than".
    setRule(LessThan);
    setRule(rule);
}

void FlagDataRule::setRule(int rule)
{
    if (rule < 0 || rule >= ruleCount)
        return;
    m_rule = rule;
    m_ruleWords = QString::fromLatin1(ruleTexts[rule].words);
    m_ruleSymbol = QString::fromUtf16(ruleTexts[rule].symbol);
}

void FlagDataRule::setRuleSymbol(const QString& symbol)
{
    // NotEqual is the fallback, so the loop only has to search codes 0 to 4.
    int rule = NotEqual;
    for (int i = 0; i < NotEqual; ++i) {
        if (symbol == QString::fromUtf16(ruleTexts[i].symbol)) {
            rule = i;
            break;
        }
    }
    setRule(rule);
    m_ruleSymbol = symbol;
}

bool FlagDataRule::matches(double value) const
{
    // The active flag plays no part here. With a limit of 0.7, a value of 0.7 matches <= but not
    // <.
    switch (m_rule) {
    case LessThan:
        return value < m_limit;
    case LessOrEqual:
        return value <= m_limit;
    case GreaterThan:
        return value > m_limit;
    case GreaterOrEqual:
        return value >= m_limit;
    case Equal:
        return value == m_limit;
    case NotEqual:
        return value != m_limit;
    default:
        return false;
    }
}

bool operator==(const FlagDataRule& a, const FlagDataRule& b)
{
    return a.m_parameter == b.m_parameter && a.m_rule == b.m_rule && qFuzzyCompare(a.m_limit, b.m_limit)
        && a.m_active == b.m_active;
}

QDataStream& operator<<(QDataStream& stream, const FlagDataRule& rule)
{
    StreamVersionGuard guard(stream);
    stream << rule.m_parameter << qint32(rule.m_rule) << rule.m_limit << rule.m_active;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, FlagDataRule& rule)
{
    StreamVersionGuard guard(stream);
    QString parameter;
    qint32 code = 0;
    double limit = 0.0;
    bool active = false;
    stream >> parameter >> code >> limit >> active;
    rule.m_parameter = parameter;
    // Words and symbol are not in the stream; they are derived again from the code. A code outside
    // the table leaves the rule as it was.
    rule.setRule(code);
    rule.m_limit = limit;
    rule.m_active = active;
    return stream;
}
