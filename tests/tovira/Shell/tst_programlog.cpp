/*
 * Checks the program's log from the text of one line up to the file on disk. The pure formatting
 * is compared row by row, while the remaining tests install logMessageHandler, write through Qt's
 * logging calls and read back the file that ProgramLog::fileName() names. Those tests share one
 * file per day, so they delete it after setupLogDirectory() and before logging. The handler
 * replaced on installation is kept in a member, so that it can be put back even when a check ends
 * a test early.
 */
#include "ProgramLog.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent>

namespace {
// No severity is given, so debug output is enabled by default and only a filter rule can silence
// it.
Q_LOGGING_CATEGORY(lcProbe, "tovira.probe")

QMessageLogContext context(const char* file, int line)
{
    // The context keeps bare pointers, not copies, so the file name must outlive it; the callers
    // pass literals.
    return QMessageLogContext(file, line, "void f()", "default");
}
} // namespace

// Qt Test runs the private slots in the order declared here. fileNameAndFolder() relies on that:
// it expects no log folder yet, so it must stay ahead of the tests that call setupLogDirectory().
class tst_ProgramLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void lineFormat_data();
    void lineFormat();
    void fileNameAndFolder();
    void linesEndWithCarriageReturnAndAppend();
    void defaultRulesFilterDebugLines();
    void manyThreadsLeaveWholeLines();

private:
    QStringList fileLines() const;
    QtMessageHandler m_previous = nullptr;
};

void tst_ProgramLog::initTestCase()
{
    // Test mode must come first: it redirects the standard paths away from the user's real data,
    // which the recursive removal below would otherwise delete. The two names are part of the
    // path, so they too must be set before it is asked for.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Tavik"));
    QCoreApplication::setApplicationName(QStringLiteral("Tovira"));
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).removeRecursively();
}

// Runs after each test function and each data row, also when a failed check has returned early
// with the log handler still installed. Where no handler was saved, the null pointer selects Qt's
// default one.
void tst_ProgramLog::cleanup()
{
    qInstallMessageHandler(m_previous);
    m_previous = nullptr;
    QLoggingCategory::setFilterRules(QString());
}

QStringList tst_ProgramLog::fileLines() const
{
    QFile file(ProgramLog::fileName());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Each line ends in "\r\n", so the split leaves an empty piece after the last one; skipping it
    // makes the list size equal the number of lines.
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

void tst_ProgramLog::lineFormat_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

    // Single-digit parts show the padding: 14, 5, 9 and 42 ms become "14:05.09.042". Only the
    // debug rows expect the file and line at the end.
    const QTime t(14, 5, 9, 42);
    QTest::newRow("debug with its source") << t << int(QtDebugMsg) << "fit done"
                                           << "14:05.09.042 | Debug | fit done | Curve.cpp:120";
    QTest::newRow("warning") << t << int(QtWarningMsg) << "odd well"
                             << "14:05.09.042 | Warning | odd well";
    QTest::newRow("critical") << t << int(QtCriticalMsg) << "no file"
                              << "14:05.09.042 | Critical | no file";
    QTest::newRow("fatal") << t << int(QtFatalMsg) << "gone"
                           << "14:05.09.042 | Fatal | gone";
    QTest::newRow("info") << t << int(QtInfoMsg) << ""
                          << "14:05.09.042 | Info | ";
    // The message is placed once: markers in it are not filled in again.
    QTest::newRow("markers in the message") << QTime(0, 0, 0, 5) << int(QtDebugMsg) << "%1 %2 %3"
                                            << "00:00.00.005 | Debug | %1 %2 %3 | Curve.cpp:120";
    QTest::newRow("afternoon") << QTime(23, 59, 58, 999) << int(QtInfoMsg) << "late"
                               << "23:59.58.999 | Info | late";
}

void tst_ProgramLog::lineFormat()
{
    QFETCH(QTime, time);
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(QString, expected);
    QCOMPARE(ProgramLog::formatLine(time, QtMsgType(type), context("Curve.cpp", 120), message), expected);
}

