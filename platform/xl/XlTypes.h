#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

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
constexpr qint64 maxTextCharacters = qint64(64) << 20; // of all texts a book keeps, 128 MB
constexpr int maxStringLength = 32767;

// The shape of the XML of a workbook's parts, checked on the bytes before the parser sees them:
// the parser's cost grows with the depth of the elements open, with the square of one element's
// attributes and with the namespaces in scope, and it holds a whole tag or text at once.
// The parts read nest about ten deep (a sheet's extended conditional format: worksheet, extLst,
// ext, conditionalFormattings, conditionalFormatting, cfRule, dataBar, cfvo, f).
constexpr int maxXmlDepth = 32;
// The elements of the parts read with the most attributes (sheetProtection, pageSetup,
// sheetView) have about twenty.
constexpr int maxXmlAttributes = 32;
// Namespace declarations in scope: a part declares about a dozen at its root and an extension
// one or two more.
constexpr int maxXmlNamespaces = 64;
// One tag, text between tags, comment or instruction: the longest cell text, 32,767 characters
// each written as a 10-byte character reference, takes 328 KB.
constexpr qint64 maxXmlTokenBytes = qint64(1) << 20;
// A relationship names a part of the archive.
constexpr int maxRelationships = maxZipEntries;
// The elements of a cell: the cell, its value and its formula (or an inline string and its text).
constexpr qint64 elementsPerCell = 3;
// The elements of a sheet besides its cells: views, columns, margins, setup and the rows of a plate.
constexpr qint64 elementsPerSheet = 256;

// What the compressed bytes of a sheet may carry (XLSX), for a caller whose cells follow the file's
// size (XlReadLimits::followCompressedSize). Every cell a writer gives carries its own reference
// (r="AB123") besides its value, after the reference of the cell before it, so deflate cannot fold
// a cell into less than a literal and a match even where every value is the same: a table of 384
// wells of 600 columns that all name one shared text ("OOR <", "***") takes 2.2 to 2.8 bytes a cell
// with zlib and 1.66 with zopfli, the strongest deflate there is; numbers as an export writes them
// take 7. One cell a compressed byte leaves more than half again as much room as that needs.
constexpr qint64 cellsPerCompressedByte = 1;
// The cells any file may give besides, however well they compress, and all it may give without a
// reference of their own after the cell before (a writer may leave the references out): an export
// of 384 wells with 100 analytes of six columns (230,400 cells) and the rows above its table.
constexpr qint64 cellsOfAnyFile = 262144;
} // namespace XlLimits

// What a caller keeps of one workbook at most, checked while the workbook is read so that a
// larger one is refused before it costs more. The defaults are the layer's own bounds; a reader
// that knows what it takes from a workbook passes tighter ones (see forContent) and names the
// sheets it reads (sheetCells).
struct XlReadLimits
{
    // Sheets the workbook lists, read or not.
    int maxSheets = XlLimits::maxSheets;
    // Cells holding a value, of all sheets read, each counted as often as the file gives it.
    qint64 maxCells = XlLimits::maxCells;
    int maxSharedStrings = XlLimits::maxSharedStrings;
    // Characters of all texts kept: shared strings, texts of cells and number formats.
    qint64 maxTextCharacters = XlLimits::maxTextCharacters;
    // Inflated bytes of the XML parts read (XLSX), which the parser's time follows.
    qint64 maxXmlBytes = XlLimits::maxTotalBytes;
    // Elements of the sheets read (XLSX), which the parser's time follows as well: XML of many
    // short elements or attributes costs it far more than its bytes. An attribute past an
    // element's third counts as one more element.
    qint64 maxSheetElements
        = XlLimits::elementsPerCell * XlLimits::maxCells + XlLimits::elementsPerSheet * XlLimits::maxSheets;
    // The cells a caller takes of a sheet, by the sheet's place and name. A sheet given 0 or less
    // is not read: it keeps its place and name but holds no cell, and costs nothing past its entry
    // in the list. A sheet read is refused once it holds more cells than it is given; the sheets
    // read hold maxCells together. Unset: every sheet is read.
    std::function<qint64(int index, const QString& name)> sheetCells;
    // Whether a cell given without a value (a format alone, a formula never calculated) counts as a
    // cell too: for a caller whose sheets' bound is the grid of the table it reads, in which a writer
    // gives each cell once at most. (A legacy sheet's blank records are passed over unread.)
    bool countBlankCells = false;
    // Whether the cells read follow the file's size as well (XLSX), so that a file costs time as its
    // size does whatever its bounds above: a sheet read gives at most the cells its entry's
    // compressed bytes may carry (cellsForCompressedBytes), with a value or not, in the elements
    // and bytes of XML that may carry them; the sheets read together what the file's bytes may
    // carry, and XlLimits::cellsOfAnyFile without a reference of their own. (A legacy sheet is not
    // compressed: each cell it gives takes six bytes of the file or more.)
    bool followCompressedSize = false;

