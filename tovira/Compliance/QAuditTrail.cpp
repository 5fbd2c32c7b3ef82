/*
 * Keeps the entries in the order they were added and emits auditTrailChanged after each addition
 * or removal. Commands arrive through recordCommand, which stamps them with the current user,
 * computer and time, while addEntry takes a finished entry unchanged.
 */
#include "QAuditTrail.h"

#include "IAuditable.h"

QAuditTrail::QAuditTrail(QObject* parent)
    : QObject(parent)
{
}

void QAuditTrail::setUserName(const QString& userName)
{
    m_userName = userName;
}

void QAuditTrail::setComputerName(const QString& computerName)
{
    m_computerName = computerName;
}

AuditTrailEntry QAuditTrail::entry(int index) const
{
    return m_entries.value(index);
}

void QAuditTrail::addEntry(const AuditTrailEntry& entry)
{
    m_entries.append(entry);
    emit auditTrailChanged();
}

void QAuditTrail::recordCommand(const IAuditable* command)
{
    if (!command)
        return;
    AuditTrailEntry entry;
    // The names are copied into the entry, so a later setUserName or setComputerName leaves
    // recorded entries alone.
    entry.setComputer(m_computerName);
    entry.setUser(m_userName);
    entry.setTime(currentTimeWithOffset());
    entry.setEntity(command->auditTarget());
    entry.setDescription(command->auditDescription());
    entry.setBefore(command->auditOldValue());
    entry.setAfter(command->auditNewValue());
    addEntry(entry);
}

void QAuditTrail::removeLastEntry()
{
    // QList::removeLast must not be called on an empty list.
    if (m_entries.isEmpty())
        return;
    m_entries.removeLast();
    emit auditTrailChanged();
}

QString QAuditTrail::lastModifiedBy() const
{
    return m_entries.isEmpty() ? m_userName : m_entries.last().user();
}

QDateTime QAuditTrail::lastModified() const
{
    return m_entries.isEmpty() ? currentTimeWithOffset() : m_entries.last().time();
}

QDateTime QAuditTrail::currentTimeWithOffset()
{
    const QDateTime now = QDateTime::currentDateTime();
    // At UTC+2, 14:00 is kept as 14:00+02:00, whatever offset local time has later.
    return now.toOffsetFromUtc(now.offsetFromUtc());
}
