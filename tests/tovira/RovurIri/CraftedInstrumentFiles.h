#pragma once

// Instrument template and results files (.ozt, .ozr) crafted to cost a reader more than their size.
// Every shape is a plain function returning the file's bytes: a qCompress block (big-endian expanded
// size, then a zlib stream) of an XML document made of runs of repeated text. The zlib stream is
// written here, one dynamic Huffman block of literals and repeated copies, so that a file of a few
// hundred kilobytes expands to hundreds of megabytes while the generator never holds the document.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QXmlStreamWriter>

#include <array>

namespace CraftedInstrumentFiles {

// A part of a document: unit written count times in a row.
struct Run
{
    QByteArray unit;
    qint64 count = 1;
};

namespace Deflate {

    // Bits of a deflate stream, the first bit in the lowest bit of each byte.
    class BitWriter
    {
    public:
        void bits(quint32 value, int count)
        {
            m_buffer |= quint64(value) << m_count;
            m_count += count;
            while (m_count >= 8) {
                m_out.append(char(m_buffer & 0xff));
                m_buffer >>= 8;
                m_count -= 8;
            }
        }
        // Huffman codes are sent from their highest bit down.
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
                m_out.append(char(m_buffer & 0xff));
            m_buffer = 0;
            m_count = 0;
            return m_out;
        }

    private:
        QByteArray m_out;
        quint64 m_buffer = 0;
        int m_count = 0;
    };

    // Canonical codes of the given code lengths.
    inline QList<quint32> canonicalCodes(const QList<int>& lengths)
    {
        std::array<int, 16> count {};
        for (int length : lengths)
            ++count[size_t(length)];
        count[0] = 0;
        std::array<quint32, 16> next {};
        quint32 code = 0;
        for (size_t bits = 1; bits < 16; ++bits) {
            code = (code + quint32(count[bits - 1])) << 1;
            next[bits] = code;
        }
        QList<quint32> codes(lengths.size(), 0);
        for (qsizetype symbol = 0; symbol < lengths.size(); ++symbol) {
            if (lengths.at(symbol) != 0)
                codes[symbol] = next[size_t(lengths.at(symbol))]++;
        }
        return codes;
    }

    constexpr std::array<int, 29> lengthBase { 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35,
        43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258 };
    constexpr std::array<int, 29> lengthExtra { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4,
        4, 4, 4, 5, 5, 5, 5, 0 };
    constexpr std::array<int, 30> distanceBase { 1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193,
        257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577 };
    constexpr std::array<int, 30> distanceExtra { 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8,
        9, 9, 10, 10, 11, 11, 12, 12, 13, 13 };
    constexpr int maxDistance = 32768;

    inline int lengthSymbolIndex(int length)
    {
        int index = 28;
        while (lengthBase[size_t(index)] > length)
            --index;
        return index;
    }

    inline int distanceSymbol(int distance)
    {
        int symbol = 29;
        while (distanceBase[size_t(symbol)] > distance)
            --symbol;
        return symbol;
    }

    // Adler-32 of the document, a run at a time: one copy of a unit of n bytes of sum s and weighted
    // sum w (the i-th byte counted n - i times) maps (a, b) to (a + s, b + n a + w), so k copies give
    // (a + k s, b + k n a + n s k (k - 1) / 2 + k w).
    inline quint32 adler32(const QList<Run>& runs)
    {
        constexpr quint64 mod = 65521;
        quint64 a = 1;
        quint64 b = 0;
        for (const Run& run : runs) {
            const auto n = quint64(run.unit.size());
            quint64 s = 0;
            quint64 w = 0;
            for (qsizetype i = 0; i < run.unit.size(); ++i) {
                const auto byte = quint64(uchar(run.unit.at(i)));
                s = (s + byte) % mod;
                w = (w + byte * ((n - quint64(i)) % mod)) % mod;
            }
            const auto k = quint64(run.count);
            const quint64 pairs
                = (k % 2 == 0 ? (k / 2) % mod * ((k - 1) % mod) : k % mod * ((k - 1) / 2 % mod)) % mod;
            const quint64 bNext
                = (b + k % mod * (n % mod) % mod * a + n % mod * s % mod * pairs + k % mod * w) % mod;
            a = (a + k % mod * s) % mod;
            b = bNext;
        }
        return quint32((b << 16) | a);
    }

} // namespace Deflate

