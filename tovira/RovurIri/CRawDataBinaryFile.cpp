/*
 * Reads well records front to back from a seekable device. Opening for reading runs readHeader,
 * which checks the magic and version and notes where the records begin; each record read then
 * starts at the device's present position, and rewind returns to the first. BoundedReader guards
 * the fields, and a record's hash is compared before its arrays are inflated. Results are told
 * through m_lastError, where ReadPastEnd is the normal end of the records.
 */
#include "CRawDataBinaryFile.h"

#include "BoundedInflate.h"
#include "RovurIriLimits.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QSysInfo>
#include <QTimeZone>
#include <QtEndian>

#include <algorithm>

#ifndef TOVIRA_OZD_CHECK_SALT
#error "TOVIRA_OZD_CHECK_SALT must be set by the build"
#endif

namespace {

constexpr char kCheckSalt[] = TOVIRA_OZD_CHECK_SALT;
// sizeof counts the terminating null, hence 15; checkValue hashes the 14 characters without it.
static_assert(sizeof(kCheckSalt) == 15, "the check-value salt is 14 characters");

const QString kMagic = QStringLiteral("TAVIK-SPRAX");
constexpr int kMaxVersion = 5;
// What QDataStream writes as the length of a null string or byte array; a null time has the same
// bits.
constexpr quint32 kNull = 0xffffffffu;

// Reads the stream's fields with every declared length checked against the bytes left in the file
// and a fixed bound. The first failure sticks: later reads do nothing.
class BoundedReader
{
public:
    // PastEnd means the file stops before a field does; Corrupt means a value breaks a bound or
    // makes no sense.
    enum State { Ok, PastEnd, Corrupt };

    explicit BoundedReader(QIODevice* device)
        : m_device(device)
        , m_stream(device)
    {
        // Pins the decoding to one stream version, so that a newer Qt's default cannot change how
        // the fields are read.
        m_stream.setVersion(QDataStream::Qt_5_4);
    }

    State state() const { return m_state; }
    bool ok() const { return m_state == Ok; }
    // QDataStream keeps no read buffer of its own, so the device's position is exactly what has
    // been consumed.
    qint64 remaining() const { return m_device->size() - m_device->pos(); }

    template <typename T> T number()
    {
        // A refused read returns zero, so callers can run through many fields and check ok() once
        // at the end.
        T value {};
        if (!ok())
            return value;
        if (remaining() < qint64(sizeof(T))) {
            m_state = PastEnd;
            return value;
        }
        m_stream >> value;
        if (m_stream.status() != QDataStream::Ok)
            m_state = Corrupt;
        return value;
    }

    bool boolean() { return number<quint8>() != 0; }

    QByteArray bytes(qint64 maxBytes)
    {
        const quint32 length = number<quint32>();
        if (!ok() || length == kNull || length == 0)
            return QByteArray();
        // The bound is tested before the file's end, so a length that breaks both is Corrupt, not
        // PastEnd.
        if (qint64(length) > maxBytes) {
            m_state = Corrupt;
            return QByteArray();
        }
        if (qint64(length) > remaining()) {
            m_state = PastEnd;
            return QByteArray();
        }
        QByteArray out(qsizetype(length), Qt::Uninitialized);
        if (m_stream.readRawData(out.data(), int(length)) != int(length))
            m_state = PastEnd;
        return out;
    }

    QString string(qint64 maxBytes)
    {
        const quint32 length = number<quint32>();
        if (!ok() || length == kNull)
            return QString();
        // The length counts bytes of UTF-16, two per unit: 10 bytes give 5, and an odd length
        // cannot be a text.
        if ((length & 1) != 0 || qint64(length) > maxBytes) {
            m_state = Corrupt;
            return QString();
        }
        if (qint64(length) > remaining()) {
            m_state = PastEnd;
            return QString();
        }
        QString out(qsizetype(length / 2), Qt::Uninitialized);
        QByteArray raw(qsizetype(length), Qt::Uninitialized);
        if (m_stream.readRawData(raw.data(), int(length)) != int(length)) {
            m_state = PastEnd;
            return QString();
        }
        // The units are stored most significant byte first; shifting gives the same result on any
        // machine: 0x00 0x41 becomes 0x0041, the letter A.
        const auto* b = reinterpret_cast<const uchar*>(raw.constData());
        for (qsizetype i = 0; i < out.size(); ++i)
            out[i] = QChar(char16_t((b[2 * i] << 8) | b[2 * i + 1]));
        return out;
    }

