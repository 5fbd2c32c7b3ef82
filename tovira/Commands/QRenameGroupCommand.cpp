/*
 * Renames a group through the plate manager and writes the audit entry only if the manager reports
 * success. Undo relies on m_renamed to know whether there is a name and an entry to take back.
 */
#include "QRenameGroupCommand.h"

QRenameGroupCommand::QRenameGroupCommand(int plateId, const QString& oldName, const QString& newName,
    CTestDataManager* plates, QUndoCommand* parent)
    : QPlateCommand(plateId, plates, parent)
    , m_oldName(oldName)
    , m_newName(newName)
{
    setText(QStringLiteral("Rename Group"));
}

bool QRenameGroupCommand::isValid()
{
    return plates() && CTestDataManager::isAcceptableNameLength(m_newName)
        && !plates()->allGroupNames().contains(m_newName);
}

void QRenameGroupCommand::redo()
{
    QUndoCommand::redo();
    m_renamed = plates()->renameGroup(m_oldName, m_newName);
    if (m_renamed)
        recordAuditEntry();
    else
        setObsolete(true); // nothing changed: the stack drops the command
}

void QRenameGroupCommand::undo()
{
    QUndoCommand::undo();
    if (!m_renamed)
        return;
    // The group is found by name, not by id, so undo must look for the new name.
    plates()->renameGroup(m_newName, m_oldName);
    removeAuditEntry();
}
