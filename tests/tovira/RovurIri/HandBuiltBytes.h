#pragma once

// Byte-by-byte builders for instrument files, written from the file layout alone (no QDataStream,
// no qCompress), so that a mistake shared with the production reader cannot hide.

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace HandBuilt {

inline void be32(QByteArray& out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

inline void be64(QByteArray& out, quint64 v)
{
    be32(out, quint32(v >> 32));
    be32(out, quint32(v));
}

inline void beDouble(QByteArray& out, double v)
{
    quint64 bits;
    memcpy(&bits, &v, 8);
    be64(out, bits);
}

inline void text(QByteArray& out, const QString& s)
{
    be32(out, quint32(s.size() * 2));
    for (QChar c : s)
        out.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
}

inline void texts(QByteArray& out, const QStringList& list)
{
    be32(out, quint32(list.size()));
    for (const QString& s : list)
        text(out, s);
}

inline void bytes(QByteArray& out, const QByteArray& b)
{
    be32(out, quint32(b.size()));
    out.append(b);
}

// A qCompress block: big-endian expanded size, then a zlib stream of stored deflate blocks.
inline QByteArray storedZlibBlock(const QByteArray& data)
{
    QByteArray out;
    be32(out, quint32(data.size()));
    out.append(char(0x78)).append(char(0x01));
    qsizetype pos = 0;
    do {
        const quint16 len = quint16(qMin<qsizetype>(65535, data.size() - pos));
        const bool last = pos + len >= data.size();
        out.append(char(last ? 1 : 0));
        out.append(char(len & 0xff)).append(char(len >> 8));
        out.append(char(~len & 0xff)).append(char((~len >> 8) & 0xff));
        out.append(data.mid(pos, len));
        pos += len;
    } while (pos < data.size());
    quint32 a = 1, b = 0;
    for (char c : data) {
        a = (a + uchar(c)) % 65521;
        b = (b + a) % 65521;
    }
    be32(out, (b << 16) | a);
    return out;
}

// A qCompress block with its declared expanded size replaced.
inline QByteArray withDeclaredSize(QByteArray block, quint32 size)
{
    block[0] = char(size >> 24);
    block[1] = char(size >> 16);
    block[2] = char(size >> 8);
    block[3] = char(size);
    return block;
}

inline QByteArray countBytes(const QList<unsigned short>& counts)
{
    QByteArray out;
    for (unsigned short c : counts)
        out.append(char(c & 0xff)).append(char(c >> 8));
    return out;
}

// SHA-256 over the salt and both stored arrays; the last four digest bytes, low 28 bits.
inline qint32 checkValue(const QByteArray& focus, const QByteArray& wellScan)
{
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray(TOVIRA_OZD_CHECK_SALT) + focus + wellScan, QCryptographicHash::Sha256);
    const QByteArray hex = digest.toHex();
    return qint32(hex.right(7).toUInt(nullptr, 16));
}

inline QByteArray header(const QString& magic, qint32 version, const QStringList& lines)
{
    QByteArray out;
    text(out, magic);
    be32(out, quint32(version));
    texts(out, lines);
    return out;
}

struct Record
{
    qint32 plate = 0;
    qint32 well = 0;
    QByteArray focus;
    QByteArray wellScan;
    qint32 wellBinMicroSeconds = 10;
    qint32 check = 0; // written as is; use checkValue() for a matching one
    qint32 plateTypeIndex = 0;
    qint32 totalFailures = 0;
    qint32 focusFailures = 0;
    qint32 wellFailures = 0;
    qint64 startJulianDay = 2461000; // late 2025
    quint32 startMsecs = 3600000;
    bool extended = false;
};

inline QByteArray record(const Record& r, int version)
{
    QByteArray out;
    be64(out, 1);
    texts(out, { QStringLiteral("rec") });
    be32(out, quint32(r.plate));
    be32(out, quint32(r.well));
    be32(out, 100);
    bytes(out, r.focus);
    be32(out, quint32(r.wellBinMicroSeconds));
    bytes(out, r.wellScan);
    out.append(char(1));
    beDouble(out, 2.5);
    be32(out, 1200);
    be32(out, 1100);
    beDouble(out, 25.5);
    be32(out, quint32(r.check));
    be32(out, 777);
    if (version > 2) {
        be32(out, quint32(r.plateTypeIndex));
        be32(out, 3);
        be32(out, quint32(r.totalFailures));
    }
    if (version > 3) {
        be64(out, quint64(r.startJulianDay));
        be32(out, r.startMsecs);
        out.append(char(1)); // UTC
        beDouble(out, 30.25);
        be32(out, quint32(r.focusFailures));
        be32(out, quint32(r.wellFailures));
    }
    if (version > 4)
        out.append(char(r.extended ? 1 : 0));
    return out;
}

} // namespace HandBuilt
