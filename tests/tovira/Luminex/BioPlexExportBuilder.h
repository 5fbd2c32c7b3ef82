#pragma once

// Bio-Plex Manager exports of real size, written as the XML of an XLSX package without a
// spreadsheet library: every cell with its reference and a style, the texts in one shared table,
// the values at full precision. With Show Replicates and the Multi Analyte Layout each sheet (one
// per kind of value) holds the header lines, the legend of sample types under the first "Type"
// row, the analyte names above their columns, the heading row and one row a well.

#include "../../platform/CraftedWorkbooks.h"
#include "../../platform/XlTestFiles.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace bioplexexport {

// The columns an export writes for each analyte; the reader takes "FI".
inline QStringList analyteColumns()
{
    return { "FI", "FI - Bkgd", "Std Dev", "%CV", "Obs Conc", "Exp Conc" };
}

inline QStringList headerLines()
{
    return { "File Name: C:\\Bio-Plex Manager Files\\Cytokine 27-plex run 4.rbx",
        "Acquisition Date: 21-Nov-2019, 10:35 AM", "Reader Serial Number: LX12345678", "Plate Name: Plate 1",
        "Protocol Name: Human Cytokine Screening", "RP1 Target: High", "Software Version: 6.2" };
}

inline QString analyteName(int analyte)
{
    return QStringLiteral("Analyte %1 (%2)").arg(analyte + 1).arg(analyte + 12);
}

inline QString wellName(int well)
{
    return QChar(char('A' + well / 24)) + QString::number(well % 24 + 1);
}

// The sample type of a well: eight standards in pairs, a blank pair, two controls in pairs, the
// rest unknowns in pairs.
inline QString sampleType(int well)
{
    const int pair = well / 2;
    if (pair < 8)
        return QStringLiteral("S%1").arg(pair + 1);
    if (pair == 8)
        return QStringLiteral("B");
    if (pair < 11)
        return QStringLiteral("C%1").arg(pair - 8);
    return QStringLiteral("X%1").arg(pair - 10);
}

// The value of a well's column of an analyte on a sheet, with all seventeen digits.
inline double value(int sheet, int well, int analyte, int column)
{
    return 1000.0 * analyte + 7.123456789012345 * well + 0.5 * column + 100000.0 * sheet + 0.1;
}

// The cells of a sheet of an export in order, row by row (0-based): text(r, c, s) for a text,
// number(r, c, v) for a value. Every value is the given text when one is given, as an export
// writes where nothing was measured.
template <typename Text, typename Number>
void forEachCell(
    int sheet, int wells, int analytes, const QString& everyValue, const Text& text, const Number& number)
{
    const QStringList columns = analyteColumns();
    const int perAnalyte = int(columns.size());
    int r = 0;
    for (const QString& line : headerLines())
        text(r++, 0, line);
    ++r; // a blank row
    for (const auto& [type, description] : QList<QPair<QString, QString>> { { "Type", "Description" },
             { "S", "Standard" }, { "B", "Blank" }, { "C", "Control" }, { "X", "Unknown" } }) {
        text(r, 0, type);
        text(r++, 1, description);
    }
    ++r;
    for (int a = 0; a < analytes; ++a)
        text(r, 3 + a * perAnalyte, analyteName(a));
    ++r;
    text(r, 0, QStringLiteral("Type"));
    text(r, 1, QStringLiteral("Well"));
    text(r, 2, QStringLiteral("Description"));
    for (int a = 0; a < analytes; ++a) {
        for (int k = 0; k < perAnalyte; ++k)
            text(r, 3 + a * perAnalyte + k, columns.at(k));
    }
    ++r;
    for (int w = 0; w < wells; ++w, ++r) {
        text(r, 0, sampleType(w));
        text(r, 1, wellName(w));
        text(r, 2, QStringLiteral("Sample %1").arg(w / 2 + 1));
        for (int a = 0; a < analytes; ++a) {
            for (int k = 0; k < perAnalyte; ++k) {
                if (everyValue.isEmpty())
                    number(r, 3 + a * perAnalyte + k, value(sheet, w, a, k));
                else
                    text(r, 3 + a * perAnalyte + k, everyValue);
            }
        }
    }
}

using crafted::columnName;

