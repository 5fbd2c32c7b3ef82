/*
 * Extracts one named stream from a compound file by following chains of sectors. Reader::open()
 * must succeed first: it takes the sector size from the header, gathers the allocation table in
 * m_fat and reads the directory through it. find() then looks the name up in m_directory and
 * collects the stream from regular sectors or, below the header's cutoff size, from 64-byte pieces
 * of the root entry's stream. A failed step leaves a message through m_error and ends the read.
 */
#include "XlCompoundFile.h"

#include "XlBytes.h"

#include <QList>
#include <QStringList>

namespace {

constexpr quint32 endOfChain = 0xFFFFFFFEu;
// The greatest number a sector can have; values above it are marks such as endOfChain.
constexpr quint32 maxRegularSector = 0xFFFFFFFAu;

using XlBytes::u16;
using XlBytes::u32;

// Holds the file by reference and writes messages through the error pointer, so both must outlive
// the reader and the pointer must not be null.
class Reader
{
public:
    Reader(const QByteArray& file, QString* error)
        : m_file(file)
        , m_error(error)
    {
    }

    bool open();
    bool find(const QStringList& names, QByteArray* out);

private:
    bool fail(const QString& message)
    {
        *m_error = message;
        return false;
    }
    bool sector(quint32 index, QByteArray* out) const;
    bool chain(const QList<quint32>& table, quint32 start, qint64 maxSectors, QList<quint32>* sectors);
    bool readChain(quint32 start, qint64 size, QByteArray* out);

