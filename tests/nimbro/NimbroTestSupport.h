#pragma once
// Helpers of the Nimbro tests: the signed default configuration, signed variants of it, and
// access to the protected statistics members.

#include "ConfigSignature.h"
#include "Nimbro.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDateTime>
#include <QStandardPaths>
#include <QString>

#include <functional>

namespace NimbroTest {

inline QString defaultConfigPath()
{
    return QStringLiteral(TOVIRA_BIN_DIR "/alg_config.json");
}

inline QJsonObject defaultConfig()
{
    QFile f(defaultConfigPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// A number of the default configuration, read from the file itself.
inline double configNumber(const QString& section, const QString& key)
{
    return defaultConfig().value(section).toObject().value(key).toDouble();
}

// Sets key of section to value in a configuration object.
inline void setKey(QJsonObject& config, const QString& section, const QString& key, const QJsonValue& value)
{
    QJsonObject s = config.value(section).toObject();
    s.insert(key, value);
    config.insert(section, s);
}

// Writes config as path and signs it the way the signing tool does; false when a file cannot be written.
inline bool writeSignedConfig(const QString& path, const QJsonObject& config)
{
    const QByteArray text = QJsonDocument(config).toJson();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        return false;
    f.close();
    QFile sig(ConfigSignature::signaturePath(path));
    if (!sig.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return sig.write(ConfigSignature::digest(QString::fromUtf8(text)).toLatin1()) == 32;
}

// The library's log file of the current hour, as initialize names it with the default configuration.
inline QString logPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Logs/")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd.HH")) + QStringLiteral("--")
        + defaultConfig().value(QStringLiteral("LogFile")).toString();
}

inline QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// What the log gained since its text was `before` (the whole log when the hour has turned).
inline QString logSince(const QString& before)
{
    const QString now = readFile(logPath());
    return now.startsWith(before) ? now.mid(before.size()) : now;
}

// The protected members of Nimbro, for the tests.
class TestableNimbro : public Nimbro
{
public:
    using Nimbro::CalculateLocalSNR;
    using Nimbro::ComputeTimeBetweenEventsStat;
    using Nimbro::m_earlyTerminationActive;
    using Nimbro::m_objectMap;
    using Nimbro::m_rawSignalStats;
    using Nimbro::QuillonRawSignalStats;
    using Nimbro::RovurIriRawSignalStats;
    using Nimbro::RovurIriRawSignalStatsTS;
    using Nimbro::workingParameters;
};

} // namespace NimbroTest
