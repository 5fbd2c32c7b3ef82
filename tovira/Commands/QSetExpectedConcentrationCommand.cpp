/*
 * Applies an expected concentration through the plate manager, while WellValueCommand reads the
 * old values and undoes the change.
 */
#include "QSetExpectedConcentrationCommand.h"

#include "WellValueRestore.h"

QSetExpectedConcentrationCommand::QSetExpectedConcentrationCommand(int plateId, double concentration,
    const CWellLocation& well, CTestDataManager* plates, int analyte, QUndoCommand* parent)
    : WellValueCommand(
        plateId, concentration, well, plates, analyte, WellValueRestore::ExpectedConcentration, parent)
{
    setText(QStringLiteral("Change Expected Concentration"));
}

void QSetExpectedConcentrationCommand::redo()
{
    QPlateCommand::redo();
    // Must run before the value is set, as the inherited undo ends by reusing the fits kept here.
    keepCurveCache();
    plates()->setExpectedConcentration(m_plateId, m_well, m_newValue, m_analyte);
}
