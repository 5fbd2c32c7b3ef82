/*
 * Keeps groups under unique names and creates new ones. A requested or default name is first made
 * unique and then checked for length; only after that is the group built, appended and announced,
 * so a refusal leaves the list as it was.
 */
#include "CGroups.h"

#include <QDebug>

CGroups::CGroups()
    : CTestDataManager(nullptr)
{
}

std::unique_ptr<CTestData> CGroups::createItem() const
{
    return std::make_unique<CGroupData>(CGroupData::Blank);
}

int CGroups::indexOfName(const QString& name) const
{
    if (!holdsName(name))
        return -1;
    const int last = count() - 1;
    if (last >= 0 && at(last)->name() == name)
        return last;
    for (int i = 0; i < last; ++i) {
        if (at(i)->name() == name)
            return i;
    }
    return -1;
}

QString CGroups::addGroup(int type)
{
    return addNamedGroup(type, QString());
}

QString CGroups::addNamedGroup(int type, const QString& name)
{
    const QString unique = uniqueGroupName(type, name);
    // The same rule as a rename: otherwise a restore by rename would refuse the name and the
    // registry and the wells would disagree.
    if (!isAcceptableNameLength(unique)) {
        qWarning() << "Group name refused, longer than" << maxNameLength << "characters:" << unique.left(40);
        return QString();
    }
    auto group = std::make_unique<CGroupData>(static_cast<CGroupData::GroupType>(type));
    group->setName(unique);
    // The group is in the list before dataAdded goes out, so count() - 1 is its index.
    insertExisting(count(), std::move(group));
    emit dataAdded(count() - 1);
    return unique;
}

QString CGroups::uniqueGroupName(int type, const QString& name) const
{
    return uniqueName(name.isEmpty() ? defaultGroupName(type) : name);
}

QString CGroups::defaultGroupName(int type)
{
    // The ending 1 suits CNumberedNamingStrategy, which turns a taken "Control Group 1" into
    // "Control Group 2".
    return CGroupData::typeText(type) + QStringLiteral(" Group 1");
}

const CGroupData* CGroups::groupAt(int index) const
{
    // An item of another type gives null, which groups() leaves out.
    return dynamic_cast<const CGroupData*>(at(index));
}

QList<CGroupData> CGroups::groups() const
{
    QList<CGroupData> result;
    result.reserve(count());
    for (int i = 0; i < count(); ++i) {
        if (const CGroupData* group = groupAt(i))
            result.append(*group);
    }
    return result;
}
