#pragma once

// Byte-by-byte builders for instrument files, written from the file layout alone (no QDataStream,
// no qCompress), so that a mistake shared with the production reader cannot hide.

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <algorithm>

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

namespace Deflate {

    // Deflate's bit order: fields from the least significant bit, Huffman codes from their first bit.
    class BitWriter
    {
    public:
        void bits(quint32 value, int count)
        {
            m_pending |= quint64(value) << m_count;
            m_count += count;
            while (m_count >= 8) {
                m_out.append(char(m_pending & 0xff));
                m_pending >>= 8;
                m_count -= 8;
            }
        }
        void code(quint32 code, int length)
        {
            quint32 reversed = 0;
            for (int i = 0; i < length; ++i)
                reversed |= ((code >> i) & 1u) << (length - 1 - i);
            bits(reversed, length);
        }
        QByteArray finish()
        {
            if (m_count > 0)
                m_out.append(char(m_pending & 0xff));
            m_pending = 0;
            m_count = 0;
            return m_out;
        }

    private:
        QByteArray m_out;
        quint64 m_pending = 0;
        int m_count = 0;
    };

    // Lengths of a complete prefix code over k >= 2 symbols, as even as it gets.
    inline QList<int> completeLengths(int k)
    {
        int level = 0;
        while ((2 << level) <= k)
            ++level;
        const int extra = k - (1 << level);
        QList<int> lengths;
        for (int i = 0; i < (1 << level) - extra; ++i)
            lengths << level;
        for (int i = 0; i < 2 * extra; ++i)
            lengths << level + 1;
        return lengths;
    }

    // Canonical Huffman codes of a list of code lengths (0: symbol unused).
    inline QList<quint32> canonicalCodes(const QList<int>& lengths)
    {
        QList<int> perLength(16, 0);
        for (int l : lengths)
            if (l > 0)
                ++perLength[l];
        QList<quint32> next(16, 0);
        quint32 code = 0;
        for (int bits = 1; bits < 16; ++bits) {
            code = (code + quint32(perLength[bits - 1])) << 1;
            next[bits] = code;
        }
        QList<quint32> codes(lengths.size(), 0);
        for (qsizetype s = 0; s < lengths.size(); ++s)
            if (lengths[s] > 0)
                codes[s] = next[lengths[s]]++;
        return codes;
    }

    // Deflate's distance code of a distance (1 to 32768) and its extra bits.
    inline void distanceCode(int distance, int* code, int* extraBits, int* extraValue)
    {
        for (int c = 0; c < 30; ++c) {
            const int extra = c < 4 ? 0 : c / 2 - 1;
            const int base = c < 4 ? c + 1 : (1 << (extra + 1)) + 1 + (c & 1) * (1 << extra);
            if (distance >= base && distance < base + (1 << extra)) {
                *code = c;
                *extraBits = extra;
                *extraValue = distance - base;
                return;
            }
        }
    }

    // Adler-32 of patterns repeated. One whole repeat of n bytes of sum s and weighted sum w (the
    // i-th byte counted n - i times) maps (a, b) to (a + s, b + n a + w), so k repeats give
    // (a + k s, b + k n a + n s k (k - 1) / 2 + k w); a cut repeat is summed byte by byte.
    inline quint32 adler32OfRepeats(const QList<QPair<QByteArray, qint64>>& parts)
    {
        constexpr quint64 mod = 65521;
        quint64 a = 1;
        quint64 b = 0;
        for (const auto& [pattern, bytes] : parts) {
            const auto n = quint64(pattern.size());
            if (n == 0)
                continue;
            quint64 s = 0;
            quint64 w = 0;
            for (qsizetype i = 0; i < pattern.size(); ++i) {
                const auto byte = quint64(uchar(pattern.at(i)));
                s = (s + byte) % mod;
                w = (w + byte * ((n - quint64(i)) % mod)) % mod;
            }
            const quint64 k = quint64(bytes) / n;
            const quint64 pairs
                = (k % 2 == 0 ? (k / 2) % mod * ((k - 1) % mod) : k % mod * ((k - 1) / 2 % mod)) % mod;
            b = (b + k % mod * (n % mod) % mod * a + n % mod * s % mod * pairs + k % mod * w) % mod;
            a = (a + k % mod * s) % mod;
            for (qsizetype i = 0; i < qsizetype(quint64(bytes) % n); ++i) {
                a = (a + uchar(pattern.at(i))) % mod;
                b = (b + a) % mod;
            }
        }
        return quint32((b << 16) | a);
    }

} // namespace Deflate

