#include "AlgLogger.h"
#include "AlgTestFiles.h"

#include <QTemporaryDir>
#include <QTest>

using namespace AlgTestFiles;

// The process-wide log: runs in its own process so the instance starts out absent.
class TestAlgLoggerInstance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void lifecycle()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(AlgLogger::instance() == nullptr);

        // Without a log the helper writes nothing and builds no message.
        bool built = false;
        AlgLogger::write(AlgLogger::Fatal, QStringLiteral("lost"));
        AlgLogger::write(AlgLogger::Fatal, [&] {
            built = true;
            return QStringLiteral("lost");
        });
        QVERIFY(!built);

        // A file that cannot be opened leaves no instance, and a later call tries again.
        QVERIFY(AlgLogger::getInstance(m_dir.filePath(QStringLiteral("no-such-folder/a.log"))) == nullptr);
        QVERIFY(AlgLogger::instance() == nullptr);

        const QString first = m_dir.filePath(QStringLiteral("first.log"));
        AlgLogger* logger = AlgLogger::getInstance(first);
        QVERIFY(logger != nullptr);
        QCOMPARE(AlgLogger::instance(), logger);

        const QString second = m_dir.filePath(QStringLiteral("second.log"));
        QCOMPARE(AlgLogger::getInstance(second), logger);
        AlgLogger::instance()->log(QStringLiteral("abc"), 4);
        QVERIFY(!QFile::exists(second));
        QVERIFY(readFile(first).endsWith(": [Info] abc\n"));
    }

    // The helper writes one line at each level, under the level's name; the message is built once.
    void helperWritesEachLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("name");
        QTest::newRow("debug") << int(AlgLogger::Debug) << "Debug";
        QTest::newRow("warning") << int(AlgLogger::Warning) << "Warning";
        QTest::newRow("critical") << int(AlgLogger::Critical) << "Critical";
        QTest::newRow("fatal") << int(AlgLogger::Fatal) << "Fatal";
        QTest::newRow("info") << int(AlgLogger::Info) << "Info";
    }
    void helperWritesEachLevel()
    {
        QFETCH(int, level);
        QFETCH(QString, name);
        QVERIFY(AlgLogger::instance() != nullptr);
        const QString path = m_dir.filePath(QStringLiteral("first.log"));

        AlgLogger::write(AlgLogger::Level(level), QStringLiteral("plain ") + name);
        QVERIFY(readFile(path).endsWith(": [" + name.toUtf8() + "] plain " + name.toUtf8() + "\n"));
        int calls = 0;
        AlgLogger::write(AlgLogger::Level(level), [&] {
            ++calls;
            return QStringLiteral("built ") + name;
        });
        QCOMPARE(calls, 1);
        QVERIFY(readFile(path).endsWith(": [" + name.toUtf8() + "] built " + name.toUtf8() + "\n"));
    }
};

QTEST_GUILESS_MAIN(TestAlgLoggerInstance)
#include "tst_algloggerinstance.moc"
