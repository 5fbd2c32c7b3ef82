#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The names the records of a data manager hold, so that a unique name needs no walk over the
// records: how many records hold each name, and per numbered base (the "Plate " of "Plate 7") how
// far its numbers are known to be taken, so that a run of equal wanted names does not try the same
// numbers again each time.
class NameIndex
{
public:
    NameIndex() = default;
    explicit NameIndex(const QStringList& names);

    bool contains(const QString& name) const { return m_counts.contains(name); }
    QStringList names() const { return m_counts.keys(); }
    void add(const QString& name);
    // One record less holds the name.
    void remove(const QString& name);
    void clear();

    // The base with each number from 1 to the result appended is taken.
    qsizetype takenUpTo(const QString& base) const { return m_takenUpTo.value(base, 0); }
    void setTakenUpTo(const QString& base, qsizetype number);

private:
    QHash<QString, int> m_counts;
    QHash<QString, qsizetype> m_takenUpTo;
};
