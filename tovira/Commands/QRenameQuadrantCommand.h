#pragma once

#include "Fallible.h"
#include "QPlateCommand.h"

// Renames one of the four quadrants of a plate. Refused when a quadrant of the plate has the name
// already; a quadrant outside 1 to 4 or an empty name changes nothing and leaves no audit entry.
class QRenameQuadrantCommand : public QPlateCommand, public Fallible
{
public:
    QRenameQuadrantCommand(int plateId, CTestDataManager* plates, int quadrant, const QString& newName,
        QUndoCommand* parent = nullptr);

    bool isValid() override;
    void redo() override;
    void undo() override;
    QVariant auditOldValue() const override { return m_oldName; }
    QVariant auditNewValue() const override { return m_newName; }
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }

private:
    bool changesSomething() const;
    void setName(const QString& name);

    int m_quadrant;
    QString m_oldName;
    QString m_newName;
};
