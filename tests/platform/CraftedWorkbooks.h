#pragma once

// Small workbooks crafted to cost a reader far more than their size: compressed sheets that
// inflate to millions of cells, sheets that all name one part, shared strings by the million or
// of the longest length, XML nested or attributed beyond the format, and legacy workbooks whose
// sheets overlap. Each is made in code and returned as the file's bytes, so tests, benchmarks and
// fuzz seeds share them.

#include "XlTestFiles.h"

// The hand-made deflate writer of the crafted instrument files. Its raw data check value needs the
// readers' salt, which the workbook tests neither have nor use.
#ifndef TOVIRA_OZD_CHECK_SALT
#define TOVIRA_OZD_CHECK_SALT ""
#endif
#include "../tovira/RovurIri/HandBuiltBytes.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QtEndian>

namespace crafted {

// A zip entry holding data deflated at the strongest level, as a bomb is made.
inline xltest::ZipEntry deflatedEntry(const QString& name, const QByteArray& data)
{
    xltest::ZipEntry entry { name, xltest::rawDeflate(data, 9) };
    entry.precompressed = true;
    entry.crc = xltest::crc32(data);
    entry.declaredSize = data.size();
    return entry;
}

// The bytes of a part as runs, each a pattern repeated to a number of bytes (the last repeat cut).
using Runs = QList<QPair<QByteArray, qint64>>;

inline QPair<QByteArray, qint64> once(const QByteArray& bytes)
{
    return { bytes, bytes.size() };
}

inline QPair<QByteArray, qint64> repeated(const QByteArray& pattern, qint64 times)
{
    return { pattern, pattern.size() * times };
}

// The bytes of the runs one after the other.
inline QByteArray bytesOf(const Runs& runs)
{
    QByteArray data;
    for (const auto& [pattern, bytes] : runs)
        data += pattern.repeated(int(bytes / pattern.size())) + pattern.left(int(bytes % pattern.size()));
    return data;
}

inline qint64 sizeOf(const Runs& runs)
{
    qint64 size = 0;
    for (const auto& run : runs)
        size += run.second;
    return size;
}

// The check sum of the runs: a pattern's whole repeats summed by doubling, and the shift over each
// length made once.
inline quint32 crc32OfRuns(const Runs& runs)
{
    QHash<qint64, xltest::Crc32Shift> shifts;
    const auto combine = [&shifts](quint32 crcA, quint32 crcB, qint64 lengthB) {
        auto it = shifts.find(lengthB);
        if (it == shifts.end())
            it = shifts.insert(lengthB, xltest::Crc32Shift(lengthB));
        return it->combine(crcA, crcB);
    };
    QHash<QPair<QByteArray, qint64>, quint32> crcOfRun;
    quint32 crc = 0;
    for (const auto& run : runs) {
        const auto& [pattern, bytes] = run;
        const qint64 length = pattern.size();
        if (length == 0 || bytes <= 0)
            continue;
        auto known = crcOfRun.constFind(run);
        if (known == crcOfRun.cend()) {
            quint32 sum = 0;
            quint32 power = xltest::crc32(pattern); // of 2^i repeats
            qint64 powerLength = length;
            for (qint64 repeats = bytes / length; repeats > 0; repeats >>= 1) {
                if (repeats & 1)
                    sum = combine(sum, power, powerLength);
                power = combine(power, power, powerLength);
                powerLength *= 2;
            }
            sum = combine(sum, xltest::crc32(pattern.left(bytes % length)), bytes % length);
            known = crcOfRun.insert(run, sum);
        }
        crc = combine(crc, known.value(), bytes);
    }
    return crc;
}

// A zip entry of the runs one after the other. Runs of a few megabytes are deflated at the
// strongest level; longer ones by hand, as back-references (about 2 to 6 bits for 258 bytes of a
// pattern of up to 32 KB), so that what they inflate to is never held.
inline xltest::ZipEntry repeatedEntry(const QString& name, const Runs& runs)
{
    if (sizeOf(runs) <= (qint64(4) << 20))
        return deflatedEntry(name, bytesOf(runs));
    const QByteArray block = HandBuilt::repeatedPatternsBlock(runs);
    // A qCompress block: the size, the zlib header, the raw deflate stream and the Adler-32 sum.
    xltest::ZipEntry entry { name, block.mid(6, block.size() - 10) };
    entry.precompressed = true;
    entry.crc = crc32OfRuns(runs);
    entry.declaredSize = sizeOf(runs);
    return entry;
}

// Which reader a crafted sheet is made for, so that the reader reads it: the layer reads every
// sheet, the Bio-Plex reader the sheets named "FI", the generic-input reader the sheets after the
// instructions (the test information, then one sheet an analyte).
enum class Reader { Layer, BioPlex, GenericInput };

// The one-sheet package of xltest::minimalXlsxParts with some entries replaced (by name), made for
// the reader: its sheet named "FI" for the Bio-Plex reader, or, for the generic-input reader,
// placed third after two sheets of no cells.
inline QByteArray xlsxWithEntries(
    const QList<xltest::ZipEntry>& replaced, bool withSharedStrings = false, Reader reader = Reader::Layer)
{
    QList<xltest::ZipEntry> parts = xltest::minimalXlsxParts(
        QString(), QString(), withSharedStrings ? QStringLiteral("<si><t>s</t></si>") : QString());
    const QByteArray dataSheet = "<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>";
    for (xltest::ZipEntry& part : parts) {
        if (part.name == QLatin1String("xl/workbook.xml") && reader == Reader::BioPlex) {
            part.data.replace(dataSheet, "<sheet name=\"FI\" sheetId=\"1\" r:id=\"rId1\"/>");
        } else if (part.name == QLatin1String("xl/workbook.xml") && reader == Reader::GenericInput) {
            part.data.replace(dataSheet,
                "<sheet name=\"Instructions\" sheetId=\"2\" r:id=\"rId8\"/>"
                "<sheet name=\"Test Info\" sheetId=\"3\" r:id=\"rId9\"/>"
                "<sheet name=\"Analyte\" sheetId=\"1\" r:id=\"rId1\"/>");
        } else if (part.name == QLatin1String("xl/_rels/workbook.xml.rels")
            && reader == Reader::GenericInput) {
            const QByteArray type
                = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
            part.data.replace("</Relationships>",
                "<Relationship Id=\"rId8\" Type=\"" + type
                    + "\" Target=\"worksheets/sheet8.xml\"/>"
                      "<Relationship Id=\"rId9\" Type=\""
                    + type
                    + "\" Target=\"worksheets/sheet9.xml\"/>"
                      "</Relationships>");
        }
    }
    if (reader == Reader::GenericInput) {
        parts.append({ QStringLiteral("xl/worksheets/sheet8.xml"), xltest::sheetXml(QString()).toUtf8() });
        parts.append({ QStringLiteral("xl/worksheets/sheet9.xml"), xltest::sheetXml(QString()).toUtf8() });
    }
    for (const xltest::ZipEntry& entry : replaced) {
        for (xltest::ZipEntry& part : parts) {
            if (part.name == entry.name)
                part = entry;
        }
    }
    return xltest::buildZip(parts);
}

// The package of xlsxWithEntries with some parts replaced by runs.
inline QByteArray xlsxWithParts(const QList<QPair<QString, Runs>>& replaced, bool withSharedStrings = false,
    Reader reader = Reader::Layer)
{
    QList<xltest::ZipEntry> entries;
    for (const auto& [name, runs] : replaced)
        entries.append(repeatedEntry(name, runs));
    return xlsxWithEntries(entries, withSharedStrings, reader);
}

const QByteArray worksheetHead
    = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<sheetData>";
const QByteArray worksheetTail = "</sheetData></worksheet>";

// A worksheet part whose sheet data are the runs.
inline Runs worksheet(const Runs& sheetData)
{
    return Runs { once(worksheetHead) } + sheetData + Runs { once(worksheetTail) };
}

inline QString sheetPart()
{
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

// Rows of 1,000 cells given as one XML text each, without references, as many as hold the given
// cells: the cells of one kind as the format lets a writer give them most cheaply. Each row is a run
// of its cell, which deflate repeats from a short distance.
inline Runs cellRows(qint64 cells, const QByteArray& cell = "<c><v>1</v></c>")
{
    Runs runs;
    for (qint64 done = 0; done < cells; done += 1000)
        runs += Runs { once("<row>"), repeated(cell, qMin<qint64>(1000, cells - done)), once("</row>") };
    return runs;
}

// Cells of the kinds that cost a parser most, each the XML text of one cell without a reference.
namespace cellKind {
    const QByteArray inlineString = "<c t=\"inlineStr\"><is><t>x</t></is></c>";
    const QByteArray richText
        = "<c t=\"inlineStr\"><is><r><t>x</t></r><r><rPr><b/></rPr><t>y</t></r></is></c>";
    const QByteArray boolean = "<c t=\"b\"><v>1</v></c>";
    const QByteArray error = "<c t=\"e\"><v>#N/A</v></c>";
    const QByteArray date = "<c t=\"d\"><v>2020-01-31T10:30:00</v></c>";
    const QByteArray formulaText = "<c t=\"str\"><f>A1</f><v>x</v></c>";
    const QByteArray formula = "<c><f>SUM(A1:B2)</f><v>3</v></c>";
    const QByteArray formulaWithoutValue = "<c><f>SUM(A1:B2)</f></c>";
    const QByteArray formattedBlank = "<c s=\"0\" t=\"s\"/>";
    const QByteArray attributedBlank
        = "<c a=\"1\" b=\"1\" d=\"1\" e=\"1\" g=\"1\" h=\"1\" i=\"1\" j=\"1\" k=\"1\" l=\"1\" m=\"1\" "
          "n=\"1\" o=\"1\" p=\"1\" q=\"1\" u=\"1\" w=\"1\" x=\"1\" y=\"1\" z=\"1\"/>";
} // namespace cellKind

// The sheet data of cellRows as text.
inline QString cellRowsText(qint64 cells)
{
    return QString::fromLatin1(bytesOf(cellRows(cells)));
}

// One sheet of the given number of cells: 16 bytes of XML each.
inline QByteArray xlsxManyCells(qint64 cells, Reader reader = Reader::Layer)
{
    return xlsxWithParts({ { sheetPart(), worksheet(cellRows(cells)) } }, false, reader);
}

// One sheet of the given number of cells of one kind, each the XML text given.
inline QByteArray xlsxCellsOfKind(qint64 cells, const QByteArray& cell, Reader reader = Reader::Layer)
{
    return xlsxWithParts({ { sheetPart(), worksheet(cellRows(cells, cell)) } }, false, reader);
}

// The column letters of a 0-based column ("A", "Z", "AA").
inline QByteArray columnName(int column)
{
    QByteArray name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(char('A' + (c - 1) % 26));
    return name;
}

// One sheet of the given number of cells of one kind, each with its own reference, in rows of the
// given columns, as a writer gives them in order: the cell is the XML text given with its
// reference in place of the first "@". Deflated at the strongest level, so that the sheet holds as
// many such cells as its size lets through.
inline QByteArray xlsxReferencedCells(
    qint64 cells, int columns, const QByteArray& cell, Reader reader = Reader::Layer)
{
    QList<QByteArray> names;
    for (int c = 0; c < columns; ++c)
        names.append(columnName(c));
    const qsizetype at = cell.indexOf('@');
    QByteArray data = worksheetHead;
    data.reserve(cells * (cell.size() + 8) + 1024);
    for (qint64 done = 0, row = 1; done < cells; ++row) {
        const QByteArray number = QByteArray::number(row);
        data += "<row r=\"" + number + "\">";
        for (int c = 0; c < columns && done < cells; ++c, ++done)
            data += cell.left(at) + names.at(c) + number + cell.mid(at + 1);
        data += "</row>";
    }
    data += worksheetTail;
    return xlsxWithEntries({ deflatedEntry(sheetPart(), data) }, false, reader);
}

// Comments of random text to the given bytes, which deflate shrinks by a quarter at most.
inline QByteArray randomComments(qint64 bytes)
{
    QRandomGenerator random(20260101);
    QByteArray comments;
    comments.reserve(bytes + 64);
    while (comments.size() < bytes) {
        QByteArray noise(24 * 1024, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        comments += "<!--" + noise.toBase64() + "-->";
    }
    return comments;
}

// The cells of xlsxCellsOfKind after comments of random text to the given bytes: a sheet whose
// compressed size comes from what it holds besides its cells, so that its size lets through as
// many cells as any of that size.
inline QByteArray xlsxPaddedCells(
    qint64 cells, const QByteArray& cell, qint64 paddingBytes, Reader reader = Reader::Layer)
{
    return xlsxWithParts(
        { { sheetPart(), worksheet(Runs { once(randomComments(paddingBytes)) } + cellRows(cells, cell)) } },
        false, reader);
}

// A workbook whose sheets all name the one worksheet part, which holds cellsInPart cells.
inline QByteArray xlsxSheetsSharingOnePart(int sheets, int cellsInPart, Reader reader = Reader::Layer)
{
    QByteArray list;
    for (int s = 0; s < sheets; ++s) {
        const QByteArray name
            = reader == Reader::BioPlex ? QByteArray("FI") : "S" + QByteArray::number(s + 1);
        list += "<sheet name=\"" + name + "\" sheetId=\"" + QByteArray::number(s + 1) + "\" r:id=\"rId1\"/>";
    }
    const QByteArray workbook
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
          "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
          "<sheets>"
        + list + "</sheets></workbook>";
    return xlsxWithParts({ { QStringLiteral("xl/workbook.xml"), { once(workbook) } },
        { sheetPart(), worksheet(cellRows(cellsInPart)) } });
}

// count shared strings of length characters each, and a sheet whose one cell names the first.
inline QByteArray xlsxSharedStrings(int count, int length, Reader reader = Reader::Layer)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    Runs table { once(head) };
    const QByteArray item = "<si><t>" + QByteArray(length, 'a') + "</t></si>";
    if (item.size() <= 32768) {
        table.append(repeated(item, count));
    } else {
        // A string longer than deflate's window is a run of its own between its tags.
        for (int i = 0; i < count; ++i)
            table += Runs { once("<si><t>"), { "a", length }, once("</t></si>") };
    }
    table.append(once("</sst>"));
    return xlsxWithParts(
        { { QStringLiteral("xl/sharedStrings.xml"), table },
            { sheetPart(), worksheet({ once("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>") }) } },
        true, reader);
}

// A sheet whose data holds unknown elements nested depth deep.
inline QByteArray xlsxNestedElements(int depth, Reader reader = Reader::Layer)
{
    return xlsxWithParts({ { sheetPart(),
                             worksheet({ once("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"),
                                 repeated("<x>", depth), repeated("</x>", depth) }) } },
        false, reader);
}

// A sheet whose first row carries the given number of distinct attributes, repeated on rows times.
inline QByteArray xlsxManyAttributes(int attributes, int rows = 1, Reader reader = Reader::Layer)
{
    QByteArray list;
    for (int a = 0; a < attributes; ++a)
        list += " a" + QByteArray::number(a) + "=\"\"";
    Runs data;
    for (int r = 0; r < rows; ++r)
        data.append(once("<row r=\"" + QByteArray::number(r + 1) + "\"" + list + "/>"));
    return xlsxWithParts({ { sheetPart(), worksheet(data) } }, false, reader);
}

// A sheet with the given bytes of blanks between two rows.
inline QByteArray xlsxBlanks(qint64 bytes, Reader reader = Reader::Layer)
{
    return xlsxWithParts({ { sheetPart(),
                             worksheet({ once("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"), { " ", bytes },
                                 once("<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>") }) } },
        false, reader);
}

// A sheet whose data holds empty unknown elements, the XML that costs a parser most per byte, to
// the given bytes.
inline QByteArray xlsxEmptyElements(qint64 bytes, Reader reader = Reader::Layer)
{
    return xlsxWithParts({ { sheetPart(),
                             worksheet({ once("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"),
                                 repeated("<x/>", bytes / 4) }) } },
        false, reader);
}

// Legacy workbooks: BIFF8 records in the "Workbook" stream of a compound file.

inline QByteArray biffRecord(quint16 type, const QByteArray& body)
{
    QByteArray out;
    xltest::put16(out, type);
    xltest::put16(out, quint16(body.size()));
    return out + body;
}

// The beginning of the global records (dt 0x0005) or of a worksheet (0x0010).
inline QByteArray biffBof(quint16 substream)
{
    QByteArray body;
    xltest::put16(body, 0x0600);
    xltest::put16(body, substream);
    xltest::put16(body, 0x0DBB);
    xltest::put16(body, 0x07CC);
    xltest::put32(body, 0);
    xltest::put32(body, 0x06);
    return biffRecord(0x0809, body);
}

inline QByteArray biffEof()
{
    return biffRecord(0x000A, QByteArray());
}

inline QByteArray biffBoundsheet(quint32 position, const QByteArray& name)
{
    QByteArray body;
    xltest::put32(body, position);
    body += char(0); // visible
    body += char(0); // worksheet
    body += char(name.size());
    body += char(0); // one byte per character
    return biffRecord(0x0085, body + name);
}

// Rows of 256 RK cells holding 1 (MULRK records), as many as hold the given cells.
inline QByteArray biffCells(int cells)
{
    QByteArray out;
    for (int row = 0; cells > 0; ++row) {
        const int count = qMin(cells, 256);
        QByteArray body;
        xltest::put16(body, quint16(row));
        xltest::put16(body, 0);
        for (int c = 0; c < count; ++c) {
            xltest::put16(body, 0);
            xltest::put32(body, (1u << 2) | 2u); // the integer 1
        }
        xltest::put16(body, quint16(count - 1));
        out += biffRecord(0x00BD, body);
        cells -= count;
    }
    return out;
}

// The workbook's global records with one sheet record per position, the sheets named "S1", "S2",
// ... or all by the name given.
inline QByteArray biffGlobals(const QList<quint32>& positions, const QByteArray& name = QByteArray())
{
    QByteArray sheets;
    for (int s = 0; s < positions.size(); ++s)
        sheets += biffBoundsheet(positions.at(s), name.isEmpty() ? "S" + QByteArray::number(s + 1) : name);
    return biffBof(0x0005) + sheets + biffEof();
}

// The length of the global records of the given number of sheets, named as biffGlobals names them.
inline quint32 biffGlobalsLength(int sheets, const QByteArray& name = QByteArray())
{
    return quint32(biffGlobals(QList<quint32>(sheets, 0), name).size());
}

// The sheets' name for the reader: the Bio-Plex reader reads the sheets named "FI".
inline QByteArray sheetNameFor(Reader reader)
{
    return reader == Reader::BioPlex ? QByteArray("FI") : QByteArray();
}

// A compound file of 512-byte sectors holding one stream named "Workbook". The stream is padded
// to the size below which streams would live in the small-sector stream.
inline QByteArray compoundFile(QByteArray stream)
{
    constexpr quint32 endOfChain = 0xFFFFFFFEu;
    constexpr quint32 freeSector = 0xFFFFFFFFu;
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    const quint32 streamBytes = quint32(stream.size());
    const quint32 streamSectors = (streamBytes + 511) / 512;
    stream.append(QByteArray(qsizetype(streamSectors) * 512 - stream.size(), '\0'));
    quint32 fatSectors = 1;
    while ((streamSectors + 1 + fatSectors + 127) / 128 > fatSectors)
        ++fatSectors;
    const quint32 directorySector = streamSectors;

    QByteArray header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    xltest::put16(header, 0x003E);
    xltest::put16(header, 0x0003);
    xltest::put16(header, 0xFFFE);
    xltest::put16(header, 9);
    xltest::put16(header, 6);
    header.append(QByteArray(6, '\0'));
    xltest::put32(header, 0);
    xltest::put32(header, fatSectors);
    xltest::put32(header, directorySector);
    xltest::put32(header, 0);
    xltest::put32(header, 4096);
    xltest::put32(header, endOfChain);
    xltest::put32(header, 0);
    xltest::put32(header, endOfChain);
    xltest::put32(header, 0);
    for (quint32 i = 0; i < 109; ++i)
        xltest::put32(header, i < fatSectors ? directorySector + 1 + i : freeSector);

    auto entry = [](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e(128, '\0');
        for (int i = 0; i < name.size(); ++i)
            qToLittleEndian(quint16(name.at(i).unicode()), e.data() + 2 * i);
        qToLittleEndian(quint16(name.isEmpty() ? 0 : 2 * (name.size() + 1)), e.data() + 0x40);
        e[0x42] = char(type);
        e[0x43] = char(1);
        qToLittleEndian(quint32(0xFFFFFFFFu), e.data() + 0x44);
        qToLittleEndian(quint32(0xFFFFFFFFu), e.data() + 0x48);
        qToLittleEndian(child, e.data() + 0x4C);
        qToLittleEndian(start, e.data() + 0x74);
        qToLittleEndian(size, e.data() + 0x78);
        return e;
    };
    const QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 1, endOfChain, 0)
        + entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFFu, 0, streamBytes)
        + entry(QString(), 0, 0xFFFFFFFFu, 0, 0) + entry(QString(), 0, 0xFFFFFFFFu, 0, 0);

