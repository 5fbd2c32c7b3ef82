/*
 * Writes pasted well values to one plate and can take them back. The constructor records the old
 * values while the plate is still untouched; redo() then writes the new ones, and undo() writes
 * back the recorded ones.
 */
#include "BulkUpdatePlateCommand.h"

#include "CAnalytes.h"
#include "CPlates.h"
#include "CTest.h"
#include "WellValueRestore.h"

BulkUpdatePlateCommand::BulkUpdatePlateCommand(
    int plateId, PlateValueMaps values, QSharedPointer<CTest> test, QUndoCommand* parent)
    : QUndoCommand(QStringLiteral("Paste Well Data"), parent)
    , m_plateId(plateId)
    , m_newValues(std::move(values))
{
    // Without a test m_plates stays null, and redo() then changes nothing.
    if (!test)
        return;
    m_plates = test->plates();
    m_analyteIds = test->analytes()->ids();
    const CPlateData* plate = m_plates->byId(plateId);
    if (!plate)
        return;
    // The paste spreads every value over the replicate set, so each set-mate keeps its own old value.
    auto reached
        = [&](const QList<CWellLocation>& wells) { return m_plates->withReplicateWells(plateId, wells); };
    // Each kind of value is recorded only for the wells its own paste reaches, so the undo leaves
    // other values alone.
    const QList<CWellLocation> idWells = reached(m_newValues.sampleIds().keys());
    for (const CWellLocation& location : idWells)
        m_oldValues.setSampleId(location, plate->well(location).sampleId());
    for (int analyteId : std::as_const(m_analyteIds)) {
        const QList<CWellLocation> concentrationWells
            = reached(m_newValues.expectedConcentrations(analyteId).keys());
        for (const CWellLocation& location : concentrationWells)
            m_oldValues.setExpectedConcentration(
                analyteId, location, plate->well(location).expectedConcentration(analyteId));
        const QList<CWellLocation> factorWells = reached(m_newValues.dilutionFactors(analyteId).keys());
        for (const CWellLocation& location : factorWells)
            m_oldValues.setDilutionFactor(
                analyteId, location, plate->well(location).dilutionFactor(analyteId));
    }
}

void BulkUpdatePlateCommand::redo()
{
    QUndoCommand::redo();
    if (!m_plates)
        return;
    // Taken before bulkUpdate() changes the plate, and afresh on each redo.
    m_curvesBefore = m_plates->curveCache();
    m_plates->bulkUpdate(m_plateId, m_newValues);
}

void BulkUpdatePlateCommand::undo()
{
    QUndoCommand::undo();
    WellValueRestore::write(m_plates, m_plateId, m_oldValues, m_analyteIds);
    // The curves belong to the old values, so they are handed back only after those are written.
    if (m_plates)
        m_plates->reuseFits(m_curvesBefore);
}
