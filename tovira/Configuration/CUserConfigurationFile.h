/*
 * Holds one person's preferences, recent files and table layouts between a load and a write.
 * Getters return copies, so a changed map or list has to go back through its setter to take
 * effect. Setters work in memory, and several of them emit a signal so that open views can follow.
 * Two settings that wait for a restart exist twice, as the value in use and as the pending choice.
 */
#pragma once

#include "CConfigurationFile.h"
#include "ColumnSetting.h"
#include "FlagDataRule.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QUrl>

// The signed-in person's settings (user scope).
class CUserConfigurationFile : public CConfigurationFile
{
    Q_OBJECT

public:
    // The settings file holds the enumerator names, so renaming one makes saved values unreadable.
    // The fixed int type lets the enum carry the -1 that stands for an unknown name.
    enum DataFileName : int { UseDate = 0, UseTemplate = 1, UseDateAndTemplate = 2 };
    Q_ENUM(DataFileName)
    enum ReportColumnOption : int { AsDisplayed = 0, AllColumns = 1, AskMe = 2 };
    Q_ENUM(ReportColumnOption)

    inline static const QString reportKindExcel = QStringLiteral("Excel");
    // Has an entry for the analyte question but no stored column option.
    inline static const QString reportKindPdf = QStringLiteral("PDF");
    inline static const QString reportKindText = QStringLiteral("Text");

    // Applied when a file is added, not when the list is read.
    static constexpr int maxRecentlyOpenedFiles = 20;

    explicit CUserConfigurationFile(QObject* parent = nullptr);

    // The built-in automatic flag rules per data type.
    static FlagRuleMap builtInAutoFlagRules();
    // A connection text with any password taken out (URL user info, "Password=" or "Pwd=" items).
    static QString withoutPassword(const QString& connection);

    QList<QUrl> recentlyOpenedFiles() const { return m_recentlyOpenedFiles; }
    FlagRuleMap autoFlagRules() const { return m_autoFlagRules; }
    // The built-in rules, unaffected by loading or by setAutoFlagRules().
    FlagRuleMap defaultAutoFlagRules() const { return m_defaultAutoFlagRules; }
    // A table without a saved state gives an empty map.
    ColumnSettingMap headerState(const QString& tableName) const { return m_headerStates.value(tableName); }
    QMap<QString, ReportColumnOption> reportColumnOptions() const { return m_reportColumnOptions; }
    QMap<QString, bool> askForAnalyteSettings() const { return m_askForAnalyteSettings; }
    int decimalPlaces() const { return m_decimalPlaces; }
    int percentDecimalPlaces() const { return m_percentDecimalPlaces; }
    // The value from the last read; a choice made since then shows only in pendingDarkMode().
    bool darkMode() const { return m_darkMode; }
    bool pendingDarkMode() const { return m_pendingDarkMode; }
    bool enableNimbroLogFile() const { return m_enableNimbroLogFile; }
    bool pendingEnableNimbroLogFile() const { return m_pendingEnableNimbroLogFile; }
    bool showIconText() const { return m_showIconText; }
    bool showResultsBelowLod() const { return m_showResultsBelowLod; }
    bool showUnitsInResultsTable() const { return m_showUnitsInResultsTable; }
    bool pdfHideFlags() const { return m_pdfHideFlags; }
    bool pdfIncludeReplicates() const { return m_pdfIncludeReplicates; }
    double loDCoeff() const { return m_loDCoeff; }
    double mddCoeff() const { return m_mddCoeff; }
    int defaultLLoQRecoveryBias() const { return m_defaultLLoQRecoveryBias; }
    int defaultLLoQCVLimit() const { return m_defaultLLoQCVLimit; }
    QString connectionString() const { return m_connectionString; }
    QUrl lastUsedSaveDirectory() const { return m_lastUsedDataDirectory.adjusted(QUrl::RemoveFilename); }
    // Can be outside the enumerators when the file holds an unknown name.
    DataFileName defaultOzdName() const { return m_defaultOzdName; }
    QStringList recentlyUsedTemplates() const { return m_recentlyUsedTemplates; }
    int recentlyUsedTemplateCount() const { return m_recentlyUsedTemplateCount; }
    QByteArray reportTableState() const { return m_reportTableState; }
    bool supportLegacyFiles() const { return m_supportLegacyFiles; }

