/*
 * Sets or clears the outlier flag of several wells for one analyte, directly on the plate data,
 * then refreshes the plate's curves and emits dataChanged once for the whole selection. The
 * constructor copies each selected well, and undo restores the flags from those copies. Redo keeps
 * the curve cache before its edit, and undo reuses the kept fits after its own refresh.
 */
#include "QSelectOutliersCommand.h"

#include "WellValueRestore.h"

#include <QStringList>

QSelectOutliersCommand::QSelectOutliersCommand(int plateId, QMap<CWellLocation, bool> selection,
    CTestDataManager* plates, int analyte, QUndoCommand* parent)
    : QPlateCommand(plateId, plates, parent)
    , m_analyte(analyte)
    , m_selection(std::move(selection))
{
    setText(QStringLiteral("Modify Outliers"));
    if (const CPlateData* plate = this->plates() ? this->plates()->byId(plateId) : nullptr) {
        // Loops over the member, because the selection parameter has already been moved from.
        for (auto it = m_selection.cbegin(); it != m_selection.cend(); ++it)
            m_oldWells.insert(it.key(), plate->well(it.key()));
    }
}

void QSelectOutliersCommand::redo()
{
    QPlateCommand::redo();
    CPlateData* plate = plates()->editableById(m_plateId);
    if (!plate)
        return;
    // Must precede the edit and the refresh, so that what undo reuses dates from before the new
    // flags.
    keepCurveCache();
    for (auto it = m_selection.cbegin(); it != m_selection.cend(); ++it) {
        plate->setOutlier(it.key(), it.value(), m_analyte);
        // A reason makes sense only on an outlier, so it is emptied when the flag is cleared; the
        // copy in m_oldWells still has it for undo.
        if (!it.value())
            plate->setOutlierReason(it.key(), QString(), m_analyte);
    }
    plates()->refreshCurvesOfPlate(m_plateId);
    emit plates()->dataChanged(m_plateId);
}

void QSelectOutliersCommand::undo()
{
    QPlateCommand::undo();
    CPlateData* plate = plates()->editableById(m_plateId);
    if (!plate)
        return;
    // Per analyte, so that an edit of every analyte gives each analyte its own flag back.
    for (auto it = m_selection.cbegin(); it != m_selection.cend(); ++it)
        WellValueRestore::restoreOutlierState(
            plates(), plate, it.key(), m_oldWells.value(it.key()), m_analyte);
    plates()->refreshCurvesOfPlate(m_plateId);
    reuseKeptFits();
    emit plates()->dataChanged(m_plateId);
}

QVariant QSelectOutliersCommand::auditOldValue() const
{
    QMap<CWellLocation, bool> old;
    // Walks the selection, not m_oldWells, so that the old and new audit texts list the same wells
    // in the same order. A well without a copy is read from a default CWellData.
    for (auto it = m_selection.cbegin(); it != m_selection.cend(); ++it)
        old.insert(it.key(), m_oldWells.value(it.key()).isOutlier(m_analyte));
    return selectionText(old);
}

QString QSelectOutliersCommand::selectionText(const QMap<CWellLocation, bool>& selection)
{
    QStringList items;
    items.reserve(selection.size());
    for (auto it = selection.cbegin(); it != selection.cend(); ++it)
        items.append(it.key().toString() + QLatin1Char('=')
            + (it.value() ? QStringLiteral("true") : QStringLiteral("false")));
    return items.join(QStringLiteral(", "));
}