    // The limits of a caller that takes at most the given sheets, cells, distinct texts and
    // characters of text: the XML that may carry them follows from the format. The cells read
    // follow the file's size too.
    static XlReadLimits forContent(int sheets, qint64 cells, int sharedStrings, qint64 textCharacters);
    // The cells that the given compressed bytes of a sheet or file may carry: XlLimits::cellsOfAnyFile
    // and XlLimits::cellsPerCompressedByte for each byte.
    static qint64 cellsForCompressedBytes(qint64 bytes);
    // The elements of XML that may carry the given cells on the given sheets.
    static qint64 elementsForCells(qint64 cells, int sheets);
    // The bytes of XML that may carry the given cells and characters of text on the given sheets.
    static qint64 xmlBytesForCells(qint64 cells, qint64 textCharacters, int sheets);
    // These limits, within what a file of the given bytes may carry when the cells follow its size.
    XlReadLimits withinFileSize(qint64 bytes) const;
    // The cells read of the sheet at index, 0 when it is not read.
    qint64 cellsOfSheet(int index, const QString& name) const
    {
        return sheetCells ? qMax<qint64>(0, sheetCells(index, name)) : maxCells;
    }
};

// Counts the cells of the sheets a caller reads against its bounds: each sheet's share and the
// book's, and, where the cells follow the file's size, what the compressed bytes may carry.
class XlCellCounter
{
public:
    // The book's bound; fileBytes, when given, is the size of a file whose cells follow it: the
    // cells given in all sheets read, with a value or not, are bound by what it may carry, those
    // without a reference of their own by XlLimits::cellsOfAnyFile.
    explicit XlCellCounter(qint64 maxCells, qint64 fileBytes = -1);
    // The sheet's share of the cells; compressedBytes, when given, the compressed size of its
    // entry: the cells the sheet gives, with a value or not, are bound by what it may carry.
    void beginSheet(const QString& name, qint64 maxCells, qint64 compressedBytes = -1);
    // Counts a cell given at row and column (from 0), with a value or not, against what the
    // compressed bytes may carry; referenced tells whether it gave a reference of its own after
    // that of the cell before. False, with what it passed, past a bound.
    bool countGiven(int row, int column, bool referenced, QString* error);
    // Counts the cell at row and column (from 0) against the caller's bounds; false, with what it
    // passed, past a bound.
    bool count(int row, int column, QString* error);

private:
    qint64 m_maxCells;
    qint64 m_cells = 0;
    qint64 m_fileBytes;
    qint64 m_maxGiven; // -1 when the cells do not follow the file's size
    qint64 m_given = 0;
    qint64 m_unreferenced = 0;
    QString m_sheet;
    qint64 m_sheetCells = 0;
    qint64 m_maxSheetCells = 0;
    qint64 m_compressedBytes = -1;
    qint64 m_maxSheetGiven = -1;
    qint64 m_sheetGiven = 0;
};
