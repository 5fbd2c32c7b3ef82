/*
 * Checks the surroundings a test process starts in, without setting any of them up itself. The
 * data functions list settings scopes and standard locations as rows, and the matching tests ask
 * Qt for each path and pass it to one shared prefix check. The paths are only queried, so nothing
 * is written.
 */
#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

// What every test runs with: the program's names, and settings and data folders that lie in the
// build folder, so that a run writes nothing elsewhere (system-scope settings included).
class tst_TestEnvironment : public QObject
{
    Q_OBJECT

    static bool insideBuildFolder(const QString& path)
    {
        const QString build = QDir(QStringLiteral(TOVIRA_BIN_DIR "/..")).canonicalPath();
        // The added slash keeps a sibling such as /b/build2 from passing as part of /b/build. The
        // path is tidied as text only, so it need not exist yet.
        return QDir::cleanPath(path).startsWith(build + QLatin1Char('/'));
    }

private slots:
    void programIdentity()
    {
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Tavik"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tovira"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.2.2"));
    }

    void settingsFilesInsideTheBuildFolder_data()
    {
        QTest::addColumn<int>("scope");
        QTest::newRow("user") << int(QSettings::UserScope);
        QTest::newRow("system") << int(QSettings::SystemScope);
    }

    void settingsFilesInsideTheBuildFolder()
    {
        QFETCH(int, scope);
        const QSettings settings(QSettings::IniFormat, QSettings::Scope(scope),
            QCoreApplication::organizationName(), QCoreApplication::applicationName());
        QVERIFY2(insideBuildFolder(settings.fileName()), qPrintable(settings.fileName()));
    }

    void writableFoldersInsideTheBuildFolder_data()
    {
        QTest::addColumn<int>("location");
        for (auto location : { QStandardPaths::AppLocalDataLocation, QStandardPaths::AppDataLocation,
                 QStandardPaths::AppConfigLocation, QStandardPaths::GenericConfigLocation,
                 QStandardPaths::CacheLocation, QStandardPaths::GenericCacheLocation,
                 QStandardPaths::HomeLocation, QStandardPaths::RuntimeLocation })
            QTest::newRow(qPrintable(QStandardPaths::displayName(location))) << int(location);
    }

    void writableFoldersInsideTheBuildFolder()
    {
        QFETCH(int, location);
        // Qt returns an empty text when it cannot determine a location, and that fails the check
        // too.
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::StandardLocation(location));
        QVERIFY2(insideBuildFolder(folder), qPrintable(folder));
    }
};

QTEST_GUILESS_MAIN(tst_TestEnvironment)
#include "tst_testenvironment.moc"