    QStringList strings(qint32 maxCount, qint64 maxBytesEach)
    {
        const quint32 count = number<quint32>();
        QStringList out;
        if (!ok())
            return out;
        // Every text takes at least its 4-byte length.
        if (count > quint32(maxCount) || qint64(count) * 4 > remaining()) {
            // Five texts need at least 20 bytes, so with 12 left the file is cut: PastEnd. A count
            // above maxCount is Corrupt whatever is left.
            m_state = qint64(count) * 4 > remaining() && count <= quint32(maxCount) ? PastEnd : Corrupt;
            return out;
        }
        for (quint32 i = 0; i < count && ok(); ++i)
            out.append(string(maxBytesEach));
        return out;
    }

    QDateTime dateTime()
    {
        const qint64 julianDay = number<qint64>();
        const quint32 msecs = number<quint32>();
        const qint8 spec = number<qint8>();
        if (!ok())
            return QDateTime();
        const QDate date = QDate::fromJulianDay(julianDay);
        // The remainder keeps the time within one day: 86400001 becomes one millisecond past
        // midnight.
        const QTime time = msecs == kNull ? QTime() : QTime::fromMSecsSinceStartOfDay(int(msecs % 86400000u));
        switch (spec) {
        case Qt::LocalTime:
            return QDateTime(date, time, Qt::LocalTime);
        case Qt::UTC:
            return QDateTime(date, time, Qt::UTC);
        case Qt::OffsetFromUTC: {
            const qint32 offset = number<qint32>();
            // Fourteen hours either way are 50400 seconds; 50401 is Corrupt.
            if (offset < -14 * 3600 || offset > 14 * 3600)
                m_state = ok() ? Corrupt : m_state;
            return ok() ? QDateTime(date, time, Qt::OffsetFromUTC, offset) : QDateTime();
        }
        case Qt::TimeZone: {
            // At most 256 bytes, 128 UTF-16 units. A zone that QTimeZone does not know here makes
            // the record Corrupt.
            const QString id = string(256);
            const QTimeZone zone(id.toUtf8());
            if (ok() && !zone.isValid())
                m_state = Corrupt;
            return ok() ? QDateTime(date, time, zone) : QDateTime();
        }
        default:
            m_state = Corrupt;
            return QDateTime();
        }
    }

private:
    QIODevice* m_device;
    QDataStream m_stream;
    State m_state = Ok;
};

} // namespace

bool CRawDataBinaryFile::expandBins(const QByteArray& block, QList<unsigned short>* bins)
{
    *bins = QList<unsigned short>();
    if (block.isEmpty())
        return true;
    // Room for one byte past the declared size, so that a stream that expands to more shows it. It
    // is reserved whole but filled as the stream produces: a block that lies about its size costs
    // what it inflates to, not what it declares.
    const qint64 declared = BoundedInflate::declaredSize(block);
    if (declared > RovurIriLimits::maxCountArrayBytes)
        return false;
    // Declared 10 gives 6 counts, 12 bytes of room; declared 9 gives 5 counts, 10 bytes. A block
    // too short to declare a size counts as 0 here and is refused by inflate.
    const qsizetype capacity = qsizetype(std::max<qint64>(declared, 0) / 2 + 1);
    constexpr qsizetype kStep = 512 * 1024;
    QList<unsigned short> out;
    out.reserve(capacity);
    const bool ok = BoundedInflate::inflate(block, RovurIriLimits::maxCountArrayBytes,
        [&out, capacity](qsizetype produced, qsizetype* available) {
            // Grows only when full, and within the reserved capacity, so the data does not move.
            // The room offered is never zero, which would leave inflate looping: filling the whole
            // capacity passes the declared size, and the stream is then Damaged and asks no more.
            if (2 * out.size() <= produced)
                out.resize(std::min(capacity, out.size() + kStep));
            *available = 2 * out.size() - produced;
            return reinterpret_cast<Bytef*>(out.data()) + produced;
        });
    if (!ok)
        return false;
    // The counts are stored least significant byte first; an odd last byte is no bin.
    out.resize(qsizetype(declared / 2));
    // Stored bytes 0x34 0x12 mean 0x1234, which a little-endian machine already holds as it
    // should.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        for (unsigned short& count : out)
            count = qFromLittleEndian(count);
    }
    *bins = std::move(out);
    return true;
}

bool CRawDataBinaryFile::expands(const QByteArray& block)
{
    if (block.isEmpty())
        return true;
    // Each piece overwrites the last, since the result rests only on the stream's own count of
    // bytes produced.
    Bytef piece[64 * 1024];
    return BoundedInflate::inflate(
        block, RovurIriLimits::maxCountArrayBytes, [&piece](qsizetype, qsizetype* available) {
            *available = qsizetype(sizeof piece);
            return piece;
        });
}