// The qCompress block of the document the runs make. Its expanded size must stay below 4 GiB.
inline QByteArray compressedDocument(const QList<Run>& runs)
{
    using namespace Deflate;
    quint64 total = 0;
    for (const Run& run : runs)
        total += quint64(run.unit.size()) * quint64(run.count);
    Q_ASSERT(total <= 0xffffffffu);

    // Literal/length code: the copy of 258 bytes takes one bit, the other 285 symbols share the
    // other half of the code space (227 of nine bits, 58 of ten).
    QList<int> literalLengths(286, 9);
    for (int symbol = 198; symbol < 256; ++symbol)
        literalLengths[symbol] = 10;
    literalLengths[285] = 1;
    // Distance code: one code of one bit when every copy goes back the same distance, else all 30
    // codes (two of four bits, 28 of five).
    QList<int> distanceSymbols;
    for (const Run& run : runs) {
        if (run.count > 1 && run.unit.size() <= maxDistance
            && !distanceSymbols.contains(distanceSymbol(int(run.unit.size()))))
            distanceSymbols.append(distanceSymbol(int(run.unit.size())));
    }
    QList<int> distanceLengths;
    if (distanceSymbols.size() <= 1) {
        const int only = distanceSymbols.value(0, 0);
        distanceLengths = QList<int>(only + 1, 0);
        distanceLengths[only] = 1;
    } else {
        distanceLengths = QList<int>(30, 5);
        distanceLengths[0] = distanceLengths[1] = 4;
    }
    // Code-length code over the lengths in use: 9 and 10 of two bits, 0, 1, 4 and 5 of three.
    QList<int> lengthCodeLengths(19, 0);
    lengthCodeLengths[9] = lengthCodeLengths[10] = 2;
    lengthCodeLengths[0] = lengthCodeLengths[1] = lengthCodeLengths[4] = lengthCodeLengths[5] = 3;
    const QList<quint32> lengthCodes = canonicalCodes(lengthCodeLengths);
    const QList<quint32> literalCodes = canonicalCodes(literalLengths);
    const QList<quint32> distanceCodes = canonicalCodes(distanceLengths);
    constexpr std::array<int, 19> order { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15 };

    BitWriter out;
    out.bits(1, 1); // last block
    out.bits(2, 2); // dynamic Huffman codes
    out.bits(quint32(literalLengths.size() - 257), 5);
    out.bits(quint32(distanceLengths.size() - 1), 5);
    out.bits(18 - 4, 4); // code-length code lengths up to that of symbol 1
    for (int i = 0; i < 18; ++i)
        out.bits(quint32(lengthCodeLengths.at(order[size_t(i)])), 3);
    for (const QList<int>* lengths : { &literalLengths, &distanceLengths }) {
        for (int length : *lengths)
            out.code(lengthCodes.at(length), lengthCodeLengths.at(length));
    }
    auto literal = [&](char byte) { out.code(literalCodes.at(uchar(byte)), literalLengths.at(uchar(byte))); };
    auto copy = [&](int length, int distance) {
        const int index = lengthSymbolIndex(length);
        out.code(literalCodes.at(257 + index), literalLengths.at(257 + index));
        out.bits(quint32(length - lengthBase[size_t(index)]), lengthExtra[size_t(index)]);
        const int symbol = distanceSymbol(distance);
        out.code(distanceCodes.at(symbol), distanceLengths.at(symbol));
        out.bits(quint32(distance - distanceBase[size_t(symbol)]), distanceExtra[size_t(symbol)]);
    };
    for (const Run& run : runs) {
        const qsizetype unit = run.unit.size();
        if (unit == 0 || run.count <= 0)
            continue;
        if (unit > maxDistance) {
            for (qint64 c = 0; c < run.count; ++c)
                for (char byte : run.unit)
                    literal(byte);
            continue;
        }
        for (char byte : run.unit)
            literal(byte);
        // The other copies repeat what lies one unit back, in copies of 3 to 258 bytes.
        qint64 left = (run.count - 1) * unit;
        qint64 written = unit;
        while (left >= 3) {
            const qint64 length = left <= 258 ? left : (left - 258 >= 3 ? 258 : left - 3);
            copy(int(length), int(unit));
            left -= length;
            written += length;
        }
        for (; left > 0; --left, ++written)
            literal(run.unit.at(qsizetype(written % unit)));
    }
    out.code(literalCodes.at(256), literalLengths.at(256));

    QByteArray block;
    for (int shift = 24; shift >= 0; shift -= 8)
        block.append(char((total >> shift) & 0xff));
    block.append(char(0x78)).append(char(0x9c));
    block.append(out.finish());
    const quint32 sum = adler32(runs);
    for (int shift = 24; shift >= 0; shift -= 8)
        block.append(char((sum >> shift) & 0xff));
    return block;
}

