/*
 * Packs and unpacks the binary layout with code of its own: a 12-byte prefix and a header block,
 * then chunks of length, id, payload and checksum. A payload is a value count followed by
 * QVariants, so payloadOf feeds chunk and rawChunk, while chunksOf followed by valuesOf leads back
 * to the values. Integers are big-endian, which is also QDataStream's default, so hand-packed and
 * streamed parts agree.
 */
#pragma once

// Builds test files byte by byte, independently of the program's writer, so that tests can craft
// well-formed, damaged and hostile files.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QString>
#include <QVariantList>

namespace BinaryFileBuilder {

// CRC-16/X-25, bit by bit: reflected polynomial 0x1021 (0x8408), initial 0xFFFF, final xor 0xFFFF.
inline quint16 crc16x25(const QByteArray& bytes)
{
    quint16 crc = 0xFFFF;
    for (char c : bytes) {
        // The quint8 cast keeps a char of 0x80 or above from being sign-extended into the high
        // byte of the checksum.
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
    }
    return quint16(~crc);
}

inline void appendInt(QByteArray& out, quint32 value)
{
    out.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

inline void appendShort(QByteArray& out, quint16 value)
{
    out.append(char(value >> 8)).append(char(value));
}

// Needs four bytes from the given position onwards.
inline quint32 readInt(const QByteArray& bytes, qsizetype at)
{
    return (quint32(quint8(bytes.at(at))) << 24) | (quint32(quint8(bytes.at(at + 1))) << 16)
        | (quint32(quint8(bytes.at(at + 2))) << 8) | quint32(quint8(bytes.at(at + 3)));
}

inline QByteArray payloadOf(const QVariantList& values)
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    // The version is pinned because the encoding of a QVariant depends on it; valuesOf has to use
    // the same one.
    stream.setVersion(QDataStream::Qt_5_6);
    stream << qint32(values.size());
    for (const QVariant& value : values)
        stream << value;
    return payload;
}

// A chunk around raw payload bytes; the checksum is taken over the payload unless one is given.
inline QByteArray rawChunk(qint32 id, const QByteArray& payload, int checksum = -1)
{
    // The sum covers neither length nor id, so a test can alter those and keep a valid checksum. A
    // checksum of 0 can be forced, since just negative values mean "compute it".
    QByteArray out;
    appendInt(out, quint32(payload.size()));
    appendInt(out, quint32(id));
    out.append(payload);
    appendShort(out, checksum < 0 ? crc16x25(payload) : quint16(checksum));
    return out;
}

inline QByteArray chunk(qint32 id, const QVariantList& values)
{
    return rawChunk(id, payloadOf(values));
}

// An empty list still stores its count, so the payload is four zero bytes and the whole chunk 14
// bytes.
inline QByteArray endChunk()
{
    return rawChunk(999, payloadOf({}));
}

inline QByteArray headerBlock(
    bool secure, bool isTemplate, const QString& dataType, qint32 analytes, qint32 plates, qint32 experiments)
{
    QByteArray block;
    QDataStream stream(&block, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_6);
    stream << secure << isTemplate << dataType << analytes << plates << experiments;
    return block;
}

// Magic, format bytes, checksum, offset and block; the offset and checksum may be overridden.
inline QByteArray header(const QByteArray& block, qint64 offset = -1, int checksum = -1)
{
    QByteArray out;
    appendInt(out, 0x53454121);
    out.append(char(1)).append(char(0));
    appendShort(out, checksum < 0 ? crc16x25(block) : quint16(checksum));
    // The offset counts from the start of the file and points at the first chunk: a block of 32
    // bytes gives 12 + 32 = 44.
    appendInt(out, quint32(offset < 0 ? 12 + block.size() : offset));
    out.append(block);
    return out;
}

inline QByteArray header(qint32 analytes, qint32 plates, qint32 experiments)
{
    return header(headerBlock(false, false, QStringLiteral("Generic"), analytes, plates, experiments));
}

struct Chunk
{
    qint32 id = 0;
    qsizetype offset = 0;
    QByteArray payload;
    quint16 checksum = 0;
};

// Walks the chunks of a well-formed file.
inline QList<Chunk> chunksOf(const QByteArray& file)
{
    QList<Chunk> chunks;
    qsizetype pos = qsizetype(readInt(file, 8));
    // A chunk has ten bytes besides its payload: 4 for the length, 4 for the id and 2 for the
    // checksum. With fewer left, the walk ends.
    while (pos + 10 <= file.size()) {
        Chunk c;
        c.offset = pos;
        const qsizetype length = qsizetype(readInt(file, pos));
        c.id = qint32(readInt(file, pos + 4));
        c.payload = file.mid(pos + 8, length);
        c.checksum = quint16((quint8(file.at(pos + 8 + length)) << 8) | quint8(file.at(pos + 9 + length)));
        chunks.append(c);
        pos += 10 + length;
    }
    return chunks;
}

inline QVariantList valuesOf(const Chunk& c)
{
    QDataStream stream(c.payload);
    stream.setVersion(QDataStream::Qt_5_6);
    qint32 count = 0;
    stream >> count;
    QVariantList values;
    for (qint32 i = 0; i < count; ++i) {
        QVariant value;
        stream >> value;
        values.append(value);
    }
    return values;
}

} // namespace BinaryFileBuilder
