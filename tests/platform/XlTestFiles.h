#pragma once

// Builds zip archives and small XLSX packages byte by byte, so that tests can
// make well-formed and deliberately broken workbooks without a spreadsheet
// library.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <algorithm>

namespace xltest {

inline quint32 crc32(const QByteArray& data)
{
    static quint32 table[256];
    static bool ready = false;
    if (!ready) {
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// What appending a run of zero bytes does to a check sum's register, a linear map over GF(2) as
// zlib's crc32_combine finds it: the map of one zero bit squared up bit by bit of the length.
struct Crc32Shift
{
    quint32 matrix[32];

    static quint32 times(const quint32* matrix, quint32 vector)
    {
        quint32 sum = 0;
        for (int i = 0; vector != 0; vector >>= 1, ++i) {
            if (vector & 1)
                sum ^= matrix[i];
        }
        return sum;
    }
    static void square(quint32* result, const quint32* matrix)
    {
        for (int n = 0; n < 32; ++n)
            result[n] = times(matrix, matrix[n]);
    }

    explicit Crc32Shift(qint64 bytes)
    {
        for (int n = 0; n < 32; ++n)
            matrix[n] = 1u << n; // no shift
        quint32 power[32]; // of one zero bit, then squared to 2^k bits
        power[0] = 0xEDB88320u;
        for (int n = 1; n < 32; ++n)
            power[n] = 1u << (n - 1);
        quint32 next[32];
        for (int k = 0; k < 3; ++k) { // one zero byte
            square(next, power);
            std::copy(next, next + 32, power);
        }
        for (; bytes > 0; bytes >>= 1) {
            if (bytes & 1) {
                for (int n = 0; n < 32; ++n)
                    next[n] = times(power, matrix[n]);
                std::copy(next, next + 32, matrix);
            }
            square(next, power);
            std::copy(next, next + 32, power);
        }
    }
    // The check sum of bytes A followed by bytes B of the length this shift was made for.
    quint32 combine(quint32 crcA, quint32 crcB) const { return times(matrix, crcA) ^ crcB; }
};

// A raw deflate stream: qCompress gives a length prefix and a zlib wrapper. By default fast
// compression for large inputs (test bombs), strong for small ones.
inline QByteArray rawDeflate(const QByteArray& data, int level = -1)
{
    const QByteArray z = qCompress(data, level >= 0 ? level : data.size() > (1 << 20) ? 1 : 9);
    return z.mid(6, z.size() - 10);
}

struct ZipEntry
{
    QString name;
    QByteArray data;
    bool deflate = true;
    qint64 declaredSize = -1; // the uncompressed size written in the headers; -1 for the true one
    quint16 flags = 0;
    int method = -1; // the method written in the headers; -1 for the one used
    // data is deflated already; declaredSize and crc are those of the inflated bytes
    bool precompressed = false;
    quint32 crc = 0;
};

inline void put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

inline void put32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

inline QByteArray buildZip(const QList<ZipEntry>& entries)
{
    QByteArray out;
    QByteArray directory;
    for (const ZipEntry& e : entries) {
        const QByteArray name = e.name.toUtf8();
        const QByteArray payload = e.deflate && !e.precompressed ? rawDeflate(e.data) : e.data;
        const quint16 method = quint16(e.method >= 0 ? e.method : (e.deflate ? 8 : 0));
        const quint32 crc = e.precompressed ? e.crc : crc32(e.data);
        const quint32 size = quint32(e.declaredSize >= 0 ? e.declaredSize : e.data.size());
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, e.flags);
        put16(out, method);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, crc);
        put32(out, quint32(payload.size()));
        put32(out, size);
        put16(out, quint16(name.size()));
        put16(out, 0);
        out += name;
        out += payload;

        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, e.flags);
        put16(directory, method);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, quint32(payload.size()));
        put32(directory, size);
        put16(directory, quint16(name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += name;
    }
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(entries.size()));
    put16(out, quint16(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

inline QString sheetXml(const QString& sheetData)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                          "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                          "<sheetData>%1</sheetData></worksheet>")
        .arg(sheetData);
}

// The parts of a one-sheet XLSX package named "Data"; tests replace or break parts.
inline QList<ZipEntry> minimalXlsxParts(
    const QString& sheetData, const QString& workbookPr = QString(), const QString& sharedStrings = QString())
{
    const QString main = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    const QString rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    QList<ZipEntry> parts;
    QString types = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>");
    if (!sharedStrings.isNull())
        types += QStringLiteral("<Override PartName=\"/xl/sharedStrings.xml\" "
                                "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
                                "sharedStrings+xml\"/>");
    types += QStringLiteral("</Types>");
    parts.append({ QStringLiteral("[Content_Types].xml"), types.toUtf8() });
    parts.append({ QStringLiteral("_rels/.rels"),
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"%1/officeDocument\" Target=\"xl/workbook.xml\"/>"
            "</Relationships>")
            .arg(rel)
            .toUtf8() });
    parts.append({ QStringLiteral("xl/workbook.xml"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<workbook xmlns=\"%1\" xmlns:r=\"%2\"><workbookPr %3/>"
                       "<sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>")
            .arg(main, rel, workbookPr)
            .toUtf8() });
    QString workbookRels = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"%1/worksheet\" Target=\"worksheets/sheet1.xml\"/>")
                               .arg(rel);
    if (!sharedStrings.isNull())
        workbookRels += QStringLiteral("<Relationship Id=\"rId2\" Type=\"%1/sharedStrings\" "
                                       "Target=\"sharedStrings.xml\"/>")
                            .arg(rel);
    workbookRels += QStringLiteral("</Relationships>");
    parts.append({ QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels.toUtf8() });
    parts.append({ QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml(sheetData).toUtf8() });
    if (!sharedStrings.isNull())
        parts.append({ QStringLiteral("xl/sharedStrings.xml"),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"%1\">%2</sst>")
                .arg(main, sharedStrings)
                .toUtf8() });
    return parts;
}

inline QByteArray minimalXlsx(
    const QString& sheetData, const QString& workbookPr = QString(), const QString& sharedStrings = QString())
{
    return buildZip(minimalXlsxParts(sheetData, workbookPr, sharedStrings));
}

} // namespace xltest

namespace xltest {

inline void putChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    QByteArray body(type, 4);
    body += data;
    char b[4];
    qToBigEndian(quint32(data.size()), b);
    png.append(b, 4);
    png += body;
    qToBigEndian(crc32(body), b);
    png.append(b, 4);
}

// A valid RGB PNG of the given size filled with one colour, with a pHYs chunk
// when dpi is positive.
inline QByteArray makePng(int width, int height, double dpi = 0)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, '\0');
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 2; // RGB
    putChunk(png, "IHDR", header);
    if (dpi > 0) {
        QByteArray phys(9, '\0');
        const quint32 perMetre = quint32(dpi / 0.0254 + 0.5);
        qToBigEndian(perMetre, phys.data());
        qToBigEndian(perMetre, phys.data() + 4);
        phys[8] = 1;
        putChunk(png, "pHYs", phys);
    }
    QByteArray pixels;
    for (int y = 0; y < height; ++y) {
        pixels.append('\0');
        for (int x = 0; x < width; ++x)
            pixels.append("\x20\x80\xC0", 3);
    }
    putChunk(png, "IDAT", qCompress(pixels).mid(4));
    putChunk(png, "IEND", QByteArray());
    return png;
}

} // namespace xltest
