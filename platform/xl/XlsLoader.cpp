#include "XlsLoader.h"

#include "XlCompoundFile.h"
#include "XlFormat.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QtEndian>
#include <QTemporaryFile>

#include <freexl.h>

namespace {

QString freexlMessage(int code)
{
    switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("not enough memory");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
        return QStringLiteral("not an XLS file");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("no workbook in the file");
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("the file is damaged or crafted");
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
        return QStringLiteral("damaged string table");
    default:
        return QStringLiteral("damaged file (code %1)").arg(code);
    }
}

struct Handle {
    const void* handle = nullptr;
    ~Handle()
    {
        if (handle)
            freexl_close(handle);
    }
};

// freexl hands dates and times over as text; they go back to serial numbers.
bool serialFromText(int type, const char* text, bool date1904, double* serial)
{
    const QString value = QString::fromUtf8(text);
    QDate date;
    QTime time(0, 0);
    if (type == FREEXL_CELL_DATE) {
        date = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
    } else if (type == FREEXL_CELL_DATETIME) {
        const QDateTime dateTime = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        date = dateTime.date();
        time = dateTime.time();
    } else {
        time = QTime::fromString(value, QStringLiteral("HH:mm:ss"));
        if (!time.isValid())
            return false;
        *serial = time.msecsSinceStartOfDay() / 86400000.0;
        return true;
    }
    if (!date.isValid() || !time.isValid())
        return false;
    qint64 days = date1904 ? QDate(1904, 1, 1).daysTo(date) : QDate(1899, 12, 30).daysTo(date);
    if (!date1904 && days < 61)
        days -= 1;
    *serial = double(days) + time.msecsSinceStartOfDay() / 86400000.0;
    return true;
}

// The cells the sheets of a BIFF stream declare (rows times columns of their
// dimension records), which freexl allocates up front; -1 for a declaration
// beyond the legacy grid.
qint64 declaredCells(const QByteArray& stream)
{
    qint64 cells = 0;
    qsizetype at = 0;
    while (at + 4 <= stream.size()) {
        const quint16 type = qFromLittleEndian<quint16>(stream.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        const qsizetype body = at + 4;
        if (body + length > stream.size())
            break;
        if (type == 0x0200) {
            quint32 rows = 0;
            quint32 columns = 0;
            if (length >= 14) {
                rows = qFromLittleEndian<quint32>(stream.constData() + body + 4);
                columns = qFromLittleEndian<quint16>(stream.constData() + body + 10);
            } else if (length >= 10) {
                rows = qFromLittleEndian<quint16>(stream.constData() + body + 2);
                columns = qFromLittleEndian<quint16>(stream.constData() + body + 6);
            }
            if (rows > quint32(XlLimits::xlsRows) || columns > quint32(XlLimits::xlsColumns))
                return -1;
            cells += qint64(rows) * columns;
        }
        at = body + length;
    }
    return cells;
}

} // namespace

