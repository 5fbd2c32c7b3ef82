/*
 * Keeps the records, their ids and an index of their names in step: position i in the record list
 * and in the id list is the same record, and each name that enters or leaves the records does so
 * in the index too. Calls by id are first turned into a position and then work on that. New
 * records get a unique name and the next id before they go into the lists, and the signal comes
 * last. Records handed over ready-made take the same path without the renaming and the signal.
 */
#include "CTestDataManager.h"

#include "CNumberedNamingStrategy.h"
#include "SecurityPolicy.h"

CTestDataManager::CTestDataManager(QObject* parent)
    : QObject(parent)
    , m_namingStrategy(std::make_unique<CNumberedNamingStrategy>())
{
}

CTestDataManager::~CTestDataManager() = default;

const CTestData* CTestDataManager::at(int index) const
{
    // A bad index throws std::out_of_range; -1 does too, since it becomes a huge size_t.
    return m_records.at(size_t(index)).get();
}

const CTestData* CTestDataManager::byId(int id) const
{
    const int index = indexOfId(id);
    return index < 0 ? nullptr : at(index);
}

CTestData* CTestDataManager::editableAt(int index)
{
    return m_records.at(size_t(index)).get();
}

CTestData* CTestDataManager::editableById(int id)
{
    const int index = indexOfId(id);
    return index < 0 ? nullptr : editableAt(index);
}

int CTestDataManager::indexOfId(int id) const
{
    return int(m_ids.indexOf(id));
}

int CTestDataManager::indexOfName(const QString& name) const
{
    // The index settles a miss at once; only a name that is held costs the walk to its first
    // position.
    if (!holdsName(name))
        return -1;
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (m_records[i]->name() == name)
            return int(i);
    }
    return -1;
}

int CTestDataManager::idAt(int index) const
{
    return m_ids.at(index);
}

int CTestDataManager::addRecord(int index, const QString& wanted, bool stampCreator)
{
    // Virtual, so a derived manager decides which record type is stored.
    std::unique_ptr<CTestData> record = createItem();
    // Without a policy, or when called from insert(), the creator set by the record's constructor
    // stays.
    if (stampCreator && m_securityPolicy)
        record->setCreatedBy(m_securityPolicy->userName());
    // The name is chosen before it enters the index, or the record would collide with itself.
    record->setName(uniqueName(wanted));
    m_nameIndex.add(record->name());
    // Returns the value before the increment: the first record gets 1 and the counter then holds
    // 2.
    const int id = m_nextId.fetchAndAddRelaxed(1);
    // The index must lie in 0..count(): add() passes count() and insert() clamps.
    m_records.insert(m_records.begin() + index, std::move(record));
    m_ids.insert(index, id);
    emit dataAdded(index);
    return id;
}

int CTestDataManager::add(const QString& name)
{
    return addRecord(count(), name, true);
}

int CTestDataManager::addDefault()
{
    return add(defaultName());
}

int CTestDataManager::insert(int index, const QString& name)
{
    // With three records, -5 inserts at 0 and 9 appends at 3.
    return addRecord(qBound(0, index, count()), name.isEmpty() ? defaultName() : name, false);
}

void CTestDataManager::removeAt(int index)
{
    if (index < 0 || index >= count())
        return;
    // Sent while the record is still in place, so a listener can read it by this index.
    emit aboutToRemoveData(index);
    m_nameIndex.remove(m_records[size_t(index)]->name());
    m_records.erase(m_records.begin() + index);
    m_ids.removeAt(index);
    emit dataRemoved();
}

void CTestDataManager::removeById(int id)
{
    const int index = indexOfId(id);
    if (index >= 0)
        removeAt(index);
}

bool CTestDataManager::rename(int id, const QString& name, bool force)
{
    const int index = indexOfId(id);
    if (index < 0)
        return false;
    // Without force, a record's own present name is refused too, because the index already holds
    // it.
    if (!force && (!isAcceptableNameLength(name) || m_nameIndex.contains(name)))
        return false;
    // The old name is read from the record, so this has to come before setName().
    m_nameIndex.remove(m_records[size_t(index)]->name());
    m_nameIndex.add(name);
    m_records[size_t(index)]->setName(name);
    emit nameChanged(id);
    return true;
}

void CTestDataManager::clear()
{
    // Going from the end keeps the remaining indexes valid; each removal sends its own signals.
    for (int index = count() - 1; index >= 0; --index)
        removeAt(index);
}

void CTestDataManager::setDescription(int id, const QString& description)
{
    CTestData* record = CTestDataManager::editableById(id);
    if (!record || record->description() == description)
        return;
    record->setDescription(description);
    emit descriptionChanged(id);
}

void CTestDataManager::setCreatedBy(int id, const QString& user)
{
    CTestData* record = CTestDataManager::editableById(id);
    // Unlike a new description, a new creator or creation time is stored without a signal.
    if (record && record->createdBy() != user)
        record->setCreatedBy(user);
}

void CTestDataManager::setCreatedOn(int id, const QDateTime& time)
{
    CTestData* record = CTestDataManager::editableById(id);
    if (record && record->createdOn() != time)
        record->setCreatedOn(time);
}

QString CTestDataManager::defaultName() const
{
    return QStringLiteral("New Data");
}

std::unique_ptr<CTestData> CTestDataManager::createItem() const
{
    return std::make_unique<CTestData>();
}

QStringList CTestDataManager::names() const
{
    QStringList result;
    result.reserve(m_records.size());
    for (const std::unique_ptr<CTestData>& record : m_records)
        result.append(record->name());
    return result;
}

QString CTestDataManager::uniqueName(const QString& wanted) const
{
    return m_namingStrategy->uniqueNameIn(wanted, m_nameIndex);
}

int CTestDataManager::insertExisting(int index, std::unique_ptr<CTestData> record)
{
    index = qBound(0, index, count());
    const int id = m_nextId.fetchAndAddRelaxed(1);
    // The name must be read before the move below empties the pointer; the record must not be
    // null.
    m_nameIndex.add(record->name());
    m_records.insert(m_records.begin() + index, std::move(record));
    m_ids.insert(index, id);
    return id;
}

void CTestDataManager::rebuildNameIndex()
{
    // Needed after the records were replaced from outside these methods; whatever the naming
    // strategy kept in the old index goes with it.
    m_nameIndex = NameIndex(names());
}

bool CTestDataManager::isAcceptableNameLength(const QString& name)
{
    // Counted in UTF-16 units: 100 pass, 101 do not.
    return !name.isEmpty() && name.size() <= maxNameLength;
}
