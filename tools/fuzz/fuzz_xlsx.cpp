// Loads arbitrary bytes as an XLSX workbook. Inputs whose first byte is odd are
// split into XML parts (sheet, shared strings, styles, workbook) and packed
// into a well-formed zip first, so that mutations reach the XML readers
// instead of stopping at the zip check sums.
#include "XlFormat.h"
#include "XlTestFiles.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"

// Loads the input and checks what a load promises: a failed one must leave an error message and no
// sheets, and a sheet that holds cells must report a used range that is not empty, or the process
// traps. The cell reads drop their results, since there only a crash or a sanitizer report counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (2 << 20))
        return 0;
    // The first byte only selects the mode, so the payload starts after it. The size check above
    // keeps size - 1 from wrapping.
    QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1) {
        // value() gives an empty array for a missing piece. With two pieces the styles part is
        // empty and the workbook part keeps its minimal content, which needs a fourth piece to be
        // replaced.
        const QList<QByteArray> pieces = bytes.split('\x01');
        QList<xltest::ZipEntry> parts = xltest::minimalXlsxParts(QString(), QString(), QString());
        const QString rel
            = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
        for (xltest::ZipEntry& part : parts) {
            part.deflate = false;
            if (part.name == QLatin1String("xl/worksheets/sheet1.xml"))
                part.data = pieces.value(0);
            else if (part.name == QLatin1String("xl/workbook.xml") && pieces.size() > 3)
                part.data = pieces.value(3);
            else if (part.name == QLatin1String("xl/_rels/workbook.xml.rels"))
                part.data.replace("</Relationships>",
                    QStringLiteral("<Relationship Id=\"rId2\" Type=\"%1/sharedStrings\" "
                                   "Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" "
                                   "Type=\"%1/styles\" Target=\"styles.xml\"/></Relationships>")
                        .arg(rel)
                        .toUtf8());
        }
        // The relationships rId2 and rId3 added above point to these two parts.
        parts.append({ QStringLiteral("xl/sharedStrings.xml"), pieces.value(1), false });
        parts.append({ QStringLiteral("xl/styles.xml"), pieces.value(2), false });
        bytes = xltest::buildZip(parts);
    }

    XlWorkbook book;
    if (!book.loadRaw(bytes)) {
        if (book.errorMessage().isEmpty() || book.sheetCount() != 0)
            __builtin_trap();
        return 0;
    }
    for (int s = 0; s < book.sheetCount(); ++s) {
        const XlWorksheet* sheet = book.getSheet(s);
        // The last bounds are exclusive: with firstRow() 2 and lastRow() 5, rows 2, 4 and 0 are
        // read.
        const int rows[] = { sheet->firstRow(), sheet->lastRow() - 1, 0 };
        const int cols[] = { sheet->firstCol(), sheet->lastCol() - 1, 0 };
        for (const int r : rows) {
            for (const int c : cols) {
                (void)sheet->readStr(r, c);
                const double number = sheet->readNum(r, c);
                if (sheet->isDate(r, c)) {
                    int y, m, d;
                    (void)book.dateUnpack(number, &y, &m, &d);
                }
                if (const XlFormat* format = sheet->cellFormat(r, c))
                    (void)book.numFormatMask(format->numFormat());
                (void)sheet->readError(r, c);
            }
        }
        if (sheet->cellCount() > 0
            && (sheet->lastRow() <= sheet->firstRow() || sheet->lastCol() <= sheet->firstCol()))
            __builtin_trap();
    }
    return 0;
}
