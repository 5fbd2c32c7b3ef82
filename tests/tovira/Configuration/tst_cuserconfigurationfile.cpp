#include "CUserConfigurationFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Rules = QList<FlagDataRule>;

QSettings rawSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
        QCoreApplication::applicationName());
}

QUrl fileUrl(int n)
{
    return QUrl::fromLocalFile(QStringLiteral("/data/run%1.ozr").arg(n));
}

QVariantList urlList(const QList<QUrl>& urls)
{
    QVariantList list;
    for (const QUrl& url : urls)
        list.append(QVariant::fromValue(url));
    return list;
}

QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCUserConfigurationFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<FlagDataRule>("FlagDataRule");
        qRegisterMetaType<ColumnSetting>("ColumnSetting");
        QCoreApplication::setOrganizationName(QStringLiteral("Tavik"));
        QCoreApplication::setApplicationName(QStringLiteral("Tovira"));
        QVERIFY(m_settingsDir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    }

    void init() { QFile::remove(CUserConfigurationFile().fileName()); }

    void constructedDefaults()
    {
        CUserConfigurationFile config;
        QVERIFY(config.autoFlagRules().isEmpty());
        QCOMPARE(config.reportColumnOptions().value(QStringLiteral("Excel")), CUserConfigurationFile::AskMe);
        QCOMPARE(config.reportColumnOptions().value(QStringLiteral("Text")), CUserConfigurationFile::AskMe);
        QCOMPARE(config.reportColumnOptions().size(), 2);
    }

    void freshFile()
    {
        CUserConfigurationFile config;
        config.loadSettings();
        config.writeSettings();

        const FlagRuleMap builtIn {
            { "Luminex",
                { FlagDataRule("Count", 0, 35), FlagDataRule("Result CV", 2, 0.2),
                    FlagDataRule("Recovery", 0, 0.7), FlagDataRule("Recovery", 2, 1.3) } },
            { "RovurIRI",
                { FlagDataRule("Recovery", 0, 0.8), FlagDataRule("Recovery", 2, 1.2),
                    FlagDataRule("Noise", 0, 5) } },
            { "Generic", { FlagDataRule("Recovery", 0, 0.8), FlagDataRule("Recovery", 2, 1.2) } },
        };
        QCOMPARE(config.autoFlagRules(), builtIn);
        QCOMPARE(config.defaultAutoFlagRules(), builtIn);
        QVERIFY(config.reportColumnOptions().isEmpty());
        QVERIFY(config.askForAnalyteSettings().isEmpty());

        QCOMPARE(config.decimalPlaces(), 3);
        QCOMPARE(config.percentDecimalPlaces(), 1);
        QCOMPARE(config.recentlyUsedTemplateCount(), 12);
        QCOMPARE(config.defaultOzdName(), CUserConfigurationFile::UseDate);
        QVERIFY(!config.darkMode());
        QVERIFY(config.showIconText());
        QVERIFY(!config.enableNimbroLogFile());
        QVERIFY(!config.pdfHideFlags());
        QVERIFY(config.pdfIncludeReplicates());
        QCOMPARE(config.mddCoeff(), 2.5);
        QCOMPARE(config.loDCoeff(), 2.5);
        QVERIFY(!config.showResultsBelowLod());
        QVERIFY(!config.showUnitsInResultsTable());
        QCOMPARE(config.defaultLLoQRecoveryBias(), 20);
        QCOMPARE(config.defaultLLoQCVLimit(), 20);
        QVERIFY(config.recentlyOpenedFiles().isEmpty());
        QVERIFY(!config.lastUsedSaveDirectory().isValid());
        QVERIFY(config.connectionString().isEmpty());

        QSettings raw = rawSettings();
        raw.beginGroup("AutoFlagRules");
        QStringList groups = raw.childGroups();
        groups.sort();
        QCOMPARE(groups, (QStringList { "Generic", "Luminex", "RovurIRI" }));
        raw.endGroup();
        QCOMPARE(raw.value("ReportColumnOptions/Excel").toString(), QStringLiteral("AskMe"));
        QCOMPARE(raw.value("ReportColumnOptions/Text").toString(), QStringLiteral("AskMe"));
        QCOMPARE(raw.value("AskForAnalyteSettings/Excel").toBool(), true);
        QCOMPARE(raw.value("AskForAnalyteSettings/PDF").toBool(), true);
        QCOMPARE(raw.value("DefaultOzdName").toString(), QStringLiteral("UseDate"));
        QVERIFY(!raw.contains("DarkMode"));
        QVERIFY(!raw.contains("EnableNimbroLogFile"));

        CUserConfigurationFile reloaded;
        reloaded.loadSettings();
        QCOMPARE(reloaded.autoFlagRules(), builtIn);
        QCOMPARE(reloaded.reportColumnOptions().value("Text"), CUserConfigurationFile::AskMe);
        QCOMPARE(reloaded.askForAnalyteSettings().value("PDF"), true);
    }

    void valuesRoundTrip()
    {
        ColumnSetting sorted;
        sorted.setVisualIndex(2);
        sorted.setSortSection(true);
        sorted.setSortOrder(Qt::DescendingOrder);
        ColumnSetting hidden;
        hidden.setHidden(true);
        hidden.setVisualIndex(5);
        const ColumnSettingMap columns { { "Result", sorted }, { "RP/sec", hidden },
            { "Avg Ph/DE", sorted } };
        FlagRuleMap rules = CUserConfigurationFile::builtInAutoFlagRules();
        rules["Custom"] = { FlagDataRule("SNR", 1, 3.5, false) };
        const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/data/exports/"));
        {
            CUserConfigurationFile config;
            config.loadSettings();
            config.setHeaderState("rawDataTable", columns);
            config.setAutoFlagRules(rules);
            config.setReportColumnOption(
                CUserConfigurationFile::reportKindExcel, CUserConfigurationFile::AllColumns);
            config.setAskForAnalyteSettings(CUserConfigurationFile::reportKindPdf, false);
            config.setShowIconText(false);
            config.setShowResultsBelowLod(true);
            config.setShowUnitsInResultsTable(true);
            config.setAnalysisParameters(15, 25, 3.0, 2.0);
            config.setPdfHideFlags(true);
            config.setPdfIncludeReplicates(false);
            config.setConnectionString(QStringLiteral("server.example.com:8443"));
            config.setLastUsedSaveUrl(folder);
            config.addRecentlyOpenedFile(fileUrl(1));
            config.addRecentlyOpenedFile(fileUrl(2));
            config.writeSettings();
        }
        CUserConfigurationFile config;
        config.loadSettings();
        QCOMPARE(config.headerState("rawDataTable"), columns);
        QVERIFY(config.headerState("other").isEmpty());
        QCOMPARE(config.autoFlagRules(), rules);
        QCOMPARE(config.reportColumnOptions().value("Excel"), CUserConfigurationFile::AllColumns);
        QCOMPARE(config.reportColumnOptions().value("Text"), CUserConfigurationFile::AskMe);
        QCOMPARE(config.askForAnalyteSettings().value("PDF"), false);
        QCOMPARE(config.askForAnalyteSettings().value("Excel"), true);
        QVERIFY(!config.showIconText());
        QVERIFY(config.showResultsBelowLod());
        QVERIFY(config.showUnitsInResultsTable());
        QCOMPARE(config.defaultLLoQRecoveryBias(), 15);
        QCOMPARE(config.defaultLLoQCVLimit(), 25);
        QCOMPARE(config.loDCoeff(), 3.0);
        QCOMPARE(config.mddCoeff(), 2.0);
        QVERIFY(config.pdfHideFlags());
        QVERIFY(!config.pdfIncludeReplicates());
        QCOMPARE(config.connectionString(), QStringLiteral("server.example.com:8443"));
        QCOMPARE(config.lastUsedSaveDirectory(), folder);
        QCOMPARE(config.recentlyOpenedFiles(), (QList<QUrl> { fileUrl(2), fileUrl(1) }));
    }

    void recentFiles()
    {
        CUserConfigurationFile config;
        config.loadSettings();
        QSignalSpy changed(&config, &CUserConfigurationFile::recentlyOpenedFilesChanged);
        config.addRecentlyOpenedFile(fileUrl(1));
        config.addRecentlyOpenedFile(fileUrl(2));
        config.addRecentlyOpenedFile(fileUrl(1));
        QCOMPARE(config.recentlyOpenedFiles(), (QList<QUrl> { fileUrl(1), fileUrl(2) }));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(changed.last().first().value<QList<QUrl>>(), config.recentlyOpenedFiles());

        for (int n = 3; n <= 21; ++n)
            config.addRecentlyOpenedFile(fileUrl(n));
        QCOMPARE(config.recentlyOpenedFiles().size(), CUserConfigurationFile::maxRecentlyOpenedFiles);
        QCOMPARE(config.recentlyOpenedFiles().first(), fileUrl(21));
        QVERIFY(!config.recentlyOpenedFiles().contains(fileUrl(2)));
        QCOMPARE(config.recentlyOpenedFiles().last(), fileUrl(1));

        config.removeRecentlyOpenedFile(fileUrl(999));
        QCOMPARE(config.recentlyOpenedFiles().size(), 20);
        config.clearRecentlyOpenedFiles();
        QVERIFY(config.recentlyOpenedFiles().isEmpty());
        QCOMPARE(changed.count(), 3 + 19 + 2);
    }

    void storedRecentFilesLoadWholeAndAreCutAtTheNextAddition()
    {
        QList<QUrl> stored;
        for (int n = 0; n < 25; ++n)
            stored.append(fileUrl(n));
        stored.insert(3, fileUrl(7)); // a duplicate, loaded too
        rawSettings().setValue("RecentlyOpenedFiles", urlList(stored));

        CUserConfigurationFile config;
        config.loadSettings();
        QCOMPARE(config.recentlyOpenedFiles(), stored);

        config.removeRecentlyOpenedFile(fileUrl(7));
        QCOMPARE(config.recentlyOpenedFiles().count(fileUrl(7)), 1);
        QCOMPARE(config.recentlyOpenedFiles().indexOf(fileUrl(7)), 7);

        config.addRecentlyOpenedFile(fileUrl(100));
        QCOMPARE(config.recentlyOpenedFiles().size(), 20);
        QCOMPARE(config.recentlyOpenedFiles().first(), fileUrl(100));
        QCOMPARE(config.recentlyOpenedFiles().last(), fileUrl(18));
    }

    void storedRuleGroups()
    {
        {
            QSettings raw = rawSettings();
            raw.setValue("AutoFlagRules/Luminex/rules",
                QVariantList { QVariant::fromValue(FlagDataRule("MFI", 3, 100)) });
            raw.setValue("AutoFlagRules/Custom/rules",
                QVariantList {
                    QVariant::fromValue(FlagDataRule("SNR", 0, 3)), QStringLiteral("not a rule") });
            raw.setValue("AutoFlagRules/Empty/other", 1);
        }
        CUserConfigurationFile config;
        config.loadSettings();
        const FlagRuleMap rules = config.autoFlagRules();
        QCOMPARE(rules.value("Luminex"), (Rules { FlagDataRule("MFI", 3, 100) }));
        QCOMPARE(rules.value("Custom"),
            (Rules { FlagDataRule("SNR", 0, 3), FlagDataRule("Recovery", 0, 0.7, true) }));
        QVERIFY(rules.contains("Empty"));
        QVERIFY(rules.value("Empty").isEmpty());
        QCOMPARE(rules.value("Generic"), config.defaultAutoFlagRules().value("Generic"));
        QCOMPARE(config.defaultAutoFlagRules().value("Luminex").size(), 4);
    }

    void setAutoFlagRulesSignalsOnlyChanges()
    {
        CUserConfigurationFile config;
        config.loadSettings();
        QSignalSpy changed(&config, &CUserConfigurationFile::autoFlagRulesChanged);
        FlagRuleMap rules = config.autoFlagRules();
        config.setAutoFlagRules(rules);
        QCOMPARE(changed.count(), 0);
        rules["Generic"][0].setRuleSymbol(QStringLiteral("less"));
        config.setAutoFlagRules(rules);
        QCOMPARE(changed.count(), 1);
        rules["Generic"][0].setLimit(0.8 + 1e-15);
        config.setAutoFlagRules(rules);
        QCOMPARE(changed.count(), 1);
    }

    void analysisParameters_data()
    {
        QTest::addColumn<int>("bias");
        QTest::addColumn<int>("cv");
        QTest::addColumn<double>("lod");
        QTest::addColumn<double>("mdd");
        QTest::addColumn<int>("expectedSignals");
        QTest::newRow("present values") << 20 << 20 << 2.5 << 2.5 << 0;
        QTest::newRow("LoD only") << 20 << 20 << 3.0 << 2.5 << 1;
        QTest::newRow("CV only") << 20 << 30 << 2.5 << 2.5 << 1;
        QTest::newRow("all") << 10 << 10 << 1.0 << 1.0 << 1;
    }
    void analysisParameters()
    {
        QFETCH(int, bias);
        QFETCH(int, cv);
        QFETCH(double, lod);
        QFETCH(double, mdd);
        QFETCH(int, expectedSignals);
        CUserConfigurationFile config;
        config.loadSettings();
        QSignalSpy changed(&config, &CUserConfigurationFile::analysisParametersChanged);
        config.setAnalysisParameters(bias, cv, lod, mdd);
        QCOMPARE(changed.count(), expectedSignals);
        QCOMPARE(config.loDCoeff(), lod);
        QCOMPARE(config.defaultLLoQCVLimit(), cv);
    }

    void viewPreferenceSignals()
    {
        CUserConfigurationFile config;
        config.loadSettings();
        QSignalSpy toolbar(&config, &CUserConfigurationFile::toolbarPreferencesChanged);
        QSignalSpy belowLod(&config, &CUserConfigurationFile::showResultsBelowLodChanged);
        QSignalSpy units(&config, &CUserConfigurationFile::showUnitsInResultsChanged);
        config.setShowIconText(true);
        config.setShowIconText(true);
        QCOMPARE(toolbar.count(), 2);
        config.setShowResultsBelowLod(false);
        QCOMPARE(belowLod.count(), 0);
        config.setShowResultsBelowLod(true);
        QCOMPARE(belowLod.count(), 1);
        QCOMPARE(belowLod.first().first().toBool(), true);
        config.setShowUnitsInResultsTable(true);
        config.setShowUnitsInResultsTable(true);
        QCOMPARE(units.count(), 1);
    }

    void restartSettingsWaitForTheNextStart()
    {
        CUserConfigurationFile config;
        config.loadSettings();
        config.setDarkMode(true);
        config.setEnableNimbroLogFile(true);
        QVERIFY(config.pendingDarkMode());
        config.loadSettings();
        QVERIFY(config.pendingDarkMode());
        QVERIFY(!config.darkMode());
        config.writeSettings();
        QVERIFY(!rawSettings().contains("DarkMode"));

        config.storePendingRestartSettings();
        QCOMPARE(rawSettings().value("DarkMode").toBool(), true);
        QCOMPARE(rawSettings().value("EnableNimbroLogFile").toBool(), true);
        QVERIFY(!config.darkMode());

        CUserConfigurationFile nextStart;
        nextStart.loadSettings();
        QVERIFY(nextStart.darkMode());
        QVERIFY(nextStart.pendingDarkMode());
        QVERIFY(nextStart.enableNimbroLogFile());

        // Choosing the value in effect again marks nothing, so nothing is written.
        nextStart.setDarkMode(true);
        rawSettings().setValue("DarkMode", false);
        nextStart.storePendingRestartSettings();
        QCOMPARE(rawSettings().value("DarkMode").toBool(), false);
    }

    void lastUsedFolder()
    {
        rawSettings().setValue(
            "LastUsedDataDirectory", QUrl::fromLocalFile(QStringLiteral("/data/my exports")));
        CUserConfigurationFile config;
        config.loadSettings();
        QCOMPARE(config.lastUsedSaveDirectory(), QUrl::fromLocalFile(QStringLiteral("/data/my exports/")));

        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("setLastUsedSaveUrl.* Invalid Url: $")));
        config.setLastUsedSaveUrl(QUrl());
        QCOMPARE(config.lastUsedSaveDirectory(), QUrl::fromLocalFile(QStringLiteral("/data/my exports/")));

        const QUrl saved
            = QUrl::fromLocalFile(QStringLiteral("/data/run.tovira")).adjusted(QUrl::RemoveFilename);
        config.setLastUsedSaveUrl(saved);
        QCOMPARE(config.lastUsedSaveDirectory(), QUrl::fromLocalFile(QStringLiteral("/data/")));
    }

    void enumeratorNames_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("written");
        QTest::newRow("as displayed") << "AsDisplayed" << 0 << "AsDisplayed";
        QTest::newRow("all columns") << "AllColumns" << 1 << "AllColumns";
        QTest::newRow("not a name") << "Everything" << -1 << "";
        QTest::newRow("number") << "1" << -1 << "";
    }
    void enumeratorNames()
    {
        QFETCH(QString, stored);
        QFETCH(int, option);
        QFETCH(QString, written);
        rawSettings().setValue("ReportColumnOptions/Excel", stored);
        rawSettings().setValue("DefaultOzdName", stored == "AllColumns" ? "UseTemplate" : stored);
        CUserConfigurationFile config;
        config.loadSettings();
        QCOMPARE(int(config.reportColumnOptions().value("Excel")), option);
        QCOMPARE(int(config.defaultOzdName()), stored == "AllColumns" ? 1 : -1);
        config.writeSettings();
        QCOMPARE(rawSettings().value("ReportColumnOptions/Excel").toString(), written);
    }

    void connectionStringsNeverKeepPasswords_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("kept");
        QTest::newRow("plain host") << "server.example.com:8443"
                                    << "server.example.com:8443";
        QTest::newRow("url with user info") << "https://lab:s3cr3t@server.example.com/api"
                                            << "https://lab@server.example.com/api";
        QTest::newRow("url with password query") << "https://server.example.com/api?user=lab&password=s3cr3t"
                                                 << "https://server.example.com/api?user=lab";
        QTest::newRow("key value pairs") << "Server=db1;User Id=lab;Password=s3cr3t;Timeout=5"
                                         << "Server=db1;User Id=lab;Timeout=5";
        QTest::newRow("pwd key, spaced, any case") << "Server=db1; PWD = s3cr3t"
                                                   << "Server=db1";
        QTest::newRow("password word in a value") << "Server=passwordless"
                                                  << "Server=passwordless";
    }
    void connectionStringsNeverKeepPasswords()
    {
        QFETCH(QString, given);
        QFETCH(QString, kept);
        CUserConfigurationFile config;
        config.loadSettings();
        if (given != kept)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("password was removed")));
        config.setConnectionString(given);
        QCOMPARE(config.connectionString(), kept);
        config.writeSettings();
        QVERIFY(!fileText(config.fileName()).contains("s3cr3t"));
    }

    void storedPasswordIsScrubbedOnLoad()
    {
        rawSettings().setValue("ConnectionString", "Server=db1;Password=s3cr3t");
        QVERIFY(fileText(CUserConfigurationFile().fileName()).contains("s3cr3t"));
        CUserConfigurationFile config;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("password was removed")));
        config.loadSettings();
        config.writeSettings();
        QCOMPARE(config.connectionString(), QStringLiteral("Server=db1"));
        QVERIFY(!fileText(config.fileName()).contains("s3cr3t"));
    }

    void unconvertibleHeaderStateReadsAsDefault()
    {
        rawSettings().setValue("HeaderStates/resultsTable/Result", QStringLiteral("garbage"));
        CUserConfigurationFile config;
        config.setHeaderState("kept", { { "Column", ColumnSetting() } });
        config.loadSettings();
        QCOMPARE(config.headerState("resultsTable").value("Result"), ColumnSetting());
        QCOMPARE(config.headerState("resultsTable").size(), 1);
        QCOMPARE(config.headerState("kept").size(), 1);
    }

private:
    QTemporaryDir m_settingsDir;
};

QTEST_MAIN(TestCUserConfigurationFile)
#include "tst_cuserconfigurationfile.moc"
