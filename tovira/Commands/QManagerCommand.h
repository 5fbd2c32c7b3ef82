#pragma once

#include "CommandPermission.h"
#include "IAuditable.h"

#include "CTestDataManager.h"

#include <QList>
#include <QUndoCommand>

#include <memory>

// Base of the undoable edits of one data manager: takes and puts back whole-manager snapshots and
// writes one audit entry per redo (removed again on undo) unless its parent is auditable itself.
class QManagerCommand : public QUndoCommand, public IAuditable, public ICommandPermission
{
public:
    QManagerCommand(CTestDataManager* manager, QUndoCommand* parent);
    ~QManagerCommand() override;

    QManagerCommand(const QManagerCommand&) = delete;
    QManagerCommand& operator=(const QManagerCommand&) = delete;

    void undo() override;
    void redo() override;
    virtual void saveState();
    virtual void restoreState();

    QString auditDescription() const override;
    QVariant auditOldValue() const override;
    QVariant auditNewValue() const override;

    CTestDataManager* manager() const { return m_manager; }

protected:
    // A copy of a manager's counter, ids and records; the clones stay owned until put back.
    class Snapshot
    {
    public:
        void take(const CTestDataManager* manager);
        // Hands the clones to the manager; afterwards the snapshot is empty.
        void putBack(CTestDataManager* manager);
        bool isEmpty() const { return !m_taken; }
        void clear();

    private:
        bool m_taken = false;
        int m_nextId = 1;
        QList<int> m_ids;
        CTestDataManager::Records m_clones;
    };

    // The audit half of the base redo and undo, for commands that run it only after a change
    // that the manager may refuse.
    void recordAuditEntry();
    void removeAuditEntry();
    // Top-level commands and children of plain commands write their own entry.
    bool writesOwnEntry() const;

    // Puts a record back at an index under its old id, without renaming or signalling.
    static void reinsertRecord(
        CTestDataManager* manager, int index, int id, std::unique_ptr<CTestData> record);
    static int nextIdOf(const CTestDataManager* manager);
    // Replaces counter, ids and records (deleting the old ones) without a signal.
    static void replaceRecords(
        CTestDataManager* manager, int nextId, const QList<int>& ids, CTestDataManager::Records records);

private:
    CTestDataManager* m_manager;
    QUndoCommand* m_parent;
    Snapshot m_snapshot;
};
