#pragma once

#include "CFileWellResult.h"

#include <QByteArray>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class QIODevice;

// Reader of the instrument's raw data file: a header (magic, version, header lines) and one record
// of compressed photon-count arrays per well. Every length and count in the file is checked against
// the remaining bytes and fixed bounds before anything is allocated.
class CRawDataBinaryFile
{
public:
    enum Mode { Closed = 0, Write = 1, Read = 2, Append = 3 };
    enum Status {
        Success = 0,
        StreamError = 1,
        ReadPastEnd = 2,
        NotOpenForReading = 3,
        WriteFailed = 4,
        BadHeader = 5,
        VersionTooNew = 6,
        NoHeaderLines = 7,
        CheckValueMismatch = 8,
        CorruptRecord = 9
    };

    CRawDataBinaryFile() = default;
    virtual ~CRawDataBinaryFile() = default;

    bool open(const QString& fileName, int mode);
    // Reads from a device that the caller opened (one given by the security policy); the device
    // must stay alive while this file or a copy of it is open.
    bool openDevice(QIODevice* device);
    void close();
    bool isOpen() const;
    bool headerLines(QStringList& lines);
    bool rewind();
    bool readNextRecord(QStringList& texts, CFileWellResult& record);
    // A record's count arrays as stored in the file.
    struct StoredArrays
    {
        QByteArray focus;
        QByteArray wellScan;
    };
    // Reads and checks the next record like readNextRecord, check value included, but does not expand
    // its count arrays (the bins stay empty); the stored arrays go to arrays when given, for
    // expandBins later. An array that does not expand is found only then.
    bool scanNextRecord(QStringList& texts, CFileWellResult& record, StoredArrays* arrays = nullptr);
    int lastError() const { return m_lastError; }
    int version() const { return m_version; }

    // Expands a stored count array (an empty array gives no bins); false when it does not expand
    // within the bound of one array. The counts are inflated straight into the list, which never
    // holds more than what the stream has produced.
    static bool expandBins(const QByteArray& block, QList<unsigned short>* bins);
    // Whether a stored count array expands within the bound of one array, found in small pieces
    // that are not kept.
    static bool expands(const QByteArray& block);
    // The bytes a stored count array declares it expands to, at most the bound of one array.
    static qint64 expandedBytes(const QByteArray& block);
    // The record check value of two stored count arrays.
    static int checkValue(const QByteArray& focusBytes, const QByteArray& wellScanBytes);

private:
    bool readHeader();
    bool readRecord(QStringList& texts, CFileWellResult& record, bool expand, StoredArrays* arrays);
    void reset();

    QString m_fileName;
    int m_mode = Closed;
    QSharedPointer<QIODevice> m_device;
    int m_version = 0;
    QStringList m_headerLines;
    qint64 m_firstRecordPosition = 0;
    int m_lastError = Success;
};

Q_DECLARE_METATYPE(CRawDataBinaryFile)
