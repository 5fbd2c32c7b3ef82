#include "XlsLoader.h"

#include "XlBytes.h"
#include "XlCompoundFile.h"
#include "XlFont.h"
#include "XlFormat.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"

#include <QList>
#include <QStringList>
#include <QtEndian>

#include <algorithm>

#include <cmath>
#include <cstring>

namespace {

enum RecordType : quint16 {
    Formula = 0x0006,
    Eof = 0x000A,
    Filepass = 0x002F,
    Datemode = 0x0022,
    Font = 0x0031,
    Continue = 0x003C,
    Boundsheet = 0x0085,
    Mulrk = 0x00BD,
    Xf = 0x00E0,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    String = 0x0207,
    Rk = 0x027E,
    Format = 0x041E,
    Bof = 0x0809,
};

constexpr quint16 maxRecordLength = 8224;

struct Record
{
    quint16 type = 0;
    QByteArray body;
};

// Reads the records of a BIFF stream one after the other.
class Records
{
public:
    explicit Records(const QByteArray& stream)
        : m_stream(stream)
    {
    }
    void seek(qsizetype position) { m_position = position; }
    qsizetype position() const { return m_position; }
    bool atEnd() const { return m_position + 4 > m_stream.size(); }
    quint16 peekType() const { return XlBytes::u16(m_stream, m_position); }
    // False when the record runs past the stream or past the format's longest record.
    bool next(Record* record)
    {
        if (atEnd())
            return false;
        record->type = XlBytes::u16(m_stream, m_position);
        const quint16 length = XlBytes::u16(m_stream, m_position + 2);
        if (length > maxRecordLength || m_position + 4 + length > m_stream.size())
            return false;
        record->body = m_stream.mid(m_position + 4, length);
        m_position += 4 + length;
        return true;
    }

private:
    const QByteArray& m_stream;
    qsizetype m_position = 0;
};

// Reads fields from a record and the CONTINUE records after it. Text that is
// cut at a record boundary goes on in the next one after a fresh flags byte.
class Fields
{
public:
    explicit Fields(QList<QByteArray> segments)
        : m_segments(std::move(segments))
    {
    }

    bool ok() const { return m_ok; }

    quint8 u8()
    {
        if (!ensure())
            return 0;
        return quint8(m_segments.at(m_segment).at(m_offset++));
    }
    quint16 u16()
    {
        const quint16 low = u8();
        return quint16(low | (quint16(u8()) << 8));
    }
    quint32 u32()
    {
        const quint32 low = u16();
        return low | (quint32(u16()) << 16);
    }
    void skip(quint64 count)
    {
        while (count > 0 && ensure()) {
            const quint64 step = qMin<quint64>(count, quint64(m_segments.at(m_segment).size() - m_offset));
            m_offset += qsizetype(step);
            count -= step;
        }
        if (count > 0)
            m_ok = false;
    }
    // count characters, one or two bytes each as the flags say.
    QString chars(quint32 count, bool highByte)
    {
        QString text;
        text.reserve(qMin<quint32>(count, 8224));
        bool wide = highByte;
        while (count > 0 && m_ok) {
            if (m_offset >= m_segments.value(m_segment).size()) {
                // Characters go on in the next record, which starts with its own flags.
                if (++m_segment >= m_segments.size()) {
                    m_ok = false;
                    break;
                }
                m_offset = 0;
                wide = (u8() & 1) != 0;
                continue;
            }
            const QByteArray& segment = m_segments.at(m_segment);
            if (wide) {
                if (m_offset + 2 > segment.size()) {
                    m_ok = false;
                    break;
                }
                text.append(
                    QChar(char16_t(quint8(segment.at(m_offset)) | (quint8(segment.at(m_offset + 1)) << 8))));
                m_offset += 2;
            } else {
                text.append(QChar(char16_t(quint8(segment.at(m_offset)))));
                m_offset += 1;
            }
            --count;
        }
        return text;
    }
    // An XLUnicodeRichExtendedString (shared strings) or an XLUnicodeString.
    QString unicodeString(bool shortCount, bool rich)
    {
        const quint32 count = shortCount ? u8() : u16();
        const quint8 flags = u8();
        quint16 runs = 0;
        quint32 extended = 0;
        if (rich && (flags & 0x08))
            runs = u16();
        if (rich && (flags & 0x04))
            extended = u32();
        const QString text = chars(count, (flags & 1) != 0);
        skip(quint64(runs) * 4 + extended);
        return text;
    }

private:
    bool ensure()
    {
        while (m_ok && m_segment < m_segments.size() && m_offset >= m_segments.at(m_segment).size()) {
            ++m_segment;
            m_offset = 0;
        }
        if (m_segment >= m_segments.size())
            m_ok = false;
        return m_ok;
    }

