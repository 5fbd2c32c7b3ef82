#pragma once
// Helpers of the algcommon tests: signed configuration files and captured standard error.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace AlgTestFiles {

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Signs with the project's signing tool, as the build signs the default configuration.
inline bool sign(const QString& configPath)
{
    QProcess signer;
    signer.start(QStringLiteral(TOVIRA_BIN_DIR "/alg_config_sign"), { configPath });
    return signer.waitForFinished(30000) && signer.exitStatus() == QProcess::NormalExit
        && signer.exitCode() == 0;
}

inline bool writeSigned(const QString& path, const QByteArray& bytes)
{
    return writeFile(path, bytes) && sign(path);
}

// Everything fn writes to the C standard error stream while it runs.
template <typename F> QByteArray captureStderr(F fn)
{
    QTemporaryFile sink;
    if (!sink.open())
        return QByteArray("<no capture file>");
    fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(sink.handle(), STDERR_FILENO);
    fn();
    fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    sink.seek(0);
    return sink.readAll();
}

} // namespace AlgTestFiles