    void addRecentlyOpenedFile(const QUrl& url);
    void removeRecentlyOpenedFile(const QUrl& url);
    void clearRecentlyOpenedFiles();
    void setAutoFlagRules(const FlagRuleMap& rules);
    void setHeaderState(const QString& tableName, const ColumnSettingMap& columns);
    void setReportColumnOption(const QString& reportKind, ReportColumnOption option);
    void setAskForAnalyteSettings(const QString& reportKind, bool ask);
    void setShowIconText(bool show);
    void setShowResultsBelowLod(bool show);
    void setShowUnitsInResultsTable(bool show);
    // Takes the four values together so that a change causes one signal and not four.
    void setAnalysisParameters(int recoveryBias, int cvLimit, double loDCoeff, double mddCoeff);
    void setDarkMode(bool dark);
    void setEnableNimbroLogFile(bool enable);
    // Emits nothing, so views are not told of the change.
    void setPdfHideFlags(bool hide) { m_pdfHideFlags = hide; }
    void setPdfIncludeReplicates(bool include) { m_pdfIncludeReplicates = include; }
    // Passwords are never kept: one in the text is taken out first.
    void setConnectionString(const QString& connection);
    void setLastUsedSaveUrl(const QUrl& url);
    // Needed in addition to writeSettings(), which does not cover the pending choices.
    void storePendingRestartSettings();

    void readConfigurationSettings() override;
    void storeConfigurationSettings() override;

signals:
    void recentlyUsedTemplateAdded(QString& templateFile);
    void recentlyUsedTemplateRemoved(QString& templateFile);
    void recentlyUsedTemplateCountChanged();
    void decimalPlacesChanged(int numPlaces);
    void percentDecimalPlacesChanged(int numPlaces);
    // Emitted by the setter when the rules differ, but not by a load.
    void autoFlagRulesChanged();
    void toolbarPreferencesChanged();
    void showResultsBelowLodChanged(bool showResults);
    void showUnitsInResultsChanged(bool showUnits);
    void analysisParametersChanged();
    void recentlyOpenedFilesChanged(QList<QUrl> recentFiles);

private:
    DataFileName m_defaultOzdName = UseDate;
    QStringList m_recentlyUsedTemplates;
    int m_recentlyUsedTemplateCount = 12;
    QUrl m_lastUsedDataDirectory;
    QByteArray m_reportTableState;
    // Assigned only through setConnectionString(), which removes a password first.
    QString m_connectionString;
    bool m_supportLegacyFiles = false;
    int m_decimalPlaces = 3;
    int m_percentDecimalPlaces = 1;
    bool m_darkMode = false;
    bool m_pendingDarkMode = false;
    // Set while a pending choice waits to be stored; it keeps a reload from overwriting that
    // choice.
    bool m_darkModeChanged = false;
    // Empty until the first read, which starts from the defaults below.
    FlagRuleMap m_autoFlagRules;
    FlagRuleMap m_defaultAutoFlagRules;
    bool m_showIconText = true;
    // Column settings by table name, then by column name.
    QMap<QString, ColumnSettingMap> m_headerStates;
    bool m_enableNimbroLogFile = false;
    bool m_pendingEnableNimbroLogFile = false;
    bool m_enableNimbroLogFileChanged = false;
    // Read with whatever kinds the file holds, but written for Excel and Text only.
    QMap<QString, ReportColumnOption> m_reportColumnOptions;
    // A kind without an entry is stored as true, meaning that the question is asked.
    QMap<QString, bool> m_askForAnalyteSettings;
    bool m_pdfHideFlags = false;
    bool m_pdfIncludeReplicates = true;
    double m_mddCoeff = 2.5;
    bool m_showResultsBelowLod = false;
    bool m_showUnitsInResultsTable = false;
    int m_defaultLLoQRecoveryBias = 20;
    int m_defaultLLoQCVLimit = 20;
    QList<QUrl> m_recentlyOpenedFiles;
    double m_loDCoeff = 2.5;
};
