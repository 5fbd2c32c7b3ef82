#pragma once
// Reads what the library log received since a mark, so a test can check the lines one call wrote.
// The library keeps its own log instance, which only the quantitation object's initialisation
// opens; openLibraryLog does that and finds the file.

#include "QuantitativeAnalysis.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>

class LogTail
{
public:
    // Initialises engine with the build's signed configuration and logging on; true when the
    // log file was found.
    bool openLibraryLog(QuantitativeAnalysis& engine, QuantitativeAnalysisParams* params)
    {
        if (!engine.initialize(QStringLiteral(TOVIRA_BIN_DIR "/alg_config.json"), params, true))
            return false;
        const QDir logs(
            QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Logs"));
        const QStringList files
            = logs.entryList({ QStringLiteral("*--algorithms.log") }, QDir::Files, QDir::Time);
        if (files.isEmpty())
            return false;
        m_path = logs.filePath(files.first());
        return true;
    }
    const QString& path() const { return m_path; }
    // Everything written from now on is what since() returns.
    void mark() { m_mark = QFile(m_path).size(); }
    QString since() const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        file.seek(m_mark);
        return QString::fromUtf8(file.readAll());
    }

private:
    QString m_path;
    qint64 m_mark = 0;
};
