/*
 * Builds XLSX archives in memory, gives each to XlWorkbook::loadRaw() and checks whether it loads,
 * the words of the error and what the book holds afterwards. Rows come in pairs of functions: a
 * _data function makes the bytes and the expected message, and the function of the same name loads
 * them into a fresh book. Helpers alter one thing in a small valid workbook, so that a refusal can
 * be traced to that one change. initTestCase() must run first, as it makes the valid file that the
 * damaged, truncated and reloaded cases start from.
 */
#include "CraftedWorkbooks.h"
#include "XlTestFiles.h"
#include "XlTypes.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// QTest::addColumn() and QFETCH carry XlReadLimits in a QVariant, which needs the type known to
// the meta-type system. The macro has to stand at global scope, ahead of the first use in the
// tests.
Q_DECLARE_METATYPE(XlReadLimits)

// Damaged, hostile and oversized XLSX files: each must be refused with a clear
// message, quickly, leaving the book empty.
class tst_XlsxLoader : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by their names: initTestCase() runs before the others, and a slot
    // ending in _data fills the table for the slot named alike without the ending. Renaming one of
    // a pair without the other parts the test from its rows.
    void initTestCase();
    void refused_data();
    void refused();
    void readLimits_data();
    void readLimits();
    void sheetsRead_data();
    void sheetsRead();
    void cellsFollowCompressedSize_data();
    void cellsFollowCompressedSize();
    void truncatedEverywhere();
    void failedLoadEmptiesTheBook();

private:
    // Bytes of a workbook saved by XlWorkbook itself and known to load. Set once in
    // initTestCase(); the tests work on copies or on left() parts of it, so that its content stays
    // the same for all of them.
    QByteArray m_valid;
};