void tst_ProgramLog::fileNameAndFolder()
{
    const QString folder
        = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Logs");
    // Holds only because initTestCase() removed the whole data folder.
    QVERIFY(!QDir(folder).exists());
    setupLogDirectory();
    QVERIFY(QDir(folder).exists());
    const QString expected = QDir(folder).absolutePath() + QLatin1Char('/')
        + QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")) + QStringLiteral("--tovira.log");
    QCOMPARE(ProgramLog::fileName(), expected);
}

void tst_ProgramLog::linesEndWithCarriageReturnAndAppend()
{
    setupLogDirectory();
    QFile::remove(ProgramLog::fileName());
    // Only this first installation stores its result. Storing that of the later one as well would
    // be needless, as the original handler is back in place by then.
    m_previous = qInstallMessageHandler(logMessageHandler);
    qWarning("first");
    // A second start of the same day goes on in the same file.
    qInstallMessageHandler(m_previous);
    setupLogDirectory();
    qInstallMessageHandler(logMessageHandler);
    qCritical("second");
    qInstallMessageHandler(m_previous);

    QFile file(ProgramLog::fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Matched against the raw bytes from start to end, so a lost first line, a bare "\n" or
    // anything extra in the file fails.
    const QRegularExpression line(
        QStringLiteral("^\\d\\d:\\d\\d\\.\\d\\d\\.\\d\\d\\d \\| Warning \\| first\\r\\n"
                       "\\d\\d:\\d\\d\\.\\d\\d\\.\\d\\d\\d \\| Critical \\| second\\r\\n$"));
    QVERIFY2(line.match(QString::fromUtf8(bytes)).hasMatch(), bytes.constData());
}

void tst_ProgramLog::defaultRulesFilterDebugLines()
{
    setupLogDirectory();
    QFile::remove(ProgramLog::fileName());
    // The rule covers the named category and the default one used by plain qDebug(), so both debug
    // calls are dropped before they reach the handler.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    m_previous = qInstallMessageHandler(logMessageHandler);
    qCDebug(lcProbe) << "hidden";
    qDebug() << "hidden too";
    qCInfo(lcProbe).noquote() << "shown";
    qInstallMessageHandler(m_previous);
    const QStringList lines = fileLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().endsWith(QStringLiteral(" | Info | shown")));
}

// Eight threads write 400 lines each, so the file must hold 3200. The long payload makes a line
// that is cut or mixed with another fail the pattern.
void tst_ProgramLog::manyThreadsLeaveWholeLines()
{
    setupLogDirectory();
    QFile::remove(ProgramLog::fileName());
    m_previous = qInstallMessageHandler(logMessageHandler);
    constexpr int threads = 8;
    constexpr int perThread = 400;
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    const QString payload(120, QLatin1Char('x'));
    QList<QFuture<void>> runs;
    for (int t = 0; t < threads; ++t) {
        runs << QtConcurrent::run(&pool, [t, payload] {
            for (int i = 0; i < perThread; ++i)
                qWarning().noquote() << QStringLiteral("thread %1 line %2 %3").arg(t).arg(i).arg(payload);
        });
    }
    // All writers must be done before the handler is restored, or late messages would bypass the
    // file and the count would fall short.
    for (QFuture<void>& run : runs)
        run.waitForFinished();
    qInstallMessageHandler(m_previous);

    const QStringList lines = fileLines();
    QCOMPARE(lines.size(), threads * perThread);
    const QRegularExpression whole(QStringLiteral(
        "^\\d\\d:\\d\\d\\.\\d\\d\\.\\d\\d\\d \\| Warning \\| thread (\\d) line (\\d+) x{120}$"));
    // Keys such as "3/17" join thread and line number; 3200 different ones show that no line was
    // lost and made up for by a repeated one.
    QSet<QString> distinct;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = whole.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        distinct.insert(match.captured(1) + QLatin1Char('/') + match.captured(2));
    }
    QCOMPARE(distinct.size(), threads * perThread);
}

QTEST_GUILESS_MAIN(tst_ProgramLog)
#include "tst_programlog.moc"
