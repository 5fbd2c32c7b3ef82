/*
 * Switches an analyte between its old and new precision.
 */
#include "ChangeAnalytePrecisionCommand.h"

#include "CAnalytes.h"

ChangeAnalytePrecisionCommand::ChangeAnalytePrecisionCommand(
    int analyteId, int precision, CTestDataManager* analytes, QUndoCommand* parent)
    : QManagerCommand(analytes, parent)
    , m_analyteId(analyteId)
    , m_newPrecision(precision)
{
    setText(QStringLiteral("Set Precision"));
}

// The manager given must be a CAnalytes, since redo() and undo() use the cast result directly.
CAnalytes* ChangeAnalytePrecisionCommand::analytes() const
{
    return qobject_cast<CAnalytes*>(manager());
}

void ChangeAnalytePrecisionCommand::redo()
{
    // Read at each redo(), before the write, so undo() returns to the value just replaced.
    if (const CAnalyteData* analyte = analytes()->byId(m_analyteId))
        m_oldPrecision = analyte->precision();
    analytes()->setPrecision(m_analyteId, m_newPrecision);
}

void ChangeAnalytePrecisionCommand::undo()
{
    analytes()->setPrecision(m_analyteId, m_oldPrecision);
}
