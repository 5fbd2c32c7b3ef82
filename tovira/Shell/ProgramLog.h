#pragma once

#include <QString>
#include <QTime>
#include <QtGlobal>

// The program's log file: one file a start day in the "Logs" folder of the application's local
// data location, written by the message handler from any thread.

// Creates the log folder when missing and names the start day's log file.
void setupLogDirectory();

// The Qt message handler: one line per message, appended to the log file.
void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

namespace ProgramLog {

// The log file's path as named by setupLogDirectory (empty before).
QString fileName();

// One line without its line end: the time as "hh:mm.ss.zzz", " | " and the kind of the message.
QString formatLine(
    const QTime& time, QtMsgType type, const QMessageLogContext& context, const QString& message);

} // namespace ProgramLog
