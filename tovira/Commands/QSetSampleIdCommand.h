#pragma once

#include "CWellLocation.h"
#include "PlateValueMaps.h"
#include "QPlateCommand.h"

// Sets the sample id of a well and its replicates; line breaks become single blanks.
class QSetSampleIdCommand : public QPlateCommand
{
public:
    QSetSampleIdCommand(int plateId, const QString& sampleId, const CWellLocation& well,
        CTestDataManager* plates, QUndoCommand* parent = nullptr);

    // The sample id as the command stores it: line breaks become blanks.
    static QString singleLine(const QString& sampleId);

    void redo() override;
    void undo() override;
    QString auditDescription() const override { return text() + QLatin1Char(' ') + m_well.toString(); }
    QVariant auditOldValue() const override { return m_oldSampleId; }
    QVariant auditNewValue() const override { return m_newSampleId; }
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }

private:
    CWellLocation m_well;
    QString m_oldSampleId;
    QString m_newSampleId;
    // The ids of the well and its replicates, each put back on its own well.
    PlateValueMaps m_oldWellValues;
};
