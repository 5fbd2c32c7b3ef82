/*
 * Reads display rules from JSON into the default set and answers lookups by column and analyte. An
 * analyte gets its own copy of the defaults when its precision is first set, and lookups for it
 * then use that copy alone. Rule files must therefore be loaded before analyte precisions are set,
 * because a later load does not reach existing copies.
 */
#include "NumberFormatter.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

FormatRule ruleFromJson(const QJsonObject& object)
{
    // Keys absent from the file take the values given here, not those of a default FormatRule: no
    // "precision" means 0 decimals rather than 2, and no "format" means plain text.
    FormatRule rule;
    rule.setFormat(FormatRule::formatFromName(object.value(QLatin1String("format")).toString()));
    const int precision = object.value(QLatin1String("precision")).toInt(0);
    rule.setPrecision(precision);
    rule.setPrecision2(precision);
    rule.setUnitized(object.value(QLatin1String("unitized")).toBool(false));
    rule.setMaxValue(object.value(QLatin1String("maxValue")).toDouble(-1.0));
    rule.setMaxLength(object.value(QLatin1String("maxLength")).toInt(-1));
    rule.setFormatValues(object.value(QLatin1String("values")).toString().split(QLatin1Char(',')));
    return rule;
}

void readRules(const QJsonArray& rules, NumberFormatter::RuleHash& into)
{
    for (const QJsonValue& value : rules) {
        const QJsonObject object = value.toObject();
        // Inserting replaces the whole rule of that name. An override that gives only a precision
        // does not inherit the format or units of the default it replaces.
        into.insert(object.value(QLatin1String("name")).toString(), ruleFromJson(object));
    }
}

} // namespace

bool NumberFormatter::loadRulesFromJsonFile(const QString& filePath, const QString& source)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning().noquote() << QStringLiteral("Couldn't open number format file at ") + filePath;
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << QStringLiteral("Error parsing number format file, offset %1 error %2")
                                    .arg(error.offset)
                                    .arg(error.errorString());
        return false;
    }
    if (!document.isObject()) {
        qWarning().noquote() << QStringLiteral(
            "Error parsing number format file, offset 0 error not an object");
        return false;
    }
    const QJsonObject root = document.object();
    RuleHash merged = m_defaultRules;
    // Defaults go in before overrides so that the overrides win; among several overrides for the
    // source, the later one wins.
    readRules(root.value(QLatin1String("defaults")).toArray(), merged);
    for (const QJsonValue& value : root.value(QLatin1String("overrides")).toArray()) {
        const QJsonObject override = value.toObject();
        if (override.value(QLatin1String("source")).toString() == source)
            readRules(override.value(QLatin1String("columns")).toArray(), merged);
    }
    m_defaultRules = merged;
    return true;
}

FormatRule NumberFormatter::ruleFor(const QString& columnName, int analyteId) const
{
    const auto analyte = m_analyteRules.constFind(analyteId);
    const RuleHash& rules = analyte != m_analyteRules.constEnd() ? *analyte : m_defaultRules;
    // A column without a rule gets a default FormatRule, which shows two decimals.
    return rules.value(columnName);
}

void NumberFormatter::setAnalytePrecision(int analyteId, int precision)
{
    // Starts from the analyte's existing copy if there is one, so repeated calls change only the
    // precision of its unitized rules.
    RuleHash rules = m_analyteRules.value(analyteId, m_defaultRules);
    for (FormatRule& rule : rules) {
        if (rule.isUnitized()) {
            rule.setPrecision(precision);
            rule.setPrecision2(precision);
        }
    }
    m_analyteRules.insert(analyteId, rules);
}
