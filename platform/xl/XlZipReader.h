#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// Reads the entries of a zip archive held in memory, within the bounds of
// XlLimits: entry count, inflated size of each entry and of all entries read.
// Entry names are matched without regard to case, as package parts are.
class XlZipReader
{
public:
    XlZipReader() = default;
    ~XlZipReader();
    XlZipReader(const XlZipReader&) = delete;
    XlZipReader& operator=(const XlZipReader&) = delete;

    bool open(const QByteArray& data, QString* error);
    bool contains(const QString& name) const;
    QStringList names() const;
    bool read(const QString& name, QByteArray* out, QString* error);

    // Where the archive's bytes are read from by the unzip callbacks.
    struct Source
    {
        const QByteArray* data = nullptr;
        qint64 position = 0;
    };

private:
    struct Entry
    {
        QString name;
        quint64 directoryPosition = 0;
        quint64 fileNumber = 0;
    };

    void close();

    Source m_source;
    void* m_zip = nullptr;
    QByteArray m_data;
    QHash<QString, Entry> m_entries;
    QStringList m_order; // entry names in archive order
    qint64 m_totalRead = 0;
};
