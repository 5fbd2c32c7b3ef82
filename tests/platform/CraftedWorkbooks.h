#pragma once

// Small workbooks crafted to cost a reader far more than their size: compressed sheets that
// inflate to millions of cells, sheets that all name one part, shared strings by the million or
// of the longest length, XML nested or attributed beyond the format, and legacy workbooks whose
// sheets overlap. Each is made in code and returned as the file's bytes, so tests, benchmarks and
// fuzz seeds share them.

#include "XlTestFiles.h"

#include <QByteArray>
#include <QList>
#include <QString>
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

// The one-sheet package of xltest::minimalXlsxParts with some parts replaced (deflated strongly).
inline QByteArray xlsxWithParts(
    const QList<QPair<QString, QByteArray>>& replaced, bool withSharedStrings = false)
{
    QList<xltest::ZipEntry> parts = xltest::minimalXlsxParts(
        QString(), QString(), withSharedStrings ? QStringLiteral("<si><t>s</t></si>") : QString());
    for (const auto& [name, data] : replaced) {
        for (xltest::ZipEntry& part : parts) {
            if (part.name == name)
                part = deflatedEntry(name, data);
        }
    }
    return xltest::buildZip(parts);
}

inline QByteArray worksheet(const QByteArray& sheetData)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        + sheetData + "</sheetData></worksheet>";
}

// Rows of 1,000 number cells without references, as many as hold the given cells.
inline QByteArray cellRows(qint64 cells)
{
    QByteArray row = "<row>";
    for (int c = 0; c < 1000; ++c)
        row += "<c><v>1</v></c>";
    row += "</row>";
    QByteArray rows;
    rows.reserve(row.size() * ((cells + 999) / 1000));
    for (qint64 done = 0; done + 1000 <= cells; done += 1000)
        rows += row;
    if (cells % 1000 != 0) {
        rows += "<row>";
        for (qint64 c = 0; c < cells % 1000; ++c)
            rows += "<c><v>1</v></c>";
        rows += "</row>";
    }
    return rows;
}

// One sheet of the given number of cells: 16 bytes of XML each, deflated about a thousandfold.
inline QByteArray xlsxManyCells(qint64 cells)
{
    return xlsxWithParts({ { QStringLiteral("xl/worksheets/sheet1.xml"), worksheet(cellRows(cells)) } });
}

// A workbook whose sheets all name the one worksheet part, which holds cellsInPart cells.
inline QByteArray xlsxSheetsSharingOnePart(int sheets, int cellsInPart)
{
    QByteArray list;
    for (int s = 0; s < sheets; ++s)
        list += "<sheet name=\"S" + QByteArray::number(s + 1) + "\" sheetId=\"" + QByteArray::number(s + 1)
            + "\" r:id=\"rId1\"/>";
    const QByteArray workbook
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
          "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
          "<sheets>"
        + list + "</sheets></workbook>";
    return xlsxWithParts({ { QStringLiteral("xl/workbook.xml"), workbook },
        { QStringLiteral("xl/worksheets/sheet1.xml"), worksheet(cellRows(cellsInPart)) } });
}

// count shared strings of length characters each, and a sheet whose one cell names the first.
inline QByteArray xlsxSharedStrings(int count, int length)
{
    const QByteArray item = "<si><t>" + QByteArray(length, 'a') + "</t></si>";
    QByteArray items;
    items.reserve(item.size() * qint64(count));
    for (int i = 0; i < count; ++i)
        items += item;
    const QByteArray table = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        + items + "</sst>";
    return xlsxWithParts({ { QStringLiteral("xl/sharedStrings.xml"), table },
                             { QStringLiteral("xl/worksheets/sheet1.xml"),
                                 worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>") } },
        true);
}

// A sheet whose data holds unknown elements nested depth deep.
inline QByteArray xlsxNestedElements(int depth)
{
    QByteArray open;
    QByteArray close;
    open.reserve(3 * qint64(depth));
    close.reserve(4 * qint64(depth));
    for (int d = 0; d < depth; ++d) {
        open += "<x>";
        close += "</x>";
    }
    return xlsxWithParts({ { QStringLiteral("xl/worksheets/sheet1.xml"),
        worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + open + close) } });
}

// A sheet whose first row carries the given number of distinct attributes, repeated on rows times.
inline QByteArray xlsxManyAttributes(int attributes, int rows = 1)
{
    QByteArray list;
    for (int a = 0; a < attributes; ++a)
        list += " a" + QByteArray::number(a) + "=\"\"";
    QByteArray data;
    for (int r = 0; r < rows; ++r)
        data += "<row r=\"" + QByteArray::number(r + 1) + "\"" + list + "/>";
    return xlsxWithParts({ { QStringLiteral("xl/worksheets/sheet1.xml"), worksheet(data) } });
}

// A sheet with the given bytes of blanks between two rows.
inline QByteArray xlsxBlanks(qint64 bytes)
{
    return xlsxWithParts({ { QStringLiteral("xl/worksheets/sheet1.xml"),
        worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + QByteArray(bytes, ' ')
            + "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>") } });
}

// A sheet whose data holds empty unknown elements, the XML that costs a parser most per byte, to
// the given bytes.
inline QByteArray xlsxEmptyElements(qint64 bytes)
{
    QByteArray elements;
    elements.reserve(bytes);
    while (elements.size() + 4 <= bytes)
        elements += "<x/>";
    return xlsxWithParts({ { QStringLiteral("xl/worksheets/sheet1.xml"),
        worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + elements) } });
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

// The workbook's global records with one sheet record per position.
inline QByteArray biffGlobals(const QList<quint32>& positions)
{
    QByteArray sheets;
    for (int s = 0; s < positions.size(); ++s)
        sheets += biffBoundsheet(positions.at(s), "S" + QByteArray::number(s + 1));
    return biffBof(0x0005) + sheets + biffEof();
}

// The length of the global records of the given number of sheets (whose names "S1".. they hold).
inline quint32 biffGlobalsLength(int sheets)
{
    return quint32(biffGlobals(QList<quint32>(sheets, 0)).size());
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
inline QByteArray xlsSheetsAtOneOffset(int sheets, int cells)
{
    const quint32 at = biffGlobalsLength(sheets);
    return compoundFile(
        biffGlobals(QList<quint32>(sheets, at)) + biffBof(0x0010) + biffCells(cells) + biffEof());
}

// A legacy workbook whose worksheets each begin inside the one before: the sheets' beginnings come
// one after the other, then the given number of empty records and the sheets' ends, so that each
// sheet's records run over those of every sheet after it.
inline QByteArray xlsNestedSheets(int sheets, int records)
{
    const quint32 globals = biffGlobalsLength(sheets);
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
    return compoundFile(biffGlobals(positions) + body);
}

} // namespace crafted
