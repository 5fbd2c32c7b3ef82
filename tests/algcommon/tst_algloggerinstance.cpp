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
};

QTEST_GUILESS_MAIN(TestAlgLoggerInstance)
#include "tst_algloggerinstance.moc"
