/*
 * Saves the manager's state, adds one item and keeps its name for the audit, so that undo can drop
 * the item by restoring that state.
 */
#include "QAddDataCommand.h"

#include "CTestData.h"
#include "CTestDataManager.h"

QAddDataCommand::QAddDataCommand(CTestDataManager* manager, const QString& itemKind, QUndoCommand* parent)
    : QManagerCommand(manager, parent)
{
    setText((QStringLiteral("Add ") + itemKind).trimmed());
}

int QAddDataCommand::addItem()
{
    return manager()->addDefault();
}

void QAddDataCommand::redo()
{
    saveState();
    const int id = addItem();
    const CTestData* item = manager()->byId(id);
    m_addedName = item ? item->name() : QString();
    QManagerCommand::redo();
}

void QAddDataCommand::undo()
{
    QManagerCommand::undo();
    undoAddition();
}

void QAddDataCommand::undoAddition()
{
    CTestDataManager* items = manager();
    // The new item is the last row, and its index has to be read before the restore shortens the
    // list.
    emit items->aboutToRemoveData(items->count() - 1);
    restoreState();
    emit items->dataRemoved();
}
