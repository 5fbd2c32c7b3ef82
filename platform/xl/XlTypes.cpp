#include "XlTypes.h"

namespace {
struct ErrorName
{
    int code;
    const char* text;
};
constexpr ErrorName errorNames[] = {
    { 0x00, "#NULL!" },
    { 0x07, "#DIV/0!" },
    { 0x0F, "#VALUE!" },
    { 0x17, "#REF!" },
    { 0x1D, "#NAME?" },
    { 0x24, "#NUM!" },
    { 0x2A, "#N/A" },
};
} // namespace

QString xlErrorText(int code)
{
    for (const ErrorName& e : errorNames) {
        if (e.code == code)
            return QString::fromLatin1(e.text);
    }
    return QString();
}

int xlErrorCode(const QString& text)
{
    for (const ErrorName& e : errorNames) {
        if (text == QLatin1String(e.text))
            return e.code;
    }
    return -1;
}

namespace {
// A number cell as Excel writes it, with its reference, a style and eight characters of value, is
// 40 bytes: <c r="ALN391" s="12"><v>123456.7</v></c>; a text cell names its shared string by a
// shorter index.
constexpr qint64 bytesPerCell = 40;
// A character takes at most three bytes of UTF-8 and its string a few bytes of markup.
constexpr qint64 bytesPerCharacter = 4;
// A sheet's part besides its cells (views, columns, margins, page setup, the tags of its rows of a
// plate) and its entries in the workbook and the workbook's relationships.
constexpr qint64 bytesPerSheet = 4096;
// The parts every workbook has: the package's and the workbook's relationships, the workbook and
// the styles.
constexpr qint64 bytesPerBook = qint64(1) << 20;
} // namespace

qint64 XlReadLimits::elementsForCells(qint64 cells, int sheets)
{
    return XlLimits::elementsPerCell * cells + XlLimits::elementsPerSheet * sheets;
}

qint64 XlReadLimits::xmlBytesForCells(qint64 cells, qint64 textCharacters, int sheets)
{
    return cells * bytesPerCell + textCharacters * bytesPerCharacter + sheets * bytesPerSheet;
}

qint64 XlReadLimits::cellsForCompressedBytes(qint64 bytes)
{
    return qMin(XlLimits::maxCells,
        XlLimits::cellsOfAnyFile
            + XlLimits::cellsPerCompressedByte * qBound<qint64>(0, bytes, XlLimits::maxFileBytes));
}

XlReadLimits XlReadLimits::forContent(int sheets, qint64 cells, int sharedStrings, qint64 textCharacters)
{
    XlReadLimits limits;
    limits.maxSheets = qBound(1, sheets, XlLimits::maxSheets);
    limits.maxCells = qBound<qint64>(0, cells, XlLimits::maxCells);
    limits.maxTextCharacters = qBound<qint64>(0, textCharacters, XlLimits::maxTextCharacters);
    // A writer keeps the strings its cells name, each once.
    limits.maxSharedStrings
        = int(qMin(qint64(qBound(0, sharedStrings, XlLimits::maxSharedStrings)), limits.maxCells));
    limits.maxSheetElements = elementsForCells(limits.maxCells, limits.maxSheets);
    limits.maxXmlBytes = qMin(XlLimits::maxTotalBytes,
        xmlBytesForCells(limits.maxCells, limits.maxTextCharacters, limits.maxSheets) + bytesPerBook);
    limits.followCompressedSize = true;
    return limits;
}

XlReadLimits XlReadLimits::withinFileSize(qint64 bytes) const
{
    if (!followCompressedSize)
        return *this;
    XlReadLimits limits = *this;
    const qint64 cells = cellsForCompressedBytes(bytes);
    limits.maxSheetElements = qMin(maxSheetElements, elementsForCells(cells, maxSheets));
    limits.maxXmlBytes
        = qMin(maxXmlBytes, xmlBytesForCells(cells, maxTextCharacters, maxSheets) + bytesPerBook);
    return limits;
}

XlCellCounter::XlCellCounter(qint64 maxCells, qint64 fileBytes)
    : m_maxCells(maxCells)
    , m_fileBytes(fileBytes)
    , m_maxGiven(fileBytes >= 0 ? XlReadLimits::cellsForCompressedBytes(fileBytes) : -1)
{
}

void XlCellCounter::beginSheet(const QString& name, qint64 maxCells, qint64 compressedBytes)
{
    m_sheet = name;
    m_sheetCells = 0;
    m_maxSheetCells = maxCells;
    m_compressedBytes = compressedBytes;
    m_maxSheetGiven = compressedBytes >= 0 ? XlReadLimits::cellsForCompressedBytes(compressedBytes) : -1;
    m_sheetGiven = 0;
}

bool XlCellCounter::countGiven(int row, int column, bool referenced, QString* error)
{
    const auto next
        = [&] { return QStringLiteral("(the next at row %1, column %2)").arg(row + 1).arg(column + 1); };
    if (m_maxSheetGiven >= 0 && ++m_sheetGiven > m_maxSheetGiven) {
        *error
            = QStringLiteral("The sheet \"%1\" has too many cells: more than the %2 that its %3 compressed "
                             "bytes may carry %4")
                  .arg(m_sheet)
                  .arg(m_maxSheetGiven)
                  .arg(m_compressedBytes)
                  .arg(next());
        return false;
    }
    if (m_maxGiven < 0)
        return true;
    if (++m_given > m_maxGiven) {
        *error
            = QStringLiteral("The workbook has too many cells: more than the %1 that its %2 bytes may carry")
                  .arg(m_maxGiven)
                  .arg(m_fileBytes);
        return false;
    }
    if (!referenced && ++m_unreferenced > XlLimits::cellsOfAnyFile) {
        *error = QStringLiteral("The sheet \"%1\" has too many cells without a reference of their own after "
                                "the cell before: more than the %2 any workbook may give %3")
                     .arg(m_sheet)
                     .arg(XlLimits::cellsOfAnyFile)
                     .arg(next());
        return false;
    }
    return true;
}

bool XlCellCounter::count(int row, int column, QString* error)
{
    if (++m_sheetCells > m_maxSheetCells) {
        *error
            = QStringLiteral("The sheet \"%1\" has too many cells: more than the %2 read of it (the next at "
                             "row %3, column %4)")
                  .arg(m_sheet)
                  .arg(m_maxSheetCells)
                  .arg(row + 1)
                  .arg(column + 1);
        return false;
    }
    if (++m_cells > m_maxCells) {
        *error = QStringLiteral("The workbook has too many cells: more than the %1 read of its sheets")
                     .arg(m_maxCells);
        return false;
    }
    return true;
}
