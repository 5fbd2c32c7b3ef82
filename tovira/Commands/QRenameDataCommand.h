#pragma once

#include "Fallible.h"
#include "QManagerCommand.h"

// Renames an item of a manager. Refused when another item has the name; a rename that the manager
// still refuses (empty or too long) changes nothing and leaves no audit entry.
class QRenameDataCommand : public QManagerCommand, public Fallible
{
public:
    QRenameDataCommand(int id, const QString& oldName, const QString& newName, CTestDataManager* manager,
        QUndoCommand* parent = nullptr);

    bool isValid() override;
    void redo() override;
    void undo() override;
    QString auditTarget() const override { return m_oldName; }
    QVariant auditOldValue() const override { return m_oldName; }
    QVariant auditNewValue() const override { return m_newName; }
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }

private:
    int m_id;
    QString m_newName;
    QString m_oldName;
    bool m_renamed = false;
};
