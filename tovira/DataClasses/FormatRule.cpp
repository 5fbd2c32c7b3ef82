/*
 * Turns a raw value into display text or, with pattern set, into a spreadsheet mask. The numeric
 * formats are tried first; a value that does not convert to a number, or a date out of range,
 * falls through to the plain text at the end.
 */
#include "FormatRule.h"

#include <QDateTime>

#include <cmath>

namespace {

// Seconds beyond this are outside any date a table shows and outside QDateTime's range.
constexpr double maxEpochSeconds = 1e14;

QString zeros(int count)
{
    return count > 0 ? QString(count, QLatin1Char('0')) : QString();
}

} // namespace

FormatRule::Format FormatRule::formatFromName(const QString& name)
{
    if (name == QLatin1String("decimal"))
        return Decimal;
    if (name == QLatin1String("percentage"))
        return Percentage;
    if (name == QLatin1String("dateTime"))
        return DateTime;
    if (name == QLatin1String("enum"))
        return Enum;
    return String;
}

QString FormatRule::formatValue(const QVariant& value, bool pattern) const
{
    if (m_format == Decimal || m_format == Percentage || m_format == DateTime) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        // Text that reads as a number is formatted too, while text such as "n/a" skips the switch
        // and is shown unchanged.
        if (ok) {
            switch (m_format) {
            case Decimal:
                // With precision 3 the mask is "0.000"; zero or less gives "0" without a point.
                if (pattern)
                    return m_precision <= 0 ? QStringLiteral("0") : QStringLiteral("0.") + zeros(m_precision);
                if (std::isnan(number))
                    return QStringLiteral("NaN");
                return QString::number(number, m_numberFormat, m_precision);
            case Percentage:
                if (pattern) {
                    // A mask of "0.%" would show a stray decimal point.
                    return m_precision <= 0 ? QStringLiteral("0%")
                                            : QStringLiteral("0.") + zeros(m_precision) + QLatin1Char('%');
                }
                // The stored value is a fraction: 0.1234 with precision 2 becomes "12.34%".
                return QString::number(number * 100.0, m_numberFormat, m_precision) + QLatin1Char('%');
            default:
                // The range must be checked before the cast, since converting an infinite or too
                // large double to qint64 is undefined. Fractions of a second are cut off.
                if (std::isfinite(number) && std::fabs(number) < maxEpochSeconds) {
                    return QDateTime::fromSecsSinceEpoch(qint64(number), Qt::UTC)
                        .toLocalTime()
                        .toString(Qt::ISODate);
                }
                break;
            }
        }
    }
    if (pattern)
        return QString();
    if (m_format == Enum) {
        bool ok = false;
        const int index = value.toInt(&ok);
        // An index outside the list is shown as the number itself.
        if (ok && index >= 0 && index < m_values.size())
            return m_values.at(index);
    }
    return value.toString();
}
