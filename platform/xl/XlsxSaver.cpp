/*
 * Turns a workbook in memory into an XLSX file with libxlsxwriter, then reworks and verifies the
 * closed file. save copies the formats first, then for each sheet its column widths, cells and
 * pictures, and closing the library's workbook writes the file. If the book held error cells, the
 * archive is then rewritten with real error cells in place of placeholder formulas, and at the end
 * it is read back part by part. One status value runs through the loops and stops them at the
 * first failing call.
 */
#include "XlsxSaver.h"

#include "XlFont.h"
#include "XlFormat.h"
#include "XlTypes.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"
#include "XlZipReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

#include <minizip/zip.h>
#include <xlsxwriter.h>

#include <vector>

namespace {

struct PngInfo
{
    quint32 width = 0;
    quint32 height = 0;
    double dpiX = 96.0;
    double dpiY = 96.0;
};

// Size and resolution of a PNG, which the writer library uses to size a picture.
PngInfo pngInfo(const QByteArray& png)
{
    PngInfo info;
    const auto* bytes = reinterpret_cast<const uchar*>(png.constData());
    info.width = qFromBigEndian<quint32>(bytes + 16);
    info.height = qFromBigEndian<quint32>(bytes + 20);
    // Chunks start after the 8 signature bytes. Each has a 4-byte length, a 4-byte type, the data
    // and a 4-byte CRC, so the next one lies 12 bytes plus the length further on.
    qsizetype offset = 8;
    while (offset + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(bytes + offset);
        const QByteArray type = png.mid(offset + 4, 4);
        if (type == "pHYs" && length >= 9 && offset + 8 + 9 <= png.size()) {
            const quint32 x = qFromBigEndian<quint32>(bytes + offset + 8);
            const quint32 y = qFromBigEndian<quint32>(bytes + offset + 12);
            // Unit 1 means pixels per metre, and an inch is 0.0254 m: 5906 becomes about 150 dpi.
            // With another unit the numbers give only an aspect ratio, so 96 dpi is kept.
            if (bytes[offset + 16] == 1 && x > 0 && y > 0) {
                info.dpiX = x * 0.0254;
                info.dpiY = y * 0.0254;
            }
            break;
        }
        // A PNG keeps pHYs ahead of the image data, so stopping at IDAT misses nothing. A chunk
        // that claims more bytes than the file holds ends the walk too.
        if (type == "IDAT" || type == "IEND" || length > quint32(png.size()))
            break;
        offset += 12 + qsizetype(length);
    }
    return info;
}

// Text that looks like the file format's escape of a character (_xHHHH_)
// would be read back as that character: escape its underscore.
QByteArray cellText(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text.toUtf8();
    // The text _x0041_ becomes _x005F_x0041_: a reader turns _x005F_ into an underscore and so
    // restores the text instead of showing A. Text such as _x12_ lacks the four hex digits and
    // stays as it is.
    static const QRegularExpression escapeLike(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    QString escaped = text;
    escaped.replace(escapeLike, QStringLiteral("_x005F_\\1"));
    return escaped.toUtf8();
}

QString lxwMessage(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// The writer library has no error cells: they are written as formula cells
// holding the error value and turned into true error cells afterwards.
bool rewriteErrorCells(const QString& path, QString* error)
{
    // The archive is taken into memory whole before the same path is created anew below, which
    // discards the old content.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot reopen %1").arg(path);
        return false;
    }
    const QByteArray saved = file.readAll();
    file.close();
    XlZipReader reader;
    if (!reader.open(saved, error))
        return false;
    // The groups hold the cell reference, the optional style and the error value. The back
    // reference demands that formula and cached result be the same text, as save writes them for
    // an error cell, so a formula with another result is left alone.
    static const QRegularExpression placeholder(QStringLiteral(
        "<c r=\"([A-Z]+[0-9]+)\"( s=\"[0-9]+\")? t=\"str\"><f>(#[A-Z0-9/!?]+)</f><v>\\3</v></c>"));

    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip) {
        *error = QStringLiteral("Cannot write %1").arg(path);
        return false;
    }
    bool ok = true;
    for (const QString& name : reader.names()) {
        QByteArray bytes;
        if (!reader.read(name, &bytes, error)) {
            ok = false;
            break;
        }
        if (name.startsWith(QLatin1String("xl/worksheets/")) && bytes.contains("<f>#")) {
            QString xml = QString::fromUtf8(bytes);
            xml.replace(placeholder, QStringLiteral("<c r=\"\\1\"\\2 t=\"e\"><v>\\3</v></c>"));
            bytes = xml.toUtf8();
        }
        zip_fileinfo info = {};
        if (zipOpenNewFileInZip64(zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0)
                != ZIP_OK
            || zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) != ZIP_OK
            || zipCloseFileInZip(zip) != ZIP_OK) {
            *error = QStringLiteral("Cannot write %1").arg(path);
            ok = false;
            break;
        }
    }
    // Closing is done after a failed part too, as it releases the handle; testing ok keeps the
    // message of the earlier failure.
    if (zipClose(zip, nullptr) != ZIP_OK && ok) {
        *error = QStringLiteral("Cannot write %1").arg(path);
        ok = false;
    }
    return ok;
}

