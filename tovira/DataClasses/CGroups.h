#pragma once

#include "CGroupData.h"
#include "CTestDataManager.h"

#include <QList>
#include <QString>

// A registry of sample groups with names unique within it. Lives as a member of the plate manager.
class CGroups : public CTestDataManager
{
public:
    CGroups();

    std::unique_ptr<CTestData> createItem() const override;
    // Names here are unique. A reader grouping wells looks up the group it has just made, so the
    // newest is tried first; a reader restoring groups looks them up in the order they were made.
    int indexOfName(const QString& name) const override;

    QString addGroup(int type);
    // An empty name stands for the type's default name. A name that is longer than the managers
    // accept once made unique is refused: nothing is added and the result is empty.
    QString addNamedGroup(int type, const QString& name);
    QString uniqueGroupName(int type, const QString& name) const;
    static QString defaultGroupName(int type);

    const CGroupData* groupAt(int index) const;
    QList<CGroupData> groups() const;
};
