/*
 * Declares an undoable change of an analyte's units, for which a private accessor narrows the
 * general manager to CAnalytes.
 */
#pragma once

#include "QManagerCommand.h"

class CAnalytes;

// Changes the units of measure of an analyte.
class QSetUnitsCommand : public QManagerCommand
{
public:
    QSetUnitsCommand(
        int analyteId, CTestDataManager* analytes, const QString& units, QUndoCommand* parent = nullptr);

    void redo() override;
    void undo() override;
    QString auditTarget() const override;
    QVariant auditOldValue() const override { return m_oldUnits; }
    QVariant auditNewValue() const override { return m_newUnits; }
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }

private:
    CAnalytes* analytes() const;

    int m_analyteId;
    // Stays a null string if the analyte is not found at construction.
    QString m_oldUnits;
    QString m_newUnits;
};
