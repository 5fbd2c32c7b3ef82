/*
 * Holds a workbook's content in memory and passes file reading and writing to separate loaders and
 * a saver, chosen by the book's kind. A load empties the book, lets the loader fill it, and
 * empties it again on failure, so no half-read content remains. Sheets, formats and fonts live
 * behind owning pointers, so the raw pointers handed out stay valid while the book grows and until
 * its content is cleared. Number formats have numeric ids that resolve to masks, and those ids
 * decide whether a number is shown as a date, which dateUnpack can then split.
 */
#include "XlWorkbook.h"

#include "XlFont.h"
#include "XlFormat.h"
#include "XlWorksheet.h"
#include "XlsLoader.h"
#include "XlsxLoader.h"
#include "XlsxSaver.h"

#include <QDate>
#include <QFile>

#include <cmath>

namespace {

// Built-in number formats that have a fixed mask in every locale.
const QMap<int, QString>& builtinFormats()
{
    // The escaped question mark in mask 13 keeps the characters from forming a trigraph, which
    // would turn into a backslash.
    static const QMap<int, QString> formats = {
        { 0, QStringLiteral("General") },
        { 1, QStringLiteral("0") },
        { 2, QStringLiteral("0.00") },
        { 3, QStringLiteral("#,##0") },
        { 4, QStringLiteral("#,##0.00") },
        { 9, QStringLiteral("0%") },
        { 10, QStringLiteral("0.00%") },
        { 11, QStringLiteral("0.00E+00") },
        { 12, QStringLiteral("# ?/?") },
        { 13, QStringLiteral("# ?\?/??") },
        { 14, QStringLiteral("mm-dd-yy") },
        { 15, QStringLiteral("d-mmm-yy") },
        { 16, QStringLiteral("d-mmm") },
        { 17, QStringLiteral("mmm-yy") },
        { 18, QStringLiteral("h:mm AM/PM") },
        { 19, QStringLiteral("h:mm:ss AM/PM") },
        { 20, QStringLiteral("h:mm") },
        { 21, QStringLiteral("h:mm:ss") },
        { 22, QStringLiteral("m/d/yy h:mm") },
        { 37, QStringLiteral("#,##0 ;(#,##0)") },
        { 38, QStringLiteral("#,##0 ;[Red](#,##0)") },
        { 39, QStringLiteral("#,##0.00;(#,##0.00)") },
        { 40, QStringLiteral("#,##0.00;[Red](#,##0.00)") },
        { 45, QStringLiteral("mm:ss") },
        { 46, QStringLiteral("[h]:mm:ss") },
        { 47, QStringLiteral("mmss.0") },
        { 48, QStringLiteral("##0.0E+0") },
        { 49, QStringLiteral("@") },
    };
    return formats;
}

// True when a mask shows date or time parts outside quoted text, escapes and
// bracketed colours or locales.
bool maskShowsDate(const QString& mask)
{
    // Without skipping quoted text, a mask such as 0.00" days" would pass for a date because of
    // its d. An unclosed quote swallows the rest of the mask.
    bool inQuotes = false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (inQuotes) {
            if (c == u'"')
                inQuotes = false;
            continue;
        }
        if (c == u'"') {
            inQuotes = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // the next character is literal or a fill
        } else if (c == u'[') {
            const qsizetype end = mask.indexOf(u']', i);
            if (end < 0)
                return false;
            // Bracketed hours, minutes or seconds show elapsed time, so [h]:mm counts as a date
            // mask, while [Red]0.00 goes on to the plain 0.00 and does not.
            const QString inner = mask.mid(i + 1, end - i - 1).toLower();
            if (inner == QLatin1String("h") || inner == QLatin1String("hh") || inner == QLatin1String("m")
                || inner == QLatin1String("mm") || inner == QLatin1String("s")
                || inner == QLatin1String("ss"))
                return true;
            i = end;
        } else {
            switch (c.toLower().unicode()) {
            case u'd':
            case u'm':
            case u'y':
            case u'h':
            case u's':
                return true;
            default:
                break;
            }
        }
    }
    return false;
}

QString tooLargeText(qint64 bytes)
{
    return QStringLiteral("The workbook is too large: %1 bytes, more than the %2 a workbook may have")
        .arg(bytes)
        .arg(XlLimits::maxFileBytes);
}

bool isPng(const QByteArray& data)
{
    static const char magic[] = "\x89PNG\r\n\x1a\n";
    // A PNG starts with an 8-byte signature, followed by the 25-byte IHDR chunk, hence at least 33
    // bytes. The chunk's type follows its 4-byte length, at offset 12.
    return data.size() >= 33 && data.startsWith(QByteArray::fromRawData(magic, 8))
        && data.mid(12, 4) == "IHDR";
}

} // namespace

