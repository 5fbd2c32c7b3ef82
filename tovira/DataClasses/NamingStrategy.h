#pragma once

#include "NameIndex.h"

#include <QString>
#include <QStringList>

// How a data manager turns a wanted name into one that no record of it has yet.
class NamingStrategy
{
public:
    virtual ~NamingStrategy() = default;
    virtual QString uniqueName(const QString& wanted, const QStringList& existing) const = 0;
    // The same name against the names of a manager's index; a strategy may note in the index what
    // it learnt about the names, so that the next call costs less.
    virtual QString uniqueNameIn(const QString& wanted, NameIndex& existing) const
    {
        return uniqueName(wanted, existing.names());
    }
};
