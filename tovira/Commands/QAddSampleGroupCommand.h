/*
 * Declares an undoable pairing of a group with a curve, whose undo and audit values both depend on
 * the list of groups that redo saves.
 */
#pragma once

#include "QExperimentCommand.h"

#include <QColor>
#include <QStringList>

// Pairs a sample group with one curve of an experiment.
class QAddSampleGroupCommand : public QExperimentCommand
{
public:
    QAddSampleGroupCommand(int experimentId, CTestDataManager* experiments, int curveIndex,
        const QString& groupName, const QColor& color, QUndoCommand* parent = nullptr);

    void redo() override;
    void undo() override;
    QString auditDescription() const override { return text() + QStringLiteral(" - ") + m_standardName; }
    QVariant auditOldValue() const override { return m_groupsBefore.join(QStringLiteral(", ")); }
    QVariant auditNewValue() const override;
    SecurityPolicy::Permission requiredPermission() const override { return SecurityPolicy::EditLayout; }

private:
    int m_curveIndex;
    QString m_groupName;
    // Looked up once, at construction, for the audit description.
    QString m_standardName;
    // The curve's groups just before the latest redo; empty until the first one, so the audit
    // values are complete only after a redo.
    QStringList m_groupsBefore;
    QColor m_colour;
};