// Whether an XML part ends where its root element ends: the writer writes the root's end tag last,
// so a part cut short anywhere misses it.
bool endsWithItsRoot(const QByteArray& part)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    // The root is the first tag that is no declaration, instruction or comment.
    qsizetype root = part.indexOf('<');
    while (root >= 0 && root + 1 < part.size() && (part.at(root + 1) == '?' || part.at(root + 1) == '!'))
        root = part.indexOf('<', root + 1);
    if (root < 0)
        return false;
    qsizetype nameEnd = root + 1;
    while (nameEnd < part.size() && !isSpace(part.at(nameEnd)) && part.at(nameEnd) != '>'
        && part.at(nameEnd) != '/')
        ++nameEnd;
    qsizetype last = part.size() - 1;
    while (last > nameEnd && isSpace(part.at(last)))
        --last;
    if (nameEnd == root + 1 || last <= nameEnd)
        return false;
    // The closing bracket belongs to the comparison, so a part that lost only its very last
    // character fails as well.
    const QByteArray endTag = "</" + part.mid(root + 1, nameEnd - root - 1) + '>';
    if (QByteArrayView(part.constData(), last + 1).endsWith(endTag))
        return true;
    // An empty root closes itself and is the only element.
    return part.at(last) == '>' && part.at(last - 1) == '/' && part.indexOf('>', nameEnd) == last;
}

// The writer library keeps the parts in temporary files and does not check those writes: on a
// full disk it closes a valid archive whose parts were cut short. A saved book is one whose every
// part inflates whole and ends where its root element ends.
bool readsBackWhole(const QString& path, QString* error)
{
    *error = QStringLiteral("The workbook %1 was not written whole").arg(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > XlLimits::maxFileBytes)
        return false;
    XlZipReader reader;
    // Takes the reader's own messages, which are dropped: the caller gets the general message set
    // above, cleared only once every part has passed.
    QString detail;
    if (!reader.open(file.readAll(), &detail))
        return false;
    for (const QString& name : reader.names()) {
        QByteArray bytes;
        if (!reader.read(name, &bytes, &detail))
            return false;
        // Other parts, such as pictures, have no root element to look for and only need to
        // inflate.
        const bool xml = name.endsWith(QLatin1String(".xml")) || name.endsWith(QLatin1String(".rels"))
            || name.endsWith(QLatin1String(".vml"));
        if (xml && !endsWithItsRoot(bytes))
            return false;
    }
    error->clear();
    return true;
}

} // namespace

