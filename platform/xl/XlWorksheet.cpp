/*
 * Stores a sheet's cells in a hash map under a key made of row and column, and reads and writes
 * them by type. The public writers first check the position, the format and the value, and only
 * then store the cell through putCell, so a refused write leaves the sheet unchanged. Reads go
 * through findCell and treat a missing cell as empty. The sheet relies on its workbook for grid
 * size, formats and pictures, and reports errors there.
 */
#include "XlWorksheet.h"

#include "XlFormat.h"
#include "XlWorkbook.h"

#include <cmath>

XlWorksheet::XlWorksheet(XlWorkbook* book, const QString& name)
    : m_book(book)
    , m_name(name)
{
}

const XlWorksheet::Cell* XlWorksheet::findCell(int row, int column) const
{
    // The key leaves 16 bits for the column. Without this bound, row 2, column 65536 would give
    // the key of row 3, column 0.
    if (row < 0 || column < 0 || column > 0xFFFF)
        return nullptr;
    const auto it = m_cells.find(key(row, column));
    return it == m_cells.end() ? nullptr : &it->second;
}

XlCellType XlWorksheet::cellType(int row, int column) const
{
    const Cell* cell = findCell(row, column);
    return cell ? cell->type : XlCellType::Empty;
}

QString XlWorksheet::readStr(int row, int column, bool* isText) const
{
    const Cell* cell = findCell(row, column);
    // The flag tells a cell holding empty text from one holding no text. Numbers are not
    // converted: reading one as text gives a null string.
    const bool text = cell && cell->type == XlCellType::String;
    if (isText)
        *isText = text;
    return text ? cell->text : QString();
}

double XlWorksheet::readNum(int row, int column, bool* isNumber) const
{
    const Cell* cell = findCell(row, column);
    const bool number = cell && cell->type == XlCellType::Number;
    if (isNumber)
        *isNumber = number;
    return number ? cell->number : 0.0;
}

bool XlWorksheet::readBool(int row, int column, bool* isBoolean) const
{
    const Cell* cell = findCell(row, column);
    const bool boolean = cell && cell->type == XlCellType::Boolean;
    if (isBoolean)
        *isBoolean = boolean;
    return boolean && cell->number != 0.0;
}

int XlWorksheet::readError(int row, int column) const
{
    const Cell* cell = findCell(row, column);
    return cell && cell->type == XlCellType::Error ? int(cell->number) : -1;
}

XlFormat* XlWorksheet::cellFormat(int row, int column) const
{
    const Cell* cell = findCell(row, column);
    // A cell without a format holds -1, for which the workbook returns null.
    return cell ? m_book->format(cell->format) : nullptr;
}

bool XlWorksheet::isDate(int row, int column) const
{
    const Cell* cell = findCell(row, column);
    if (!cell || cell->type != XlCellType::Number)
        return false;
    // The number format decides, not the value: 45000 is a date with number format 14 and a plain
    // number without a format.
    const XlFormat* format = m_book->format(cell->format);
    return format && m_book->isDateFormat(format->numFormat());
}

bool XlWorksheet::checkCell(int row, int column)
{
    if (row < 0 || row >= m_book->maxRows() || column < 0 || column >= m_book->maxColumns()) {
        m_book->setError(QStringLiteral("Cell (%1, %2) is outside the sheet").arg(row).arg(column));
        return false;
    }
    // At the limit, a cell that exists already can still be overwritten, since that adds no entry.
    if (qint64(m_cells.size()) >= XlLimits::maxCells && !findCell(row, column)) {
        m_book->setError(QStringLiteral("Too many cells in sheet \"%1\"").arg(m_name));
        return false;
    }
    return true;
}

// Turns a format into the index a cell stores. A null format is valid and gives -1, so callers
// must go by the return value, not by the index.
bool XlWorksheet::formatIndex(XlFormat* format, int* index)
{
    *index = -1;
    if (!format)
        return true;
    *index = m_book->formatIndex(format);
    if (*index < 0) {
        m_book->setError(QStringLiteral("The format belongs to another workbook"));
        return false;
    }
    return true;
}

