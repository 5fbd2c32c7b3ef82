#pragma once
// Logging of library Nimbro: every entry goes to the library's log, and only when it exists.

#include "AlgLogger.h"

#include <QString>

namespace NimbroLog {

enum Level { Debug = 0, Warning = 1, Critical = 2, Fatal = 3, Info = 4 };

inline bool enabled()
{
    return AlgLogger::instance() != nullptr;
}

inline void write(const QString& message, int level)
{
    if (AlgLogger* logger = AlgLogger::instance())
        logger->log(message, level);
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
