/*
 * Judges typed text against a list of strings, with case mattering.
 */
#include "StringListValidator.h"

StringListValidator::StringListValidator(QObject* parent)
    : QValidator(parent)
{
}

void StringListValidator::setStringList(const QStringList& strings)
{
    m_strings = strings;
}

QValidator::State StringListValidator::validate(QString& input, int&) const
{
    State state = Invalid;
    for (const QString& entry : m_strings) {
        // An exact match wins over prefixes: with "AB" and "A" listed, "A" is Acceptable although
        // "AB" comes first.
        if (entry == input)
            return Acceptable;
        if (entry.startsWith(input))
            state = Intermediate;
    }
    return state;
}
