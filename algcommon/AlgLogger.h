#pragma once
// Process-wide text log of a library's algorithms: one line per message, flushed at once.

#include <QList>
#include <QString>
#include <cstdio>

class AlgLogger
{
public:
    // The instance, created on the first call that can open path for appending;
    // afterwards path is ignored. Null when the file cannot be opened.
    static AlgLogger* getInstance(const QString& path);
    // The instance or null (logging off).
    static AlgLogger* instance();

    AlgLogger() = default;
    ~AlgLogger();
    AlgLogger(const AlgLogger&) = delete;
    AlgLogger& operator=(const AlgLogger&) = delete;

    // Opens path in append mode (created when missing); any open file is closed first.
    bool openLogFile(const QString& path);
    // "<date> <time>: [<level name>] <message>", without the line end.
    QString formatLogLine(const QString& message, int level);
    // Appends the formatted line and a line feed, then flushes.
    void log(const QString& message, int level);

    FILE* file = nullptr;
    QList<QString> levelNames;
};
