/*
 * Exercises separate AlgLogger objects on real files in a temporary folder and reads the files
 * back to check the text. A logger has to open a file before it is used, since without one it has
 * no level names and writes nothing. Expected lines come from two helpers: prefixAt builds the
 * exact stamp for a known time, and linePattern accepts any stamp. The last slot has several
 * threads share one logger and looks for lost or mixed lines.
 */
#include "AlgLogger.h"
#include "AlgTestFiles.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <thread>
#include <vector>

using namespace AlgTestFiles;

namespace {

// The line prefix for a clock reading: "<date> <time>: [" in Qt's text formats.
QString prefixAt(const QDateTime& t)
{
    // A time of 09:03:07 on 5 January 2026 gives "Mon Jan 5 2026 09:03:07: [", with no leading
    // zero on the day.
    return t.date().toString(Qt::TextDate) + QLatin1Char(' ') + t.time().toString(Qt::TextDate)
        + QLatin1String(": [");
}

// Pattern of a whole line "<date> <time>: [<level>] <message>" with any time stamp.
QRegularExpression linePattern(const QString& level, const QString& message)
{
    // Level and message are escaped so that any brackets or dots in them match literally, and the
    // anchors reject text before or after the line.
    return QRegularExpression(
        QStringLiteral("^[A-Z][a-z]{2} [A-Z][a-z]{2} \\d{1,2} \\d{4} \\d{2}:\\d{2}:\\d{2}: \\[")
        + QRegularExpression::escape(level) + QStringLiteral("\\] ") + QRegularExpression::escape(message)
        + QLatin1Char('$'));
}

} // namespace

class TestAlgLogger : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void formatLogLine_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "Debug";
        QTest::newRow("1") << 1 << "Warning";
        QTest::newRow("2") << 2 << "Critical";
        QTest::newRow("3") << 3 << "Fatal";
        // Info is 4, above Fatal, as in Qt's QtMsgType, so the numbers do not rank severity.
        QTest::newRow("4") << 4 << "Info";
    }

    void formatLogLine()
    {
        QFETCH(int, level);
        QFETCH(QString, name);
        AlgLogger logger;
        QVERIFY(logger.openLogFile(m_dir.filePath(QStringLiteral("format.log"))));
        // The second may change while the line is being built, so a stamp equal to either clock
        // reading passes, for instance 12:00:00 or 12:00:01.
        const QDateTime before = QDateTime::currentDateTime();
        const QString line = logger.formatLogLine(QStringLiteral("abc"), level);
        const QDateTime after = QDateTime::currentDateTime();
        const QString tail = name + QLatin1String("] abc");
        QVERIFY2(line == prefixAt(before) + tail || line == prefixAt(after) + tail, qPrintable(line));
    }

    void appendsWholeLinesToExistingFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("append.log"));
        QVERIFY(writeFile(path, "earlier line\n"));
        {
            AlgLogger logger;
            QVERIFY(logger.openLogFile(path));
            logger.log(QStringLiteral("abc"), 4);
            // Flushed at once: the line is in the file while the logger is still open.
            QVERIFY(readFile(path).endsWith("] abc\n"));
            logger.log(QStringLiteral("first\nsecond µ"), 3);
        }
        // The five parts are the earlier line, the Info line, the two halves of the Fatal message
        // and the empty text after the last line break. A message gets one prefix, so its second
        // half stands bare.
        const QStringList lines = QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QStringLiteral("earlier line"));
        QVERIFY2(linePattern("Info", "abc").match(lines[1]).hasMatch(), qPrintable(lines[1]));
        QVERIFY2(linePattern("Fatal", "first").match(lines[2]).hasMatch(), qPrintable(lines[2]));
        QCOMPARE(lines[3], QStringLiteral("second µ"));
        QCOMPARE(lines[4], QString());
    }

    void reopeningMovesToTheNewFile()
    {
        const QString first = m_dir.filePath(QStringLiteral("first.log"));
        const QString second = m_dir.filePath(QStringLiteral("second.log"));
        AlgLogger logger;
        QVERIFY(logger.openLogFile(first));
        logger.log(QStringLiteral("one"), 4);
        QVERIFY(logger.openLogFile(second));
        logger.log(QStringLiteral("two"), 1);
        QVERIFY(readFile(first).endsWith("[Info] one\n"));
        QVERIFY(readFile(second).endsWith("[Warning] two\n"));
        QCOMPARE(readFile(second).count('\n'), 1);
        QCOMPARE(logger.levelNames.value(4), QStringLiteral("Info"));
    }

    void nonAsciiPath()
    {
        // The folder is made here because openLogFile fails when it is missing, as
        // unopenedFileWritesNothing shows.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Protokolle äöü")));
        const QString path = m_dir.filePath(QStringLiteral("Protokolle äöü/2026.01.02.03--algörithm.log"));
        AlgLogger logger;
        QVERIFY(logger.openLogFile(path));
        logger.log(QStringLiteral("grüße"), 4);
        QVERIFY(QFile::exists(path));
        QVERIFY(readFile(path).endsWith("[Info] grüße\n"));
    }

    void unopenedFileWritesNothing()
    {
        AlgLogger logger;
        QVERIFY(!logger.openLogFile(m_dir.filePath(QStringLiteral("missing-folder/x.log"))));
        QVERIFY(logger.file == nullptr);
        QVERIFY(logger.levelNames.isEmpty());
        logger.log(QStringLiteral("lost"), 4);
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("missing-folder"))));
    }

    // Pool threads of the signal processing log through one shared logger.
    void concurrentCallersWriteWholeLines()
    {
        const QString path = m_dir.filePath(QStringLiteral("threads.log"));
        AlgLogger logger;
        QVERIFY(logger.openLogFile(path));
        const int threads = 8;
        const int perThread = 300;
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&logger, t] {
                // The 200 letters make each line long, so that a mixed write shows up in the
                // pattern below. perThread needs no capture because it is a const int with a
                // constant value.
                const QString message = QStringLiteral("thread %1 ").arg(t) + QString(200, QLatin1Char('x'));
                for (int i = 0; i < perThread; ++i)
                    logger.log(message, 4);
            });
        for (std::thread& w : workers)
            w.join();
        const QStringList lines
            = QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), threads * perThread);
        // The greedy start would accept two messages run together on one line, but then the count
        // of 2400 lines above would fall short. A single \d fits thread numbers 0 to 7.
        const QRegularExpression whole(QStringLiteral("^.+: \\[Info\\] thread \\d x{200}$"));
        for (const QString& line : lines)
            QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestAlgLogger)
#include "tst_alglogger.moc"
