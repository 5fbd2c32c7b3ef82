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

XlReadLimits XlReadLimits::forContent(int sheets, qint64 cells, int sharedStrings, qint64 textCharacters)
{
    // A number cell as Excel writes it, with its reference, a style and eight characters of value,
    // is 40 bytes: <c r="ALN391" s="12"><v>123456.7</v></c>; a text cell names its shared string
    // by a shorter index.
    constexpr qint64 bytesPerCell = 40;
    // A character takes at most three bytes of UTF-8 and its string a few bytes of markup.
    constexpr qint64 bytesPerCharacter = 4;
    // A sheet's part besides its cells (views, columns, margins, page setup, the tags of its rows
    // of a plate) and its entries in the workbook and the workbook's relationships.
    constexpr qint64 bytesPerSheet = 4096;
    // The parts every workbook has: the package's and the workbook's relationships, the workbook
    // and the styles.
    constexpr qint64 bytesPerBook = qint64(1) << 20;

    XlReadLimits limits;
    limits.maxSheets = qBound(1, sheets, XlLimits::maxSheets);
    limits.maxCells = qBound<qint64>(0, cells, XlLimits::maxCells);
    limits.maxTextCharacters = qBound<qint64>(0, textCharacters, XlLimits::maxTextCharacters);
    // A writer keeps the strings its cells name, each once.
    limits.maxSharedStrings
        = int(qMin(qint64(qBound(0, sharedStrings, XlLimits::maxSharedStrings)), limits.maxCells));
    limits.maxSheetElements
        = XlLimits::elementsPerCell * limits.maxCells + XlLimits::elementsPerSheet * limits.maxSheets;
    limits.maxXmlBytes = qMin(XlLimits::maxTotalBytes,
        limits.maxCells * bytesPerCell + limits.maxTextCharacters * bytesPerCharacter
            + limits.maxSheets * bytesPerSheet + bytesPerBook);
    return limits;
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
