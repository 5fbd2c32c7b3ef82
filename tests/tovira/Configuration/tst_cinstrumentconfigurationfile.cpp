#include "CInstrumentConfigurationFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

QSettings rawSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::SystemScope, QCoreApplication::organizationName(),
        QCoreApplication::applicationName());
}

// The algorithm configuration the installation would find beside this program, if any.
QString besideProgram()
{
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/alg_config.json");
    return QFileInfo(path).isFile() ? path : QString();
}

} // namespace

class TestCInstrumentConfigurationFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Tavik"));
        QCoreApplication::setApplicationName(QStringLiteral("Tovira"));
        QVERIFY(m_settingsDir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_settingsDir.path());
    }

    void init() { QFile::remove(CInstrumentConfigurationFile().fileName()); }

    void freshInstallationWritesTheStoredKeys()
    {
        CInstrumentConfigurationFile config;
        QVERIFY(config.fileName().startsWith(m_settingsDir.path()));
        QVERIFY(config.fileName().endsWith(QStringLiteral("Tavik/Tovira.ini")));
        config.loadSettings();
        config.writeSettings();

        QSettings raw = rawSettings();
        QStringList keys = raw.allKeys();
        keys.sort();
        QCOMPARE(keys,
            (QStringList { "FocusAndWellScanConfigFileLocation", "InstrumentExists", "LogFilterRules",
                "LogMessagesToFile", "PdfHideFlags", "QuadrantFileType", "RunOrderType",
                "WriteQuadrantFiles" }));
        QCOMPARE(raw.value("InstrumentExists").toString(), QStringLiteral("false"));
        QCOMPARE(raw.value("LogMessagesToFile").toString(), QStringLiteral("true"));
        QCOMPARE(raw.value("LogFilterRules").toString(), QStringLiteral("*.debug=false"));
        QCOMPARE(raw.value("QuadrantFileType").toString(), QStringLiteral("txt"));
        QCOMPARE(raw.value("RunOrderType").toInt(), 1);
        QCOMPARE(raw.value("WriteQuadrantFiles").toBool(), false);
        QCOMPARE(raw.value("PdfHideFlags").toBool(), false);
        QCOMPARE(raw.value("FocusAndWellScanConfigFileLocation").toString(), QDir::currentPath());

        QCOMPARE(config.serverLocation(),
            QCoreApplication::applicationDirPath() + QStringLiteral("/VantroServer.exe"));
        QCOMPARE(config.algorithmConfigFileLocation(), besideProgram());
        QVERIFY(!config.allow96WellPlate());
        QCOMPARE(config.runOrderType(), CInstrumentConfigurationFile::OrderWellId);
        QCOMPARE(config.instrumentExists(), QStringLiteral("false"));
    }

    void algorithmConfigIsFoundOnlyBesideTheProgram()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir root(dir.path());
        QVERIFY(root.mkpath(QStringLiteral("withFile")));
        QVERIFY(root.mkpath(QStringLiteral("withFolder/alg_config.json")));
        QVERIFY(root.mkpath(QStringLiteral("empty")));
        QFile file(root.filePath(QStringLiteral("withFile/alg_config.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QCOMPARE(
            CInstrumentConfigurationFile::findAlgorithmConfigFile(root.filePath(QStringLiteral("withFile"))),
            root.filePath(QStringLiteral("withFile/alg_config.json")));
        QVERIFY(
            CInstrumentConfigurationFile::findAlgorithmConfigFile(root.filePath(QStringLiteral("withFolder")))
                .isEmpty());
        QVERIFY(CInstrumentConfigurationFile::findAlgorithmConfigFile(root.filePath(QStringLiteral("empty")))
                    .isEmpty());
    }

    // A file planted relative to the working folder must not be picked up.
    void workingFolderIsNotSearched()
    {
        QTemporaryDir dir;
        QDir root(dir.path());
        QVERIFY(root.mkpath(QStringLiteral("ostrel_data")));
        QVERIFY(root.mkpath(QStringLiteral("a/b")));
        QFile planted(root.filePath(QStringLiteral("ostrel_data/alg_config.json")));
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write("{}");
        planted.close();

        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(root.filePath(QStringLiteral("a/b"))));
        CInstrumentConfigurationFile config;
        QDir::setCurrent(previous);
        QCOMPARE(config.algorithmConfigFileLocation(), besideProgram());
    }

    void storedValuesWin()
    {
        {
            QSettings raw = rawSettings();
            raw.setValue("AlgorithmConfigFileLocation", "/opt/tovira/missing/alg_config.json");
            raw.setValue("ServerLocation", "/opt/tovira/server");
            raw.setValue("Allow96WellPlate", "true");
            raw.setValue("InstrumentExists", "true");
            raw.setValue("WriteQuadrantFiles", "yes");
            raw.setValue("PdfHideFlags", "FALSE");
            raw.setValue("QuadrantFileType", "csv");
            raw.setValue("LogFilterRules", "tovira.*=true");
        }
        CInstrumentConfigurationFile config;
        config.loadSettings();
        QCOMPARE(config.algorithmConfigFileLocation(), QStringLiteral("/opt/tovira/missing/alg_config.json"));
        QCOMPARE(config.serverLocation(), QStringLiteral("/opt/tovira/server"));
        QVERIFY(config.allow96WellPlate());
        QCOMPARE(config.instrumentExists(), QStringLiteral("true"));
        QVERIFY(config.writeQuadrantFiles());
        QVERIFY(!config.pdfHideFlags());
        QCOMPARE(config.quadrantFileType(), QStringLiteral("csv"));
        QCOMPARE(config.logFilterRules(), QStringLiteral("tovira.*=true"));
    }

    void runOrder_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("name raster") << "OrderRaster" << 0;
        QTest::newRow("name well id") << "OrderWellId" << 1;
        QTest::newRow("number 0") << "0" << 0;
        QTest::newRow("number 1") << "1" << 1;
        QTest::newRow("text") << "sideways" << 0;
        QTest::newRow("out of range") << "7" << 0;
    }
    void runOrder()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        QFile file(CInstrumentConfigurationFile().fileName());
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
        file.write("[General]\nRunOrderType=" + stored.toUtf8() + "\n");
        file.close();
        CInstrumentConfigurationFile config;
        config.loadSettings();
        QCOMPARE(int(config.runOrderType()), expected);
    }

    void setterValuesOfReadOnlyKeysAreNotWritten()
    {
        CInstrumentConfigurationFile config;
        config.loadSettings();
        config.setServerLocation(QStringLiteral("/elsewhere/server"));
        config.setAllow96WellPlate(true);
        config.setQuadrantFileType(QStringLiteral("csv"));
        config.setRunOrderType(CInstrumentConfigurationFile::OrderRaster);
        config.writeSettings();
        QSettings raw = rawSettings();
        QVERIFY(!raw.contains("ServerLocation"));
        QVERIFY(!raw.contains("Allow96WellPlate"));
        QCOMPARE(raw.value("QuadrantFileType").toString(), QStringLiteral("csv"));
        QCOMPARE(raw.value("RunOrderType").toInt(), 0);

        // Another object over the same file sees the change only when it loads.
        CInstrumentConfigurationFile other;
        QCOMPARE(other.quadrantFileType(), QStringLiteral("txt"));
        other.loadSettings();
        QCOMPARE(other.quadrantFileType(), QStringLiteral("csv"));
        QVERIFY(!other.allow96WellPlate());
    }

    void writeSettingsTouchesOnlyTheSettingsFile()
    {
        QTemporaryDir dir;
        const QString victim = QDir(dir.path()).filePath(QStringLiteral("important.txt"));
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
        file.close();

        CInstrumentConfigurationFile config;
        config.loadSettings();
        config.setQuadrantFileType(QStringLiteral("csv"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refusing")));
        config.writeSettings(victim);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me"));
        file.close();
        QVERIFY(QFileInfo::exists(config.fileName()));
        QCOMPARE(rawSettings().value("QuadrantFileType").toString(), QStringLiteral("csv"));

        config.setQuadrantFileType(QStringLiteral("txt"));
        config.writeSettings(config.fileName());
        QCOMPARE(rawSettings().value("QuadrantFileType").toString(), QStringLiteral("txt"));
    }

private:
    QTemporaryDir m_settingsDir;
};

QTEST_MAIN(TestCInstrumentConfigurationFile)
#include "tst_cinstrumentconfigurationfile.moc"
