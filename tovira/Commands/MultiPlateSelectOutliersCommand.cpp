/*
 * Stores the listed wells as they are when the command is built, marks or clears them as outliers
 * on redo, and writes the stored state back on undo. The mode is read at redo time, so setSelect
 * has to be called before the command is pushed; undo works the same way in both modes. The curve
 * cache taken at the start of redo lets undo take up the earlier fits.
 */
#include "MultiPlateSelectOutliersCommand.h"

#include "CPlates.h"
#include "WellValueRestore.h"

// The argument is copied first and moved second, which holds only while m_redoWells is declared
// before m_undoWells.
MultiPlateSelectOutliersCommand::MultiPlateSelectOutliersCommand(
    QMap<int, QList<ExcludedWell>> wells, CPlates* plates, QUndoCommand* parent)
    : QUndoCommand(parent)
    , m_redoWells(wells)
    , m_undoWells(std::move(wells))
    , m_plates(plates)
{
    for (auto it = m_undoWells.cbegin(); it != m_undoWells.cend(); ++it) {
        const CPlateData* plate = m_plates ? m_plates->byId(it.key()) : nullptr;
        if (!plate)
            continue;
        // A well listed for two analytes needs one entry: the second insert stores the same data
        // again.
        QMap<CWellLocation, CWellData>& old = m_oldWells[it.key()];
        for (const ExcludedWell& excluded : it.value())
            old.insert(excluded.well(), plate->well(excluded.well()));
    }
}

void MultiPlateSelectOutliersCommand::redo()
{
    QUndoCommand::redo();
    if (!m_plates)
        return;
    m_curvesBefore = m_plates->curveCache();
    for (auto it = m_redoWells.cbegin(); it != m_redoWells.cend(); ++it) {
        if (m_select)
            m_plates->markOutliers(it.key(), it.value());
        else
            m_plates->clearOutliers(it.key(), it.value());
    }
}

void MultiPlateSelectOutliersCommand::undo()
{
    QUndoCommand::undo();
    if (!m_plates)
        return;
    // Each well gets its own flag and reason back, also one that was flagged before the command.
    for (auto it = m_undoWells.cbegin(); it != m_undoWells.cend(); ++it) {
        CPlateData* plate = m_plates->editableById(it.key());
        if (!plate)
            continue;
        const QMap<CWellLocation, CWellData> old = m_oldWells.value(it.key());
        for (const ExcludedWell& excluded : it.value())
            WellValueRestore::restoreOutlierState(
                m_plates, plate, excluded.well(), old.value(excluded.well()), excluded.analyteId());
        // Runs once per plate, after its last well is restored, not once per well.
        m_plates->refreshCurvesOfPlate(it.key());
        m_plates->reuseFits(m_curvesBefore);
        emit m_plates->dataChanged(it.key());
    }
}