qint64 CRawDataBinaryFile::expandedBytes(const QByteArray& block)
{
    // A block too short to declare a size gives -1, which becomes 0.
    return std::clamp<qint64>(BoundedInflate::declaredSize(block), 0, RovurIriLimits::maxCountArrayBytes);
}

int CRawDataBinaryFile::checkValue(const QByteArray& focusBytes, const QByteArray& wellScanBytes)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The arrays are hashed as stored, still compressed, and in this order; expanded counts would
    // give another value.
    hash.addData(QByteArrayView(kCheckSalt, 14));
    hash.addData(focusBytes);
    hash.addData(wellScanBytes);
    const QByteArray digest = hash.result();
    // Takes the last 4 of the digest's 32 bytes. The mask clears the top four bits, so the int is
    // not negative: 0xF2345678 becomes 0x02345678.
    const auto* d = reinterpret_cast<const uchar*>(digest.constData()) + digest.size() - 4;
    const quint32 tail = (quint32(d[0]) << 24) | (quint32(d[1]) << 16) | (quint32(d[2]) << 8) | quint32(d[3]);
    return int(tail & 0x0fffffffu);
}

// Leaves m_lastError alone, so that a caller can report why it reset; close also sets it to
// Success.
void CRawDataBinaryFile::reset()
{
    if (m_device && m_device->isOpen())
        m_device->close();
    m_device.reset();
    m_mode = Closed;
    m_version = 0;
    m_headerLines.clear();
    m_firstRecordPosition = 0;
}

void CRawDataBinaryFile::close()
{
    reset();
    m_lastError = Success;
}

bool CRawDataBinaryFile::open(const QString& fileName, int mode)
{
    // Whatever was open is dropped first, even when this open then fails.
    close();
    m_fileName = fileName;
    auto file = QSharedPointer<QFile>::create(fileName);
    switch (mode) {
    case Write:
    case Append:
        if (!file->open(mode == Write ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::Append)) {
            m_lastError = WriteFailed;
            return false;
        }
        m_device = file;
        m_mode = mode;
        return true;
    case Read:
        if (!file->exists() || file->size() > RovurIriLimits::maxRawFileBytes
            || !file->open(QIODevice::ReadOnly)) {
            m_lastError = NotOpenForReading;
            return false;
        }
        m_device = file;
        m_mode = Read;
        return readHeader();
    default:
        m_lastError = StreamError;
        return false;
    }
}

bool CRawDataBinaryFile::openDevice(QIODevice* device)
{
    close();
    // remaining and rewind need a size and a position to seek to, which a sequential device such
    // as a socket lacks.
    if (!device || !device->isOpen() || !device->isReadable() || device->isSequential()
        || device->size() > RovurIriLimits::maxRawFileBytes) {
        m_lastError = NotOpenForReading;
        return false;
    }
    if (auto* file = qobject_cast<QFile*>(device))
        m_fileName = file->fileName();
    // The device belongs to whoever gave it; closing here only closes it.
    m_device = QSharedPointer<QIODevice>(device, [](QIODevice* d) { d->close(); });
    m_mode = Read;
    return readHeader();
}

bool CRawDataBinaryFile::readHeader()
{
    BoundedReader reader(m_device.data());
    // The bound is the magic's own size, 11 characters or 22 bytes, so a longer text fails before
    // its body is read.
    const QString magic = reader.string(qint64(kMagic.size()) * 2);
    const qint32 version = reader.number<qint32>();
    const QStringList lines = reader.strings(RovurIriLimits::maxHeaderLines, RovurIriLimits::maxTextBytes);
    // The header lines are read before the version is judged, so a newer file whose lines do not
    // parse gives BadHeader, not VersionTooNew.
    if (!reader.ok() || magic != kMagic || version < 1) {
        reset();
        m_lastError = BadHeader;
        return false;
    }
    if (version > kMaxVersion) {
        reset();
        m_lastError = VersionTooNew;
        return false;
    }
    m_version = version;
    m_headerLines = lines;
    m_firstRecordPosition = m_device->pos();
    m_lastError = Success;
    return true;
}

bool CRawDataBinaryFile::isOpen() const
{
    // Copies of this object share the device, so closing one closes it for all; the device is
    // therefore asked as well as the mode.
    return m_device && m_mode != Closed && m_device->isOpen();
}

