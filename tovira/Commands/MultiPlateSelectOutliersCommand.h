#pragma once

#include "CPlates.h"
#include "CWellData.h"
#include "CWellLocation.h"
#include "CommandPermission.h"
#include "ExcludedWell.h"

#include <QList>
#include <QMap>
#include <QUndoCommand>

// Flags (select mode) or restores wells on several plates, plate by plate in id order. Undo gives
// every well the flag and reason it had when the command was built. No audit entry of its own.
class MultiPlateSelectOutliersCommand : public QUndoCommand, public ICommandPermission
{
public:
    MultiPlateSelectOutliersCommand(
        QMap<int, QList<ExcludedWell>> wells, CPlates* plates, QUndoCommand* parent = nullptr);

    void setSelect(bool select) { m_select = select; }
    bool isSelect() const { return m_select; }
    QMap<int, QList<ExcludedWell>> wells() const { return m_redoWells; }

    void redo() override;
    void undo() override;
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::ExcludeData; }

private:
    QMap<int, QList<ExcludedWell>> m_redoWells;
    QMap<int, QList<ExcludedWell>> m_undoWells;
    CPlates* m_plates;
    bool m_select = true;
    QMap<int, QMap<CWellLocation, CWellData>> m_oldWells;
    // The curves before the redo, taken up again by the undo.
    CPlates::CurveCache m_curvesBefore;
};
