#pragma once

#include "NamingStrategy.h"

// A taken name gets a running number: "Plate 1" becomes "Plate 2", "X" becomes "X 1", and a taken
// name ending in another number gets " 1" appended ("Plate 3" becomes "Plate 3 1").
class CNumberedNamingStrategy : public NamingStrategy
{
public:
    QString uniqueName(const QString& wanted, const QStringList& existing) const override;
    QString uniqueNameIn(const QString& wanted, NameIndex& existing) const override;
};
