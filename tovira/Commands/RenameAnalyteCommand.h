/*
 * Declares an analyte rename that derives straight from QUndoCommand, so it holds its own manager
 * pointer.
 */
#pragma once

#include "CommandPermission.h"

#include <QUndoCommand>

class CTestDataManager;

// Renames an analyte; writes no audit entry.
class RenameAnalyteCommand : public QUndoCommand, public ICommandPermission
{
public:
    RenameAnalyteCommand(
        const QString& oldName, const QString& newName, int analyteId, CTestDataManager* analytes);

    void redo() override;
    void undo() override;
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }

private:
    QString m_oldName;
    QString m_newName;
    // Not owned. Redo and undo both use it, so the manager must outlive the command.
    CTestDataManager* m_analytes;
    int m_analyteId;
};
