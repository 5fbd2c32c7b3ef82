/*
 * Applies a dilution factor through the plate manager. WellValueCommand does the rest: told the
 * field by the constructor, it reads the old values and writes them back on undo.
 */
#include "QSetDilutionFactorCommand.h"

#include "WellValueRestore.h"

QSetDilutionFactorCommand::QSetDilutionFactorCommand(int plateId, const double& factor,
    const CWellLocation& well, CTestDataManager* plates, int analyte, QUndoCommand* parent)
    : WellValueCommand(plateId, factor, well, plates, analyte, WellValueRestore::DilutionFactor, parent)
{
    setText(QStringLiteral("Change Dilution Factor"));
}

void QSetDilutionFactorCommand::redo()
{
    QPlateCommand::redo();
    plates()->setDilutionFactor(m_plateId, m_well, m_newValue, m_analyte);
}
