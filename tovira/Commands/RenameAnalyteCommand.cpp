/*
 * Renames an analyte by id in both directions. The old name comes from the caller and is not read
 * from the manager, so it must be the name in force before redo.
 */
#include "RenameAnalyteCommand.h"

#include "CTestDataManager.h"

RenameAnalyteCommand::RenameAnalyteCommand(
    const QString& oldName, const QString& newName, int analyteId, CTestDataManager* analytes)
    : QUndoCommand(QStringLiteral("Rename Analyte"))
    , m_oldName(oldName)
    , m_newName(newName)
    , m_analytes(analytes)
    , m_analyteId(analyteId)
{
}

void RenameAnalyteCommand::redo()
{
    QUndoCommand::redo();
    m_analytes->rename(m_analyteId, m_newName);
}

void RenameAnalyteCommand::undo()
{
    QUndoCommand::undo();
    m_analytes->rename(m_analyteId, m_oldName);
}
