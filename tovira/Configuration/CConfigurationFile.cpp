/*
 * Runs the load and write sequences over one INI QSettings object, while derived classes supply
 * the keys by overriding the read and store steps, which do nothing here.
 */
#include "CConfigurationFile.h"

#include <QDebug>
#include <QFileInfo>

CConfigurationFile::CConfigurationFile(
    QObject* parent, const QString& applicationName, QSettings::Scope scope)
    : QObject(parent)
    , m_settings(new QSettings(
          QSettings::IniFormat, scope, QCoreApplication::organizationName(), applicationName, this))
{
}

// Storing straight after reading also puts the defaults of missing keys into the settings.
void CConfigurationFile::loadSettings()
{
    readConfigurationSettings();
    storeConfigurationSettings();
}

void CConfigurationFile::writeSettings(const QString& path)
{
    // Stored and synced before the path is looked at, so a refused path still leaves the settings
    // file up to date.
    storeConfigurationSettings();
    qDebug() << "CConfigurationFile::writeSettings:syncing";
    m_settings->sync();
    if (path.isEmpty())
        return;
    if (QFileInfo(path).absoluteFilePath() != QFileInfo(m_settings->fileName()).absoluteFilePath()) {
        qWarning().noquote() << QStringLiteral(
                                    "CConfigurationFile::writeSettings: refusing to write outside the "
                                    "settings file: ")
                + path;
    }
}

QString CConfigurationFile::fileName() const
{
    return m_settings->fileName();
}

void CConfigurationFile::readConfigurationSettings() { }

void CConfigurationFile::storeConfigurationSettings() { }
