#include "CNumberedNamingStrategy.h"

#include <QSet>

QString CNumberedNamingStrategy::uniqueName(const QString& wanted, const QStringList& existing) const
{
    const QSet<QString> taken(existing.cbegin(), existing.cend());
    if (!taken.contains(wanted))
        return wanted;
    // A name ending in " 1" (or the name "1") counts on from 2 in its place; any other name gets
    // " 1", " 2", ... appended. The candidates are built, not split and joined, so that many equal
    // names cost one lookup each.
    const qsizetype space = wanted.lastIndexOf(QLatin1Char(' '));
    const bool endsInOne = wanted.mid(space + 1) == QLatin1String("1");
    const QString prefix = endsInOne ? wanted.left(space + 1) : wanted + QLatin1Char(' ');
    for (qsizetype number = endsInOne ? 2 : 1;; ++number) {
        const QString candidate = prefix + QString::number(number);
        if (!taken.contains(candidate))
            return candidate;
    }
}