namespace {

// Workbook whose one sheet holds the given rows and whose string table holds the given <si>
// elements. The text goes in as XML, so a caller can pass markup that is broken on purpose.
QByteArray withSheet(const QString& sheetData, const QString& sharedStrings = QString())
{
    return xltest::minimalXlsx(sheetData, QString(), sharedStrings);
}

// A workbook of sheets named A, B, C, ... in order, each of the part given (whose name is set).
QByteArray workbookOfSheets(QList<xltest::ZipEntry> sheetParts)
{
    const QByteArray worksheet
        = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
    QByteArray list;
    QByteArray relationships;
    // Sheet i is named by the letter 'A' + i, so 26 sheets are the most that get a capital letter.
    // The list must hold at least one part, since its first is read below without a check.
    for (qsizetype i = 0; i < sheetParts.size(); ++i) {
        const QByteArray letter(1, char('A' + i));
        // The first sheet reuses the relationship rId1 and the part path that the minimal workbook
        // already has; only the later ones need a relationship of their own, such as rIdSheetB.
        const QByteArray id = i == 0 ? QByteArray("rId1") : "rIdSheet" + letter;
        list += "<sheet name=\"" + letter + "\" sheetId=\"" + QByteArray::number(i + 1) + "\" r:id=\"" + id
            + "\"/>";
        if (i == 0) {
            sheetParts[i].name = crafted::sheetPart();
            continue;
        }
        // A relationship's target is relative to the folder of the workbook part: worksheets/b.xml
        // in the relationship is the entry xl/worksheets/b.xml in the archive.
        const QByteArray target = "worksheets/" + letter.toLower() + ".xml";
        sheetParts[i].name = QString::fromLatin1("xl/" + target);
        relationships
            += "<Relationship Id=\"" + id + "\" Type=\"" + worksheet + "\" Target=\"" + target + "\"/>";
    }
    // The minimal workbook is edited by replacing exact text. If the <sheet> element it writes
    // changes, the first replacement finds nothing and the book keeps its single sheet, so the two
    // must be kept in step. The first sheet's entry is exchanged whole, with its compression
    // settings, and the others are appended after the minimal parts.
    QList<xltest::ZipEntry> parts = xltest::minimalXlsxParts(QString());
    for (xltest::ZipEntry& part : parts) {
        if (part.name == QLatin1String("xl/workbook.xml"))
            part.data.replace("<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>", list);
        else if (part.name == QLatin1String("xl/_rels/workbook.xml.rels"))
            part.data.replace("</Relationships>", relationships + "</Relationships>");
        else if (part.name == crafted::sheetPart())
            part = sheetParts.constFirst();
    }
    return xltest::buildZip(parts + sheetParts.mid(1));
}

// Valid workbook with one part exchanged, along with how the archive stores and describes it:
// deflated or not, the size declared, the flags and the compression method. The name must match an
// entry exactly; otherwise nothing is replaced and the workbook stays valid, which a row expecting
// a refusal would then report.
QByteArray replacePart(const QString& name, const QByteArray& data, bool deflate = true, qint64 declared = -1,
    quint16 flags = 0, int method = -1)
{
    QList<xltest::ZipEntry> parts
        = xltest::minimalXlsxParts(QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"), QString(),
            QStringLiteral("<si><t>s</t></si>"));
    for (xltest::ZipEntry& part : parts) {
        if (part.name == name) {
            part.data = data;
            part.deflate = deflate;
            part.declaredSize = declared;
            part.flags = flags;
            part.method = method;
        }
    }
    return xltest::buildZip(parts);
}

// A workbook whose sheet part inflates to just over the bound: blanks between
// valid elements. Built once; the variants only change the declared size.
const QByteArray& bombWorkbook()
{
    // The static is filled by the first call and shared by the later ones, so that the large XML
    // is built and deflated a single time. The XML itself is freed when the lambda returns; only
    // the small archive is kept.
    static const QByteArray zip = [] {
        QByteArray xml
            = xltest::sheetXml(QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")).toUtf8();
        // 257 << 20 is 269,484,032 blanks. White space is allowed at this place in XML, so the
        // document stays well-formed and size alone is the ground for refusal.
        xml.insert(xml.indexOf("<sheetData>"), QByteArray((257 << 20), ' '));
        return replacePart(QStringLiteral("xl/worksheets/sheet1.xml"), xml);
    }();
    return zip;
}

// Writes another uncompressed size into the local and central headers of an entry.
QByteArray withDeclaredSize(QByteArray zip, const QByteArray& name, quint32 size)
{
    // An entry's name stands right after the fixed part of its header: 30 bytes in a local header,
    // 46 in a central one. Each place where the name occurs is tested for the matching signature
    // that far before it, which passes over places where the name is mere content. The archive is
    // taken by value, so writing to it leaves the shared bomb workbook as it was.
    for (qsizetype at = zip.indexOf(name); at >= 0; at = zip.indexOf(name, at + 1)) {
        if (at >= 30 && zip.mid(at - 30, 4) == QByteArray("PK\x03\x04", 4))
            qToLittleEndian(size, zip.data() + at - 30 + 22);
        else if (at >= 46 && zip.mid(at - 46, 4) == QByteArray("PK\x01\x02", 4))
            qToLittleEndian(size, zip.data() + at - 46 + 24);
    }
    return zip;
}

} // namespace

// Makes the file the other tests rely on: one sheet of 40 rows, text in column 0 and numbers in
// column 1. failedLoadEmptiesTheBook() reads back the single sheet and the text of row 39, so a
// change here must be followed there.
void tst_XlsxLoader::initTestCase()
{
    QTemporaryDir dir;
    XlWorkbook book;
    XlWorksheet* sheet = book.addSheet(QStringLiteral("FI"));
    for (int r = 0; r < 40; ++r) {
        sheet->writeStr(r, 0, QStringLiteral("Well %1").arg(r));
        sheet->writeNum(r, 1, r * 1.5);
    }
    QVERIFY(book.save(dir.filePath(QStringLiteral("valid.xlsx"))));
    QFile file(dir.filePath(QStringLiteral("valid.xlsx")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The bytes are taken into memory because the temporary folder goes when this function
    // returns.
    m_valid = file.readAll();
    // Shows that the file loads undamaged. Without this, the later refusals could come from a bad
    // starting file instead of the damage done to it.
    XlWorkbook check;
    QVERIFY(check.loadRaw(m_valid));
}

// Each row pairs a file with a piece of the message it must be refused with. The piece tells which
// check refused the file, so a row also fails when the file is refused for another reason.
void tst_XlsxLoader::refused_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty") << QByteArray() << "zip";
    QByteArray garbage(4096, '\0');
    // The fixed seed gives the same garbage in every run, so a failure can be repeated.
    QRandomGenerator random(42);
    for (char& c : garbage)
        c = char(random.bounded(256));
    QTest::newRow("garbage") << garbage << "zip";
    QTest::newRow("zip signature then garbage") << QByteArray("PK\x03\x04", 4) + garbage << "zip";
    QTest::newRow("legacy file given as XLSX")
        << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + garbage << "zip";

    // A copy is damaged, as m_valid serves later tests too. The part's name is 24 bytes long, so
    // starting 40 bytes from its beginning leaves the header and the name whole and harms what
    // follows. XOR with a value other than zero changes each of the 40 bytes.
    QByteArray corrupt = m_valid;
    const qsizetype sheetAt = corrupt.indexOf("xl/worksheets/sheet1.xml");
    QVERIFY(sheetAt > 0);
    for (qsizetype i = sheetAt + 40; i < sheetAt + 80 && i < corrupt.size(); ++i)
        corrupt[i] = char(corrupt[i] ^ 0x5A);
    QTest::newRow("damaged deflate data") << corrupt << "damaged";

    const QByteArray sheetName("xl/worksheets/sheet1.xml");
    QTest::newRow("bomb, size declared") << bombWorkbook() << "too large";
    // Here the header claims 1000 bytes while the stream gives more than 257 million. The declared
    // size passes any check of size, so the refusal has to come from the data not agreeing with
    // it.
    QTest::newRow("bomb, small size declared")
        << withDeclaredSize(bombWorkbook(), sheetName, 1000) << "damaged";
    // Read as it inflates, the blanks are refused as a text no part holds long before their end.
    QTest::newRow("bomb, size within bound declared")
        << withDeclaredSize(bombWorkbook(), sheetName, 200u << 20) << "longer than";
    // Bit 0 of an entry's flags marks it as encrypted in the ZIP format. The content is plain
    // text, stored as it is: the flag alone must be enough for the refusal.
    QTest::newRow("encrypted entry") << replacePart(
        QStringLiteral("xl/workbook.xml"), QByteArray("<workbook/>"), false, -1, 1)
                                     << "encrypted";
    // Method 12 is neither of the two that XLSX files use, 0 for stored and 8 for deflated.
    QTest::newRow("unknown compression")
        << replacePart(QStringLiteral("xl/workbook.xml"), QByteArray("<workbook/>"), false, -1, 0, 12)
        << "compression";
    {
        QList<xltest::ZipEntry> entries;
        // The loop runs to the bound inclusive, which gives one entry more than allowed. The
        // entries are empty and stored, so their number is the one thing out of bounds. The rows
        // for sheets, columns and shared strings pass their bounds by one in the same way.
        for (int i = 0; i <= XlLimits::maxZipEntries; ++i)
            entries.append({ QStringLiteral("e%1").arg(i), QByteArray(), false });
        QTest::newRow("too many entries") << xltest::buildZip(entries) << "too many entries";
    }
    {
        QList<xltest::ZipEntry> parts = xltest::minimalXlsxParts(QString());
        parts.removeIf([](const xltest::ZipEntry& e) { return e.name == QLatin1String("xl/workbook.xml"); });
        QTest::newRow("no workbook part") << xltest::buildZip(parts) << "not an XLSX workbook";
        // The list is made anew because the workbook part was removed from it above. Now the
        // workbook stays and still names a sheet whose part is gone.
        parts = xltest::minimalXlsxParts(QString());
        parts.removeIf([](const xltest::ZipEntry& e) { return e.name.contains(QLatin1String("sheet1")); });
        QTest::newRow("worksheet part missing") << xltest::buildZip(parts) << "missing";
    }
    {
        QString sheets;
        // All these sheets name rId1, which would also be refused as one part used by more than
        // one sheet. The message expected is that of the count, so the count has to be checked
        // first.
        for (int i = 0; i <= XlLimits::maxSheets; ++i)
            sheets += QStringLiteral("<sheet name=\"S%1\" sheetId=\"%1\" r:id=\"rId1\"/>").arg(i);
        const QByteArray workbook = QStringLiteral(
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            "<sheets>%1</sheets></workbook>")
                                        .arg(sheets)
                                        .toUtf8();
        QTest::newRow("too many sheets")
            << replacePart(QStringLiteral("xl/workbook.xml"), workbook) << "too many sheets";
    }

    QTest::newRow("unclosed element")
        << withSheet(QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></row>")) << "not well-formed";
    // The table holds one string, so 0 is its only valid index, and 1 is the first past the end.
    QTest::newRow("shared string past the end") << withSheet(
        QStringLiteral("<row><c r=\"A1\" t=\"s\"><v>1</v></c></row>"), QStringLiteral("<si><t>a</t></si>"))
                                                << "out of range";
    QTest::newRow("negative shared string") << withSheet(
        QStringLiteral("<row><c r=\"A1\" t=\"s\"><v>-1</v></c></row>"), QStringLiteral("<si><t>a</t></si>"))
                                            << "out of range";
    QTest::newRow("shared string without table")
        << withSheet(QStringLiteral("<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>")) << "out of range";
    // Columns run from A to XFD and rows from 1 to 1048576. XFE1 and A1048577 are one past those
    // ends, A0 is one before the first row, and the digits of A99999999999 do not fit 32 bits, so
    // a parser that wraps round could take it for a valid row. The others break the form: capital
    // letters, then digits, then nothing.
    for (const char* ref : { "A0", "XFE1", "A1048577", "1A", "ABCD1", "A", "a1", "A1x", "A99999999999" })
        QTest::newRow(qPrintable(QStringLiteral("reference %1").arg(QLatin1String(ref))))
            << withSheet(QStringLiteral("<row><c r=\"%1\"><v>1</v></c></row>").arg(QLatin1String(ref)))
            << "invalid cell reference";
    for (const char* row : { "0", "1048577", "abc", "-3" })
        QTest::newRow(qPrintable(QStringLiteral("row %1").arg(QLatin1String(row))))
            << withSheet(QStringLiteral("<row r=\"%1\"><c><v>1</v></c></row>").arg(QLatin1String(row)))
            << "out of range";
    // A cell without a reference takes the column after the one before it, so the column bound
    // must hold for counted columns as well as for those written out.
    QTest::newRow("too many columns without references") << [] {
        QString cells;
        for (int i = 0; i <= XlLimits::xlsxColumns; ++i)
            cells += QStringLiteral("<c><v>1</v></c>");
        return withSheet(QStringLiteral("<row>%1</row>").arg(cells));
    }() << "too many columns";
    // The first row is the last a sheet can have; the second has no number, follows it and would
    // be row 1048577.
    QTest::newRow("too many rows without numbers")
        << withSheet(QStringLiteral("<row r=\"1048576\"/><row/>")) << "too many rows";
    QTest::newRow("text as number") << withSheet(QStringLiteral("<row><c r=\"A1\"><v>abc</v></c></row>"))
                                    << "invalid number";
    // 1e999 is a well-formed number but beyond the range of a double, which ends near 1.8e308. It
    // must be refused, not kept as infinity.
    QTest::newRow("number out of range")
        << withSheet(QStringLiteral("<row><c r=\"A1\"><v>1e999</v></c></row>")) << "invalid number";
    QTest::newRow("bad ISO date") << withSheet(
        QStringLiteral("<row><c r=\"A1\" t=\"d\"><v>yesterday</v></c></row>"))
                                  << "invalid date";
    QTest::newRow("too many shared strings") << [] {
        QString strings;
        // Each <si/> is 5 characters, so the string is built without growing on the way.
        strings.reserve((XlLimits::maxSharedStrings + 1) * 5);
        for (int i = 0; i <= XlLimits::maxSharedStrings; ++i)
            strings += QStringLiteral("<si/>");
        return withSheet(QString(), strings);
    }() << "too many shared strings";
    // Each entity repeats the one before it many times, so the text grows by a factor at every
    // level from a to e, and the single &e; in the string asks for all of it. A small part could
    // thus fill the memory if it were expanded in full. The expected message is the one for
    // malformed XML, not one about size.
    QTest::newRow("entity expansion") << replacePart(QStringLiteral("xl/sharedStrings.xml"),
        QByteArray(
            "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a "
            "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
            "<!ENTITY b "
            "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
            "<!ENTITY c "
            "\"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
            "<!ENTITY d "
            "\"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
            "<!ENTITY e "
            "\"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
            "]><sst "
            "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>&e;</t></si></sst>"))
                                      << "not well-formed";

    // The parser stops at the end of the document; the part's check sum is checked all the same.
    for (const char* name : { "xl/worksheets/sheet1.xml", "xl/workbook.xml", "_rels/.rels" }) {
        QList<xltest::ZipEntry> parts
            = xltest::minimalXlsxParts(QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
        for (xltest::ZipEntry& part : parts) {
            if (part.name == QLatin1String(name)) {
                // White space may follow the root element, so the 5000 blanks leave the XML
                // well-formed while keeping the end of the document well before the end of the
                // part.
                part = crafted::deflatedEntry(part.name, part.data + QByteArray(5000, ' '));
                // One flipped bit makes the stored sum wrong while the data still inflates. A
                // reader that leaves the part once the XML is complete would never notice.
                part.crc ^= 1;
            }
        }
        QTest::newRow(qPrintable(QStringLiteral("check sum of %1").arg(QLatin1String(name))))
            << xltest::buildZip(parts) << "check sum";
    }

    // Each part is read once: sheets that name one part, or a part named for two purposes.
    QTest::newRow("two sheets naming one part")
        << crafted::xlsxSheetsSharingOnePart(2, 10) << "more than one sheet";
    {
        // The relationship for the strings stays in place, and a second one names the same part as
        // the styles. The cell refers to string 0, which exists, so nothing else in the file is at
        // fault.
        QList<xltest::ZipEntry> parts
            = xltest::minimalXlsxParts(QStringLiteral("<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>"),
                QString(), QStringLiteral("<si><t>a</t></si>"));
        for (xltest::ZipEntry& part : parts) {
            if (part.name == QLatin1String("xl/_rels/workbook.xml.rels"))
                part.data.replace("</Relationships>",
                    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/styles\" Target=\"sharedStrings.xml\"/></Relationships>");
        }
        QTest::newRow("one part as strings and styles") << xltest::buildZip(parts) << "more than once";
    }
    {
        // 17 ranges of 1000 columns set more widths than a sheet has columns.
        QList<xltest::ZipEntry> parts = xltest::minimalXlsxParts(QString());
        // 17 ranges give 17000 widths against 16384 columns; 16 would give 16000 and stay below.
        for (xltest::ZipEntry& part : parts) {
            if (part.name == QLatin1String("xl/worksheets/sheet1.xml"))
                part.data.replace("<sheetData>",
                    "<cols>" + QByteArray("<col min=\"1\" max=\"1000\" width=\"9\"/>").repeated(17)
                        + "</cols><sheetData>");
        }
        QTest::newRow("column widths that overlap") << xltest::buildZip(parts) << "column widths overlap";
    }
    QTest::newRow("value longer than a cell holds")
        << withSheet(QStringLiteral("<row><c r=\"A1\" t=\"str\"><v>%1</v></c></row>")
                         .arg(QString(XlLimits::maxStringLength + 1, u'v')))
        << "longer than a cell";
    // XML beyond the format's shape, refused at the bound, before the parser sees the rest.
    QTest::newRow("nesting") << crafted::xlsxNestedElements(100000) << "nested deeper";
    QTest::newRow("attributes") << crafted::xlsxManyAttributes(4000, 10) << "more than 32 attributes";
    QTest::newRow("blanks") << crafted::xlsxBlanks(16 << 20) << "longer than";
}

// A refused file must leave the book without sheets as well as with a message. The text is
// compared without regard to case and as a part of the whole, so the wording around it may change.
void tst_XlsxLoader::refused()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    XlWorkbook book;
    QVERIFY(!book.loadRaw(data));
    QVERIFY2(book.errorMessage().contains(message, Qt::CaseInsensitive), qPrintable(book.errorMessage()));
    QCOMPARE(book.sheetCount(), 0);
}

// Most bounds are tested from both sides: a file that just fits must load, and one slightly larger
// must be refused. The pair catches a comparison that is off by one in either direction. Each row
// sets a single limit and leaves the others at their defaults.
void tst_XlsxLoader::readLimits_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<XlReadLimits>("limits");
    QTest::addColumn<QString>("message"); // empty: the workbook loads

    XlReadLimits cells;
    cells.maxCells = 3000;
    QTest::newRow("cells at the bound") << crafted::xlsxManyCells(3000) << cells << QString();
    QTest::newRow("cells past the bound") << crafted::xlsxManyCells(3001) << cells << "too many cells";
    // Each cell counts as often as the file gives it, so that a cell given again costs too.
    const QByteArray sameCell
        = withSheet(QStringLiteral("<row r=\"1\">%1</row>")
                        .arg(QString(QStringLiteral("<c r=\"A1\"><v>1</v></c>")).repeated(3001)));
    QTest::newRow("one cell given past the bound") << sameCell << cells << "too many cells";

    XlReadLimits strings;
    strings.maxSharedStrings = 10;
    QTest::newRow("shared strings at the bound") << crafted::xlsxSharedStrings(10, 1) << strings << QString();
    QTest::newRow("shared strings past the bound")
        << crafted::xlsxSharedStrings(11, 1) << strings << "too many shared strings";

    // The sheet's name, Data, is text kept too.
    XlReadLimits text;
    // Four strings of 100 characters and the 4 of "Data" make 404, exactly the bound. A fifth
    // string makes 504, whether it comes from the table or stands inline in a cell.
    text.maxTextCharacters = 404;
    QTest::newRow("text at the bound") << crafted::xlsxSharedStrings(4, 100) << text << QString();
    QTest::newRow("shared text past the bound")
        << crafted::xlsxSharedStrings(5, 100) << text << "more than 404 characters";
    const QString inlineCell
        = QStringLiteral("<c t=\"inlineStr\"><is><t>%1</t></is></c>").arg(QString(100, u'x'));
    QTest::newRow("inline text past the bound")
        << withSheet(QStringLiteral("<row>%1</row>").arg(inlineCell.repeated(5))) << text
        << "more than 404 characters";
    // A shared string counts once however many cells name it.
    QTest::newRow("shared text named often") << withSheet(
        QStringLiteral("<row>%1</row>").arg(QString(QStringLiteral("<c t=\"s\"><v>0</v></c>")).repeated(50)),
        QStringLiteral("<si><t>%1</t></si>").arg(QString(300, u'y')))
                                             << text << QString();

    // Only the workbook part is changed: no relationship or part is added here for rId8 and rId9.
    // The message expected is that of the count, so the count has to be refused before those
    // sheets are looked up.
    XlReadLimits sheets;
    sheets.maxSheets = 2;
    QList<xltest::ZipEntry> threeSheets = xltest::minimalXlsxParts(QString());
    for (xltest::ZipEntry& part : threeSheets) {
        if (part.name == QLatin1String("xl/workbook.xml"))
            part.data.replace("<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>",
                "<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"B\" sheetId=\"2\" "
                "r:id=\"rId8\"/>"
                "<sheet name=\"C\" sheetId=\"3\" r:id=\"rId9\"/>");
    }
    QTest::newRow("sheets past the bound") << xltest::buildZip(threeSheets) << sheets << "too many sheets";

    // Elements of the sheets: the worksheet, its data and each row, cell and value count; an
    // attribute past an element's third counts as one more.
    XlReadLimits elements;
    // 498 cells lie in one row and count 2 each with their values: 996, and 3 for the worksheet,
    // its data and the row make 999. One cell more makes 1001, past the 1000.
    elements.maxSheetElements = 1000;
    QTest::newRow("elements at the bound") << crafted::xlsxManyCells(498) << elements << QString();
    QTest::newRow("elements past the bound")
        << crafted::xlsxManyCells(499) << elements << "holds too many elements: more than the 1000";
    // Five attributes are two past the third, so each of these cells counts 3. With the 3 elements
    // around them, 332 cells make 999 and 333 make 1002.
    const QString attributed = QStringLiteral("<c a=\"1\" b=\"1\" d=\"1\" e=\"1\" g=\"1\"/>");
    QTest::newRow("attributes at the bound")
        << withSheet(QStringLiteral("<row>%1</row>").arg(attributed.repeated(332))) << elements << QString();
    QTest::newRow("attributes past the bound")
        << withSheet(QStringLiteral("<row>%1</row>").arg(attributed.repeated(333))) << elements
        << "holds too many elements";

    // The bound on the XML refuses a part that declares more before any of it is inflated, and
    // one whose every byte counts against it (from the parts read before).
    XlReadLimits xml;
    // 1 << 20 is 1,048,576 bytes. The sheet of 70000 cells takes more and that of 60000 less, with
    // room for the smaller parts that count as well.
    xml.maxXmlBytes = 1 << 20;
    QTest::newRow("XML past the bound") << crafted::xlsxManyCells(70000) << xml << "too large";
    QTest::newRow("XML within the bound") << crafted::xlsxManyCells(60000) << xml << QString();
}

// An empty message stands for a file that must load. A limit may refuse a file but not shorten it
// in silence, hence the second load with the default limits and the comparison of the cell counts.
void tst_XlsxLoader::readLimits()
{
    QFETCH(QByteArray, data);
    QFETCH(XlReadLimits, limits);
    QFETCH(QString, message);
    XlWorkbook book;
    const bool loaded = book.loadRaw(data, limits);
    if (message.isEmpty()) {
        QVERIFY2(loaded, qPrintable(book.errorMessage()));
        QVERIFY(book.sheetCount() >= 1);
        // With the layer's own limits the book reads alike.
        XlWorkbook unbounded;
        QVERIFY(unbounded.loadRaw(data));
        QCOMPARE(unbounded.getSheet(0)->cellCount(), book.getSheet(0)->cellCount());
    } else {
        QVERIFY(!loaded);
        QVERIFY2(book.errorMessage().contains(message, Qt::CaseInsensitive), qPrintable(book.errorMessage()));
        QCOMPARE(book.sheetCount(), 0);
    }
}

// A caller names the sheets it reads and the cells it takes of each: the others keep their place
// and name, hold no cell and are not even inflated, so that one damaged or larger than any bound
// costs nothing.
void tst_XlsxLoader::sheetsRead_data()
{
    // The first list says how many cells may be taken of sheets A, B and C, which hold 100 cells,
    // broken XML and 5 cells. A share of 0 leaves a sheet unread, so B does harm only in the row
    // that gives it more. With 99 for A, its 100th cell is refused, at row 1, column 100. The last
    // list matters just for the rows that load.
    QTest::addColumn<QList<qint64>>("cells"); // given to each sheet
    QTest::addColumn<QString>("message"); // empty: the workbook loads
    QTest::addColumn<QList<qint64>>("held"); // the cells of each sheet read
    QTest::newRow("all read") << QList<qint64> { 1000, 1000, 1000 } << "not well-formed" << QList<qint64> {};
    QTest::newRow("the last alone") << QList<qint64> { 0, 0, 5 } << QString() << QList<qint64> { 0, 0, 5 };
    QTest::newRow("the first and the last")
        << QList<qint64> { 100, 0, 5 } << QString() << QList<qint64> { 100, 0, 5 };
    QTest::newRow("the first past its share")
        << QList<qint64> { 99, 0, 5 }
        << "The sheet \"A\" has too many cells: more than the 99 read of it (the next at row 1, column 100)"
        << QList<qint64> {};
    QTest::newRow("the last past its share")
        << QList<qint64> { 0, 0, 4 }
        << "The sheet \"C\" has too many cells: more than the 4 read of it (the next at row 1, column 5)"
        << QList<qint64> {};
}

// Loads one workbook of three sheets under the shares each row gives. The sheets need no names in
// the list, since workbookOfSheets() sets them.
void tst_XlsxLoader::sheetsRead()
{
    QFETCH(QList<qint64>, cells);
    QFETCH(QString, message);
    QFETCH(QList<qint64>, held);
    // A of 100 cells, B of XML that is not well-formed, C of 5 cells.
    const QByteArray workbook
        = workbookOfSheets({ { QString(), xltest::sheetXml(crafted::cellRowsText(100)).toUtf8() },
            { QString(), "<worksheet><sheetData><row>" },
            { QString(), xltest::sheetXml(crafted::cellRowsText(5)).toUtf8() } });
    XlReadLimits limits;
    // The callback picks a share by the sheet's position and ignores its name. It holds its own
    // copy of the list, and value() gives 0 for a position past its end.
    limits.sheetCells = [cells](int index, const QString&) { return cells.value(index); };
    XlWorkbook book;
    const bool loaded = book.loadRaw(workbook, limits);
    QVERIFY2(book.errorMessage().contains(message), qPrintable(book.errorMessage()));
    if (!message.isEmpty()) {
        QVERIFY(!loaded);
        // passedLimits() tells a file too large for the limits from one that is broken: true for
        // too many cells, false for the XML of B.
        QCOMPARE(book.passedLimits(), message.contains(QLatin1String("too many cells")));
        return;
    }
    QVERIFY(loaded);
    QCOMPARE(book.sheetCount(), 3);
    // B must be found between A and C under its own name though its part was not read, so that
    // positions mean the same as in the file.
    for (int index = 0; index < 3; ++index) {
        QCOMPARE(book.getSheet(index)->name(), QString(QChar(u'A' + index)));
        QCOMPARE(book.getSheet(index)->cellCount(), held.at(index));
    }
}

namespace {

// The compressed bytes of a crafted sheet part, as the archive stores them.
qint64 compressedSizeOf(const crafted::Runs& sheetData)
{
    // The entry is built here the same way as for the archive, so its size can go into an expected
    // message that is compared to the last digit.
    return crafted::repeatedEntry(crafted::sheetPart(), crafted::worksheet(sheetData)).data.size();
}

// Two sheets of the given cells each, given without references, in parts of their own.
QByteArray twoSheetsOfCells(qint64 cells)
{
    // Both sheets get the same compressed entry; workbookOfSheets() then gives each copy its own
    // path, so the rule against two sheets sharing one part is not touched.
    const xltest::ZipEntry sheet
        = crafted::repeatedEntry(crafted::sheetPart(), crafted::worksheet(crafted::cellRows(cells)));
    return workbookOfSheets({ sheet, sheet });
}

} // namespace

// Where the cells follow the file's size, a sheet's cells given without a reference of their own
// after the cell before, the elements and the bytes of XML of a sheet are bound by what its
// compressed bytes may carry (tst_xlcellcounter counts the cells against every bound): a sheet past
// one is refused as it is read, with the count that passed and the size that bounds it. Cells in
// order, each with its reference, carry their own room.
void tst_XlsxLoader::cellsFollowCompressedSize_data()
{
    // The messages here are compared whole, with their counts and sizes, so they have to be worked
    // out from the same constants and compressed sizes that the loader uses.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("followSize");
    QTest::addColumn<QString>("message"); // empty: the workbook loads
    QTest::addColumn<qint64>("cells"); // those of the sheet loaded

    const qint64 base = XlLimits::cellsOfAnyFile;
    QTest::newRow("cells without references within any workbook's")
        << crafted::xlsxManyCells(60000) << true << QString() << qint64(60000);
    // 1000 cells a row: the refused cell is the first past the bound.
    const QString withoutReferences = QStringLiteral(
        "The sheet \"%1\" has too many cells without a reference of their own after the cell "
        "before: more than the 262144 any workbook may give (the next at row %2, column %3)");
    // 262144 cells fill 262 rows of 1000 and 144 cells of the next, so the first one refused
    // stands at row 263, column 145.
    QTest::newRow("cells without references past any workbook's")
        << crafted::xlsxManyCells(300000) << true << withoutReferences.arg("Data").arg(263).arg(145)
        << qint64(0);
    QTest::newRow("cells without references, size not followed")
        << crafted::xlsxManyCells(300000) << false << QString() << qint64(300000);
    // A reference that does not move on from the cell before counts like a missing one. The
    // message gives the place the cell names, row 1, column 1, not its position in the file.
    QTest::newRow("one cell given again and again")
        << crafted::xlsxCellsOfKind(300000, "<c r=\"A1\"><v>1</v></c>") << true
        << withoutReferences.arg("Data").arg(1).arg(1) << qint64(0);
    // The count goes on from sheet to sheet: A uses 200000 of the 262144 and leaves 62144, so B is
    // refused at its cell 62145, row 63, column 145.
    QTest::newRow("cells without references over two sheets")
        << twoSheetsOfCells(200000) << true << withoutReferences.arg("B").arg(63).arg(145) << qint64(0);
    {
        // 1000 rows of 300 cells give 300000, more than the 262144 above. Each names the place
        // after the one before, so they load with the size followed.
        QString rows;
        for (int r = 1; r <= 1000; ++r) {
            rows += QStringLiteral("<row r=\"%1\">").arg(r);
            for (int c = 0; c < 300; ++c)
                rows += QStringLiteral("<c r=\"%1%2\" t=\"s\"><v>0</v></c>")
                            .arg(QString::fromLatin1(crafted::columnName(c)))
                            .arg(r);
            rows += QStringLiteral("</row>");
        }
        QTest::newRow("cells in order, past any workbook's")
            << withSheet(rows, QStringLiteral("<si><t>OOR &lt;</t></si>")) << true << QString()
            << qint64(300000);
    }
    {
        // Each <x/> is 4 bytes, so 4 MiB hold 1,048,576 of them. The same sheet is built a second
        // time to learn its compressed size, from which the allowed number of elements follows.
        const qint64 emptyElements = (qint64(4) << 20) / 4;
        const qint64 compressed
            = compressedSizeOf({ crafted::once("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"),
                crafted::repeated("<x/>", emptyElements) });
        QTest::newRow("elements past the sheet's size")
            << crafted::xlsxEmptyElements(qint64(4) << 20) << true
            << QStringLiteral(
                   "xl/worksheets/sheet1.xml holds too many elements: more than the %1 elements that "
                   "its %2 compressed bytes may carry, each attribute past an element's third "
                   "counted as one more")
                   .arg(XlLimits::elementsPerCell * (base + compressed) + XlLimits::elementsPerSheet)
                   .arg(compressed)
            << qint64(0);
    }
    {
        // Blanks between a few elements, a quarter of a megabyte past what the sheet's compressed
        // bytes carry (and within what the file's carry).
        const QByteArray blanks = QByteArray(1024, ' ') + "<x/>";
        const auto sheetOf = [&blanks](qint64 bytes) {
            return crafted::Runs { crafted::once("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"),
                crafted::repeated(blanks, bytes / blanks.size()) };
        };
        // The bound depends on the compressed size, and that depends on how many bytes are
        // written. Starting from 10 MiB, each round takes the bound for the present size and adds
        // 256 KiB; as the compressed size changes far less than the bytes do, a few rounds bring
        // it close.
        qint64 bytes = 10 << 20;
        for (int round = 0; round < 3; ++round)
            bytes = XlReadLimits::xmlBytesForCells(base + compressedSizeOf(sheetOf(bytes)), 64, 1)
                + (256 << 10);
        const crafted::Runs sheetData = sheetOf(bytes);
        // Measured again on the final sheet, since the last round changed its length and the
        // message must give the exact size.
        const qint64 compressed = compressedSizeOf(sheetData);
        QTest::newRow("bytes past the sheet's size")
            << crafted::xlsxWithParts({ { crafted::sheetPart(), crafted::worksheet(sheetData) } }) << true
            << QStringLiteral(
                   "xl/worksheets/sheet1.xml is too large: it inflates past the %1 bytes that its %2 "
                   "compressed bytes may carry")
                   .arg(XlReadLimits::xmlBytesForCells(base + compressed, 64, 1))
                   .arg(compressed)
            << qint64(0);
    }
}

// Runs each file with limits that differ only in whether they follow the compressed size. Besides
// the full message, a refusal must be reported as a limit passed and leave no sheets.
void tst_XlsxLoader::cellsFollowCompressedSize()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, followSize);
    QFETCH(QString, message);
    QFETCH(qint64, cells);
    // The sheets' names are text kept.
    XlReadLimits limits = XlReadLimits::forContent(2, XlLimits::maxCells, 1000, 64);
    // forContent() is expected to turn this on by itself. Checking it first shows that the row
    // with false really switches something off.
    QVERIFY(limits.followCompressedSize);
    limits.followCompressedSize = followSize;
    XlWorkbook book;
    const bool loaded = book.loadRaw(data, limits);
    if (message.isEmpty()) {
        QVERIFY2(loaded, qPrintable(book.errorMessage()));
        QCOMPARE(book.getSheet(0)->cellCount(), cells);
        return;
    }
    QVERIFY(!loaded);
    QCOMPARE(book.errorMessage(), message);
    QVERIFY(book.passedLimits());
    QCOMPARE(book.sheetCount(), 0);
}

