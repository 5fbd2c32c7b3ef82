#pragma once
// Process-wide text log of a library's algorithms: one line per message, flushed at once.

#include <QList>
#include <QString>

#include <cstdio>
#include <type_traits>

class AlgLogger
{
public:
    // Level numbers of the log lines, in the order of the level names.
    enum Level { Debug = 0, Warning = 1, Critical = 2, Fatal = 3, Info = 4 };

    // Writes one line in the library's log; nothing when the library has no log.
    static void write(Level level, const QString& message);
    // The same, with the message built only when there is a log to write it to.
    template <typename MakeText, typename = std::enable_if_t<std::is_invocable_r_v<QString, MakeText>>>
    static void write(Level level, MakeText&& makeText)
    {
        if (AlgLogger* logger = instance())
            logger->log(makeText(), level);
    }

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
