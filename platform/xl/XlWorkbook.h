#pragma once

#include "XlTypes.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>

#include <memory>
#include <vector>

class XlFont;
class XlFormat;
class XlWorksheet;

// A spreadsheet workbook kept in memory: loaded from an XLSX or legacy XLS
// file, or built up and saved as XLSX. The workbook owns its sheets, formats
// and fonts; destroying it frees them all.
//
// Files are untrusted: a damaged, truncated or oversized file makes load()
// return false with a message in errorMessage(), and leaves the book empty.
class XlWorkbook
{
public:
    enum class Kind { Xlsx, Xls };

    explicit XlWorkbook(Kind kind = Kind::Xlsx);
    ~XlWorkbook();
    XlWorkbook(const XlWorkbook&) = delete;
    XlWorkbook& operator=(const XlWorkbook&) = delete;

    Kind kind() const { return m_kind; }

    // Replaces the book's content with the workbook in data (all sheets). A workbook beyond the
    // limits is refused as soon as it passes them.
    bool loadRaw(const QByteArray& data, const XlReadLimits& limits = XlReadLimits());
    bool load(const QString& path, const XlReadLimits& limits = XlReadLimits());
    // Writes the book as an XLSX file. Legacy books cannot be saved.
    bool save(const QString& path);
    // The reason of the last failure; empty after a success.
    QString errorMessage() const { return m_error; }
    // True when the last load was refused because the workbook holds more than the limits let
    // through (a count or a size), not because it is damaged.
    bool passedLimits() const { return m_passedLimits; }

    int sheetCount() const { return int(m_sheets.size()); }
    // The sheet at index, or null.
    XlWorksheet* getSheet(int index) const;
    // Appends a sheet. Null when the name is empty, longer than 31 characters,
    // holds one of []:*?/\ , starts or ends with an apostrophe, or is taken.
    XlWorksheet* addSheet(const QString& name);

    XlFont* addFont();
    XlFormat* addFormat();
    int formatCount() const { return int(m_formats.size()); }
    XlFormat* format(int index) const;
    int formatIndex(const XlFormat* format) const;

    // Registers a number format mask ("0.00", "0.0%") and returns its id; the
    // same mask gives the same id. -1 for an empty mask.
    int addCustomNumFormat(const QString& mask);
    // The cell format that shows numbers by the mask: one format per mask and book, made with
    // its number format on first use. Null for an empty mask.
    XlFormat* numberFormat(const QString& mask);
    // The mask of a number format id (custom or built-in); empty when unknown.
    QString numFormatMask(int id) const;
    bool isDateFormat(int id) const;

    // Adds a PNG picture; returns its id, or -1 when data is not a PNG image.
    int addPicture(const QByteArray& data);
    int pictureCount() const { return int(m_pictures.size()); }
    QByteArray picture(int id) const;

    // The date system of the book: serial day 0 is 1899-12-31 (with the
    // fictitious 1900-02-29 as day 60) or, in the 1904 system, 1904-01-01.
    bool isDate1904() const { return m_date1904; }
    // Splits a serial date number into its parts. False for a negative,
    // non-finite or too large number.
    bool dateUnpack(double value, int* year, int* month, int* day, int* hour = nullptr, int* minute = nullptr,
        int* second = nullptr, int* msec = nullptr) const;
    static bool dateUnpack(double value, bool date1904, int* year, int* month, int* day, int* hour = nullptr,
        int* minute = nullptr, int* second = nullptr, int* msec = nullptr);

    int maxRows() const { return m_kind == Kind::Xlsx ? XlLimits::xlsxRows : XlLimits::xlsRows; }
    int maxColumns() const { return m_kind == Kind::Xlsx ? XlLimits::xlsxColumns : XlLimits::xlsColumns; }

private:
    friend class XlWorksheet;
    friend class XlsxLoader;
    friend class XlsLoader;
    friend class XlsxSaver;

    void clear();
    void setError(const QString& message) { m_error = message; }
    // A sheet appended without the checks of addSheet (loaded names are kept as they are).
    XlWorksheet* appendSheet(const QString& name);

    Kind m_kind;
    bool m_date1904 = false;
    QString m_error;
    bool m_passedLimits = false;
    std::vector<std::unique_ptr<XlWorksheet>> m_sheets;
    std::vector<std::unique_ptr<XlFormat>> m_formats;
    QHash<const XlFormat*, int> m_formatIndexes;
    std::vector<std::unique_ptr<XlFont>> m_fonts;
    QMap<int, QString> m_customFormats;
    QHash<QString, int> m_customFormatIds;
    QHash<QString, XlFormat*> m_maskFormats;
    std::vector<QByteArray> m_pictures;
};
