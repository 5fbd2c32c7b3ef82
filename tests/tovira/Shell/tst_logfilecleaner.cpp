/*
 * Checks that log files are removed by the date in their names once that date is 30 days back or
 * more. The files are written during the test, so their own time stamps are new and cannot be what
 * decides. Most tests call removeOldLogFiles() with a temporary folder and a fixed day and compare
 * the number it returns; one runs manageLogFiles() on the program's own log folder and the real
 * date.
 */
#include "LogFileCleaner.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fixed "today", so that no row depends on the day the test runs.
const QDate today(2026, 3, 15);

// Gives the date part of a log name. With the fixed day, 31 days ago is 2026.02.12, 30 days ago is
// 2026.02.13 and 29 days ago is 2026.02.14, the first one that is kept.
QString day(int daysAgo)
{
    return today.addDays(-daysAgo).toString(QStringLiteral("yyyy.MM.dd"));
}

bool writeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("log line\r\n") > 0;
}

} // namespace

class TestLogFileCleaner : public QObject
{
    Q_OBJECT

private slots:
    void removesOnlyOldLogs_data();
    void removesOnlyOldLogs();
    void leavesFoldersAndLinks_data();
    void leavesFoldersAndLinks();
    void cleansTheSharedLogFolder();
    void missingFolderIsNoError();
};

void TestLogFileCleaner::removesOnlyOldLogs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");
    QTest::newRow("program log 31 days") << day(31) + "--tovira.log" << true;
    QTest::newRow("program log 30 days") << day(30) + "--tovira.log" << true;
    QTest::newRow("program log 29 days") << day(29) + "--tovira.log" << false;
    QTest::newRow("program log today") << day(0) + "--tovira.log" << false;
    QTest::newRow("library log 31 days") << day(31) + ".14--algorithms.log" << true;
    QTest::newRow("library critical log 30 days") << day(30) + ".00--nimbro-critical.log" << true;
    QTest::newRow("library log 29 days") << day(29) + ".23--algorithms.log" << false;
    QTest::newRow("library log a year old") << day(365) + ".09--corvant.log" << true;
    QTest::newRow("begins with a letter") << "a" + day(40) + "--tovira.log" << false;
    QTest::newRow("1.txt") << "1.txt" << false;
    QTest::newRow("old date, not a log") << day(40) + " plate results.xlsx" << false;
    QTest::newRow("old date, other program") << day(40) + "--other.txt" << false;
    // This date and the hour 24 in the next row have the right shape but do not exist, so a name
    // has to hold a real date and hour to count as a log.
    QTest::newRow("no such day") << "2026.02.30--tovira.log" << false;
    QTest::newRow("no such hour") << day(40) + ".24--algorithms.log" << false;
    QTest::newRow("date only") << day(40) << false;
    QTest::newRow("future date") << today.addDays(3).toString("yyyy.MM.dd") + "--tovira.log" << false;
}

void TestLogFileCleaner::removesOnlyOldLogs()
{
    QFETCH(QString, name);
    QFETCH(bool, removed);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(name);
    QVERIFY(writeFile(path));
    const QString bystander = folder.filePath(day(0) + "--tovira.log");
    // In the "program log today" row both names are the same file, which has been written above.
    if (bystander != path)
        QVERIFY(writeFile(bystander));

    QCOMPARE(LogFileCleaner::removeOldLogFiles(folder.path(), today), removed ? 1 : 0);
    QCOMPARE(QFileInfo::exists(path), !removed);
    QVERIFY(QFileInfo::exists(bystander));
}

void TestLogFileCleaner::leavesFoldersAndLinks_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("folder named like an old log") << false;
    QTest::newRow("link named like an old log") << true;
}

void TestLogFileCleaner::leavesFoldersAndLinks()
{
    QFETCH(bool, link);
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    QVERIFY(folder.isValid() && elsewhere.isValid());
    const QString name = day(40) + "--tovira.log";
    const QString path = folder.filePath(name);
    const QString target = elsewhere.filePath(QStringLiteral("precious.dat"));
    if (link) {
        QVERIFY(writeFile(target));
        QVERIFY(QFile::link(target, path));
    } else {
        QVERIFY(QDir().mkpath(path));
        QVERIFY(writeFile(path + QStringLiteral("/inside.txt")));
    }
    QCOMPARE(LogFileCleaner::removeOldLogFiles(folder.path(), today), 0);
    // exists() follows a link to its target, so isSymLink() is asked as well and the link itself
    // is looked for.
    QVERIFY(QFileInfo(path).exists() || QFileInfo(path).isSymLink());
    if (link)
        QVERIFY(QFileInfo::exists(target));
    else
        QVERIFY(QFileInfo::exists(path + QStringLiteral("/inside.txt")));
}

void TestLogFileCleaner::cleansTheSharedLogFolder()
{
    QCOMPARE(LogFileCleaner::logFolder(),
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Logs"));
    QVERIFY(QDir().mkpath(LogFileCleaner::logFolder()));
    // Read once, so that both names are counted from the same day.
    const QDate now = QDate::currentDate();
    const QString old
        = LogFileCleaner::logFolder() + "/" + now.addDays(-30).toString("yyyy.MM.dd") + "--tovira.log";
    const QString young
        = LogFileCleaner::logFolder() + "/" + now.addDays(-29).toString("yyyy.MM.dd") + "--tovira.log";
    QVERIFY(writeFile(old));
    QVERIFY(writeFile(young));
    // An expected message that does not come fails the test, so these lines also check that the
    // cleaning reports the file it deletes.
    QTest::ignoreMessage(QtInfoMsg, "Cleaning up log files");
    QTest::ignoreMessage(QtInfoMsg, qPrintable("Deleting log file:  " + QFileInfo(old).fileName()));
    LogFileCleaner::manageLogFiles();
    QVERIFY(!QFileInfo::exists(old));
    QVERIFY(QFileInfo::exists(young));
}

void TestLogFileCleaner::missingFolderIsNoError()
{
    QTemporaryDir folder;
    QCOMPARE(LogFileCleaner::removeOldLogFiles(folder.filePath(QStringLiteral("Logs")), today), 0);
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("Logs"))));
    // To QDir an empty path means the current folder, so this case is checked apart from a folder
    // that does not exist.
    QCOMPARE(LogFileCleaner::removeOldLogFiles(QString(), today), 0);
}

QTEST_GUILESS_MAIN(TestLogFileCleaner)
#include "tst_logfilecleaner.moc"
