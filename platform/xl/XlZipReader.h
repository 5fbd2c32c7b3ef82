#pragma once

#include "XlTypes.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// Reads the entries of a zip archive held in memory, within the bounds of
// XlLimits: entry count, inflated size of each entry and of all entries read.
// Entry names are matched without regard to case, as package parts are.
// An entry is read whole (read) or piece by piece as it inflates (beginEntry,
// readEntry), so that a reader can refuse it before it is all inflated.
class XlZipReader
{
public:
    XlZipReader() = default;
    ~XlZipReader();
    XlZipReader(const XlZipReader&) = delete;
    XlZipReader& operator=(const XlZipReader&) = delete;

    bool open(const QByteArray& data, QString* error);
    bool contains(const QString& name) const;
    // The bytes of the entry as stored, as the archive's directory gives them (at most the
    // archive's size); -1 when there is no such entry.
    qint64 compressedSize(const QString& name) const;
    QStringList names() const;
    bool read(const QString& name, QByteArray* out, QString* error);

    // Starts reading an entry; a read begun before ends.
    bool beginEntry(const QString& name, QString* error);
    // Inflates the next bytes of the entry begun into out: their count, 0 at the entry's end (its
    // check sum checked), or -1 with the reason in error for damage or a bound passed.
    qint64 readEntry(char* out, qint64 maxSize, QString* error);
    void endEntry();

    // The bound on the inflated bytes of all entries read; at most XlLimits::maxTotalBytes. What
    // sets it, when given, is named in a refusal ("for a file of 1000 bytes").
    void setMaxTotalBytes(qint64 bytes, const QString& setBy = QString())
    {
        m_maxTotal = qMin(bytes, XlLimits::maxTotalBytes);
        m_maxTotalSetBy = setBy.isEmpty() ? QString() : QLatin1Char(' ') + setBy;
    }
    qint64 totalRead() const { return m_totalRead; }
    // True when a read failed because the archive passed one of the bounds, not for damage.
    bool passedBound() const { return m_passedBound; }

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
        qint64 compressedSize = 0;
    };

    void close();
    void failEntry(QString* error, const QString& message);

    Source m_source;
    void* m_zip = nullptr;
    QByteArray m_data;
    QHash<QString, Entry> m_entries;
    QStringList m_order; // entry names in archive order
    qint64 m_totalRead = 0;
    qint64 m_maxTotal = XlLimits::maxTotalBytes;
    QString m_maxTotalSetBy;
    QString m_entry; // the entry being read, empty when none
    qint64 m_entryRead = 0;
    bool m_passedBound = false;
};
