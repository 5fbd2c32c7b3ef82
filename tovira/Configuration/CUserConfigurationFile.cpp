/*
 * Loads and stores one person's settings and tells listeners when some of them change. Setters
 * alter memory, and storeConfigurationSettings() copies the members to QSettings under the keys
 * that readConfigurationSettings() uses, so the two must be changed together. Dark mode and the
 * Nimbro log take another path: their setters fill pending values, which only
 * storePendingRestartSettings() writes and a later read puts into use. Reading assigns members
 * directly and emits no change signal.
 */
#include "CUserConfigurationFile.h"

#include <QDebug>
#include <QMetaEnum>
#include <QUrlQuery>

namespace {

// These names are shared by the read and write code; changing one cuts off the values already
// saved under it.
const QString autoFlagRulesGroup = QStringLiteral("AutoFlagRules");
const QString rulesKey = QStringLiteral("rules");
const QString headerStatesGroup = QStringLiteral("HeaderStates");
const QString reportColumnOptionsGroup = QStringLiteral("ReportColumnOptions");
const QString askForAnalyteSettingsGroup = QStringLiteral("AskForAnalyteSettings");
const QString darkModeKey = QStringLiteral("DarkMode");
const QString nimbroLogKey = QStringLiteral("EnableNimbroLogFile");

// An unknown name gives -1, which is no declared enumerator, so code that switches on the result
// needs to allow for it.
template <typename Enum> Enum enumFromName(const QString& name)
{
    bool ok = false;
    const int value = QMetaEnum::fromType<Enum>().keyToValue(name.toLatin1().constData(), &ok);
    return Enum(ok ? value : -1);
}

// A value without an enumerator, such as the -1 from enumFromName(), gives a null string.
template <typename Enum> QString enumName(Enum value)
{
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(int(value)));
}

