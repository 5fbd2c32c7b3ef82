#pragma once

#include <QString>
#include <QVariant>

// What a completed edit tells the audit trail about itself.
class IAuditable
{
public:
    virtual QString auditTarget() const = 0;
    virtual QString auditDescription() const = 0;
    virtual QVariant auditOldValue() const = 0;
    virtual QVariant auditNewValue() const = 0;

protected:
    ~IAuditable() = default;
};
