#pragma once

#include "IAuditable.h"
#include "QAuditTrail.h"

#include <QUndoCommand>

// A tiny undoable edit of one integer that audits itself the way a top-level edit does:
// one entry on redo and one removal on undo, unless its parent is itself auditable.
class AuditedCommand : public QUndoCommand, public IAuditable
{
public:
    AuditedCommand(
        QAuditTrail* trail, int* value, int newValue, const QString& text, QUndoCommand* parent = nullptr)
        : QUndoCommand(text, parent)
        , m_trail(trail)
        , m_value(value)
        , m_old(value ? *value : 0)
        , m_new(newValue)
        , m_parent(parent)
    {
    }

    void redo() override
    {
        QUndoCommand::redo();
        if (m_value)
            *m_value = m_new;
        if (!dynamic_cast<IAuditable*>(m_parent))
            m_trail->recordCommand(this);
    }
    void undo() override
    {
        QUndoCommand::undo();
        if (m_value)
            *m_value = m_old;
        if (!dynamic_cast<IAuditable*>(m_parent))
            m_trail->removeLastEntry();
    }

    QString auditTarget() const override { return QStringLiteral("Plate 1"); }
    QString auditDescription() const override { return text(); }
    QVariant auditOldValue() const override { return m_old; }
    QVariant auditNewValue() const override { return m_new; }

private:
    QAuditTrail* m_trail;
    int* m_value;
    int m_old;
    int m_new;
    QUndoCommand* m_parent;
};
