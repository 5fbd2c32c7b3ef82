/*
 * Carries both descriptions of one item, so that the same two strings serve redo, undo and the old
 * and new audit values.
 */
#pragma once

#include "QManagerCommand.h"

// Changes the description of an item of a manager.
class QChangeDescriptionCommand : public QManagerCommand
{
public:
    QChangeDescriptionCommand(int id, const QString& oldDescription, const QString& newDescription,
        CTestDataManager* manager, QUndoCommand* parent = nullptr);

    void redo() override;
    void undo() override;
    QString auditTarget() const override { return m_itemName; }
    QVariant auditOldValue() const override { return m_oldDescription; }
    QVariant auditNewValue() const override { return m_newDescription; }
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }

private:
    int m_id;
    QString m_newDescription;
    QString m_oldDescription;
    // Name the item had at construction, used as the audit target; a later rename does not reach
    // it.
    QString m_itemName;
};
