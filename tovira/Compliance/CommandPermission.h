#pragma once

#include "SecurityPolicy.h"

class QUndoCommand;

// A command names the permission it needs; the test asks the policy before running it.
class ICommandPermission
{
public:
    virtual ~ICommandPermission() = default;
    virtual SecurityPolicy::Permission requiredPermission() const = 0;
};

// Every edit of a test changes its layout unless the command says otherwise.
constexpr SecurityPolicy::Permission defaultCommandPermission = SecurityPolicy::EditLayout;

// The permission a command needs: its own declaration, or the default.
SecurityPolicy::Permission requiredPermission(const QUndoCommand* command);

// True when the policy grants the permission of the command and of every child command.
// Without a policy or a command nothing is granted.
bool isCommandPermitted(SecurityPolicy* policy, const QUndoCommand* command);
