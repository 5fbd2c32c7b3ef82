#pragma once

#include <QString>
#include <QtGlobal>

// What a worksheet cell holds.
enum class XlCellType { Empty, Number, String, Boolean, Error };

// The spreadsheet error values, by their codes in the legacy file format.
enum class XlErrorCode : int {
    Null = 0x00, // #NULL!
    Div0 = 0x07, // #DIV/0!
    Value = 0x0F, // #VALUE!
    Ref = 0x17, // #REF!
    Name = 0x1D, // #NAME?
    Num = 0x24, // #NUM!
    NA = 0x2A // #N/A
};

// The text shown for an error code ("#NUM!"), empty for an unknown code.
QString xlErrorText(int code);
// The code of an error text, -1 when the text is not an error value.
int xlErrorCode(const QString& text);

// Bounds that untrusted workbooks must stay within. Cell references beyond the
// grid of the format are refused; nothing is ever sized from a reference.
namespace XlLimits {
constexpr int xlsxRows = 1048576;
constexpr int xlsxColumns = 16384;
constexpr int xlsRows = 65536;
constexpr int xlsColumns = 256;
constexpr qint64 maxFileBytes = qint64(512) << 20;
constexpr qint64 maxEntryBytes = qint64(256) << 20; // inflated size of one zip entry
constexpr qint64 maxTotalBytes = qint64(1) << 30; // inflated size of all entries read
constexpr int maxZipEntries = 10000;
constexpr int maxSheets = 1024;
constexpr int maxSharedStrings = 2000000;
constexpr int maxStyles = 65536;
constexpr qint64 maxCells = 10000000;
constexpr int maxStringLength = 32767;
} // namespace XlLimits
