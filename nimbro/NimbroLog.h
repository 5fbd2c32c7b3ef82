#pragma once
// Number formats of the log lines of library Nimbro, which go through AlgLogger::write.

#include "AlgLogger.h"

#include <QString>

namespace NimbroLog {

inline bool enabled()
{
    return AlgLogger::instance() != nullptr;
}

// A double in the general format with 6 significant digits, as every log entry writes them.
inline QString num(double v)
{
    return QString::number(v);
}

inline QString num(int v)
{
    return QString::number(v);
}

inline QString num(qint64 v)
{
    return QString::number(v);
}

} // namespace NimbroLog
