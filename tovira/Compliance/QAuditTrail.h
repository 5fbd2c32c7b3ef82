#pragma once

#include "AuditTrailEntry.h"

#include <QList>
#include <QObject>

class IAuditable;

// The audit trail of one test: one entry per completed top-level edit, e-signature or
// entry loaded from a file, oldest first.
class QAuditTrail : public QObject
{
    Q_OBJECT

public:
    explicit QAuditTrail(QObject* parent = nullptr);

    void setUserName(const QString& userName);
    void setComputerName(const QString& computerName);
    QString userName() const { return m_userName; }
    QString computerName() const { return m_computerName; }

    QList<AuditTrailEntry> entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }
    // The entry at index, or a default entry for an index out of range.
    AuditTrailEntry entry(int index) const;

    void addEntry(const AuditTrailEntry& entry);
    void recordCommand(const IAuditable* command);
    void removeLastEntry();

    QString lastModifiedBy() const;
    QDateTime lastModified() const;

    // Now, with the offset from UTC in force at this moment kept fixed.
    static QDateTime currentTimeWithOffset();

signals:
    void auditTrailChanged();

private:
    QList<AuditTrailEntry> m_entries;
    QString m_userName;
    QString m_computerName;
};
