#pragma once

#include <QString>
#include <QStringList>

// How a data manager turns a wanted name into one that no record of it has yet.
class NamingStrategy
{
public:
    virtual ~NamingStrategy() = default;
    virtual QString uniqueName(const QString& wanted, const QStringList& existing) const = 0;
};