// True is returned only after the written file was read back. Until workbook_close runs, each
// early return has to free the library's workbook; its sheets and formats belong to it and go with
// it.
bool XlsxSaver::save(const XlWorkbook& book, const QString& path, QString* error)
{
    const QByteArray fileName = QFile::encodeName(path);
    lxw_workbook_options options = {};
    lxw_workbook* workbook = workbook_new_opt(fileName.constData(), &options);
    if (!workbook) {
        *error = QStringLiteral("Cannot create the workbook");
        return false;
    }

    // Position i holds the library's counterpart of format i, so a cell's format index can be used
    // here directly.
    std::vector<lxw_format*> formats;
    formats.reserve(size_t(book.formatCount()));
    for (int i = 0; i < book.formatCount(); ++i) {
        const XlFormat* source = book.format(i);
        lxw_format* format = workbook_add_format(workbook);
        if (source->font() && source->font()->bold())
            format_set_bold(format);
        // A custom format text wins over the number. Without one, 1 to 163 pass as built-in ids,
        // which fit in uint8_t, while 0 or 164 and above leave the default number format.
        const int id = source->numFormat();
        if (book.m_customFormats.contains(id))
            format_set_num_format(format, book.m_customFormats.value(id).toUtf8().constData());
        else if (id > 0 && id < 164)
            format_set_num_format_index(format, uint8_t(id));
        formats.push_back(format);
    }
    auto formatOf = [&](int index) {
        return index >= 0 && size_t(index) < formats.size() ? formats[size_t(index)] : nullptr;
    };

    bool hasErrorCells = false;
    lxw_error status = LXW_NO_ERROR;
    for (int s = 0; s < book.sheetCount() && status == LXW_NO_ERROR; ++s) {
        const XlWorksheet* sheet = book.getSheet(s);
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet->name().toUtf8().constData());
        if (!worksheet) {
            lxw_workbook_free(workbook);
            *error = QStringLiteral("The sheet name \"%1\" cannot be used").arg(sheet->name());
            return false;
        }
        for (auto it = sheet->m_colWidths.constBegin();
             it != sheet->m_colWidths.constEnd() && status == LXW_NO_ERROR; ++it)
            status = worksheet_set_column(
                worksheet, lxw_col_t(it.key()), lxw_col_t(it.key()), it.value(), nullptr);

        for (const auto& [key, cell] : sheet->m_cells) {
            if (status != LXW_NO_ERROR)
                break;
            const auto row = lxw_row_t(XlWorksheet::rowOf(key));
            const auto column = lxw_col_t(XlWorksheet::columnOf(key));
            lxw_format* format = formatOf(cell.format);
            switch (cell.type) {
            case XlCellType::Number:
                status = worksheet_write_number(worksheet, row, column, cell.number, format);
                break;
            case XlCellType::String:
                status
                    = worksheet_write_string(worksheet, row, column, cellText(cell.text).constData(), format);
                break;
            case XlCellType::Boolean:
                status = worksheet_write_boolean(worksheet, row, column, cell.number != 0.0, format);
                break;
            case XlCellType::Error: {
                // The cell's number is the error code here. Its text goes in both as formula and
                // as result, the pair that rewriteErrorCells searches for.
                const QByteArray text = xlErrorText(int(cell.number)).toUtf8();
                status = worksheet_write_formula_str(
                    worksheet, row, column, text.constData(), format, text.constData());
                hasErrorCells = true;
                break;
            }
            case XlCellType::Empty:
                break;
            }
        }

        for (const XlWorksheet::Picture& picture : sheet->pictures()) {
            if (status != LXW_NO_ERROR)
                break;
            const QByteArray& png = book.m_pictures[size_t(picture.pictureId)];
            const PngInfo info = pngInfo(png);
            // Skipped because the scales below divide by both sizes.
            if (info.width == 0 || info.height == 0)
                continue;
            lxw_image_options imageOptions = {};
            imageOptions.x_offset = picture.offsetX;
            imageOptions.y_offset = picture.offsetY;
            // The library shows a picture at its pixels times 96 / dpi, and the scale brings that
            // to the wanted width: 300 pixels at 150 dpi show as 192, so a width of 96 needs 0.5.
            imageOptions.x_scale = picture.width / (info.width * 96.0 / info.dpiX);
            imageOptions.y_scale = picture.height / (info.height * 96.0 / info.dpiY);
            status = worksheet_insert_image_buffer_opt(worksheet, lxw_row_t(picture.row),
                lxw_col_t(picture.column), reinterpret_cast<const unsigned char*>(png.constData()),
                size_t(png.size()), &imageOptions);
        }
    }
    if (status != LXW_NO_ERROR) {
        lxw_workbook_free(workbook);
        *error = QStringLiteral("Cannot write a cell: %1").arg(lxwMessage(status));
        return false;
    }

    // Closing also frees the workbook, even when it fails, so no lxw_workbook_free may follow.
    status = workbook_close(workbook);
    if (status != LXW_NO_ERROR) {
        *error = QStringLiteral("Cannot save %1: %2").arg(path, lxwMessage(status));
        return false;
    }
    // Rewriting comes before the read-back so that the check covers the final bytes.
    if (hasErrorCells && !rewriteErrorCells(path, error))
        return false;
    return readsBackWhole(path, error);
}
