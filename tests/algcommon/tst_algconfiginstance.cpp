/*
 * Takes the process-wide AlgConfig from absent to loaded in a single slot. Loads of a missing file
 * and of a file altered after signing must leave no instance, then a good file creates it and a
 * further path changes nothing. The steps share one static instance, so the failing loads have to
 * come before the successful one.
 */
#include "AlgConfig.h"
#include "AlgTestFiles.h"

#include <QTemporaryDir>
#include <QTest>

using namespace AlgTestFiles;

// The process-wide configuration: runs in its own process so the instance starts out absent.
class TestAlgConfigInstance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void lifecycle()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(AlgConfig::instance() == nullptr);

        // Failed loads leave no instance, so a later call tries again.
        QVERIFY(AlgConfig::getInstance(m_dir.filePath(QStringLiteral("missing.json"))) == nullptr);
        QVERIFY(AlgConfig::instance() == nullptr);

        // The rewrite turns t into T after signing and leaves valid JSON, so it is the signature
        // check that has to reject the file.
        const QString tampered = m_dir.filePath(QStringLiteral("tampered.json"));
        QVERIFY(writeSigned(tampered, "{\"Version\": \"t\"}"));
        QVERIFY(writeFile(tampered, "{\"Version\": \"T\"}"));
        const QByteArray err = captureStderr([&] { QVERIFY(AlgConfig::getInstance(tampered) == nullptr); });
        QVERIFY2(err.startsWith("Failed to check signature for config file: "), err.constData());
        QVERIFY(AlgConfig::instance() == nullptr);

        const QString first = m_dir.filePath(QStringLiteral("first.json"));
        QVERIFY(writeSigned(first,
            "{\"Version\": \"first\", \"CurveFitting Parameters\": {\"CurveFittingMaxIters\": 4000}}"));
        AlgConfig* config = AlgConfig::getInstance(first);
        QVERIFY(config != nullptr);
        QCOMPARE(AlgConfig::instance(), config);
        QCOMPARE(config->CurveFittingMaxIters, 4000);

        // The file is read once; a later path is ignored.
        const QString second = m_dir.filePath(QStringLiteral("second.json"));
        QVERIFY(writeSigned(second, "{\"Version\": \"second\"}"));
        // Equal pointers alone would not reveal a reload into the same object, so the old values
        // are compared as well.
        QCOMPARE(AlgConfig::getInstance(second), config);
        QCOMPARE(config->Version, QStringLiteral("first"));
        QCOMPARE(config->CurveFittingMaxIters, 4000);
    }
};

QTEST_GUILESS_MAIN(TestAlgConfigInstance)
#include "tst_algconfiginstance.moc"
