#pragma once

#include "QExperimentCommand.h"

#include <QColor>
#include <QList>
#include <QStringList>

// Unpairs a sample group from one curve; undo restores the curve's groups in their old order and colours.
class QRemoveSampleGroupCommand : public QExperimentCommand
{
public:
    QRemoveSampleGroupCommand(int experimentId, CTestDataManager* experiments, int curveIndex,
        const QString& groupName, QUndoCommand* parent = nullptr);

    void redo() override;
    void undo() override;
    QString auditDescription() const override { return text() + QStringLiteral(" - ") + m_standardName; }
    QVariant auditOldValue() const override { return m_groups.join(QStringLiteral(", ")); }
    QVariant auditNewValue() const override;
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }

private:
    int m_curveIndex;
    QString m_groupName;
    QString m_standardName;
    QStringList m_groups;
    QList<QColor> m_colours;
};
