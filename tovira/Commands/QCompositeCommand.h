#pragma once

#include "CommandPermission.h"

#include <QUndoCommand>

// A plain container of child edits, undone and redone as one step. It is not auditable, so each
// child writes its own audit entry; it needs what its children need.
class QCompositeCommand : public QUndoCommand, public ICommandPermission
{
public:
    explicit QCompositeCommand(const QString& text, QUndoCommand* parent = nullptr)
        : QUndoCommand(text, parent)
    {
    }

    SecurityPolicy::Permission requiredPermission() const override
    {
        return childCount() > 0 ? ::requiredPermission(child(0)) : defaultCommandPermission;
    }
};