    QList<QByteArray> m_segments;
    qsizetype m_segment = 0;
    qsizetype m_offset = 0;
    bool m_ok = true;
};

double rkValue(quint32 rk)
{
    double value;
    if (rk & 2) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 1) ? value / 100.0 : value;
}

} // namespace

class XlsLoader::Parser
{
public:
    Parser(const QByteArray& stream, XlWorkbook& book, const XlReadLimits& limits, QString* error)
        : m_stream(stream)
        , m_book(book)
        , m_limits(limits)
        , m_error(error)
    {
    }

    bool run();

private:
    struct SheetEntry
    {
        QString name;
        quint32 position;
        quint8 type;
    };

    bool fail(const QString& message)
    {
        *m_error = message;
        return false;
    }
    bool damaged() { return fail(QStringLiteral("The workbook's records are damaged")); }
    // A failure for a bound passed: the workbook holds more than the caller takes.
    bool passed(const QString& message)
    {
        m_book.m_passedLimits = true;
        return fail(message);
    }
    // The record and the CONTINUE records that follow it.
    QList<QByteArray> withContinues(Records& records, const Record& first)
    {
        QList<QByteArray> segments { first.body };
        Record next;
        while (records.peekType() == Continue && records.next(&next))
            segments.append(next.body);
        return segments;
    }
    // Counts characters of text kept against the book's bound.
    bool keepText(qsizetype characters)
    {
        m_textCharacters += characters;
        if (m_textCharacters > m_limits.maxTextCharacters)
            return passed(QStringLiteral("The workbook holds more than %1 characters of text, the most kept "
                                         "of it")
                              .arg(m_limits.maxTextCharacters));
        return true;
    }
    bool readGlobals(Records& records, QList<SheetEntry>* sheets);
    // Reads the sheet's records, which end before end, where the next sheet begins; refused past
    // the given number of cells.
    bool readSheet(const SheetEntry& entry, qsizetype end, XlWorksheet* sheet, qint64 maxCells);
    bool put(XlWorksheet* sheet, quint16 row, quint16 column, quint16 xf, XlCellType type, double number,
        const QString& text = QString());

    const QByteArray& m_stream;
    XlWorkbook& m_book;
    const XlReadLimits m_limits;
    QString* m_error;
    QStringList m_strings;
    QList<XlFont*> m_fonts;
    XlCellCounter m_cellCounter { m_limits.maxCells };
    qint64 m_textCharacters = 0;
};

