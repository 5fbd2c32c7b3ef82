#pragma once

#include "CWellLocation.h"
#include "PlateValueMaps.h"
#include "QPlateCommand.h"

#include <QList>
#include <QMap>

// Base of the edits of one per-analyte value of a well (one analyte, or every analyte below 0)
// that the plate manager spreads to the well's replicates. Undo gives every one of those wells its
// own old value back.
class WellValueCommand : public QPlateCommand
{
public:
    void undo() override;
    QString auditDescription() const override { return text() + QLatin1Char(' ') + m_well.toString(); }
    // Nothing for every analyte; else the well's old value, 0 when it had none.
    QVariant auditOldValue() const override;
    QVariant auditNewValue() const override { return m_newValue; }
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }

protected:
    // field: one of WellValueRestore::Field.
    WellValueCommand(int plateId, double value, const CWellLocation& well, CTestDataManager* plates,
        int analyte, int field, QUndoCommand* parent);

    CWellLocation m_well;
    QMap<int, double> m_oldValues;
    double m_newValue;
    int m_analyte;

private:
    QList<int> m_analyteIds;
    PlateValueMaps m_oldWellValues;
};