XlWorkbook::XlWorkbook(Kind kind)
    : m_kind(kind)
{
}

// Defined here because the owning pointers need the complete sheet, format and font types, which
// the header only forward-declares.
XlWorkbook::~XlWorkbook() = default;

// The two lookup tables that hold raw format pointers must go together with the formats, or they
// would return freed objects. The error text and the limits flag stay, so callers set or reset
// those themselves.
void XlWorkbook::clear()
{
    m_date1904 = false;
    m_sheets.clear();
    m_formats.clear();
    m_formatIndexes.clear();
    m_fonts.clear();
    m_customFormats.clear();
    m_customFormatIds.clear();
    m_maskFormats.clear();
    m_pictures.clear();
}

bool XlWorkbook::loadRaw(const QByteArray& data, const XlReadLimits& limits)
{
    clear();
    m_error.clear();
    m_passedLimits = false;
    QString error;
    bool ok = false;
    if (data.size() > XlLimits::maxFileBytes)
        error = tooLargeText(data.size());
    else if (m_kind == Kind::Xlsx)
        ok = XlsxLoader::load(data, *this, limits, &error);
    else
        ok = XlsLoader::load(data, *this, limits, &error);
    if (!ok) {
        // A loader may have stopped after adding sheets or formats; this drops them.
        clear();
        // Keeps a flag raised during the load and adds the size refusal made above.
        m_passedLimits = m_passedLimits || data.size() > XlLimits::maxFileBytes;
        m_error = error.isEmpty() ? QStringLiteral("The workbook cannot be read") : error;
    }
    return ok;
}

bool XlWorkbook::load(const QString& path, const XlReadLimits& limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        clear();
        m_error = QStringLiteral("Cannot open %1: %2").arg(path, file.errorString());
        return false;
    }
    // Checked before readAll so that a huge file is not pulled into memory; loadRaw tests the size
    // of the bytes actually read.
    if (file.size() > XlLimits::maxFileBytes) {
        clear();
        m_error = tooLargeText(file.size());
        m_passedLimits = true;
        return false;
    }
    return loadRaw(file.readAll(), limits);
}

bool XlWorkbook::save(const QString& path)
{
    m_error.clear();
    if (m_kind != Kind::Xlsx) {
        m_error = QStringLiteral("Only XLSX workbooks can be saved");
        return false;
    }
    QString error;
    const bool ok = XlsxSaver::save(*this, path, &error);
    if (!ok)
        m_error = error.isEmpty() ? QStringLiteral("The workbook cannot be saved") : error;
    return ok;
}

XlWorksheet* XlWorkbook::getSheet(int index) const
{
    if (index < 0 || index >= sheetCount())
        return nullptr;
    return m_sheets[size_t(index)].get();
}

XlWorksheet* XlWorkbook::appendSheet(const QString& name)
{
    // Uses new directly because the sheet's constructor is private: this class is its friend,
    // std::make_unique is not.
    m_sheets.push_back(std::unique_ptr<XlWorksheet>(new XlWorksheet(this, name)));
    return m_sheets.back().get();
}

XlWorksheet* XlWorkbook::addSheet(const QString& name)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    bool legal = !name.isEmpty() && name.size() <= 31 && !name.startsWith(u'\'') && !name.endsWith(u'\'');
    for (const QChar c : name)
        legal = legal && !forbidden.contains(c);
    if (!legal) {
        m_error = QStringLiteral("Invalid sheet name \"%1\"").arg(name);
        return nullptr;
    }
    // Names are compared without regard to case, so "Data" and "data" cannot both be added.
    for (const auto& sheet : m_sheets) {
        if (sheet->name().compare(name, Qt::CaseInsensitive) == 0) {
            m_error = QStringLiteral("A sheet named \"%1\" exists already").arg(name);
            return nullptr;
        }
    }
    if (sheetCount() >= XlLimits::maxSheets) {
        m_error = QStringLiteral("Too many sheets");
        return nullptr;
    }
    return appendSheet(name);
}

XlFont* XlWorkbook::addFont()
{
    m_fonts.push_back(std::make_unique<XlFont>());
    return m_fonts.back().get();
}

XlFormat* XlWorkbook::addFormat()
{
    m_formats.push_back(std::make_unique<XlFormat>());
    // The index is taken after the push, so the first format gets 0. Worksheets store this index
    // in their cells, so formats must keep their positions.
    m_formatIndexes.insert(m_formats.back().get(), formatCount() - 1);
    return m_formats.back().get();
}

XlFormat* XlWorkbook::format(int index) const
{
    if (index < 0 || index >= formatCount())
        return nullptr;
    return m_formats[size_t(index)].get();
}

