// Loads arbitrary bytes as a legacy XLS workbook: the compound file, then its
// records.
#include "XlWorkbook.h"
#include "XlWorksheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    XlWorkbook book(XlWorkbook::Kind::Xls);
    if (!book.loadRaw(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)))) {
        if (book.errorMessage().isEmpty() || book.sheetCount() != 0)
            __builtin_trap();
        return 0;
    }
    for (int s = 0; s < book.sheetCount(); ++s) {
        const XlWorksheet* sheet = book.getSheet(s);
        (void)sheet->readStr(sheet->firstRow(), sheet->firstCol());
        (void)sheet->readNum(sheet->lastRow() - 1, sheet->lastCol() - 1);
    }
    return 0;
}
