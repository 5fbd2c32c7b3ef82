/*
 * Renames an item by id and writes the audit entry only after the manager has accepted the name.
 * The outcome is kept in m_renamed, so that undo after a refused rename touches neither the name
 * nor the audit entries.
 */
#include "QRenameDataCommand.h"

#include "CTestDataManager.h"

QRenameDataCommand::QRenameDataCommand(
    int id, const QString& oldName, const QString& newName, CTestDataManager* manager, QUndoCommand* parent)
    : QManagerCommand(manager, parent)
    , m_id(id)
    , m_newName(newName)
    , m_oldName(oldName)
{
    setText(QStringLiteral("Rename"));
}

bool QRenameDataCommand::isValid()
{
    // The manager is tested first, so a command without one is invalid and names() is not reached.
    return manager() && CTestDataManager::isAcceptableNameLength(m_newName)
        && !manager()->names().contains(m_newName);
}

void QRenameDataCommand::redo()
{
    QUndoCommand::redo();
    m_renamed = manager()->rename(m_id, m_newName);
    if (m_renamed)
        recordAuditEntry();
    else
        setObsolete(true); // nothing changed: the stack drops the command
}

void QRenameDataCommand::undo()
{
    QUndoCommand::undo();
    if (!m_renamed)
        return;
    manager()->rename(m_id, m_oldName);
    removeAuditEntry();
}
