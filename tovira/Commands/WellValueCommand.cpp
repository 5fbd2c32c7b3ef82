/*
 * Gives the commands that set one well value their shared constructor and undo. The old values of
 * the well and its replicates are read before any change, and undo writes them back and then
 * reuses the kept fits; redo is left to the subclass.
 */
#include "WellValueCommand.h"

#include "WellValueRestore.h"

WellValueCommand::WellValueCommand(int plateId, double value, const CWellLocation& well,
    CTestDataManager* plates, int analyte, int field, QUndoCommand* parent)
    : QPlateCommand(plateId, plates, parent)
    , m_well(well)
    , m_newValue(value)
    , m_analyte(analyte)
{
    CPlates* manager = this->plates();
    const CPlateData* plate = manager ? manager->byId(plateId) : nullptr;
    if (!plate)
        return;
    const CWellData old = plate->well(well);
    // A field other than ExpectedConcentration is taken as the dilution factor.
    m_oldValues = field == WellValueRestore::ExpectedConcentration ? old.expectedConcentrations()
                                                                   : old.dilutionFactors();
    m_analyteIds = manager->analyteIds(analyte);
    m_oldWellValues
        = WellValueRestore::read(*plate, manager->withReplicateWells(plateId, { well }), m_analyteIds, field);
}

void WellValueCommand::undo()
{
    QPlateCommand::undo();
    WellValueRestore::write(plates(), m_plateId, m_oldWellValues, m_analyteIds);
    reuseKeptFits();
}

QVariant WellValueCommand::auditOldValue() const
{
    // An edit of all analytes has no single old value, so the result is an invalid QVariant.
    if (m_analyte < 0)
        return QVariant();
    return m_oldValues.value(m_analyte, 0.0);
}
