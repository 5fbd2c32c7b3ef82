/*
 * Writes the new description to the item on redo and the caller's old one on undo, both by id
 * through the manager.
 */
#include "QChangeDescriptionCommand.h"

#include "CTestData.h"
#include "CTestDataManager.h"

QChangeDescriptionCommand::QChangeDescriptionCommand(int id, const QString& oldDescription,
    const QString& newDescription, CTestDataManager* manager, QUndoCommand* parent)
    : QManagerCommand(manager, parent)
    , m_id(id)
    , m_newDescription(newDescription)
    , m_oldDescription(oldDescription)
{
    setText(QStringLiteral("Change Description"));
    // The name is copied now, so the audit target stays the one from construction; it is empty
    // without a manager or item.
    if (const CTestData* item = manager ? manager->byId(id) : nullptr)
        m_itemName = item->name();
}

void QChangeDescriptionCommand::redo()
{
    QManagerCommand::redo();
    manager()->setDescription(m_id, m_newDescription);
}

void QChangeDescriptionCommand::undo()
{
    QManagerCommand::undo();
    manager()->setDescription(m_id, m_oldDescription);
}
