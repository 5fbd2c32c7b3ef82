#pragma once

#include "CWellLocation.h"
#include "Fallible.h"
#include "QPlateCommand.h"

#include <QMap>

// Sets the outlier reason of a well for one analyte or (below 0) every analyte with a response.
// Refused for a reason longer than 100 characters.
class QSetOutlierReasonCommand : public QPlateCommand, public Fallible
{
public:
    static constexpr int maxReasonLength = 100;

    QSetOutlierReasonCommand(int plateId, const CWellLocation& well, const QString& reason,
        CTestDataManager* plates, int analyte, QUndoCommand* parent = nullptr);

    bool isValid() override { return m_newReason.size() <= maxReasonLength; }
    void redo() override;
    void undo() override;
    QString auditDescription() const override { return text() + QLatin1Char(' ') + m_well.toString(); }
    QVariant auditOldValue() const override { return m_oldReason; }
    QVariant auditNewValue() const override { return m_newReason; }
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::ExcludeData; }

private:
    CWellLocation m_well;
    QString m_oldReason;
    QString m_newReason;
    int m_analyte;
    // Every analyte's reason, so that an edit of all analytes gives each its own reason back.
    QMap<int, QString> m_oldReasons;
};
