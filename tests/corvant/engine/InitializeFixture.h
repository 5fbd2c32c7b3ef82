/*
 * Builds the configuration and log paths and reads files back whole, with a failed open giving an
 * empty result rather than an error.
 */
#pragma once
// Paths shared by the initialisation tests, each of which runs in a fresh process.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QString>

namespace InitializeFixture {

inline QString signedConfigPath()
{
    return QStringLiteral(TOVIRA_BIN_DIR "/alg_config.json");
}

inline QString logFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Logs/");
}

inline QString hourStamp()
{
    // Local time cut to the hour: 14:59 ends in ".14", 15:00 in ".15", so stamps taken moments
    // apart can differ.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd.HH"));
}

inline QJsonObject readConfig(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Malformed JSON or a non-object root also yields an empty object.
    return QJsonDocument::fromJson(file.readAll()).object();
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace InitializeFixture
