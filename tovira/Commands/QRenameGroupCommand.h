#pragma once

#include "Fallible.h"
#include "QPlateCommand.h"

// Renames a sample group. Refused when another group of the test already has the new name; a
// rename that the plate manager still refuses changes nothing and leaves no audit entry.
class QRenameGroupCommand : public QPlateCommand, public Fallible
{
public:
    QRenameGroupCommand(int plateId, const QString& oldName, const QString& newName, CTestDataManager* plates,
        QUndoCommand* parent = nullptr);

    bool isValid() override;
    void redo() override;
    void undo() override;
    QVariant auditOldValue() const override { return m_oldName; }
    QVariant auditNewValue() const override { return m_newName; }
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }

private:
    QString m_oldName;
    QString m_newName;
    bool m_renamed = false;
};