bool XlsLoader::Parser::readGlobals(Records& records, QList<SheetEntry>* sheets)
{
    Record record;
    if (!records.next(&record) || record.type != Bof || record.body.size() < 4)
        return fail(QStringLiteral("The file holds no legacy workbook"));
    if (XlBytes::u16(record.body, 0) != 0x0600)
        return fail(QStringLiteral("Only legacy workbooks of Excel 97 and later can be read"));

    struct XfEntry
    {
        quint16 font;
        quint16 numFormat;
    };
    QList<XfEntry> xfs;
    while (records.next(&record)) {
        const QByteArray& body = record.body;
        switch (record.type) {
        case Eof: {
            // One format per XF record, in order, so that a cell's XF index is its format index.
            for (const XfEntry& xf : std::as_const(xfs)) {
                XlFormat* format = m_book.addFormat();
                format->setNumFormat(xf.numFormat);
                // Font index 4 does not exist in this format: later ones are one higher.
                const int font = xf.font >= 4 ? xf.font - 1 : xf.font;
                format->setFont(m_fonts.value(font, nullptr));
            }
            return true;
        }
        case Filepass:
            return fail(QStringLiteral("The workbook is protected by a password"));
        case Datemode:
            if (body.size() >= 2)
                m_book.m_date1904 = XlBytes::u16(body, 0) == 1;
            break;
        case Font:
            if (body.size() >= 8 && m_fonts.size() < XlLimits::maxStyles) {
                XlFont* font = m_book.addFont();
                font->setBold(XlBytes::u16(body, 6) >= 700);
                m_fonts.append(font);
            }
            break;
        case Xf:
            if (body.size() >= 4 && xfs.size() < XlLimits::maxStyles)
                xfs.append({ XlBytes::u16(body, 0), XlBytes::u16(body, 2) });
            break;
        case Format: {
            Fields fields(withContinues(records, record));
            const quint16 id = fields.u16();
            const QString mask = fields.unicodeString(false, false);
            if (!fields.ok())
                return damaged();
            if (!keepText(mask.size()))
                return false;
            m_book.m_customFormats.insert(id, mask);
            m_book.m_customFormatIds.insert(mask, id);
            break;
        }
        case Boundsheet: {
            Fields fields(QList<QByteArray> { body });
            SheetEntry entry;
            entry.position = fields.u32();
            fields.u8(); // visibility
            entry.type = fields.u8();
            entry.name = fields.unicodeString(true, false);
            if (!fields.ok())
                return damaged();
            if (sheets->size() >= m_limits.maxSheets)
                return passed(
                    QStringLiteral("The workbook has too many sheets: more than %1").arg(m_limits.maxSheets));
            sheets->append(entry);
            break;
        }
        case Sst: {
            Fields fields(withContinues(records, record));
            fields.u32(); // total references
            const quint32 unique = fields.u32();
            if (!fields.ok())
                return damaged();
            if (unique > quint32(m_limits.maxSharedStrings))
                return passed(QStringLiteral("The workbook has too many shared strings: %1, more than %2")
                                  .arg(unique)
                                  .arg(m_limits.maxSharedStrings));
            for (quint32 i = 0; i < unique; ++i) {
                m_strings.append(fields.unicodeString(false, true));
                if (!fields.ok())
                    return damaged();
                if (!keepText(m_strings.constLast().size()))
                    return false;
            }
            break;
        }
        default:
            break;
        }
    }
    return damaged(); // no end of the global records
}

bool XlsLoader::Parser::put(XlWorksheet* sheet, quint16 row, quint16 column, quint16 xf, XlCellType type,
    double number, const QString& text)
{
    if (column >= XlLimits::xlsColumns)
        return damaged();
    if (type == XlCellType::Number && !std::isfinite(number))
        return damaged();
    QString error;
    if (!m_cellCounter.count(row, column, &error))
        return passed(error);
    sheet->putCell(row, column, type, number, text, xf < m_book.formatCount() ? int(xf) : -1);
    return true;
}

