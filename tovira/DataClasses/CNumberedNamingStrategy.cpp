#include "CNumberedNamingStrategy.h"

#include <algorithm>

QString CNumberedNamingStrategy::uniqueName(const QString& wanted, const QStringList& existing) const
{
    NameIndex index(existing);
    return uniqueNameIn(wanted, index);
}

QString CNumberedNamingStrategy::uniqueNameIn(const QString& wanted, NameIndex& existing) const
{
    if (!existing.contains(wanted))
        return wanted;
    // A name ending in " 1" (or the name "1") counts on from 2 in its place; any other name gets
    // " 1", " 2", ... appended. The candidates are built, not split and joined, and the search
    // starts above the numbers of the base known taken, so that many equal names cost one lookup
    // each.
    const qsizetype space = wanted.lastIndexOf(QLatin1Char(' '));
    const bool endsInOne = QStringView(wanted).mid(space + 1) == QLatin1String("1");
    const QString base = endsInOne ? wanted.left(space + 1) : wanted + QLatin1Char(' ');
    qsizetype number = std::max<qsizetype>(endsInOne ? 2 : 1, existing.takenUpTo(base) + 1);
    QString candidate = base + QString::number(number);
    while (existing.contains(candidate))
        candidate = base + QString::number(++number);
    // The wanted name itself is base plus 1 when it ends in " 1", so every number below the
    // candidate's is taken; the candidate is not, until the caller adds it.
    existing.setTakenUpTo(base, number - 1);
    return candidate;
}
