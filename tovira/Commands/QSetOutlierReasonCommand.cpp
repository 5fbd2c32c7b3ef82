/*
 * Changes the outlier reason of a well, with the old reasons read at construction. For an analyte
 * of 0 or above, undo is a single call to the manager; below 0 it writes to the plate data itself
 * and emits dataChanged once at the end.
 */
#include "QSetOutlierReasonCommand.h"

QSetOutlierReasonCommand::QSetOutlierReasonCommand(int plateId, const CWellLocation& well,
    const QString& reason, CTestDataManager* plates, int analyte, QUndoCommand* parent)
    : QPlateCommand(plateId, plates, parent)
    , m_well(well)
    , m_newReason(reason)
    , m_analyte(analyte)
{
    setText(QStringLiteral("Change Outlier Reason"));
    CPlates* manager = this->plates();
    if (const CPlateData* plate = manager ? manager->byId(plateId) : nullptr) {
        const CWellData old = plate->well(well);
        m_oldReason = old.outlierReason(analyte);
        const QList<int> analyteIds = manager->analyteIds(-1);
        for (int analyteId : analyteIds)
            m_oldReasons.insert(analyteId, old.outlierReason(analyteId));
    }
}

void QSetOutlierReasonCommand::redo()
{
    QPlateCommand::redo();
    plates()->setOutlierReason(m_plateId, m_well, m_newReason, m_analyte);
}

void QSetOutlierReasonCommand::undo()
{
    QPlateCommand::undo();
    if (m_analyte >= 0) {
        plates()->setOutlierReason(m_plateId, m_well, m_oldReason, m_analyte);
        return;
    }
    // A single call could give just one text to all analytes. If analyte 0 had "bubble" and
    // analyte 1 had none, the loop gives each its own back.
    CPlateData* plate = plates()->editableById(m_plateId);
    if (!plate)
        return;
    for (auto it = m_oldReasons.cbegin(); it != m_oldReasons.cend(); ++it)
        plate->setOutlierReason(m_well, it.value(), it.key());
    emit plates()->dataChanged(m_plateId);
}
