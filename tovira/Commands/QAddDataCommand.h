#pragma once

#include "QManagerCommand.h"

// Adds an item under the manager's default name made unique; undo restores the manager exactly,
// its id counter included, so a redo adds the item under the same id again.
class QAddDataCommand : public QManagerCommand
{
public:
    QAddDataCommand(CTestDataManager* manager, const QString& itemKind, QUndoCommand* parent = nullptr);

    void redo() override;
    void undo() override;
    QString auditTarget() const override { return m_addedName; }
    QVariant auditNewValue() const override { return m_addedName; }
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }

protected:
    // Adds the item and returns its id.
    virtual int addItem();
    // Announces the removal of the last row around the restore, the order item models need.
    void undoAddition();

    QString m_addedName;
};
