#include "CNumberedNamingStrategy.h"

#include <QSet>

QString CNumberedNamingStrategy::uniqueName(const QString& wanted, const QStringList& existing) const
{
    const QSet<QString> taken(existing.cbegin(), existing.cend());
    QString candidate = wanted;
    int number = 1;
    while (taken.contains(candidate)) {
        QStringList parts = candidate.split(QLatin1Char(' '), Qt::KeepEmptyParts);
        if (parts.last() == QString::number(number)) {
            parts.removeLast();
            ++number;
            parts.append(QString::number(number));
            candidate = parts.join(QLatin1Char(' '));
        } else {
            candidate += QLatin1Char(' ') + QString::number(number);
        }
    }
    return candidate;
}