inline QByteArray wellName96(int index)
{
    return QByteArray(1, char('A' + index / 12)) + QByteArray::number(index % 12 + 1);
}

// A description of the given number of characters.
inline QByteArray longDescription(qint64 characters)
{
    return compressedDocument({ { "<?xml version=\"1.0\"?><test><description>" }, { "x", characters },
        { "</description><plates><plate><name>P</name><size>96</size></plate></plates></test>" } });
}

// Blanks between the children of the test element.
inline QByteArray blanksInTest(qint64 blanks)
{
    return compressedDocument({ { "<?xml version=\"1.0\"?><test>" }, { " ", blanks },
        { "<description>d</description><plates><plate><name>P</name><size>96</size></plate></plates></"
          "test>" } });
}

// The wells of a 96-well plate, each with a sample, a concentration, a response and a run status.
inline QByteArray wellBlock96()
{
    QByteArray block;
    for (int i = 0; i < 96; ++i) {
        block += "<well><location>" + wellName96(i) + "</location><sampleID>S" + QByteArray::number(i % 8 + 1)
            + "</sampleID><concentration>" + QByteArray::number(1000 >> (i % 8))
            + "</concentration><detectedEvents>" + QByteArray::number(1234.5 + i)
            + "</detectedEvents><runStatus>1</runStatus></well>";
    }
    return block;
}

// The 96 wells of one plate written the given number of times over within its wells element.
inline QByteArray repeatedWellBlock(qint64 blocks)
{
    return compressedDocument(
        { { "<?xml version=\"1.0\"?><test><plates><plate><name>P</name><size>96</size><wells>" },
            { wellBlock96(), blocks }, { "</wells></plate></plates></test>" } });
}

// Test information of the given number of header entries.
inline QByteArray manyHeaderEntries(qint64 entries)
{
    return compressedDocument({ { "<?xml version=\"1.0\"?><test><testInfo>" },
        { "<headerEntry>SerialNumber: 1</headerEntry>", entries }, { "</testInfo></test>" } });
}

// One sample group that lists well A1 the given number of times.
inline QByteArray manyLocations(qint64 locations)
{
    return compressedDocument({ { "<?xml version=\"1.0\"?><test><plates><plate><name>P</name><size>96</size>"
                                  "<groups><group><name>G</name><type>Unknown</type><locations>" },
        { "<location>A1</location>", locations },
        { "</locations></group></groups></plate></plates></test>" } });
}

// Unknown elements nested to the given depth inside the test element, each closed again.
inline QByteArray nestedUnknownElements(qint64 depth)
{
    return compressedDocument(
        { { "<?xml version=\"1.0\"?><test>" }, { "<u >", depth }, { "</u>", depth }, { "</test>" } });
}

// One description made of the given number of references to an entity of 4,000 characters that the
// document declares.
inline QByteArray entityReferences(qint64 references)
{
    return compressedDocument({ { "<?xml version=\"1.0\"?><!DOCTYPE test [<!ENTITY e \"" }, { "x", 4000 },
        { "\">]><test><description>" }, { "&e;", references }, { "</description></test>" } });
}

// An unknown element of the test carrying the given number of attributes.
inline QByteArray manyAttributes(int attributes)
{
    QByteArray xml = "<?xml version=\"1.0\"?><test><u";
    for (int a = 0; a < attributes; ++a)
        xml += " a" + QByteArray::number(a) + "=\"\"";
    return qCompress(xml + "/></test>");
}

