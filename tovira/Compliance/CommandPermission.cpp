/*
 * Checks an undo command against the policy, asking for the permission the command declares or
 * else the default.
 */
#include "CommandPermission.h"

#include <QUndoCommand>

SecurityPolicy::Permission requiredPermission(const QUndoCommand* command)
{
    if (const auto* declared = dynamic_cast<const ICommandPermission*>(command))
        return declared->requiredPermission();
    return defaultCommandPermission;
}

bool isCommandPermitted(SecurityPolicy* policy, const QUndoCommand* command)
{
    if (!policy || !command)
        return false;
    if (!policy->hasPermission(requiredPermission(command)))
        return false;
    // Children are checked recursively, so one forbidden command at any depth refuses the whole
    // macro.
    for (int i = 0; i < command->childCount(); ++i) {
        if (!isCommandPermitted(policy, command->child(i)))
            return false;
    }
    return true;
}
