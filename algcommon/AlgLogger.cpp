/*
 * Appends time-stamped lines to one shared log file. getInstance has to open the file before the
 * static write has an effect; until then its messages are dropped. Each message is laid out by
 * formatLogLine and written by log.
 */
#include "AlgLogger.h"

#include <QDateTime>

namespace {
AlgLogger* s_instance = nullptr;
}

AlgLogger* AlgLogger::getInstance(const QString& path)
{
    if (s_instance)
        return s_instance;
    auto* logger = new AlgLogger;
    if (!logger->openLogFile(path)) {
        delete logger;
        return nullptr;
    }
    // Set only after the file has opened, so a logger whose first open failed is never shared.
    s_instance = logger;
    return s_instance;
}

AlgLogger* AlgLogger::instance()
{
    return s_instance;
}

void AlgLogger::write(Level level, const QString& message)
{
    if (s_instance)
        s_instance->log(message, level);
}

AlgLogger::~AlgLogger()
{
    if (file)
        fclose(file);
}

bool AlgLogger::openLogFile(const QString& path)
{
    // If the new path then cannot be opened, file stays null and log does nothing.
    if (file) {
        fclose(file);
        file = nullptr;
    }
    // The C library's narrow fopen would mangle non-ASCII names on Windows.
#ifdef Q_OS_WIN
    file = _wfopen(reinterpret_cast<const wchar_t*>(path.utf16()), L"a+");
#else
    file = fopen(path.toUtf8().constData(), "a+");
#endif
    if (!file)
        return false;
    levelNames = { QStringLiteral("Debug"), QStringLiteral("Warning"), QStringLiteral("Critical"),
        QStringLiteral("Fatal"), QStringLiteral("Info") };
    return true;
}

QString AlgLogger::formatLogLine(const QString& message, int level)
{
    // One clock reading, so date and time agree across midnight.
    const QDateTime now = QDateTime::currentDateTime();
    // A level outside the names, or one formatted before openLogFile has filled them, appears as
    // its number, such as [7].
    const QString levelName
        = level >= 0 && level < levelNames.size() ? levelNames.at(level) : QString::number(level);
    return now.date().toString(Qt::TextDate) + QLatin1Char(' ') + now.time().toString(Qt::TextDate)
        + QLatin1String(": [") + levelName + QLatin1String("] ") + message;
}

void AlgLogger::log(const QString& message, int level)
{
    if (!file)
        return;
    QByteArray line = formatLogLine(message, level).toUtf8();
    line.append('\n');
    // One write per line: the stream's own lock keeps lines of concurrent callers whole.
    fwrite(line.constData(), 1, size_t(line.size()), file);
    // Hands the line to the system now, so a later crash of the process does not lose it.
    fflush(file);
}
