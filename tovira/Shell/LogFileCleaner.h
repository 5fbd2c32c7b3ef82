#pragma once

#include <QDate>
#include <QString>

// Removes log files 30 days old or older from the log folder. Only files named as the
// program's daily logs ("yyyy.MM.dd--tovira.log") or the libraries' hourly logs
// ("yyyy.MM.dd.HH--name.log") with a valid date are touched; folders, links and any other
// file are left alone.
class LogFileCleaner
{
public:
    static constexpr int maxAgeDays = 30;

    // The shared log folder: the application's local data location + "/Logs".
    static QString logFolder();
    // The date a log file's name carries, or a null date when the name is not a log's.
    static QDate logDate(const QString& fileName);

    // Cleans the shared log folder as of today.
    static void manageLogFiles();
    // Returns the number of files removed.
    static int removeOldLogFiles(const QString& folder, const QDate& today);
};