// Writes the rows of a sheet and keeps the texts they name in one shared table.
class Writer
{
public:
    explicit Writer(QByteArray* data, int columns)
        : m_data(data)
    {
        for (int c = 0; c < columns; ++c)
            m_columns.append(columnName(c));
    }
    // A cell of row r opens that row, closing the row before.
    void text(int r, int c, const QString& s)
    {
        moveTo(r);
        *m_data += "<c r=\"";
        *m_data += m_columns.at(c);
        *m_data += m_row;
        *m_data += "\" s=\"1\" t=\"s\"><v>";
        *m_data += QByteArray::number(indexOf(s));
        *m_data += "</v></c>";
    }
    void number(int r, int c, double v)
    {
        moveTo(r);
        *m_data += "<c r=\"";
        *m_data += m_columns.at(c);
        *m_data += m_row;
        *m_data += "\" s=\"2\"><v>";
        *m_data += QByteArray::number(v, 'g', 17);
        *m_data += "</v></c>";
    }
    // The index of a text in the shared table.
    int indexOf(const QString& s)
    {
        auto it = m_index.constFind(s);
        if (it != m_index.cend())
            return it.value();
        m_texts.append(s);
        return *m_index.insert(s, int(m_texts.size() - 1));
    }
    void setData(QByteArray* data)
    {
        m_data = data;
        m_open = -1;
    }
    // Closes the last row opened.
    void endRows()
    {
        if (m_open >= 0)
            *m_data += "</row>";
        m_open = -1;
    }
    QByteArray sharedStrings() const
    {
        QByteArray items;
        for (const QString& s : m_texts)
            items += "<si><t>" + s.toHtmlEscaped().toUtf8() + "</t></si>";
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
               "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\""
            + QByteArray::number(m_texts.size()) + "\" uniqueCount=\"" + QByteArray::number(m_texts.size())
            + "\">" + items + "</sst>";
    }

private:
    void moveTo(int r)
    {
        if (r == m_open)
            return;
        endRows();
        m_open = r;
        m_row = QByteArray::number(r + 1);
        *m_data += "<row r=\"" + m_row + "\" spans=\"1:" + QByteArray::number(m_columns.size()) + "\">";
    }

    QByteArray* m_data;
    QList<QByteArray> m_columns;
    int m_open = -1;
    QByteArray m_row;
    QStringList m_texts;
    QHash<QString, int> m_index;
};

// The sheet of an export as XML, its texts kept by the writer; every value the given text (through
// the shared table) when one is given, as an export writes where nothing was measured.
inline QByteArray sheetXml(
    Writer& writer, int sheet, int wells, int analytes, const QString& everyValue = QString())
{
    const int width = 3 + analytes * int(analyteColumns().size());
    QByteArray data = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                      "<dimension ref=\"A1:"
        + columnName(width - 1) + QByteArray::number(wells + 16) + "\"/><sheetData>";
    data.reserve(qsizetype(wells + 16) * width * 48);
    writer.setData(&data);
    forEachCell(
        sheet, wells, analytes, everyValue,
        [&writer](int r, int c, const QString& s) { writer.text(r, c, s); },
        [&writer](int r, int c, double v) { writer.number(r, c, v); });
    writer.endRows();
    data += "</sheetData></worksheet>";
    return data;
}