    const QByteArray& m_file;
    QString* m_error;
    int m_sectorSize = 512;
    qint64 m_sectorCount = 0;
    // Indexed by sector number; each value is the number of the sector that follows in its chain.
    QList<quint32> m_fat;
    QByteArray m_directory;
};

bool Reader::sector(quint32 index, QByteArray* out) const
{
    // The header takes the place of one sector, so sector 0 starts at byte 512 or 4096, depending
    // on the sector size. The sum is done in 64 bits because index may be any 32-bit value from
    // the file. A sector cut short by the end of the file is refused.
    const qint64 offset = (qint64(index) + 1) * m_sectorSize;
    if (index > maxRegularSector || offset + m_sectorSize > m_file.size())
        return false;
    *out = m_file.mid(offset, m_sectorSize);
    return true;
}

// Lists the sectors from start to the end mark: the table { 2, endOfChain, 1 } read from 0 gives
// 0, 2, 1. maxSectors stops a chain that leads back into itself and would never reach the mark. A
// start that is the mark gives an empty list.
bool Reader::chain(const QList<quint32>& table, quint32 start, qint64 maxSectors, QList<quint32>* sectors)
{
    sectors->clear();
    quint32 current = start;
    while (current != endOfChain) {
        if (current >= quint32(table.size()) || sectors->size() >= maxSectors)
            return fail(QStringLiteral("The file's sector chain is damaged"));
        sectors->append(current);
        current = table.at(current);
    }
    return true;
}

// A negative size takes the whole chain. Otherwise copying stops once size bytes are there and the
// rest of the last sector is cut: 1000 bytes in 512-byte sectors take two sectors, 1024 bytes
// truncated to 1000.
bool Reader::readChain(quint32 start, qint64 size, QByteArray* out)
{
    QList<quint32> sectors;
    if (!chain(m_fat, start, m_sectorCount, &sectors))
        return false;
    out->clear();
    for (const quint32 index : sectors) {
        QByteArray bytes;
        if (!sector(index, &bytes))
            return fail(QStringLiteral("The file's sector chain points past its end"));
        out->append(bytes);
        if (size >= 0 && out->size() >= size)
            break;
    }
    if (size >= 0) {
        if (out->size() < size)
            return fail(QStringLiteral("A stream of the file is shorter than declared"));
        out->truncate(size);
    }
    return true;
}

bool Reader::open()
{
    static const QByteArray signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // The fixed header fields read below end at byte 512 (0x4C + 4 * 109), so this size check
    // covers them all.
    if (m_file.size() < 512 || !m_file.startsWith(signature))
        return fail(QStringLiteral("The file is not a legacy XLS workbook"));
    const quint16 shift = u16(m_file, 0x1E);
    // Sectors of 512 or 4096 bytes only; this also keeps the shift below within the range of an
    // int.
    if (shift != 9 && shift != 12)
        return fail(QStringLiteral("The file's header is damaged"));
    m_sectorSize = 1 << shift;
    m_sectorCount = m_file.size() / m_sectorSize; // an upper bound on every chain
    const quint32 fatSectors = u32(m_file, 0x2C);
    if (fatSectors > quint32(m_sectorCount))
        return fail(QStringLiteral("The file's header is damaged"));

    // The sectors of the allocation table: 109 in the header, the rest in a chain.
    QList<quint32> fatIndexes;
    for (int i = 0; i < 109 && quint32(fatIndexes.size()) < fatSectors; ++i)
        fatIndexes.append(u32(m_file, 0x4C + 4 * i));
    quint32 difat = u32(m_file, 0x44);
    qint64 difatSeen = 0;
    while (quint32(fatIndexes.size()) < fatSectors && difat <= maxRegularSector) {
        QByteArray bytes;
        if (!sector(difat, &bytes) || ++difatSeen > m_sectorCount)
            return fail(QStringLiteral("The file's allocation table is damaged"));
        // The last four bytes of such a sector name the next one, so a 512-byte sector holds 127
        // indexes.
        const int perSector = m_sectorSize / 4 - 1;
        for (int i = 0; i < perSector && quint32(fatIndexes.size()) < fatSectors; ++i)
            fatIndexes.append(u32(bytes, 4 * i));
        difat = u32(bytes, 4 * perSector);
    }
    if (quint32(fatIndexes.size()) < fatSectors)
        return fail(QStringLiteral("The file's allocation table is damaged"));
    // The order of fatIndexes must be kept, since a place in m_fat is a sector number. With
    // 512-byte sectors each table sector covers 128: the entry for sector 300 is number 44 of the
    // third.
    for (const quint32 index : std::as_const(fatIndexes)) {
        QByteArray bytes;
        if (!sector(index, &bytes))
            return fail(QStringLiteral("The file's allocation table is damaged"));
        for (int i = 0; i < m_sectorSize / 4; ++i)
            m_fat.append(u32(bytes, 4 * i));
    }
    // This needs the complete m_fat. No size is passed, so the directory is its whole chain.
    return readChain(u32(m_file, 0x30), -1, &m_directory);
}

bool Reader::find(const QStringList& names, QByteArray* out)
{
    const qsizetype entries = m_directory.size() / 128;
    if (entries == 0)
        return fail(QStringLiteral("The file's directory is empty"));
    // A name longer than its 64-byte field, or an unknown entry type, is damage.
    for (qsizetype e = 0; e < entries; ++e) {
        // All entries are checked before the search, so damage anywhere in the directory refuses
        // the file even if the wanted stream comes earlier.
        const quint16 nameBytes = u16(m_directory, e * 128 + 0x40);
        const quint8 type = quint8(m_directory.at(e * 128 + 0x42));
        if (nameBytes > 64 || nameBytes % 2 != 0 || (type != 0 && type != 1 && type != 2 && type != 5))
            return fail(QStringLiteral("The file's directory is damaged"));
    }
    const quint32 cutoff = u32(m_file, 0x38);
    for (qsizetype e = 0; e < entries; ++e) {
        const qsizetype at = e * 128;
        const quint16 nameBytes = u16(m_directory, at + 0x40);
        const quint8 type = quint8(m_directory.at(at + 0x42));
        // Only streams (type 2) can match. A name of 0 bytes would give the length -1 below, which
        // fromUtf16 takes as "up to a null character".
        if (type != 2 || nameBytes < 2)
            continue;
        // The byte count includes the terminating null: "Workbook" is stored as 18 bytes, and 18 /
        // 2 - 1 gives its 8 characters.
        const QString name = QString::fromUtf16(
            reinterpret_cast<const char16_t*>(m_directory.constData() + at), nameBytes / 2 - 1);
        // The first match in directory order is taken, whatever the order of names.
        if (!names.contains(name, Qt::CaseInsensitive))
            continue;
        const quint32 start = u32(m_directory, at + 0x74);
        const qint64 size = qint64(u32(m_directory, at + 0x78)); // the high half is unused in version 3
        if (size > m_file.size())
            return fail(QStringLiteral("A stream of the file is larger than the file"));
        if (quint64(size) >= cutoff)
            return readChain(start, size, out);

        // Small streams live in 64-byte sectors inside the root entry's stream.
        QByteArray ministream;
        // The root entry is the first of the directory, so its start and size lie at 0x74 and 0x78
        // with no entry offset.
        if (!readChain(u32(m_directory, 0x74), qint64(u32(m_directory, 0x78)), &ministream))
            return false;
        QByteArray miniTableBytes;
        if (!readChain(u32(m_file, 0x3C), -1, &miniTableBytes))
            return false;
        QList<quint32> miniTable;
        for (qsizetype i = 0; i + 4 <= miniTableBytes.size(); i += 4)
            miniTable.append(u32(miniTableBytes, i));
        QList<quint32> sectors;
        // Here start is an index into the small sectors, not a regular sector number. The limit is
        // the number of small sectors the stream can hold, rounded up.
        if (!chain(miniTable, start, ministream.size() / 64 + 1, &sectors))
            return false;
        out->clear();
        for (const quint32 index : std::as_const(sectors)) {
            // Only whole pieces are copied: in 1000 bytes the last usable index is 14, as 15 would
            // end at 1024.
            if ((qint64(index) + 1) * 64 > ministream.size())
                return fail(QStringLiteral("A small stream of the file points past its end"));
            out->append(ministream.constData() + qint64(index) * 64, 64);
        }
        if (out->size() < size)
            return fail(QStringLiteral("A stream of the file is shorter than declared"));
        // Cuts the padding of the last piece: a stream of 100 bytes was gathered as 128.
        out->truncate(size);
        return true;
    }
    return fail(QStringLiteral("The file holds no workbook"));
}

} // namespace

bool XlCompoundFile::readStream(
    const QByteArray& file, const QStringList& names, QByteArray* out, QString* error)
{
    Reader reader(file, error);
    return reader.open() && reader.find(names, out);
}
