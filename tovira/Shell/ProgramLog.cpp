/*
 * Appends Qt's log messages to a file named after the day of the start. setupLogDirectory()
 * creates the folder and sets only the file name; logMessageHandler() opens the file at the first
 * message and keeps it open, so a run that passes midnight stays in the same file.
 */
#include "ProgramLog.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdlib>

namespace {

// The handler runs on the GUI thread and on pool threads at once; one lock keeps each line whole.
struct LogFile
{
    QMutex mutex;
    QFile file;
};

LogFile& logFile()
{
    static LogFile log;
    return log;
}

} // namespace

void setupLogDirectory()
{
    const QString path
        = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Logs");
    // Logged before the lock is taken: with the handler already installed, a message sent from
    // here under the lock would make this thread wait for itself.
    qDebug().noquote() << QStringLiteral("Using log directory:") << path;
    QDir directory(path);
    if (!directory.exists())
        directory.mkpath(QStringLiteral("."));
    const QString name = directory.absolutePath() + QLatin1Char('/')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd"))
        + QStringLiteral("--tovira.log");
    LogFile& log = logFile();
    QMutexLocker lock(&log.mutex);
    if (log.file.isOpen())
        log.file.close();
    log.file.setFileName(name);
}

void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // A message that Qt issues while the handler itself writes (a failing open, say) is dropped
    // rather than waiting for the lock this thread already holds.
    static thread_local bool writing = false;
    const QString line = ProgramLog::formatLine(QTime::currentTime(), type, context, message);
    if (!writing) {
        writing = true;
        LogFile& log = logFile();
        QMutexLocker lock(&log.mutex);
        // Append lets several starts on one day share the file; after a failed open, the next
        // message tries again.
        if (!log.file.isOpen() && !log.file.fileName().isEmpty())
            log.file.open(QIODevice::WriteOnly | QIODevice::Append);
        if (log.file.isOpen()) {
            // The stream is destroyed at the end of this block and flushes its text while the lock
            // is still held.
            QTextStream stream(&log.file);
            stream << line << QStringLiteral("\r\n");
        }
        writing = false;
    }
    if (type == QtFatalMsg)
        std::abort();
}

namespace ProgramLog {

QString fileName()
{
    LogFile& log = logFile();
    QMutexLocker lock(&log.mutex);
    return log.file.fileName();
}

QString formatLine(
    const QTime& time, QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // A warning "Low" at nine seconds and 7 ms past 14:05 gives "14:05.09.007 | Warning | Low".
    QString line = time.toString(QStringLiteral("hh:mm.ss.zzz")) + QStringLiteral(" | ");
    switch (type) {
    case QtDebugMsg:
        // This arg() overload replaces all three markers in one pass, so a %2 inside the message
        // text stays as it is.
        line += QStringLiteral("Debug | %1 | %2:%3")
                    .arg(message, QString::fromUtf8(context.file), QString::number(context.line));
        break;
    case QtWarningMsg:
        line += QStringLiteral("Warning | %1").arg(message);
        break;
    case QtCriticalMsg:
        line += QStringLiteral("Critical | %1").arg(message);
        break;
    case QtFatalMsg:
        line += QStringLiteral("Fatal | %1").arg(message);
        break;
    case QtInfoMsg:
        line += QStringLiteral("Info | %1").arg(message);
        break;
    }
    return line;
}

} // namespace ProgramLog
