#pragma once

#include "XlTypes.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory_resource>
#include <unordered_map>

class XlFormat;
class XlWorkbook;

// One sheet of a workbook. Cells are kept sparse: only cells that hold a value
// take memory, so a single cell at the far corner of the grid costs one cell.
// Rows and columns count from 0. The sheet is owned by its workbook.
class XlWorksheet
{
public:
    struct Picture
    {
        int row;
        int column;
        int pictureId;
        int width; // pixels
        int height; // pixels
        int offsetX;
        int offsetY;
    };

    XlWorksheet(const XlWorksheet&) = delete;
    XlWorksheet& operator=(const XlWorksheet&) = delete;

    QString name() const { return m_name; }

    // The used range: the first row and column holding a value, and the row and
    // column after the last ones. All four are 0 for a sheet without values.
    int firstRow() const { return m_cells.empty() ? 0 : m_firstRow; }
    int lastRow() const { return m_cells.empty() ? 0 : m_lastRow + 1; }
    int firstCol() const { return m_cells.empty() ? 0 : m_firstCol; }
    int lastCol() const { return m_cells.empty() ? 0 : m_lastCol + 1; }
    qint64 cellCount() const { return qint64(m_cells.size()); }

    XlCellType cellType(int row, int column) const;
    // The cell's text; a null string when the cell holds no text.
    QString readStr(int row, int column, bool* isText = nullptr) const;
    // The cell's number; 0 when the cell holds no number.
    double readNum(int row, int column, bool* isNumber = nullptr) const;
    // The cell's boolean; false when the cell holds none.
    bool readBool(int row, int column, bool* isBoolean = nullptr) const;
    // The cell's error code (XlErrorCode); -1 when the cell is not an error.
    int readError(int row, int column) const;
    // The cell's format, or null when it has none.
    XlFormat* cellFormat(int row, int column) const;
    // True for a number cell whose number format shows a date or a time.
    bool isDate(int row, int column) const;

    // Writing. Each returns false, and keeps the workbook's error message, when
    // the cell lies outside the grid or the value cannot be stored.
    bool writeStr(int row, int column, const QString& text, XlFormat* format = nullptr);
    bool writeNum(int row, int column, double value, XlFormat* format = nullptr);
    bool writeBool(int row, int column, bool value, XlFormat* format = nullptr);
    bool writeError(int row, int column, XlErrorCode code = XlErrorCode::Num, XlFormat* format = nullptr);

    // Column width in characters for the columns first to last; -1 when unset.
    bool setColWidth(int firstColumn, int lastColumn, double width);
    double colWidth(int column) const;

    // Places a picture of the workbook (XlWorkbook::addPicture) with its
    // top-left corner in the cell, scaled to width x height pixels.
    bool setPicture(
        int row, int column, int pictureId, int width, int height, int offsetX = 0, int offsetY = 0);
    const QList<Picture>& pictures() const { return m_pictures; }

private:
    friend class XlWorkbook;
    friend class XlsxLoader;
    friend class XlsLoader;
    friend class XlsxSaver;

    struct Cell
    {
        double number = 0.0; // also the error code of an error cell
        QString text;
        int format = -1; // index into the workbook's formats
        XlCellType type = XlCellType::Empty;
    };

    XlWorksheet(XlWorkbook* book, const QString& name);

    static quint64 key(int row, int column)
    {
        return (quint64(quint32(row)) << 16) | quint64(quint32(column));
    }
    static int rowOf(quint64 key) { return int(key >> 16); }
    static int columnOf(quint64 key) { return int(key & 0xFFFF); }

    const Cell* findCell(int row, int column) const;
    bool checkCell(int row, int column);
    bool formatIndex(XlFormat* format, int* index);
    // Stores a cell without checks; the loaders have checked the bounds.
    void putCell(int row, int column, Cell&& cell);
    void putCell(int row, int column, XlCellType type, double number, const QString& text, int format);

    XlWorkbook* m_book;
    QString m_name;
    // The cells' entries come from blocks of their sheet, not one allocation each: a sheet of
    // many cells is read at a fraction of the cost, and freed with the sheet.
    std::pmr::monotonic_buffer_resource m_cellMemory;
    std::pmr::unordered_map<quint64, Cell> m_cells { &m_cellMemory };
    int m_firstRow = 0;
    int m_lastRow = 0;
    int m_firstCol = 0;
    int m_lastCol = 0;
    QMap<int, double> m_colWidths;
    QList<Picture> m_pictures;
};