// The step is a 300th of the size and at least 1: a file of 9000 bytes is cut every 30 bytes, 300
// times, and a very short one at every length. The cuts begin with no bytes at all and stop short
// of the full length. A ZIP archive ends with the record that locates its directory, so even the
// longest cut lacks something needed.
void tst_XlsxLoader::truncatedEverywhere()
{
    // Every cut of a valid file is refused; none crashes or is taken for a whole book.
    for (qsizetype length = 0; length < m_valid.size(); length += qMax<qsizetype>(1, m_valid.size() / 300)) {
        XlWorkbook book;
        // The length is printed on failure, which is enough to repeat the cut.
        QVERIFY2(!book.loadRaw(m_valid.left(length)), qPrintable(QString::number(length)));
        QVERIFY(!book.errorMessage().isEmpty());
    }
}

// Uses one book for three loads in a row, where the other tests take a new one each time, to show
// that nothing is carried over. After the failed load the sheets and the formats of the first are
// gone; after the next good one the error message is gone and the cells can be read again.
void tst_XlsxLoader::failedLoadEmptiesTheBook()
{
    XlWorkbook book;
    QVERIFY(book.loadRaw(m_valid));
    QCOMPARE(book.sheetCount(), 1);
    QVERIFY(!book.loadRaw(m_valid.left(m_valid.size() / 2)));
    QCOMPARE(book.sheetCount(), 0);
    QCOMPARE(book.formatCount(), 0);
    QVERIFY(book.loadRaw(m_valid));
    QVERIFY(book.errorMessage().isEmpty());
    // Row 39 is the last that initTestCase() wrote, so the sheet was read to its end.
    QCOMPARE(book.getSheet(0)->readStr(39, 0), QStringLiteral("Well 39"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file has to be
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_XlsxLoader)
#include "tst_xlsxloader.moc"
