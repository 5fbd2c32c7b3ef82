#pragma once

#include "CWellData.h"
#include "CWellLocation.h"
#include "QPlateCommand.h"

#include <QMap>

// Flags wells of one plate as outliers (true) or restores them (false) for one analyte, with one
// refit of the plate's curves however many wells change.
class QSelectOutliersCommand : public QPlateCommand
{
public:
    QSelectOutliersCommand(int plateId, QMap<CWellLocation, bool> selection, CTestDataManager* plates,
        int analyte, QUndoCommand* parent = nullptr);

    void redo() override;
    void undo() override;
    int id() const override { return 5; }
    QVariant auditOldValue() const override;
    QVariant auditNewValue() const override { return selectionText(m_selection); }
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::ExcludeData; }

    // "A1=true, B12=false" in well order.
    static QString selectionText(const QMap<CWellLocation, bool>& selection);

private:
    int m_analyte;
    QMap<CWellLocation, bool> m_selection;
    QMap<CWellLocation, CWellData> m_oldWells;
};
