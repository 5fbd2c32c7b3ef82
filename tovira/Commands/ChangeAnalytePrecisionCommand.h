#pragma once

#include "QManagerCommand.h"

class CAnalytes;

// Sets the display precision of an analyte; a display setting, so it leaves no audit entry.
class ChangeAnalytePrecisionCommand : public QManagerCommand
{
public:
    ChangeAnalytePrecisionCommand(
        int analyteId, int precision, CTestDataManager* analytes, QUndoCommand* parent = nullptr);

    void redo() override;
    void undo() override;
    QString auditTarget() const override { return QString(); }
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }

private:
    CAnalytes* analytes() const;

    int m_analyteId;
    int m_oldPrecision = 0;
    int m_newPrecision;
};