int XlWorkbook::formatIndex(const XlFormat* format) const
{
    // The lookup goes by address, so a format made by another book gives -1; worksheets rely on
    // that to refuse it.
    return m_formatIndexes.value(format, -1);
}

int XlWorkbook::addCustomNumFormat(const QString& mask)
{
    if (mask.isEmpty())
        return -1;
    const auto it = m_customFormatIds.constFind(mask);
    if (it != m_customFormatIds.constEnd())
        return it.value();
    // New ids start at 164, above the built-in ones, and go past the highest id in use: with 164
    // and 170 registered, the next is 171.
    const int id = m_customFormats.isEmpty() ? 164 : qMax(164, m_customFormats.lastKey() + 1);
    m_customFormats.insert(id, mask);
    m_customFormatIds.insert(mask, id);
    return id;
}

XlFormat* XlWorkbook::numberFormat(const QString& mask)
{
    if (mask.isEmpty())
        return nullptr;
    // The reference into the hash stays valid because addFormat and addCustomNumFormat do not
    // touch m_maskFormats. A new entry starts as null, which marks the first use of the mask.
    XlFormat*& format = m_maskFormats[mask];
    if (!format) {
        format = addFormat();
        format->setNumFormat(addCustomNumFormat(mask));
    }
    return format;
}

QString XlWorkbook::numFormatMask(int id) const
{
    // Custom masks are looked up first, so one registered under a built-in id takes precedence
    // over the table.
    const auto it = m_customFormats.constFind(id);
    if (it != m_customFormats.constEnd())
        return it.value();
    return builtinFormats().value(id);
}

bool XlWorkbook::isDateFormat(int id) const
{
    // These ids count as dates whatever mask is registered for them. The ranges 27 to 36 and 50 to
    // 58 have no entry in the built-in table, as their masks depend on the locale.
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    const auto it = m_customFormats.constFind(id);
    return it != m_customFormats.constEnd() && maskShowsDate(it.value());
}

int XlWorkbook::addPicture(const QByteArray& data)
{
    if (!isPng(data)) {
        m_error = QStringLiteral("The picture is not a PNG image");
        return -1;
    }
    // The id is the position in the list. Equal pictures are not merged: adding the same bytes
    // twice gives two ids.
    m_pictures.push_back(data);
    return pictureCount() - 1;
}

QByteArray XlWorkbook::picture(int id) const
{
    if (id < 0 || id >= pictureCount())
        return QByteArray();
    return m_pictures[size_t(id)];
}

bool XlWorkbook::dateUnpack(
    double value, int* year, int* month, int* day, int* hour, int* minute, int* second, int* msec) const
{
    return dateUnpack(value, m_date1904, year, month, day, hour, minute, second, msec);
}

// Any output pointer may be null, and on failure none of the outputs is written.
bool XlWorkbook::dateUnpack(double value, bool date1904, int* year, int* month, int* day, int* hour,
    int* minute, int* second, int* msec)
{
    // The last day either system can show is 9999-12-31.
    const double maxSerial = date1904 ? 2957004.0 : 2958466.0;
    if (!std::isfinite(value) || value < 0.0 || value >= maxSerial)
        return false;
    constexpr qint64 msPerDay = 86400000;
    // Rounding to whole milliseconds before the split lets a time just short of midnight carry
    // into the next day instead of giving 24 hours. For example, 1.75 becomes 151200000 ms: day 1
    // and 64800000 ms, which is 18:00.
    const qint64 total = qint64(std::llround(value * double(msPerDay)));
    const qint64 days = total / msPerDay;
    const qint64 ms = total % msPerDay;
    int y = 0;
    int m = 0;
    int d = 0;
    if (date1904) {
        QDate(1904, 1, 1).addDays(days).getDate(&y, &m, &d);
    } else if (days == 0) {
        // Serial 0 shows as the day before 1 January 1900.
        y = 1900;
        m = 1;
        d = 0;
    } else if (days == 60) {
        // The 1900 system counts a 29 February 1900 that never was.
        y = 1900;
        m = 2;
        d = 29;
    } else {
        // The base moves by one day to make up for the fictitious day 60: serial 59 gives
        // 1900-02-28 and serial 61 gives 1900-03-01.
        QDate(1899, 12, days < 60 ? 31 : 30).addDays(days).getDate(&y, &m, &d);
    }
    // A value just below the limit can round up to the first day of year 10000.
    if (y > 9999)
        return false;
    if (year)
        *year = y;
    if (month)
        *month = m;
    if (day)
        *day = d;
    if (hour)
        *hour = int(ms / 3600000);
    if (minute)
        *minute = int(ms / 60000 % 60);
    if (second)
        *second = int(ms / 1000 % 60);
    if (msec)
        *msec = int(ms % 1000);
    return true;
}
