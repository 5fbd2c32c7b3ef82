#pragma once

#include "CPlates.h"
#include "CommandPermission.h"
#include "PlateValueMaps.h"

#include <QList>
#include <QSharedPointer>
#include <QUndoCommand>

class CTest;

// Pastes a block of table cells (sample ids, expected concentrations, dilution factors) into one
// plate with a single refit. Keeps the old values of every well the paste reaches, replicates
// included, and writes no audit entry.
class BulkUpdatePlateCommand : public QUndoCommand, public ICommandPermission
{
public:
    // The test is used here only, to reach its managers; the command keeps no hold on it.
    BulkUpdatePlateCommand(
        int plateId, PlateValueMaps values, QSharedPointer<CTest> test, QUndoCommand* parent = nullptr);

    void redo() override;
    void undo() override;
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }

private:
    int m_plateId;
    CPlates* m_plates = nullptr;
    QList<int> m_analyteIds;
    PlateValueMaps m_newValues;
    PlateValueMaps m_oldValues;
    // The curves before the redo, taken up again by the undo.
    CPlates::CurveCache m_curvesBefore;
};