inline QByteArray wellName384(int index)
{
    return QByteArray(1, char('A' + index / 24)) + QByteArray::number(index % 24 + 1);
}

// The fullest plate of results the instrument writes, as one document: every well with all its
// fields, a sample id and outlier reason of 100 characters, numbers of 24 and the 19 named values of
// the raw-data analysis, every well its own sample group, and one experiment pairing a curve with
// each group; each element on a line of its own, indented four blanks a level.
inline QByteArray fullestPlateXml(int size)
{
    const int columns = size == 384 ? 24 : 12;
    const QString name100 = QString(100, QLatin1Char('n'));
    const QString number = QStringLiteral("-1.2345678901234567e-123");
    auto well = [columns](int w) {
        return QChar(QLatin1Char('A').unicode() + w / columns) + QString::number(w % columns + 1);
    };
    auto group = [&](int w) { return QStringLiteral("G%1 ").arg(w).leftJustified(100, QLatin1Char('g')); };
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("test"));
    xml.writeTextElement(QStringLiteral("description"), name100);
    xml.writeTextElement(QStringLiteral("secure"), QStringLiteral("false"));
    xml.writeStartElement(QStringLiteral("testInfo"));
    for (const char* line :
        { "SerialNumber: SN-1042", "ExecutedBy: lab user", "ExecutedOn: 2025-11-21T10:35:00Z",
            "InstrumentVersion: 2.4.1", "AnalysisVersion: 1.9.0", "DataFilePath: C:/runs/run.ozd" })
        xml.writeTextElement(QStringLiteral("headerEntry"), QLatin1String(line));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("plates"));
    xml.writeStartElement(QStringLiteral("plate"));
    xml.writeTextElement(QStringLiteral("name"), QStringLiteral("Plate 1"));
    xml.writeTextElement(QStringLiteral("size"), QString::number(size));
    xml.writeStartElement(QStringLiteral("groups"));
    for (int w = 0; w < size; ++w) {
        xml.writeStartElement(QStringLiteral("group"));
        xml.writeTextElement(QStringLiteral("name"), group(w));
        xml.writeTextElement(QStringLiteral("type"),
            w % 8 == 0 ? QStringLiteral("Standard Curve") : QStringLiteral("Unknown"));
        xml.writeStartElement(QStringLiteral("locations"));
        xml.writeTextElement(QStringLiteral("location"), well(w));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("wells"));
    const QStringList rawNames { "Response", "Noise", "Defects", "Scan Time (sec)", "Temp.", "Focus Inner",
        "Focus Outer", "Focus Peaks", "Start Time", "Errors (Focus)", "Errors (Well)", "Errors (Other)",
        "Scan Mode", "SNR", "Avg Ph/RE", "Noise StdDev", "TP/sec", "Defect Bins", "Defect Score" };
    for (int w = 0; w < size; ++w) {
        xml.writeStartElement(QStringLiteral("well"));
        xml.writeTextElement(QStringLiteral("location"), well(w));
        xml.writeTextElement(QStringLiteral("sampleID"), name100);
        xml.writeTextElement(QStringLiteral("replicateGroup"), QString::number(w + 1));
        for (const char* field : { "concentration", "dilution", "detectedEvents", "noise", "defectsPerDe",
                 "scanTimeSeconds", "signalToNoise" })
            xml.writeTextElement(QLatin1String(field), number);
        xml.writeTextElement(QStringLiteral("scanMode"), QStringLiteral("1"));
        xml.writeTextElement(QStringLiteral("runStatus"), QStringLiteral("1"));
        xml.writeTextElement(QStringLiteral("outlier"), QStringLiteral("false"));
        xml.writeTextElement(QStringLiteral("outlierReason"), name100);
        xml.writeTextElement(QStringLiteral("eventPhotons"), number);
        xml.writeStartElement(QStringLiteral("rawSignalValues"));
        for (const QString& raw : rawNames) {
            xml.writeStartElement(QStringLiteral("rawSignalValue"));
            xml.writeTextElement(QStringLiteral("name"), raw);
            xml.writeTextElement(QStringLiteral("value"), number);
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("experiments"));
    xml.writeStartElement(QStringLiteral("experiment"));
    xml.writeTextElement(QStringLiteral("name"), QStringLiteral("Assay"));
    xml.writeStartElement(QStringLiteral("standards"));
    for (int s = 0; s < size; s += 8) {
        xml.writeStartElement(QStringLiteral("standard"));
        xml.writeTextElement(QStringLiteral("groupName"), group(s));
        xml.writeTextElement(QStringLiteral("curveFit"), QStringLiteral("1"));
        xml.writeStartElement(QStringLiteral("sampleGroups"));
        for (int w = s + 1; w < s + 8; ++w)
            xml.writeTextElement(QStringLiteral("sampleGroup"), group(w));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// Documents as costly as the bounds let through: each fills one part of the format to its limits.

// Plates of 384 wells whose replicate sets hold the given number of wells, each well with every
// field and the given number of named raw values, so that each sample id, concentration and dilution
// reaches every well of its set.
inline QByteArray replicateSetWells(int plates, int wellsPerSet, int rawValues)
{
    QByteArray xml = "<?xml version=\"1.0\"?><test><plates>";
    for (int p = 0; p < plates; ++p) {
        xml += "<plate><size>384</size><wells>";
        for (int w = 0; w < 384; ++w) {
            xml += "<well><location>" + wellName384(w) + "</location><replicateGroup>"
                + QByteArray::number(w / wellsPerSet + 1) + "</replicateGroup><sampleID>S"
                + QByteArray::number(w) + "</sampleID><concentration>" + QByteArray::number(w)
                + "</concentration><dilution>2</dilution>" + "<detectedEvents>" + QByteArray::number(w + 100)
                + "</detectedEvents><noise>1</noise><defectsPerDe>0</defectsPerDe><scanTimeSeconds>1"
                  "</scanTimeSeconds><signalToNoise>9</signalToNoise><scanMode>1</scanMode><runStatus>1"
                  "</runStatus><outlier>true</outlier><outlierReason>r</outlierReason><rawSignalValues>";
            for (int v = 0; v < rawValues; ++v)
                xml += "<v><n>V" + QByteArray::number(v) + "</n><x>" + QByteArray::number(v) + "</x></v>";
            xml += "</rawSignalValues></well>";
        }
        xml += "</wells></plate>";
    }
    return qCompress(xml + "</plates></test>");
}

// Plates of 384 wells, each well its own sample group.
inline QByteArray singleWellGroups(int plates)
{
    QByteArray xml = "<?xml version=\"1.0\"?><test><plates>";
    for (int p = 0; p < plates; ++p) {
        xml += "<plate><size>384</size><groups>";
        for (int w = 0; w < 384; ++w) {
            xml += "<group><n>G" + QByteArray::number(p) + '-' + QByteArray::number(w)
                + "</n><t>Unknown</t><l><x>" + wellName384(w) + "</x></l></group>";
        }
        xml += "</groups></plate>";
    }
    return qCompress(xml + "</plates></test>");
}

// Experiments of the given curves, each curve paired with the given sample groups, named alike in
// every curve.
inline QByteArray pairedSampleGroups(int experiments, int curves, int groupsPerCurve)
{
    QByteArray names;
    for (int g = 0; g < groupsPerCurve; ++g)
        names += "<g>Group " + QByteArray::number(g) + "</g>";
    QByteArray standards;
    for (int c = 0; c < curves; ++c)
        standards += "<s><groupName>Std " + QByteArray::number(c) + "</groupName><sampleGroups>" + names
            + "</sampleGroups></s>";
    QByteArray xml = "<?xml version=\"1.0\"?><test><experiments>";
    for (int e = 0; e < experiments; ++e)
        xml += "<experiment><standards>" + standards + "</standards></experiment>";
    return qCompress(xml + "</experiments></test>");
}

// Empty unknown elements within the test element, which every reader steps over.
inline QByteArray unknownElements(qint64 count)
{
    return compressedDocument({ { "<?xml version=\"1.0\"?><test>" }, { "<a/>", count }, { "</test>" } });
}

} // namespace CraftedInstrumentFiles
