/*
 * Changes an analyte's units through the manager and puts back the units read at construction on
 * undo.
 */
#include "QSetUnitsCommand.h"

#include "CAnalytes.h"

QSetUnitsCommand::QSetUnitsCommand(
    int analyteId, CTestDataManager* analytes, const QString& units, QUndoCommand* parent)
    : QManagerCommand(analytes, parent)
    , m_analyteId(analyteId)
    , m_newUnits(units)
{
    setText(QStringLiteral("Change Units of Measure"));
    if (const CAnalyteData* analyte = this->analytes() ? this->analytes()->byId(analyteId) : nullptr)
        m_oldUnits = analyte->units();
}

CAnalytes* QSetUnitsCommand::analytes() const
{
    // qobject_cast gives null for a null manager as well as for one of another class, so callers
    // have one pointer to test.
    return qobject_cast<CAnalytes*>(manager());
}

QString QSetUnitsCommand::auditTarget() const
{
    // Looked up at each call, so the audit shows the analyte's current name; an unknown id gives
    // an empty string.
    const CAnalyteData* analyte = analytes() ? analytes()->byId(m_analyteId) : nullptr;
    return analyte ? analyte->name() : QString();
}

void QSetUnitsCommand::redo()
{
    QManagerCommand::redo();
    analytes()->setUnits(m_analyteId, m_newUnits);
}

void QSetUnitsCommand::undo()
{
    QManagerCommand::undo();
    analytes()->setUnits(m_analyteId, m_oldUnits);
}