// An export of the given wells and analytes, one sheet of that layout for each name, its values
// those of value() or, when given, all one text. Each sheet is deflated as soon as it is written
// (at zlib's default level, which writers use, or faster for a large sheet of numbers), so that
// the largest export is never held whole.
inline QByteArray exportXlsx(
    int wells, int analytes, const QStringList& sheets, const QString& everyValue = QString())
{
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    Writer writer(nullptr, 3 + analytes * int(analyteColumns().size()));
    QList<xltest::ZipEntry> parts;
    QByteArray types = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" "
                       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    QByteArray sheetList;
    QByteArray workbookRels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                              "relationships\">";
    for (int s = 0; s < sheets.size(); ++s) {
        const QByteArray n = QByteArray::number(s + 1);
        const QByteArray xml = sheetXml(writer, s, wells, analytes, everyValue);
        xltest::ZipEntry sheet { QStringLiteral("xl/worksheets/sheet%1.xml").arg(s + 1),
            xltest::rawDeflate(xml, everyValue.isEmpty() ? -1 : 6) };
        sheet.precompressed = true;
        sheet.crc = xltest::crc32(xml);
        sheet.declaredSize = xml.size();
        parts.append(sheet);
        sheetList += "<sheet name=\"" + sheets.at(s).toHtmlEscaped().toUtf8() + "\" sheetId=\"" + n
            + "\" r:id=\"rId" + n + "\"/>";
        workbookRels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel
            + "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    }
    workbookRels += "<Relationship Id=\"rIdS\" Type=\"" + rel
        + "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rIdT\" Type=\"" + rel
        + "/styles\" Target=\"styles.xml\"/></Relationships>";
    parts.append({ QStringLiteral("[Content_Types].xml"), types + "</Types>" });
    parts.append({ QStringLiteral("_rels/.rels"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\""
            + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>" });
    parts.append({ QStringLiteral("xl/workbook.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel
            + "\"><sheets>" + sheetList + "</sheets></workbook>" });
    parts.append({ QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels });
    parts.append({ QStringLiteral("xl/styles.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"" + main
            + "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.00\"/></numFmts>"
              "<fonts count=\"1\"><font><sz val=\"11\"/></font></fonts>"
              "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\"/><xf numFmtId=\"0\" fontId=\"0\"/>"
              "<xf numFmtId=\"164\" fontId=\"0\"/></cellXfs></styleSheet>" });
    parts.append({ QStringLiteral("xl/sharedStrings.xml"), writer.sharedStrings() });
    return xltest::buildZip(parts);
}

// The legacy (BIFF8) sheet of an export: its records from its beginning to its end, texts as LABEL
// records and values as NUMBER records.
inline QByteArray sheetRecords(int sheet, int wells, int analytes)
{
    const auto label = [](int r, int c, const QString& text) {
        QByteArray body;
        xltest::put16(body, quint16(r));
        xltest::put16(body, quint16(c));
        xltest::put16(body, 15);
        const QByteArray latin = text.toLatin1();
        xltest::put16(body, quint16(latin.size()));
        body += char(0); // one byte a character
        return crafted::biffRecord(0x0204, body + latin);
    };
    const auto number = [](int r, int c, double v) {
        QByteArray body;
        xltest::put16(body, quint16(r));
        xltest::put16(body, quint16(c));
        xltest::put16(body, 15);
        char bytes[8];
        qToLittleEndian(v, bytes);
        return crafted::biffRecord(0x0203, body + QByteArray(bytes, 8));
    };
    QByteArray out = crafted::biffBof(0x0010);
    forEachCell(
        sheet, wells, analytes, QString(),
        [&out, &label](int r, int c, const QString& s) { out += label(r, c, s); },
        [&out, &number](int r, int c, double v) { out += number(r, c, v); });
    return out + crafted::biffEof();
}

// An export of the given wells and analytes as a legacy workbook, one sheet of that layout for
// each name (a legacy sheet has 256 columns: 42 analytes of six columns at most).
inline QByteArray exportXls(int wells, int analytes, const QStringList& sheets)
{
    QList<QByteArray> bodies;
    for (int s = 0; s < sheets.size(); ++s)
        bodies.append(sheetRecords(s, wells, analytes));
    QList<quint32> positions;
    quint32 at = 0;
    QByteArray globals;
    // The globals' length does not depend on the positions they hold.
    for (int pass = 0; pass < 2; ++pass) {
        globals = crafted::biffBof(0x0005);
        for (int s = 0; s < sheets.size(); ++s)
            globals += crafted::biffBoundsheet(positions.value(s), sheets.at(s).toLatin1());
        globals += crafted::biffEof();
        positions.clear();
        at = quint32(globals.size());
        for (const QByteArray& body : std::as_const(bodies)) {
            positions.append(at);
            at += quint32(body.size());
        }
    }
    QByteArray stream = globals;
    for (const QByteArray& body : std::as_const(bodies))
        stream += body;
    return crafted::compoundFile(stream);
}

// An export whose header lines and analyte names all name one shared text of the given length
// (with a colon after its first three characters), with one well row: a few kilobytes that a
// reader which copies a text for each cell naming it turns into gigabytes.
inline QByteArray sharedTextExport(int headerLines, int analytes, int length)
{
    using crafted::once;
    using crafted::repeated;
    const QByteArray longText = "Key:" + QByteArray(length - 4, 'a');
    const QByteArray strings
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
          "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>"
        + longText
        + "</t></si><si><t>Type</t></si><si><t>Well</t></si><si><t>FI</t></si><si><t>X1</t></si>"
          "<si><t>A1</t></si></sst>";
    const QByteArray named = "<c t=\"s\"><v>0</v></c>";
    const crafted::Runs sheet = crafted::worksheet(
        { repeated("<row>" + named + "</row>", headerLines), once("<row><c t=\"s\"><v>1</v></c></row><row>"),
            repeated(named, analytes), once("</row><row><c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c>"),
            repeated("<c t=\"s\"><v>3</v></c>", analytes),
            once("</row><row><c t=\"s\"><v>4</v></c><c t=\"s\"><v>5</v></c>"),
            repeated("<c><v>7</v></c>", analytes), once("</row>") });
    return crafted::xlsxWithEntries({ crafted::repeatedEntry(crafted::sheetPart(), sheet),
                                        { QStringLiteral("xl/sharedStrings.xml"), strings } },
        true, crafted::Reader::BioPlex);
}

} // namespace bioplexexport