    QByteArray fat;
    for (quint32 s = 0; s < streamSectors; ++s)
        xltest::put32(fat, s + 1 < streamSectors ? s + 1 : endOfChain);
    xltest::put32(fat, endOfChain); // the directory
    for (quint32 f = 0; f < fatSectors; ++f)
        xltest::put32(fat, 0xFFFFFFFDu);
    while (fat.size() < qsizetype(fatSectors) * 512)
        xltest::put32(fat, freeSector);
    return header.leftJustified(512, '\0') + stream + directory + fat;
}

// A legacy workbook whose sheet records all point at one worksheet of the given cells.
inline QByteArray xlsSheetsAtOneOffset(int sheets, int cells, Reader reader = Reader::Layer)
{
    const QByteArray name = sheetNameFor(reader);
    const quint32 at = biffGlobalsLength(sheets, name);
    return compoundFile(
        biffGlobals(QList<quint32>(sheets, at), name) + biffBof(0x0010) + biffCells(cells) + biffEof());
}

// A legacy workbook whose worksheets each begin inside the one before: the sheets' beginnings come
// one after the other, then the given number of empty records and the sheets' ends, so that each
// sheet's records run over those of every sheet after it.
inline QByteArray xlsNestedSheets(int sheets, int records, Reader reader = Reader::Layer)
{
    const QByteArray name = sheetNameFor(reader);
    const quint32 globals = biffGlobalsLength(sheets, name);
    const quint32 bofLength = quint32(biffBof(0x0010).size());
    QList<quint32> positions;
    QByteArray body;
    for (int s = 0; s < sheets; ++s) {
        positions.append(globals + quint32(s) * bofLength);
        body += biffBof(0x0010);
    }
    const QByteArray filler = biffRecord(0x0225, QByteArray()); // a default row height, empty
    body.reserve(body.size() + filler.size() * qint64(records) + 4 * qint64(sheets));
    for (int r = 0; r < records; ++r)
        body += filler;
    for (int s = 0; s < sheets; ++s)
        body += biffEof();
    return compoundFile(biffGlobals(positions, name) + body);
}

} // namespace crafted
