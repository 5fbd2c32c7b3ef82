#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

// Base record of every item a data manager owns: plates, experiments, sample groups and analytes.
class CTestData
{
public:
    CTestData();
    CTestData(const CTestData& other) = default;
    CTestData& operator=(const CTestData& other) = default;
    virtual ~CTestData();

    // Polymorphic copy used by undo snapshots.
    virtual std::unique_ptr<CTestData> clone() const;

    QString name() const { return m_name; }
    QString description() const { return m_description; }
    QString createdBy() const { return m_createdBy; }
    QDateTime createdOn() const { return m_createdOn; }

    void setName(const QString& name) { m_name = name; }
    void setDescription(const QString& description) { m_description = description; }
    void setCreatedBy(const QString& user) { m_createdBy = user; }
    void setCreatedOn(const QDateTime& time) { m_createdOn = time; }

    // The current local time with its UTC offset fixed, so it keeps that offset when the zone changes.
    static QDateTime nowWithOffset();

private:
    QString m_name;
    QString m_description;
    QString m_createdBy;
    QDateTime m_createdOn;
};
