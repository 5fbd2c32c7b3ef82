/*
 * Finds log files by the date in their names and deletes those that have reached the age limit.
 * manageLogFiles() hands the shared folder and the current date to removeOldLogFiles(), which asks
 * logDate() about each entry; the files' own time stamps play no part.
 */
#include "LogFileCleaner.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

QString LogFileCleaner::logFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Logs");
}

QDate LogFileCleaner::logDate(const QString& fileName)
{
    static const QRegularExpression programLog(QStringLiteral("^(\\d{4}\\.\\d{2}\\.\\d{2})--tovira\\.log$"));
    static const QRegularExpression libraryLog(
        QStringLiteral("^(\\d{4}\\.\\d{2}\\.\\d{2})\\.([01]\\d|2[0-3])--[^/\\\\]+\\.log$"));
    QRegularExpressionMatch match = programLog.match(fileName);
    if (!match.hasMatch())
        match = libraryLog.match(fileName);
    if (!match.hasMatch())
        return QDate();
    // The patterns check digits, so a month 13 gets this far; fromString() then gives an invalid
    // date and removeOldLogFiles() skips the file.
    return QDate::fromString(match.captured(1), QStringLiteral("yyyy.MM.dd"));
}

void LogFileCleaner::manageLogFiles()
{
    qInfo() << "Cleaning up log files";
    removeOldLogFiles(logFolder(), QDate::currentDate());
}

int LogFileCleaner::removeOldLogFiles(const QString& folder, const QDate& today)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return 0;
    // With today on the 31st the cutoff is the 1st: logs of the 1st go, those of the 2nd stay.
    const QDate cutoff = today.addDays(-maxAgeDays);
    int removed = 0;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !entry.isFile())
            continue;
        const QDate date = logDate(entry.fileName());
        if (!date.isValid() || date > cutoff)
            continue;
        qInfo().noquote() << QStringLiteral("Deleting log file:  ") + entry.fileName();
        if (QFile::remove(dir.absolutePath() + QLatin1Char('/') + entry.fileName()))
            ++removed;
    }
    return removed;
}