bool CRawDataBinaryFile::headerLines(QStringList& lines)
{
    if (!isOpen() || m_mode != Read) {
        m_lastError = NotOpenForReading;
        return false;
    }
    // A header without lines is valid for reading records; only this call reports it as a failure.
    if (m_headerLines.isEmpty()) {
        m_lastError = NoHeaderLines;
        return false;
    }
    lines = m_headerLines;
    m_lastError = Success;
    return true;
}

bool CRawDataBinaryFile::rewind()
{
    if (!isOpen() || m_mode != Read || !m_device->seek(m_firstRecordPosition)) {
        m_lastError = NotOpenForReading;
        return false;
    }
    m_lastError = Success;
    return true;
}

bool CRawDataBinaryFile::readNextRecord(QStringList& texts, CFileWellResult& record)
{
    return readRecord(texts, record, true, nullptr);
}

bool CRawDataBinaryFile::scanNextRecord(QStringList& texts, CFileWellResult& record, StoredArrays* arrays)
{
    return readRecord(texts, record, false, arrays);
}

bool CRawDataBinaryFile::readRecord(
    QStringList& texts, CFileWellResult& record, bool expand, StoredArrays* arrays)
{
    if (!isOpen() || m_mode != Read) {
        m_lastError = NotOpenForReading;
        return false;
    }
    // A new reader for each record starts without the last one's failure, but the device stays
    // where that read stopped, which may be inside a record.
    BoundedReader in(m_device.data());
    // The normal end: nothing at all left before a record. A cut anywhere after its first byte,
    // the lead included, is a damaged file.
    if (in.remaining() == 0) {
        m_lastError = ReadPastEnd;
        return false;
    }
    // Steps over the 8-byte lead; its value is not kept.
    in.number<qint64>();
    // From here texts and record are filled in place, so after a failure they may hold part of a
    // record.
    texts = in.strings(RovurIriLimits::maxRecordTexts, RovurIriLimits::maxRecordTextBytes);
    record.m_plateNumber = in.number<qint32>();
    record.m_wellNumber = in.number<qint32>();
    record.m_focusBinSizeMicroSeconds = in.number<qint32>();
    const QByteArray focusBytes = in.bytes(RovurIriLimits::maxCountArrayBytes);
    record.m_wellScanBinSizeMicroSeconds = in.number<qint32>();
    const QByteArray wellScanBytes = in.bytes(RovurIriLimits::maxCountArrayBytes);
    record.m_hasAlgResults = in.boolean();
    record.m_baselineNoise = in.number<double>();
    record.m_outerFocusPeakMicroSteps = in.number<qint32>();
    record.m_innerFocusPeakMicroSteps = in.number<qint32>();
    record.m_temperatureC = in.number<double>();
    record.m_checkValue = in.number<qint32>();
    record.m_outerFocusPeakCounts = in.number<qint32>();
    // Fields that the file's version lacks keep what the caller's record held, so a reused record
    // carries over the previous values.
    if (m_version > 2) {
        record.m_plateTypeIndex = in.number<qint32>();
        record.m_plateStatus = in.number<qint32>();
        record.m_numTotalFailures = in.number<qint32>();
    }
    if (m_version > 3) {
        record.m_startTime = in.dateTime();
        record.m_plateTemperatureC = in.number<double>();
        record.m_numFocusFailures = in.number<qint32>();
        record.m_numWellScanFailures = in.number<qint32>();
    }
    if (m_version > 4)
        record.m_isExtendedScan = in.boolean();
    // One check covers all the fields, as the first failure sticks. A cut record ends here as
    // CorruptRecord.
    if (!in.ok()) {
        m_lastError = CorruptRecord;
        return false;
    }
    // Compared after the last field, so on a mismatch the device already stands at the next
    // record. A stored zero skips the comparison.
    if (record.m_checkValue != 0 && record.m_checkValue != checkValue(focusBytes, wellScanBytes)) {
        m_lastError = CheckValueMismatch;
        return false;
    }
    if (!expand) {
        // A reused record may still hold the previous well's bins.
        record.m_focusBins.clear();
        record.m_wellScanBins.clear();
        if (arrays) {
            arrays->focus = focusBytes;
            arrays->wellScan = wellScanBytes;
        }
        m_lastError = Success;
        return true;
    }
    // An array that does not expand is damage whatever the check value says.
    if (!expandBins(focusBytes, &record.m_focusBins) || !expandBins(wellScanBytes, &record.m_wellScanBins)) {
        m_lastError = CorruptRecord;
        return false;
    }
    m_lastError = Success;
    return true;
}
