#pragma once

#include "CTestData.h"
#include "NameIndex.h"

#include <QAtomicInt>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>

#include <memory>
#include <vector>

class NamingStrategy;
class QAuditTrail;
class QUndoStack;
class SecurityPolicy;

// Base of the record collections of a test: an owned, ordered list of records with stable ids from a
// counter that starts at 1, names kept unique by a naming strategy, and signals for every change.
// Add and remove signals carry list indexes; name, description and data signals carry ids.
class CTestDataManager : public QObject
{
    Q_OBJECT

public:
    // Longest name a rename (and a group registry) accepts.
    static constexpr int maxNameLength = 100;

    explicit CTestDataManager(QObject* parent = nullptr);
    ~CTestDataManager() override;

    // Read access: a record is changed through the manager's setters, which commands call.
    virtual const CTestData* at(int index) const;
    virtual const CTestData* byId(int id) const;
    virtual int indexOfId(int id) const;
    virtual int indexOfName(const QString& name) const;
    virtual int idAt(int index) const;
    virtual int add(const QString& name);
    virtual int addDefault();
    virtual int insert(int index, const QString& name);
    virtual void removeAt(int index);
    virtual void removeById(int id);
    virtual bool rename(int id, const QString& name, bool force = false);
    virtual void clear();
    virtual void setDescription(int id, const QString& description);
    virtual void setCreatedBy(int id, const QString& user);
    virtual void setCreatedOn(int id, const QDateTime& time);
    virtual QString defaultName() const;
    virtual std::unique_ptr<CTestData> createItem() const;

    using Records = std::vector<std::unique_ptr<CTestData>>;

    // Write access, for the managers, the commands and the readers that fill a new test; a view
    // reads through at() and byId() and changes a record through a command.
    CTestData* editableAt(int index);
    CTestData* editableById(int id);

    int count() const { return int(m_records.size()); }
    QStringList names() const;
    QList<int> ids() const { return m_ids; }
    QString uniqueName(const QString& wanted) const;
    // Takes a record the caller built and named; no renaming, no signal.
    int insertExisting(int index, std::unique_ptr<CTestData> record);
    // Length between 1 and maxNameLength; uniqueness is the caller's concern.
    static bool isAcceptableNameLength(const QString& name);

    void setUndoStack(QUndoStack* stack) { m_undoStack = stack; }
    QUndoStack* undoStack() const { return m_undoStack; }
    void setAuditTrail(QAuditTrail* trail) { m_auditTrail = trail; }
    QAuditTrail* auditTrail() const { return m_auditTrail; }
    void setSecurityPolicy(const QSharedPointer<SecurityPolicy>& policy) { m_securityPolicy = policy; }
    QSharedPointer<SecurityPolicy> securityPolicy() const { return m_securityPolicy; }

protected:
    // Whether a record holds the name, without looking through the records.
    bool holdsName(const QString& name) const { return m_nameIndex.contains(name); }

signals:
    void dataAdded(int index);
    void aboutToRemoveData(int index);
    void dataRemoved();
    void nameChanged(int id);
    void descriptionChanged(int id);
    void dataChanged(int id);

private:
    // Undo snapshots read and replace exactly the counter, the ids and the records, and then have
    // the name index follow.
    friend class QManagerCommand;

    int addRecord(int index, const QString& wanted, bool stampCreator);
    void rebuildNameIndex();

    QAtomicInt m_nextId { 1 };
    QList<int> m_ids;
    Records m_records;
    std::unique_ptr<NamingStrategy> m_namingStrategy;
    // The names of the records; what the naming strategy learns is kept in it too.
    mutable NameIndex m_nameIndex;
    QUndoStack* m_undoStack = nullptr;
    QAuditTrail* m_auditTrail = nullptr;
    QSharedPointer<SecurityPolicy> m_securityPolicy;
};