// A qCompress block (4-byte big-endian expanded size, then a zlib stream) that expands to each
// pattern repeated to its number of bytes, the last repeat cut short, one after another. One
// dynamic-Huffman deflate block: each pattern once as literals, then back-references of 258 bytes
// at the pattern's distance, then the remainder as literals; a reference costs two bits and the
// distance's extra bits. A pattern longer than deflate's window (32768 bytes) is written as literals.
// The expanded size stays below 4 GiB.
inline QByteArray repeatedPatternsBlock(const QList<QPair<QByteArray, qint64>>& parts)
{
    using namespace Deflate;
    constexpr int kEndOfBlock = 256;
    constexpr int kLength258 = 285;
    constexpr int kWindow = 32768;

    // Literal/length code: the longest match gets one bit, the patterns' bytes and the end share
    // the other half of the tree.
    QList<int> symbols;
    qint64 total = 0;
    for (const auto& [pattern, bytes] : parts) {
        total += bytes;
        for (char c : pattern)
            if (!symbols.contains(uchar(c)))
                symbols << uchar(c);
    }
    std::sort(symbols.begin(), symbols.end());
    symbols << kEndOfBlock;
    QList<int> literalLengths(286, 0);
    literalLengths[kLength258] = 1;
    const QList<int> shared = completeLengths(int(symbols.size()));
    for (qsizetype i = 0; i < symbols.size(); ++i)
        literalLengths[symbols[i]] = shared[i] + 1;
    const QList<quint32> literalCodes = canonicalCodes(literalLengths);

    // Distance code: one code of one bit when every pattern is as long (deflate allows a lone code
    // of length 1), else a complete code over the distances in use.
    QList<int> distances;
    for (const auto& [pattern, bytes] : parts) {
        int code = 0, extraBits = 0, extraValue = 0;
        if (!pattern.isEmpty() && pattern.size() <= kWindow) {
            distanceCode(int(pattern.size()), &code, &extraBits, &extraValue);
            if (!distances.contains(code))
                distances << code;
        }
    }
    if (distances.isEmpty())
        distances << 0;
    std::sort(distances.begin(), distances.end());
    QList<int> distanceLengths(distances.constLast() + 1, 0);
    const QList<int> distanceShared
        = distances.size() == 1 ? QList<int> { 1 } : completeLengths(int(distances.size()));
    for (qsizetype i = 0; i < distances.size(); ++i)
        distanceLengths[distances[i]] = distanceShared[i];
    const QList<quint32> distanceCodes = canonicalCodes(distanceLengths);

    // Code-length code over the lengths written, each length written as itself.
    const QList<int> written = literalLengths + distanceLengths;
    QList<int> used;
    for (int l : written)
        if (!used.contains(l))
            used << l;
    std::sort(used.begin(), used.end());
    if (used.size() < 2)
        used << (used.constFirst() == 0 ? 1 : 0);
    QList<int> lengthLengths(19, 0);
    const QList<int> lengthShared = completeLengths(int(used.size()));
    for (qsizetype i = 0; i < used.size(); ++i)
        lengthLengths[used[i]] = lengthShared[i];
    const QList<quint32> lengthCodes = canonicalCodes(lengthLengths);
    static const int order[19] = { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15 };
    int lengthCount = 19;
    while (lengthCount > 4 && lengthLengths[order[lengthCount - 1]] == 0)
        --lengthCount;

    BitWriter out;
    out.bits(1, 1); // last block
    out.bits(2, 2); // dynamic Huffman codes
    out.bits(286 - 257, 5);
    out.bits(quint32(distanceLengths.size() - 1), 5);
    out.bits(quint32(lengthCount - 4), 4);
    for (int i = 0; i < lengthCount; ++i)
        out.bits(quint32(lengthLengths[order[i]]), 3);
    for (int l : written)
        out.code(lengthCodes[l], lengthLengths[l]);

    for (const auto& [pattern, bytes] : parts) {
        const qint64 period = pattern.size();
        // A lambda may not capture a structured binding (C++17): it takes its own handle on the pattern.
        const auto literal = [&, pattern = pattern](qint64 at) {
            const int byte = uchar(pattern.at(qsizetype(at % period)));
            out.code(literalCodes[byte], literalLengths[byte]);
        };
        qint64 at = 0;
        for (; at < std::min<qint64>(bytes, period); ++at)
            literal(at);
        if (period <= kWindow) {
            int code = 0, extraBits = 0, extraValue = 0;
            distanceCode(int(period), &code, &extraBits, &extraValue);
            for (; bytes - at >= 258; at += 258) {
                out.code(literalCodes[kLength258], 1);
                out.code(distanceCodes[code], distanceLengths[code]);
                out.bits(quint32(extraValue), extraBits);
            }
        }
        for (; at < bytes; ++at)
            literal(at);
    }
    out.code(literalCodes[kEndOfBlock], literalLengths[kEndOfBlock]);

    QByteArray block;
    be32(block, quint32(total));
    block.append(char(0x78)).append(char(0x01));
    block += out.finish();
    be32(block, adler32OfRepeats(parts));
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
