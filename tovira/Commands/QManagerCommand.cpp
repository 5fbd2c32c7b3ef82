/*
 * Gives manager edits their audit entry and their whole-manager snapshot. Redo runs the child
 * commands and then records the entry; undo runs the children backwards and removes it. A derived
 * command calls saveState before its change and restoreState on undo, and each putBack uses the
 * snapshot up, so the next redo has to take a new one.
 */
#include "QManagerCommand.h"

#include "CTestData.h"
#include "CTestDataManager.h"
#include "QAuditTrail.h"

namespace {
const QString noValue = QStringLiteral("---");
}

QManagerCommand::QManagerCommand(CTestDataManager* manager, QUndoCommand* parent)
    : QUndoCommand(parent)
    , m_manager(manager)
    , m_parent(parent)
{
}

QManagerCommand::~QManagerCommand() = default;

void QManagerCommand::redo()
{
    QUndoCommand::redo();
    recordAuditEntry();
}

void QManagerCommand::undo()
{
    QUndoCommand::undo();
    removeAuditEntry();
}

bool QManagerCommand::writesOwnEntry() const
{
    // A null parent, or one that is not IAuditable such as QCompositeCommand, gives a null cast
    // and so true.
    return !dynamic_cast<IAuditable*>(m_parent);
}

void QManagerCommand::recordAuditEntry()
{
    if (!writesOwnEntry() || !m_manager)
        return;
    if (QAuditTrail* trail = m_manager->auditTrail())
        trail->recordCommand(this);
}

void QManagerCommand::removeAuditEntry()
{
    if (!writesOwnEntry() || !m_manager)
        return;
    // The last entry is this command's own only while undos run in the reverse order of the redos.
    if (QAuditTrail* trail = m_manager->auditTrail())
        trail->removeLastEntry();
}

void QManagerCommand::saveState()
{
    if (m_manager)
        m_snapshot.take(m_manager);
}

void QManagerCommand::restoreState()
{
    if (m_manager)
        m_snapshot.putBack(m_manager);
}

QString QManagerCommand::auditDescription() const
{
    return text();
}

QVariant QManagerCommand::auditOldValue() const
{
    return noValue;
}

QVariant QManagerCommand::auditNewValue() const
{
    return noValue;
}

void QManagerCommand::reinsertRecord(
    CTestDataManager* manager, int index, int id, std::unique_ptr<CTestData> record)
{
    // An index past the end appends: 5 with 3 records becomes 3, and -1 becomes 0. Records and ids
    // take the same index because they run in parallel.
    index = qBound(0, index, manager->count());
    manager->m_nameIndex.add(record->name());
    manager->m_records.insert(manager->m_records.begin() + index, std::move(record));
    manager->m_ids.insert(index, id);
}

int QManagerCommand::nextIdOf(const CTestDataManager* manager)
{
    return manager->m_nextId.loadRelaxed();
}

void QManagerCommand::replaceRecords(
    CTestDataManager* manager, int nextId, const QList<int>& ids, CTestDataManager::Records records)
{
    manager->m_nextId.storeRelaxed(nextId);
    manager->m_ids = ids;
    // The old records are destroyed here, so pointers to them dangle; the name index is rebuilt
    // afterwards from the new ones.
    manager->m_records = std::move(records);
    manager->rebuildNameIndex();
}

void QManagerCommand::Snapshot::clear()
{
    m_clones.clear();
    m_ids.clear();
    m_taken = false;
}

void QManagerCommand::Snapshot::take(const CTestDataManager* manager)
{
    clear();
    m_nextId = nextIdOf(manager);
    m_ids = manager->m_ids;
    m_clones.reserve(manager->m_records.size());
    for (const std::unique_ptr<CTestData>& record : manager->m_records)
        m_clones.push_back(record->clone());
    m_taken = true;
}

void QManagerCommand::Snapshot::putBack(CTestDataManager* manager)
{
    if (!m_taken)
        return;
    replaceRecords(manager, m_nextId, m_ids, std::move(m_clones));
    m_clones.clear();
    m_ids.clear();
    m_taken = false;
}
