#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QSettings>

// Base of the INI configuration files: construct with defaults, load (read every key, then
// store every key back), change through setters, write.
class CConfigurationFile : public QObject
{
    Q_OBJECT

public:
    explicit CConfigurationFile(QObject* parent = nullptr,
        const QString& applicationName = QCoreApplication::applicationName(),
        QSettings::Scope scope = QSettings::UserScope);

    void loadSettings();
    // Stores and flushes the settings file. Only the settings file itself is ever
    // written: a path naming any other file is refused with a warning.
    void writeSettings(const QString& path = QString());

    // The file the settings live in.
    QString fileName() const;

    virtual void readConfigurationSettings();
    virtual void storeConfigurationSettings();

protected:
    QSettings* settings() const { return m_settings; }

private:
    QSettings* m_settings;
};