void XlWorksheet::putCell(int row, int column, Cell&& cell)
{
    // The first cell sets the range outright; merged with the initial zeros, a cell at (5, 3)
    // would make the range start at (0, 0). The test must therefore come before the insertion.
    if (m_cells.empty()) {
        m_firstRow = m_lastRow = row;
        m_firstCol = m_lastCol = column;
    } else {
        m_firstRow = qMin(m_firstRow, row);
        m_lastRow = qMax(m_lastRow, row);
        m_firstCol = qMin(m_firstCol, column);
        m_lastCol = qMax(m_lastCol, column);
    }
    // Replaces the whole cell, so writing again without a format drops the earlier one. The used
    // range does not shrink.
    m_cells.insert_or_assign(key(row, column), std::move(cell));
}

// Takes the format as an index into the workbook's formats, not as a pointer, and stores it
// unchecked.
void XlWorksheet::putCell(
    int row, int column, XlCellType type, double number, const QString& text, int format)
{
    Cell cell;
    cell.type = type;
    cell.number = number;
    cell.text = text;
    cell.format = format;
    putCell(row, column, std::move(cell));
}

bool XlWorksheet::writeStr(int row, int column, const QString& text, XlFormat* format)
{
    Cell cell;
    if (!checkCell(row, column) || !formatIndex(format, &cell.format))
        return false;
    if (text.size() > XlLimits::maxStringLength) {
        m_book->setError(QStringLiteral("Text longer than %1 characters").arg(XlLimits::maxStringLength));
        return false;
    }
    // Empty text is stored as well, and so counts towards the used range.
    cell.type = XlCellType::String;
    cell.text = text;
    putCell(row, column, std::move(cell));
    return true;
}

bool XlWorksheet::writeNum(int row, int column, double value, XlFormat* format)
{
    Cell cell;
    if (!checkCell(row, column) || !formatIndex(format, &cell.format))
        return false;
    if (!std::isfinite(value)) {
        m_book->setError(QStringLiteral("A cell cannot hold a number that is not finite"));
        return false;
    }
    cell.type = XlCellType::Number;
    cell.number = value;
    putCell(row, column, std::move(cell));
    return true;
}

bool XlWorksheet::writeBool(int row, int column, bool value, XlFormat* format)
{
    Cell cell;
    if (!checkCell(row, column) || !formatIndex(format, &cell.format))
        return false;
    cell.type = XlCellType::Boolean;
    // Booleans share the number field; readBool takes anything but 0 as true.
    cell.number = value ? 1.0 : 0.0;
    putCell(row, column, std::move(cell));
    return true;
}

bool XlWorksheet::writeError(int row, int column, XlErrorCode code, XlFormat* format)
{
    Cell cell;
    if (!checkCell(row, column) || !formatIndex(format, &cell.format))
        return false;
    // An enum can carry a value outside its named codes; one without an error text is refused.
    if (xlErrorText(int(code)).isEmpty()) {
        m_book->setError(QStringLiteral("Unknown error code %1").arg(int(code)));
        return false;
    }
    cell.type = XlCellType::Error;
    cell.number = double(int(code));
    putCell(row, column, std::move(cell));
    return true;
}

bool XlWorksheet::setColWidth(int firstColumn, int lastColumn, double width)
{
    // The whole range is checked before any width is set, so a refused call changes nothing. A
    // width of 0 is accepted.
    if (firstColumn < 0 || lastColumn < firstColumn || lastColumn >= m_book->maxColumns()
        || !std::isfinite(width) || width < 0 || width > 255) {
        m_book->setError(QStringLiteral("Invalid column width"));
        return false;
    }
    for (int c = firstColumn; c <= lastColumn; ++c)
        m_colWidths.insert(c, width);
    return true;
}

double XlWorksheet::colWidth(int column) const
{
    // The default is -1 because 0 is a width that can be set.
    return m_colWidths.value(column, -1.0);
}

bool XlWorksheet::setPicture(
    int row, int column, int pictureId, int width, int height, int offsetX, int offsetY)
{
    if (!checkCell(row, column))
        return false;
    // The picture must already be in the workbook, as ids run from 0 to pictureCount() - 1.
    if (pictureId < 0 || pictureId >= m_book->pictureCount() || width <= 0 || height <= 0 || offsetX < 0
        || offsetY < 0) {
        m_book->setError(QStringLiteral("Invalid picture placement"));
        return false;
    }
    // The values follow the field order of Picture; all are int, so a swapped pair would still
    // compile. No cell is created, and placing again adds another picture.
    m_pictures.append({ row, column, pictureId, width, height, offsetX, offsetY });
    return true;
}
