#pragma once

// Raw data files crafted to expand: each record's count arrays are a short pattern of counts
// repeated to a given number of bins and compressed as tightly as deflate allows (a hand-made
// stream of back-references, about 2 bits per 258 bytes), so that a file of a few hundred
// kilobytes holds records of tens of millions of bins. Plain functions that return the file's
// bytes, for the tests, the benchmarks and the fuzz seeds; nothing large is allocated to make them.

#include "HandBuiltBytes.h"
#include "InstrumentFileGenerator.h"

#include <QByteArray>
#include <QList>
#include <QSet>

#include <algorithm>

namespace OzdCraftedShapes {

// Bins of the largest count array a record may hold (128 MB of counts).
constexpr qint64 maxRecordBins = 64LL * 1024 * 1024;

namespace detail {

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

    inline quint32 adler32OfRepeats(const QByteArray& pattern, qint64 bytes)
    {
        const auto* p = reinterpret_cast<const uchar*>(pattern.constData());
        const qsizetype period = pattern.size();
        quint64 a = 1;
        quint64 b = 0;
        qint64 sinceReduce = 0;
        qsizetype at = 0;
        for (qint64 i = 0; i < bytes; ++i) {
            a += p[at];
            b += a;
            if (++at == period)
                at = 0;
            // Both stay far below 2^64 between reductions.
            if (++sinceReduce == 1 << 20) {
                a %= 65521;
                b %= 65521;
                sinceReduce = 0;
            }
        }
        return quint32(((b % 65521) << 16) | (a % 65521));
    }

} // namespace detail

// A qCompress block (4-byte big-endian expanded size, then a zlib stream) that expands to `bytes`
// bytes of `pattern` repeated, the last repeat cut short. One dynamic-Huffman deflate block: the
// pattern once as literals, then back-references of 258 bytes at the pattern's distance, then the
// remainder as literals. The pattern holds 1 to 32768 bytes.
inline QByteArray repeatedPatternBlock(const QByteArray& pattern, qint64 bytes)
{
    using namespace detail;
    const int period = int(pattern.size());
    if (period < 1 || period > 32768 || bytes < 0 || bytes > 0xffffffffLL)
        return QByteArray();
    constexpr int kEndOfBlock = 256;
    constexpr int kLength258 = 285;

    // Literal/length code: the longest match gets one bit, the pattern's bytes and the end share
    // the other half of the tree.
    QList<int> symbols;
    for (char c : pattern)
        if (!symbols.contains(uchar(c)))
            symbols << uchar(c);
    std::sort(symbols.begin(), symbols.end());
    symbols << kEndOfBlock;
    QList<int> literalLengths(286, 0);
    literalLengths[kLength258] = 1;
    const QList<int> shared = completeLengths(int(symbols.size()));
    for (qsizetype i = 0; i < symbols.size(); ++i)
        literalLengths[symbols[i]] = shared[i] + 1;
    const QList<quint32> literalCodes = canonicalCodes(literalLengths);

    // Distance code: the one distance used, one bit (deflate allows a lone code of length 1).
    int distance = 0, extraBits = 0, extraValue = 0;
    distanceCode(period, &distance, &extraBits, &extraValue);
    QList<int> distanceLengths(distance + 1, 0);
    distanceLengths[distance] = 1;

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

    const auto literal = [&](qint64 at) {
        const int byte = uchar(pattern.at(qsizetype(at % period)));
        out.code(literalCodes[byte], literalLengths[byte]);
    };
    qint64 at = 0;
    for (; at < std::min<qint64>(bytes, period); ++at)
        literal(at);
    for (; bytes - at >= 258; at += 258) {
        out.code(literalCodes[kLength258], 1);
        out.code(0, 1);
        out.bits(quint32(extraValue), extraBits);
    }
    for (; at < bytes; ++at)
        literal(at);
    out.code(literalCodes[kEndOfBlock], literalLengths[kEndOfBlock]);

    QByteArray block;
    HandBuilt::be32(block, quint32(bytes));
    block.append(char(0x78)).append(char(0x01));
    block += out.finish();
    HandBuilt::be32(block, adler32OfRepeats(pattern, bytes));
    return block;
}

// The stored count array of `bins` bins of a pattern of counts repeated.
inline QByteArray repeatedCounts(const QList<unsigned short>& pattern, qint64 bins)
{
    return repeatedPatternBlock(HandBuilt::countBytes(pattern), 2 * bins);
}

// A pattern of 10 us counts with a burst of events in every other 40 us group: the background
// stays low, and half the groups of the analysis' reference scale hold an event, so the events a
// well keeps grow with its length as much as counts allow.
inline QList<unsigned short> burstPattern()
{
    return { 0, 0, 0, 0, 40, 40, 40, 40 };
}

// A pattern of 10 us counts that keeps the most events a well can have: a dark 40 us group in
// every hundred, the others bright enough that the background is taken from the dark ones, so
// nearly every group of the reference scale is an event (the costliest shape found for memory).
inline QList<unsigned short> denseEventPattern()
{
    QList<unsigned short> pattern(400, 3400);
    for (int i = 0; i < 4; ++i)
        pattern[i] = 0;
    return pattern;
}

// An instrument raw data file (version 5) of a one-plate template and `records` records on its
// first wells (a 384-well plate past 96 records), each a well scan of `wellScanBins` bins and a
// focus scan of `focusBins` bins of the pattern repeated, with matching check values.
inline QByteArray expandingRecords(int records, qint64 wellScanBins, qint64 focusBins = 3,
    const QList<unsigned short>& pattern = burstPattern())
{
    const int wells = records > 96 ? 384 : 96;
    const QString templateXml = QString::fromUtf8(InstrumentFiles::documentXml(
        { InstrumentFiles::standardPlate(QStringLiteral("P1"), wells, false) }, {}));
    QByteArray file = HandBuilt::header(QStringLiteral("TAVIK-SPRAX"), 5,
        { QStringLiteral("SerialNumber: SN-CRAFTED"), QStringLiteral("PlateTypes: Flat"),
            QStringLiteral("Template: ") + templateXml });
    HandBuilt::Record record;
    record.wellScan = repeatedCounts(pattern, wellScanBins);
    record.focus = focusBins == wellScanBins ? record.wellScan : repeatedCounts(pattern, focusBins);
    record.check = HandBuilt::checkValue(record.focus, record.wellScan);
    for (int r = 0; r < std::min(records, wells); ++r) {
        record.well = r;
        file += HandBuilt::record(record, 5);
    }
    return file;
}

} // namespace OzdCraftedShapes
