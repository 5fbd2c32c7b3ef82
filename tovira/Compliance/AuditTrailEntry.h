/*
 * Plain value holder that QAuditTrail::recordCommand and ElectronicSignature::sign fill through
 * the setters and QAuditTrailTableModel reads back cell by cell.
 */
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// One entry of a test's audit trail.
class AuditTrailEntry
{
public:
    bool isSigned() const { return m_signed; }
    QString computer() const { return m_computer; }
    QString user() const { return m_user; }
    QDateTime time() const { return m_time; }
    QString entity() const { return m_entity; }
    QString description() const { return m_description; }
    QVariant before() const { return m_before; }
    QVariant after() const { return m_after; }

    void setSigned(bool isSigned) { m_signed = isSigned; }
    void setComputer(const QString& computer) { m_computer = computer; }
    void setUser(const QString& user) { m_user = user; }
    void setTime(const QDateTime& time) { m_time = time; }
    void setEntity(const QString& entity) { m_entity = entity; }
    void setDescription(const QString& description) { m_description = description; }
    void setBefore(const QVariant& before) { m_before = before; }
    void setAfter(const QVariant& after) { m_after = after; }

private:
    // The one member that needs an initial value, since a bool has none of its own; a default
    // entry is thus unsigned, with empty strings and an invalid time.
    bool m_signed = false;
    QString m_computer;
    QString m_user;
    QDateTime m_time;
    QString m_entity;
    QString m_description;
    // A QVariant, so that a command can hand over a number as it is, or an invalid value when
    // there is no single old one.
    QVariant m_before;
    QVariant m_after;
};