// Trims and ignores case, so " PWD " counts as a password key while "PwdHint" does not.
bool isPasswordItem(const QString& key)
{
    const QString name = key.trimmed();
    return name.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Only the defaults are filled here; m_autoFlagRules stays empty until the settings are read.
CUserConfigurationFile::CUserConfigurationFile(QObject* parent)
    : CConfigurationFile(parent, QCoreApplication::applicationName(), QSettings::UserScope)
    , m_defaultAutoFlagRules(builtInAutoFlagRules())
{
    m_reportColumnOptions.insert(reportKindExcel, AskMe);
    m_reportColumnOptions.insert(reportKindText, AskMe);
}

FlagRuleMap CUserConfigurationFile::builtInAutoFlagRules()
{
    // Recovery gets two rules per data type because a rule holds a single comparison: for Luminex,
    // 0.65 meets the lower one and 1.4 the upper one, while 1.0 meets neither.
    const QString recovery = QStringLiteral("Recovery");
    FlagRuleMap rules;
    rules.insert(QStringLiteral("Luminex"),
        { FlagDataRule(QStringLiteral("Count"), FlagDataRule::LessThan, 35),
            FlagDataRule(QStringLiteral("Result CV"), FlagDataRule::GreaterThan, 0.2),
            FlagDataRule(recovery, FlagDataRule::LessThan, 0.7),
            FlagDataRule(recovery, FlagDataRule::GreaterThan, 1.3) });
    rules.insert(QStringLiteral("RovurIRI"),
        { FlagDataRule(recovery, FlagDataRule::LessThan, 0.8),
            FlagDataRule(recovery, FlagDataRule::GreaterThan, 1.2),
            FlagDataRule(QStringLiteral("Noise"), FlagDataRule::LessThan, 5) });
    rules.insert(QStringLiteral("Generic"),
        { FlagDataRule(recovery, FlagDataRule::LessThan, 0.8),
            FlagDataRule(recovery, FlagDataRule::GreaterThan, 1.2) });
    return rules;
}

// Tries the text as a URL first, then as items separated by semicolons. Text with nothing to
// remove comes back exactly as given, which setConnectionString() relies on to tell whether a
// password was found.
QString CUserConfigurationFile::withoutPassword(const QString& connection)
{
    QString result = connection;
    if (connection.contains(QLatin1String("://"))) {
        QUrl url(connection, QUrl::TolerantMode);
        if (url.isValid()) {
            bool changed = !url.password().isEmpty();
            url.setPassword(QString());
            QUrlQuery query(url);
            // queryItems() returns a separate list, so removing from the query inside the loop
            // does not disturb the iteration.
            for (const auto& item : query.queryItems()) {
                if (isPasswordItem(item.first)) {
                    query.removeAllQueryItems(item.first);
                    changed = true;
                }
            }
            // The URL is rebuilt only after a removal, because toString() may spell an untouched
            // address differently from the input.
            if (changed) {
                url.setQuery(query);
                result = url.toString();
            }
            return result;
        }
    }
    // Also reached by text with "://" that is not a valid URL. Without "=" there can be no key and
    // value to remove.
    if (!connection.contains(QLatin1Char('=')))
        return result;
    QStringList kept;
    bool changed = false;
    for (const QString& item : connection.split(QLatin1Char(';'))) {
        // section() returns the whole item when it has no "=", so the second test keeps a bare
        // word "password" that carries no value. "Server=a;PWD=b;Db=c" becomes "Server=a;Db=c".
        if (isPasswordItem(item.section(QLatin1Char('='), 0, 0)) && item.contains(QLatin1Char('='))) {
            changed = true;
            continue;
        }
        kept.append(item);
    }
    return changed ? kept.join(QLatin1Char(';')) : result;
}

void CUserConfigurationFile::addRecentlyOpenedFile(const QUrl& url)
{
    // Taking the URL out first moves a file opened again to the front instead of listing it twice.
    m_recentlyOpenedFiles.removeOne(url);
    m_recentlyOpenedFiles.prepend(url);
    // A loop and not a single removal, because a list read from the file is not shortened on load
    // and may be longer by more than one.
    while (m_recentlyOpenedFiles.size() > maxRecentlyOpenedFiles)
        m_recentlyOpenedFiles.removeLast();
    emit recentlyOpenedFilesChanged(m_recentlyOpenedFiles);
}

// The signal goes out even if the URL was not in the list.
void CUserConfigurationFile::removeRecentlyOpenedFile(const QUrl& url)
{
    m_recentlyOpenedFiles.removeOne(url);
    emit recentlyOpenedFilesChanged(m_recentlyOpenedFiles);
}

void CUserConfigurationFile::clearRecentlyOpenedFiles()
{
    m_recentlyOpenedFiles.clear();
    emit recentlyOpenedFilesChanged(m_recentlyOpenedFiles);
}

// Replaces the rules of all data types at once. A type left out keeps its old entry in the file,
// which a later read brings back; a type given with an empty list is stored and read back as
// having no rules.
void CUserConfigurationFile::setAutoFlagRules(const FlagRuleMap& rules)
{
    if (rules == m_autoFlagRules)
        return;
    m_autoFlagRules = rules;
    emit autoFlagRulesChanged();
}

// Replaces the columns of this table in memory; nothing reaches the settings until the next store.
void CUserConfigurationFile::setHeaderState(const QString& tableName, const ColumnSettingMap& columns)
{
    m_headerStates.insert(tableName, columns);
}

// Any kind is accepted, but only Excel and Text are stored; another kind lasts until the next read
// clears the map.
void CUserConfigurationFile::setReportColumnOption(const QString& reportKind, ReportColumnOption option)
{
    m_reportColumnOptions.insert(reportKind, option);
}

void CUserConfigurationFile::setAskForAnalyteSettings(const QString& reportKind, bool ask)
{
    m_askForAnalyteSettings.insert(reportKind, ask);
}

// Emits on each call, even when the value stays the same, unlike the two setters that follow.
void CUserConfigurationFile::setShowIconText(bool show)
{
    m_showIconText = show;
    emit toolbarPreferencesChanged();
}

void CUserConfigurationFile::setShowResultsBelowLod(bool show)
{
    if (m_showResultsBelowLod == show)
        return;
    m_showResultsBelowLod = show;
    emit showResultsBelowLodChanged(show);
}

void CUserConfigurationFile::setShowUnitsInResultsTable(bool show)
{
    if (m_showUnitsInResultsTable == show)
        return;
    m_showUnitsInResultsTable = show;
    emit showUnitsInResultsChanged(show);
}

void CUserConfigurationFile::setAnalysisParameters(
    int recoveryBias, int cvLimit, double loDCoeff, double mddCoeff)
{
    // All four values are compared before any is assigned, so listeners get one signal per real
    // change and see a complete set. The doubles are compared exactly: 20, 20, 2.5 and 2.5 on a
    // fresh object emit nothing.
    if (recoveryBias == m_defaultLLoQRecoveryBias && cvLimit == m_defaultLLoQCVLimit && loDCoeff == m_loDCoeff
        && mddCoeff == m_mddCoeff)
        return;
    m_defaultLLoQRecoveryBias = recoveryBias;
    m_defaultLLoQCVLimit = cvLimit;
    m_loDCoeff = loDCoeff;
    m_mddCoeff = mddCoeff;
    emit analysisParametersChanged();
}

// darkMode() keeps its old value; only the pending one changes. The changed flag stays set when
// the choice is turned back, so false, true, false still writes false at the next store of pending
// settings.
void CUserConfigurationFile::setDarkMode(bool dark)
{
    if (dark != m_pendingDarkMode)
        m_darkModeChanged = true;
    m_pendingDarkMode = dark;
}

void CUserConfigurationFile::setEnableNimbroLogFile(bool enable)
{
    if (enable != m_pendingEnableNimbroLogFile)
        m_enableNimbroLogFileChanged = true;
    m_pendingEnableNimbroLogFile = enable;
}

// The warning leaves out the text itself, so the password does not end up in the log.
void CUserConfigurationFile::setConnectionString(const QString& connection)
{
    m_connectionString = withoutPassword(connection);
    if (m_connectionString != connection)
        qWarning() << "A password was removed from the connection string; passwords are not stored";
}

void CUserConfigurationFile::setLastUsedSaveUrl(const QUrl& url)
{
    // An invalid URL is refused and the earlier one stays in use.
    if (!url.isValid()) {
        qWarning().noquote() << QString::fromLatin1(Q_FUNC_INFO) + QStringLiteral(" Invalid Url: ")
                + url.toString();
        return;
    }
    if (url != m_lastUsedDataDirectory)
        m_lastUsedDataDirectory = url;
}

// Writes only choices that were changed and clears their flags, which lets the next read take the
// pending values from the file again. The values in use do not change here.
void CUserConfigurationFile::storePendingRestartSettings()
{
    if (m_darkModeChanged) {
        settings()->setValue(darkModeKey, m_pendingDarkMode);
        m_darkModeChanged = false;
    }
    if (m_enableNimbroLogFileChanged) {
        settings()->setValue(nimbroLogKey, m_pendingEnableNimbroLogFile);
        m_enableNimbroLogFileChanged = false;
    }
    settings()->sync();
}

// The fallbacks are fixed values rather than the current members, so reading discards changes that
// were not stored. They repeat the initial values in the class and should be kept equal to them.
void CUserConfigurationFile::readConfigurationSettings()
{
    QSettings* s = settings();
    // Kinds absent from the file are then absent from the map too, including the two set in the
    // constructor.
    m_reportColumnOptions.clear();

    m_recentlyUsedTemplateCount = s->value(QStringLiteral("RecentlyUsedTemplateCount"), 12).toInt();
    m_recentlyUsedTemplates = s->value(QStringLiteral("RecentlyUsedTemplates"), QStringList()).toStringList();

    m_lastUsedDataDirectory = s->value(QStringLiteral("LastUsedDataDirectory"), QUrl()).toUrl();
    if (m_lastUsedDataDirectory.isValid()) {
        // Decoded on reading and set again in decoded mode, so a percent sign in a folder name is
        // taken literally and not as the start of an escape.
        const QString path = m_lastUsedDataDirectory.path(QUrl::FullyDecoded);
        // A folder URL must end in "/" so that removing the file name keeps the folder.
        if (!path.endsWith(QLatin1Char('/')))
            m_lastUsedDataDirectory.setPath(path + QLatin1Char('/'), QUrl::DecodedMode);
    }

    m_reportTableState = s->value(QStringLiteral("ReportTableState"), QByteArray()).toByteArray();
    m_defaultOzdName = enumFromName<DataFileName>(
        s->value(QStringLiteral("DefaultOzdName"), QStringLiteral("UseDate")).toString());

    const QString storedConnection = s->value(QStringLiteral("ConnectionString"), QString()).toString();
    // Goes through the setter so that a password already in the file is dropped from memory; the
    // store that follows in loadSettings() then replaces the entry.
    setConnectionString(storedConnection);
    m_supportLegacyFiles = s->value(QStringLiteral("SupportLegacyFiles"), false).toBool();
    m_decimalPlaces = s->value(QStringLiteral("DecimalPlaces"), 3).toInt();
    m_percentDecimalPlaces = s->value(QStringLiteral("PercentDecimalPlaces"), 1).toInt();
    m_darkMode = s->value(darkModeKey, false).toBool();
    m_showIconText = s->value(QStringLiteral("ShowIconText"), true).toBool();

    // Starts from the built-in rules, so a data type without an entry in the file keeps its
    // defaults.
    m_autoFlagRules = m_defaultAutoFlagRules;
    // Each beginGroup() needs its endGroup(), or the keys after it would be looked up inside this
    // group.
    s->beginGroup(autoFlagRulesGroup);
    for (const QString& dataType : s->childGroups()) {
        QList<FlagDataRule>& rules = m_autoFlagRules[dataType];
        // The stored list replaces the defaults of its type instead of adding to them, so an empty
        // stored list means no rules.
        rules.clear();
        const QVariantList stored = s->value(dataType + QLatin1Char('/') + rulesKey).toList();
        for (const QVariant& element : stored) {
            // An element of another type becomes a default rule, which keeps the number and order
            // of the rules.
            rules.append(element.metaType() == QMetaType::fromType<FlagDataRule>()
                    ? element.value<FlagDataRule>()
                    : FlagDataRule());
        }
    }
    s->endGroup();

    s->beginGroup(headerStatesGroup);
    for (const QString& table : s->childGroups()) {
        s->beginGroup(table);
        // The map is not cleared first: tables and columns known only in memory survive a read,
        // and those in the file overwrite theirs.
        ColumnSettingMap& columns = m_headerStates[table];
        // allKeys, not childKeys: a column name such as "RP/sec" is stored as a nested key.
        for (const QString& column : s->allKeys()) {
            const QVariant stored = s->value(column);
            columns.insert(column,
                stored.metaType() == QMetaType::fromType<ColumnSetting>() ? stored.value<ColumnSetting>()
                                                                          : ColumnSetting());
        }
        s->endGroup();
    }
    s->endGroup();

    m_enableNimbroLogFile = s->value(nimbroLogKey, false).toBool();

    s->beginGroup(reportColumnOptionsGroup);
    for (const QString& kind : s->childKeys())
        m_reportColumnOptions.insert(kind, enumFromName<ReportColumnOption>(s->value(kind).toString()));
    s->endGroup();

    // The installation's settings use the same key. In user scope QSettings falls back to the
    // system-wide file of the same organization and application, so a person without an own value
    // can get that one.
    m_pdfHideFlags = s->value(QStringLiteral("PdfHideFlags"), false).toBool();
    m_pdfIncludeReplicates = s->value(QStringLiteral("PdfIncludeReplicates"), true).toBool();
    m_mddCoeff = s->value(QStringLiteral("MDDCoeff"), 2.5).toDouble();
    m_loDCoeff = s->value(QStringLiteral("LoDCoeff"), 2.5).toDouble();

    // A choice not yet stored survives a reload; otherwise the pending value follows the file.
    if (!m_darkModeChanged)
        m_pendingDarkMode = m_darkMode;
    if (!m_enableNimbroLogFileChanged)
        m_pendingEnableNimbroLogFile = m_enableNimbroLogFile;

    s->beginGroup(askForAnalyteSettingsGroup);
    for (const QString& kind : s->childKeys())
        m_askForAnalyteSettings.insert(kind, s->value(kind, true).toBool());
    s->endGroup();

    m_showResultsBelowLod = s->value(QStringLiteral("ShowResultsBelowLod"), false).toBool();
    m_showUnitsInResultsTable = s->value(QStringLiteral("ShowUnitsInResultsTable"), false).toBool();
    m_defaultLLoQRecoveryBias = s->value(QStringLiteral("DefaultLLoQRecoveryBias"), 20).toInt();
    m_defaultLLoQCVLimit = s->value(QStringLiteral("DefaultLLoQCVLimit"), 20).toInt();

    m_recentlyOpenedFiles.clear();
    const QVariant recent = s->value(QStringLiteral("RecentlyOpenedFiles"));
    // Accepts a list of URLs or of plain strings. A missing key or any other type leaves the list
    // empty.
    if (recent.metaType() == QMetaType::fromType<QVariantList>()
        || recent.metaType() == QMetaType::fromType<QStringList>()) {
        for (const QVariant& element : recent.toList()) {
            if (element.canConvert<QUrl>())
                m_recentlyOpenedFiles.append(element.toUrl());
        }
    }
}

// Leaves out dark mode and the Nimbro log, whose values in use may differ from pending ones that
// storePendingRestartSettings() writes.
void CUserConfigurationFile::storeConfigurationSettings()
{
    qDebug().nospace().noquote()
        << "CUserConfigurationFile::storeConfigurationSettings - m_recentlyUsedTemplates:  "
        << m_recentlyUsedTemplates;
    QSettings* s = settings();
    s->setValue(QStringLiteral("RecentlyUsedTemplateCount"), m_recentlyUsedTemplateCount);
    s->setValue(QStringLiteral("RecentlyUsedTemplates"), m_recentlyUsedTemplates);
    s->setValue(QStringLiteral("LastUsedDataDirectory"), m_lastUsedDataDirectory);
    s->setValue(QStringLiteral("ReportTableState"), m_reportTableState);
    // Stored by name, unlike the run order of the installation, so the numbers may change but the
    // names may not.
    s->setValue(QStringLiteral("DefaultOzdName"), enumName(m_defaultOzdName));
    s->setValue(QStringLiteral("ConnectionString"), m_connectionString);
    s->setValue(QStringLiteral("SupportLegacyFiles"), m_supportLegacyFiles);
    s->setValue(QStringLiteral("DecimalPlaces"), m_decimalPlaces);
    s->setValue(QStringLiteral("PercentDecimalPlaces"), m_percentDecimalPlaces);
    s->setValue(QStringLiteral("ShowIconText"), m_showIconText);

    s->beginGroup(autoFlagRulesGroup);
    for (auto it = m_autoFlagRules.cbegin(); it != m_autoFlagRules.cend(); ++it) {
        // An empty type would put the rules directly under the group, where the read, which goes
        // through child groups, does not find them.
        if (it.key().isEmpty())
            continue;
        QVariantList rules;
        rules.reserve(it.value().size());
        for (const FlagDataRule& rule : it.value())
            rules.append(QVariant::fromValue(rule));
        s->setValue(it.key() + QLatin1Char('/') + rulesKey, rules);
    }
    s->endGroup();

    s->beginGroup(headerStatesGroup);
    for (auto table = m_headerStates.cbegin(); table != m_headerStates.cend(); ++table) {
        // An empty name would turn the key into its own group and corrupt the table.
        if (table.key().isEmpty())
            continue;
        s->beginGroup(table.key());
        for (auto column = table.value().cbegin(); column != table.value().cend(); ++column) {
            // QSettings does not accept an empty key, so a column without a name is not stored.
            if (!column.key().isEmpty())
                s->setValue(column.key(), QVariant::fromValue(column.value()));
        }
        s->endGroup();
    }
    s->endGroup();

    s->beginGroup(reportColumnOptionsGroup);
    // A kind missing from the map is written as AskMe, which fills in the entries on a first load.
    for (const QString& kind : { reportKindExcel, reportKindText })
        s->setValue(kind, enumName(m_reportColumnOptions.value(kind, AskMe)));
    s->endGroup();

    s->setValue(QStringLiteral("PdfHideFlags"), m_pdfHideFlags);
    s->setValue(QStringLiteral("PdfIncludeReplicates"), m_pdfIncludeReplicates);

    s->beginGroup(askForAnalyteSettingsGroup);
    // The kinds here are Excel and PDF, not Excel and Text as above; a missing one counts as true.
    for (const QString& kind : { reportKindExcel, reportKindPdf })
        s->setValue(kind, m_askForAnalyteSettings.value(kind, true));
    s->endGroup();

    s->setValue(QStringLiteral("ShowResultsBelowLod"), m_showResultsBelowLod);
    s->setValue(QStringLiteral("ShowUnitsInResultsTable"), m_showUnitsInResultsTable);
    s->setValue(QStringLiteral("DefaultLLoQRecoveryBias"), m_defaultLLoQRecoveryBias);
    s->setValue(QStringLiteral("DefaultLLoQCVLimit"), m_defaultLLoQCVLimit);
    s->setValue(QStringLiteral("MDDCoeff"), m_mddCoeff);
    s->setValue(QStringLiteral("LoDCoeff"), m_loDCoeff);

    // Wrapped as a list of variants because the read checks for a list type before it takes the
    // entries.
    QVariantList recent;
    recent.reserve(m_recentlyOpenedFiles.size());
    for (const QUrl& url : m_recentlyOpenedFiles)
        recent.append(QVariant::fromValue(url));
    s->setValue(QStringLiteral("RecentlyOpenedFiles"), recent);
}
