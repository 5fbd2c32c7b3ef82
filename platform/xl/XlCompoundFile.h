#pragma once

#include <QByteArray>
#include <QString>

// Reads one stream out of a compound file (the container of legacy XLS
// workbooks) held in memory. Every sector number, chain and size read from the
// file is checked against the file's own size.
class XlCompoundFile
{
public:
    // The stream whose name matches one of names (ignoring case).
    static bool readStream(const QByteArray& file, const QStringList& names, QByteArray* out, QString* error);
};
