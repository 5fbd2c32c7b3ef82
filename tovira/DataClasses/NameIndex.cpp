#include "NameIndex.h"

NameIndex::NameIndex(const QStringList& names)
{
    m_counts.reserve(names.size());
    for (const QString& name : names)
        add(name);
}

void NameIndex::add(const QString& name)
{
    ++m_counts[name];
}

void NameIndex::remove(const QString& name)
{
    const auto it = m_counts.find(name);
    if (it == m_counts.end())
        return;
    if (--it.value() == 0)
        m_counts.erase(it);
    // A freed number of a base lowers what is known taken of it; any name that ends in a number
    // counts, which at worst makes the next search start lower than it could.
    const qsizetype space = name.lastIndexOf(QLatin1Char(' '));
    bool isNumber = false;
    const qlonglong number = QStringView(name).mid(space + 1).toLongLong(&isNumber);
    if (!isNumber || number < 1)
        return;
    const auto known = m_takenUpTo.find(name.left(space + 1));
    if (known != m_takenUpTo.end() && known.value() >= number)
        known.value() = qsizetype(number - 1);
}

void NameIndex::clear()
{
    m_counts.clear();
    m_takenUpTo.clear();
}

void NameIndex::setTakenUpTo(const QString& base, qsizetype number)
{
    m_takenUpTo.insert(base, number);
}