bool XlsLoader::load(const QByteArray& data, XlWorkbook& book, QString* error)
{
    // freexl sizes each sheet from its dimension record before reading a cell:
    // check those declarations first.
    QByteArray stream;
    if (!XlCompoundFile::readStream(data, {QStringLiteral("Workbook"), QStringLiteral("Book")}, &stream, error))
        return false;
    const qint64 declared = declaredCells(stream);
    if (declared < 0 || declared > XlLimits::maxXlsCellsScanned) {
        *error = QStringLiteral("The workbook declares too many cells");
        return false;
    }

    // freexl opens files by path only.
    QTemporaryFile file;
    if (!file.open() || file.write(data) != data.size() || !file.flush()) {
        *error = QStringLiteral("Cannot write a temporary copy of the workbook");
        return false;
    }
    const QByteArray path = QFile::encodeName(file.fileName());

    unsigned int sheetCount = 0;
    {
        // The brief parse first: it tells a password-protected file apart.
        Handle info;
        int status = freexl_open_info(path.constData(), &info.handle);
        if (status == FREEXL_OK)
            status = freexl_get_info(info.handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount);
        if (status != FREEXL_OK) {
            *error = QStringLiteral("The file is not a readable XLS workbook: %1").arg(freexlMessage(status));
            return false;
        }
        unsigned int password = 0;
        if (freexl_get_info(info.handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK
            && password == FREEXL_BIFF_OBFUSCATED) {
            *error = QStringLiteral("The workbook is protected by a password");
            return false;
        }
        if (sheetCount > unsigned(XlLimits::maxSheets)) {
            *error = QStringLiteral("The workbook has too many sheets");
            return false;
        }
    }

    Handle xls;
    const int status = freexl_open(path.constData(), &xls.handle);
    if (status != FREEXL_OK) {
        *error = QStringLiteral("The file is not a readable XLS workbook: %1").arg(freexlMessage(status));
        return false;
    }
    unsigned int dateMode = FREEXL_BIFF_DATEMODE_1900;
    freexl_get_info(xls.handle, FREEXL_BIFF_DATEMODE, &dateMode);
    book.m_date1904 = dateMode == FREEXL_BIFF_DATEMODE_1904;
    freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount);
    if (sheetCount > unsigned(XlLimits::maxSheets)) {
        *error = QStringLiteral("The workbook has too many sheets");
        return false;
    }

    // One format per kind of date cell, made when first needed.
    int dateFormats[3] = {-1, -1, -1};
    auto dateFormat = [&](int type) {
        const int slot = type - FREEXL_CELL_DATE;
        if (dateFormats[slot] < 0) {
            XlFormat* format = book.addFormat();
            format->setNumFormat(type == FREEXL_CELL_DATE ? 14 : type == FREEXL_CELL_DATETIME ? 22 : 21);
            dateFormats[slot] = book.formatCount() - 1;
        }
        return dateFormats[slot];
    };

    qint64 scanned = 0;
    qint64 cells = 0;
    for (unsigned int s = 0; s < sheetCount; ++s) {
        const char* utf8Name = nullptr;
        if (freexl_get_worksheet_name(xls.handle, static_cast<unsigned short>(s), &utf8Name) != FREEXL_OK) {
            *error = QStringLiteral("The workbook's sheet list is damaged");
            return false;
        }
        XlWorksheet* sheet = book.appendSheet(QString::fromUtf8(utf8Name ? utf8Name : ""));
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(xls.handle, static_cast<unsigned short>(s)) != FREEXL_OK
            || freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK) {
            *error = QStringLiteral("The sheet \"%1\" is damaged").arg(sheet->name());
            return false;
        }
        rows = qMin<unsigned int>(rows, XlLimits::xlsRows);
        columns = qMin<unsigned short>(columns, XlLimits::xlsColumns);
        scanned += qint64(rows) * columns;
        if (scanned > XlLimits::maxXlsCellsScanned) {
            *error = QStringLiteral("The workbook declares too many cells");
            return false;
        }
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(xls.handle, r, c, &value) != FREEXL_OK)
                    continue;
                XlWorksheet::Cell cell;
                switch (value.type) {
                case FREEXL_CELL_INT:
                    cell.type = XlCellType::Number;
                    cell.number = value.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.type = XlCellType::Number;
                    cell.number = value.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cell.type = XlCellType::String;
                    cell.text = QString::fromUtf8(value.value.text_value ? value.value.text_value : "");
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    if (value.value.text_value
                        && serialFromText(value.type, value.value.text_value, book.m_date1904, &cell.number)) {
                        cell.type = XlCellType::Number;
                        cell.format = dateFormat(value.type);
                    }
                    break;
                default:
                    break;
                }
                if (cell.type == XlCellType::Empty)
                    continue;
                if (++cells > XlLimits::maxCells) {
                    *error = QStringLiteral("The workbook has too many cells");
                    return false;
                }
                sheet->putCell(int(r), int(c), std::move(cell));
            }
        }
    }
    return true;
}