bool XlsLoader::Parser::readSheet(const SheetEntry& entry, qsizetype end, XlWorksheet* sheet, qint64 maxCells)
{
    m_cellCounter.beginSheet(entry.name, maxCells);
    Records records(m_stream);
    records.seek(entry.position);
    Record record;
    if (!records.next(&record) || record.type != Bof)
        return fail(QStringLiteral("The sheet \"%1\" cannot be found in the file").arg(entry.name));
    int depth = 1; // charts embedded in a sheet bring their own BOF and EOF
    while (records.position() < end && records.next(&record)) {
        if (records.position() > end)
            break;
        const QByteArray& body = record.body;
        if (record.type == Bof) {
            ++depth;
            continue;
        }
        if (record.type == Eof) {
            if (--depth == 0)
                return true;
            continue;
        }
        if (depth != 1)
            continue;
        auto u16 = [&](int at) { return XlBytes::u16(body, at); };
        auto u32 = [&](int at) { return XlBytes::u32(body, at); };
        switch (record.type) {
        case Number:
            if (body.size() < 14)
                return damaged();
            if (!put(sheet, u16(0), u16(2), u16(4), XlCellType::Number, XlBytes::f64(body, 6)))
                return false;
            break;
        case Rk:
            if (body.size() < 10 || !put(sheet, u16(0), u16(2), u16(4), XlCellType::Number, rkValue(u32(6))))
                return body.size() < 10 ? damaged() : false;
            break;
        case Mulrk: {
            if (body.size() < 6 || (body.size() - 6) % 6 != 0)
                return damaged();
            const quint16 row = u16(0);
            const quint16 first = u16(2);
            const int count = int((body.size() - 6) / 6);
            for (int i = 0; i < count; ++i) {
                if (!put(sheet, row, quint16(first + i), u16(4 + 6 * i), XlCellType::Number,
                        rkValue(u32(6 + 6 * i))))
                    return false;
            }
            break;
        }
        case LabelSst: {
            if (body.size() < 10)
                return damaged();
            const quint32 index = u32(6);
            if (index >= quint32(m_strings.size()))
                return fail(
                    QStringLiteral("A cell of sheet \"%1\" names a missing shared string").arg(entry.name));
            if (!put(sheet, u16(0), u16(2), u16(4), XlCellType::String, 0, m_strings.at(index)))
                return false;
            break;
        }
        case Label: {
            Fields fields(withContinues(records, record));
            const quint16 row = fields.u16();
            const quint16 column = fields.u16();
            const quint16 xf = fields.u16();
            const QString text = fields.unicodeString(false, false);
            if (!fields.ok())
                return damaged();
            if (!keepText(text.size()) || !put(sheet, row, column, xf, XlCellType::String, 0, text))
                return false;
            break;
        }
        case BoolErr: {
            if (body.size() < 8)
                return damaged();
            const quint8 value = quint8(body.at(6));
            const bool isError = body.at(7) != 0;
            if (!put(sheet, u16(0), u16(2), u16(4), isError ? XlCellType::Error : XlCellType::Boolean,
                    isError ? double(value) : double(value != 0)))
                return false;
            break;
        }
        case Formula: {
            if (body.size() < 20)
                return damaged();
            const quint16 row = u16(0);
            const quint16 column = u16(2);
            const quint16 xf = u16(4);
            if (u16(12) != 0xFFFF) {
                if (!put(sheet, row, column, xf, XlCellType::Number, XlBytes::f64(body, 6)))
                    return false;
                break;
            }
            const quint8 kind = quint8(body.at(6));
            bool ok = true;
            if (kind == 0) {
                // The text result follows in a STRING record.
                Record string;
                if (records.peekType() == String && records.next(&string)) {
                    Fields fields(withContinues(records, string));
                    const QString text = fields.unicodeString(false, false);
                    if (!fields.ok())
                        return damaged();
                    ok = keepText(text.size()) && put(sheet, row, column, xf, XlCellType::String, 0, text);
                }
            } else if (kind == 1) {
                ok = put(sheet, row, column, xf, XlCellType::Boolean, body.at(8) != 0);
            } else if (kind == 2) {
                ok = put(sheet, row, column, xf, XlCellType::Error, quint8(body.at(8)));
            }
            if (!ok)
                return false;
            break;
        }
        default:
            break;
        }
    }
    if (records.position() >= end && end < m_stream.size())
        return fail(QStringLiteral("The sheet \"%1\" runs into the sheet after it").arg(entry.name));
    return fail(QStringLiteral("The sheet \"%1\" ends before its end record").arg(entry.name));
}

bool XlsLoader::Parser::run()
{
    Records records(m_stream);
    QList<SheetEntry> sheets;
    if (!readGlobals(records, &sheets))
        return false;
    // Each sheet's records follow the global ones, in a place of their own: a sheet read runs up
    // to the next sheet's beginning at most, so no record is read for two sheets.
    QList<quint32> starts;
    for (const SheetEntry& entry : std::as_const(sheets)) {
        if (qsizetype(entry.position) < records.position())
            return fail(
                QStringLiteral("The sheet \"%1\" lies among the workbook's global records").arg(entry.name));
        starts.append(entry.position);
    }
    std::sort(starts.begin(), starts.end());
    if (std::adjacent_find(starts.cbegin(), starts.cend()) != starts.cend())
        return fail(QStringLiteral("Two sheets of the workbook begin at one place"));
    for (qsizetype index = 0; index < sheets.size(); ++index) {
        const SheetEntry& entry = sheets.at(index);
        XlWorksheet* sheet = m_book.appendSheet(entry.name);
        const auto next = std::upper_bound(starts.cbegin(), starts.cend(), entry.position);
        const qsizetype end = next == starts.cend() ? m_stream.size() : qsizetype(*next);
        // Chart, macro and dialog sheets keep their place but hold no cells; a sheet the caller does
        // not take is passed over unread.
        const qint64 maxCells = m_limits.cellsOfSheet(int(index), entry.name);
        if (entry.type == 0 && maxCells > 0 && !readSheet(entry, end, sheet, maxCells))
            return false;
    }
    return true;
}

bool XlsLoader::load(const QByteArray& data, XlWorkbook& book, const XlReadLimits& limits, QString* error)
{
    QByteArray stream;
    if (!XlCompoundFile::readStream(
            data, { QStringLiteral("Workbook"), QStringLiteral("Book") }, &stream, error))
        return false;
    Parser parser(stream, book, limits, error);
    return parser.run();
}
