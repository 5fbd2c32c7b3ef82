#include "XlsxLoader.h"

#include "XlFont.h"
#include "XlFormat.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"
#include "XlXmlPart.h"
#include "XlZipReader.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>

namespace {

struct Relationship
{
    QString type;
    QString target;
};

bool typeIs(const QString& type, QLatin1String suffix)
{
    return type.endsWith(suffix);
}

QString directoryOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

// Resolves a relationship target against the folder of the part that names it.
QString resolve(const QString& baseDirectory, const QString& target)
{
    QString path = target.startsWith(u'/') ? target.mid(1) : baseDirectory + target;
    QStringList parts;
    for (const QString& part : path.split(u'/')) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    return parts.join(u'/');
}

QString relsPathOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

QString xmlError(const QXmlStreamReader& xml, const QString& part)
{
    return QStringLiteral("%1 is not well-formed XML (line %2: %3)")
        .arg(part)
        .arg(xml.lineNumber())
        .arg(xml.errorString());
}

// Text may carry characters that XML cannot hold escaped as _xHHHH_.
QString decodeEscapes(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString result;
    qsizetype last = 0;
    auto it = escape.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(last, match.capturedStart() - last);
        result += QChar(char16_t(match.captured(1).toUShort(nullptr, 16)));
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

bool attributeIsTrue(const QXmlStreamAttributes& attributes, QLatin1String name, bool absent)
{
    if (!attributes.hasAttribute(name))
        return absent;
    const auto value = attributes.value(name);
    return value == QLatin1String("1") || value == QLatin1String("true");
}

// Files store column widths with the cell padding of 5 pixels added, in
// units of the 7-pixel digit of the default font; callers set and read widths
// in characters.
double charactersOfWidth(double stored)
{
    const double pixels = stored * 7.0;
    const double characters = pixels >= 12.0 ? (pixels - 5.0) / 7.0 : pixels / 12.0;
    return std::round(characters * 100.0) / 100.0;
}

// "AB12" into row 11, column 27; false for anything else or beyond the grid.
bool parseCellReference(QStringView ref, int* row, int* column)
{
    qsizetype i = 0;
    qint64 col = 0;
    while (i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z' && i < 3) {
        col = col * 26 + (ref[i].unicode() - u'A' + 1);
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    qint64 r = 0;
    const qsizetype digitsStart = i;
    while (i < ref.size() && ref[i] >= u'0' && ref[i] <= u'9' && i - digitsStart < 8) {
        r = r * 10 + (ref[i].unicode() - u'0');
        ++i;
    }
    if (i != ref.size() || i == digitsStart)
        return false;
    if (col < 1 || col > XlLimits::xlsxColumns || r < 1 || r > XlLimits::xlsxRows)
        return false;
    *row = int(r - 1);
    *column = int(col - 1);
    return true;
}

// What a cell's type attribute says its value is; a number for no type, "n" or one unknown.
enum class CellKind { Number, SharedString, InlineString, FormulaString, Boolean, Error, Date };

CellKind cellKindOf(QStringView type)
{
    if (type == QLatin1String("s"))
        return CellKind::SharedString;
    if (type == QLatin1String("inlineStr"))
        return CellKind::InlineString;
    if (type == QLatin1String("str"))
        return CellKind::FormulaString;
    if (type == QLatin1String("b"))
        return CellKind::Boolean;
    if (type == QLatin1String("e"))
        return CellKind::Error;
    if (type == QLatin1String("d"))
        return CellKind::Date;
    return CellKind::Number;
}

// An ISO 8601 date with an optional time ("2020-01-31", "2020-01-31T12:00:00.5", with a zone or
// not) into its date and time as written: a serial date counts the days and time shown, wherever
// the file was written, so no time zone is asked.
bool parseIsoDateTime(QStringView text, QDate* date, QTime* time)
{
    const qsizetype t = text.indexOf(u'T');
    *date = QDate::fromString(t < 0 ? text : text.left(t), Qt::ISODate);
    *time = QTime(0, 0);
    if (t >= 0) {
        QStringView clock = text.mid(t + 1);
        // The zone, if any, follows the clock: Z, or an offset from UTC.
        for (qsizetype i = 0; i < clock.size(); ++i) {
            if (clock.at(i) == u'Z' || clock.at(i) == u'+' || clock.at(i) == u'-') {
                clock.truncate(i);
                break;
            }
        }
        *time = QTime::fromString(clock.toString(), Qt::ISODateWithMs);
    }
    return date->isValid() && time->isValid();
}

// Appends the text of the element just started to text, its child elements skipped, as
// QXmlStreamReader::readElementText does; false when it would pass maxCharacters, so that no
// element is held whole however long it runs.
bool elementText(QXmlStreamReader& xml, qsizetype maxCharacters, QString* text)
{
    qsizetype added = 0;
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            if (depth == 0) {
                added += xml.text().size();
                if (added > maxCharacters)
                    return false;
                *text += xml.text();
            }
            break;
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            if (depth-- == 0)
                return true;
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace

class XlsxLoader::Loader
{
public:
    // The limits of a file of the given bytes.
    Loader(XlWorkbook& book, const XlReadLimits& limits, qint64 fileBytes, QString* error)
        : m_book(book)
        , m_limits(limits.withinFileSize(fileBytes))
        , m_fileBytes(limits.followCompressedSize ? fileBytes : -1)
        , m_xmlFollowsSize(m_limits.maxXmlBytes < limits.maxXmlBytes)
        , m_elementsFollowSize(m_limits.maxSheetElements < limits.maxSheetElements)
        , m_error(error)
    {
    }

    bool run(const QByteArray& data);

private:
    bool fail(const QString& message)
    {
        *m_error = message;
        return false;
    }
    // A failure for a bound passed: the workbook holds more than the caller takes.
    bool passed(const QString& message)
    {
        m_book.m_passedLimits = true;
        return fail(message);
    }
    bool readParts(const QByteArray& data);
    // Starts a part; each part is read once however often the package names it.
    bool beginPart(const QString& part, XlXmlPart* device);
    // Ends a part read to its end: the part's own failure when it ended early (the parser reads
    // past the document's end, so a check sum that fails shows), else the parser's error.
    bool endPart(const XlXmlPart& device, const QXmlStreamReader& xml, const QString& part)
    {
        if (!device.failure().isEmpty())
            return device.passedBudget() ? passed(device.failure()) : fail(device.failure());
        return xml.hasError() ? fail(xmlError(xml, part)) : true;
    }
    // Counts characters of text kept against the book's bound.
    bool keepText(qsizetype characters);
    // What sets a bound that follows the file's size, for a refusal.
    QString ofFileSize() const { return QStringLiteral("for a file of %1 bytes").arg(m_fileBytes); }
    bool readRelationships(const QString& part, QHash<QString, Relationship>* rels);
    bool readWorkbook(const QString& part, QList<QPair<QString, QString>>* sheets);
    bool readSharedStrings(const QString& part);
    bool readStyles(const QString& part);
    // Reads a sheet's cells, refused past the given number of them.
    bool readSheet(const QString& part, XlWorksheet* sheet, qint64 maxCells);
    QString readRichText(QXmlStreamReader& xml);

    XlWorkbook& m_book;
    const XlReadLimits m_limits;
    // The file's size when the cells follow it, else -1.
    const qint64 m_fileBytes;
    // Whether the bounds of the XML read are those of the file's size, not the caller's.
    const bool m_xmlFollowsSize;
    const bool m_elementsFollowSize;
    QString* m_error;
    XlZipReader m_zip;
    QSet<QString> m_partsRead;
    QList<QString> m_sharedStrings;
    XlCellCounter m_cellCounter { m_limits.maxCells, m_fileBytes };
    // The elements the sheets read may still hold: the parser's time follows them.
    qint64 m_sheetElementsLeft = m_limits.maxSheetElements;
    qint64 m_textCharacters = 0;
    QString m_value;
};

bool XlsxLoader::Loader::beginPart(const QString& part, XlXmlPart* device)
{
    const QString key = part.toLower();
    if (m_partsRead.contains(key))
        return fail(QStringLiteral("The package names the part %1 more than once").arg(part));
    m_partsRead.insert(key);
    return device->begin(part, m_error);
}

bool XlsxLoader::Loader::keepText(qsizetype characters)
{
    m_textCharacters += characters;
    if (m_textCharacters > m_limits.maxTextCharacters)
        return passed(QStringLiteral("The workbook holds more than %1 characters of text, the most kept of "
                                     "it")
                          .arg(m_limits.maxTextCharacters));
    return true;
}

bool XlsxLoader::Loader::readRelationships(const QString& part, QHash<QString, Relationship>* rels)
{
    if (!m_zip.contains(part))
        return true;
    XlXmlPart device(m_zip);
    if (!beginPart(part, &device))
        return false;
    QXmlStreamReader xml(&device);
    const QString base = directoryOf(part).chopped(QStringLiteral("_rels/").size());
    int count = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship"))
            continue;
        const auto attributes = xml.attributes();
        if (attributes.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        if (++count > XlLimits::maxRelationships)
            return fail(QStringLiteral("%1 names more parts than an archive holds").arg(part));
        rels->insert(attributes.value(QLatin1String("Id")).toString(),
            { attributes.value(QLatin1String("Type")).toString(),
                resolve(base, attributes.value(QLatin1String("Target")).toString()) });
    }
    return endPart(device, xml, part);
}

bool XlsxLoader::Loader::readWorkbook(const QString& part, QList<QPair<QString, QString>>* sheets)
{
    XlXmlPart device(m_zip);
    if (!beginPart(part, &device))
        return false;
    QXmlStreamReader xml(&device);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("workbookPr")) {
            m_book.m_date1904 = attributeIsTrue(xml.attributes(), QLatin1String("date1904"), false);
        } else if (xml.name() == QLatin1String("sheet")) {
            if (sheets->size() >= m_limits.maxSheets)
                return passed(
                    QStringLiteral("The workbook has too many sheets: more than %1").arg(m_limits.maxSheets));
            QString name;
            QString id;
            for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                if (attribute.name() == QLatin1String("name") && attribute.prefix().isEmpty())
                    name = attribute.value().toString();
                else if (attribute.name() == QLatin1String("id") && !attribute.namespaceUri().isEmpty())
                    id = attribute.value().toString();
            }
            // The names are kept, and a reader may copy them.
            if (!keepText(name.size()))
                return false;
            sheets->append({ name, id });
        }
    }
    return endPart(device, xml, part);
}

QString XlsxLoader::Loader::readRichText(QXmlStreamReader& xml)
{
    // Reads the text of <si> or <is>: plain <t>, or the <t> of each run; the
    // phonetic hints (<rPh>) are not part of the text.
    QString text;
    int depth = 0; // of the elements open within it
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && depth-- == 0)
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("rPh")) {
            xml.skipCurrentElement();
        } else if (xml.name() == QLatin1String("t")) {
            if (!elementText(xml, XlLimits::maxStringLength * 2 - text.size(), &text))
                xml.raiseError(QStringLiteral("text too long"));
        } else {
            ++depth;
        }
    }
    return decodeEscapes(text);
}

bool XlsxLoader::Loader::readSharedStrings(const QString& part)
{
    XlXmlPart device(m_zip);
    if (!beginPart(part, &device))
        return false;
    QXmlStreamReader xml(&device);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("si"))
            continue;
        if (m_sharedStrings.size() >= m_limits.maxSharedStrings)
            return passed(QStringLiteral("The workbook has too many shared strings: more than %1")
                              .arg(m_limits.maxSharedStrings));
        m_sharedStrings.append(readRichText(xml));
        if (!keepText(m_sharedStrings.constLast().size()))
            return false;
    }
    return endPart(device, xml, part);
}

bool XlsxLoader::Loader::readStyles(const QString& part)
{
    XlXmlPart device(m_zip);
    if (!beginPart(part, &device))
        return false;
    QXmlStreamReader xml(&device);
    QList<bool> fontBold;
    struct Xf
    {
        int numFmt;
        int font;
    };
    QList<Xf> xfs;
    QString container;
    int depth = 0;
    int containerDepth = -1;
    bool inFont = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (depth == containerDepth)
                container.clear(), containerDepth = -1;
            if (inFont && xml.name() == QLatin1String("font") && depth == containerDepth + 2)
                inFont = false;
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const auto name = xml.name();
        const auto attributes = xml.attributes();
        if (container.isEmpty()) {
            if (name == QLatin1String("numFmts") || name == QLatin1String("fonts")
                || name == QLatin1String("cellXfs")) {
                container = name.toString();
                containerDepth = depth;
            }
            continue;
        }
        if (depth == containerDepth + 1) {
            if (container == QLatin1String("numFmts") && name == QLatin1String("numFmt")) {
                bool ok = false;
                const int id = attributes.value(QLatin1String("numFmtId")).toInt(&ok);
                if (ok && id >= 0 && id < 0x10000) {
                    const QString mask = attributes.value(QLatin1String("formatCode")).toString();
                    if (!keepText(mask.size()))
                        return false;
                    m_book.m_customFormats.insert(id, mask);
                    m_book.m_customFormatIds.insert(mask, id);
                }
            } else if (container == QLatin1String("fonts") && name == QLatin1String("font")) {
                if (fontBold.size() >= XlLimits::maxStyles)
                    return passed(QStringLiteral("The workbook has too many fonts: more than %1")
                                      .arg(XlLimits::maxStyles));
                fontBold.append(false);
                inFont = true;
            } else if (container == QLatin1String("cellXfs") && name == QLatin1String("xf")) {
                if (xfs.size() >= XlLimits::maxStyles)
                    return passed(QStringLiteral("The workbook has too many cell formats: more than %1")
                                      .arg(XlLimits::maxStyles));
                xfs.append({ attributes.value(QLatin1String("numFmtId")).toInt(),
                    attributes.value(QLatin1String("fontId")).toInt() });
            }
        } else if (container == QLatin1String("fonts") && inFont && depth == containerDepth + 2
            && name == QLatin1String("b")) {
            fontBold.last() = attributeIsTrue(attributes, QLatin1String("val"), true);
        }
    }
    if (!endPart(device, xml, part))
        return false;

    QList<XlFont*> fonts;
    for (const bool bold : fontBold) {
        XlFont* font = m_book.addFont();
        font->setBold(bold);
        fonts.append(font);
    }
    for (const Xf& xf : xfs) {
        XlFormat* format = m_book.addFormat();
        format->setNumFormat(qMax(0, xf.numFmt));
        format->setFont(fonts.value(xf.font, nullptr));
    }
    return true;
}

bool XlsxLoader::Loader::readSheet(const QString& part, XlWorksheet* sheet, qint64 maxCells)
{
    int row = -1;
    int column = -1;
    // Where the cell before stands.
    int lastRow = -1;
    int lastColumn = -1;
    // Where the cells follow the file's size, the sheet gives what its entry's compressed bytes may
    // carry at most.
    const qint64 compressed = m_fileBytes >= 0 ? m_zip.compressedSize(part) : -1;
    m_cellCounter.beginSheet(sheet->name(), maxCells, compressed);
    const auto countCell = [&]() {
        QString error;
        return m_cellCounter.count(row, column, &error) || passed(error);
    };
    XlXmlPart device(m_zip);
    if (!beginPart(part, &device))
        return false;
    // The sheet's share of the elements left to the sheets, and of the bytes they inflate to: what
    // its compressed bytes may carry, when the cells follow the file's size.
    QString elementBound
        = QStringLiteral("the %1 elements read of the sheets").arg(m_limits.maxSheetElements);
    if (m_elementsFollowSize)
        elementBound += QLatin1Char(' ') + ofFileSize();
    qint64 elementsLeft = m_sheetElementsLeft;
    qint64 maxBytes = -1;
    QString byteBound;
    if (compressed >= 0) {
        const qint64 carried = XlReadLimits::cellsForCompressedBytes(compressed);
        const qint64 elements = XlReadLimits::elementsForCells(carried, 1);
        if (elements < elementsLeft) {
            elementsLeft = elements;
            elementBound = QStringLiteral("the %1 elements that its %2 compressed bytes may carry")
                               .arg(elements)
                               .arg(compressed);
        }
        maxBytes = XlReadLimits::xmlBytesForCells(carried, m_limits.maxTextCharacters, 1);
        byteBound = QStringLiteral("the %1 bytes that its %2 compressed bytes may carry")
                        .arg(maxBytes)
                        .arg(compressed);
    }
    const qint64 elementsAtStart = elementsLeft;
    device.setBudget(&elementsLeft, elementBound, maxBytes, byteBound);
    // The elements the sheet used are gone from the sheets' bound, however it ends.
    const auto spend = qScopeGuard([&] { m_sheetElementsLeft -= elementsAtStart - elementsLeft; });
    QXmlStreamReader xml(&device);
    qint64 widthsSet = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("col")) {
            const auto attributes = xml.attributes();
            bool ok1 = false, ok2 = false, ok3 = false;
            const int min = attributes.value(QLatin1String("min")).toInt(&ok1);
            const int max = attributes.value(QLatin1String("max")).toInt(&ok2);
            const double width = attributes.value(QLatin1String("width")).toDouble(&ok3);
            if (ok1 && ok2 && ok3 && min >= 1 && max >= min && max <= XlLimits::xlsxColumns
                && std::isfinite(width)) {
                // A range over the whole grid sets no width worth keeping per column. Ranges do not
                // overlap, so a sheet sets each column's width once.
                widthsSet += max - min + 1;
                if (widthsSet > XlLimits::xlsxColumns)
                    return fail(QStringLiteral("%1: column widths overlap").arg(part));
                if (max - min < 1024) {
                    for (int c = min; c <= max; ++c)
                        sheet->m_colWidths.insert(c - 1, charactersOfWidth(width));
                }
            }
        } else if (name == QLatin1String("row")) {
            const auto r = xml.attributes().value(QLatin1String("r"));
            if (r.isEmpty()) {
                ++row;
            } else {
                bool ok = false;
                const int value = r.toInt(&ok);
                if (!ok || value < 1 || value > XlLimits::xlsxRows)
                    return fail(QStringLiteral("%1: row number %2 is out of range").arg(part, r.toString()));
                row = value - 1;
            }
            if (row >= XlLimits::xlsxRows)
                return fail(QStringLiteral("%1: too many rows").arg(part));
            column = -1;
        } else if (name == QLatin1String("c")) {
            if (row < 0)
                row = 0;
            // What the cell's attributes say is taken before the reader moves on: a copy of its
            // attribute list kept past that would have the reader copy its list for every cell.
            CellKind kind = CellKind::Number;
            int format = -1;
            // Whether the cell gives a reference of its own after that of the cell before, as
            // writers give each cell once, in order.
            bool referenced = false;
            {
                const QXmlStreamAttributes attributes = xml.attributes();
                const QStringView ref = attributes.value(QLatin1String("r"));
                if (ref.isEmpty()) {
                    ++column;
                    if (column >= XlLimits::xlsxColumns)
                        return fail(QStringLiteral("%1: too many columns").arg(part));
                } else if (!parseCellReference(ref, &row, &column)) {
                    return fail(QStringLiteral("%1: invalid cell reference \"%2\"")
                                    .arg(part, ref.left(32).toString()));
                } else {
                    referenced = row > lastRow || (row == lastRow && column > lastColumn);
                }
                lastRow = row;
                lastColumn = column;
                kind = cellKindOf(attributes.value(QLatin1String("t")));
                const QStringView style = attributes.value(QLatin1String("s"));
                if (!style.isEmpty()) {
                    format = style.toInt();
                    if (format < 0 || format >= m_book.formatCount())
                        format = -1;
                }
            }
            if (compressed >= 0) {
                QString error;
                if (!m_cellCounter.countGiven(row, column, referenced, &error))
                    return passed(error);
            }
            if (m_limits.countBlankCells && !countCell())
                return false;
            // Kept from cell to cell, so that a value reuses the room of the one before.
            QString& value = m_value;
            value.resize(0);
            bool hasValue = false;
            QString inlineText;
            bool hasInline = false;
            while (!xml.atEnd()) {
                const auto token = xml.readNext();
                if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c"))
                    break;
                if (token != QXmlStreamReader::StartElement)
                    continue;
                if (xml.name() == QLatin1String("v")) {
                    value.resize(0);
                    if (!elementText(xml, XlLimits::maxStringLength, &value))
                        return fail(QStringLiteral("%1: a value longer than a cell holds").arg(part));
                    hasValue = true;
                } else if (xml.name() == QLatin1String("is")) {
                    inlineText = readRichText(xml);
                    hasInline = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
            if (xml.hasError())
                break;

            XlCellType cellType = XlCellType::Empty;
            double number = 0.0;
            QString text;
            if (kind == CellKind::InlineString) {
                if (hasInline) {
                    cellType = XlCellType::String;
                    text = inlineText;
                }
            } else if (!hasValue || value.isEmpty()) {
                // A cell with a format and no value, or a formula never calculated, holds nothing.
            } else if (kind == CellKind::SharedString) {
                bool ok = false;
                const qint64 index = value.trimmed().toLongLong(&ok);
                if (!ok || index < 0 || index >= m_sharedStrings.size())
                    return fail(QStringLiteral("%1: shared string index %2 is out of range")
                                    .arg(part, value.left(32)));
                cellType = XlCellType::String;
                text = m_sharedStrings.at(qsizetype(index));
            } else if (kind == CellKind::FormulaString) {
                cellType = XlCellType::String;
                text = decodeEscapes(value);
            } else if (kind == CellKind::Boolean) {
                cellType = XlCellType::Boolean;
                number = (value.trimmed() == QLatin1String("1") || value.trimmed() == QLatin1String("true"))
                    ? 1
                    : 0;
            } else if (kind == CellKind::Error) {
                cellType = XlCellType::Error;
                number = xlErrorCode(value.trimmed());
            } else if (kind == CellKind::Date) {
                // An ISO 8601 date; kept as the serial number of the book's date system.
                QDate date;
                QTime time;
                if (!parseIsoDateTime(QStringView(value).trimmed(), &date, &time))
                    return fail(QStringLiteral("%1: invalid date \"%2\"").arg(part, value.left(32)));
                const QDate epoch = m_book.isDate1904() ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
                double serial = double(epoch.daysTo(date)) + double(time.msecsSinceStartOfDay()) / 86400000.0;
                if (!m_book.isDate1904() && serial < 61)
                    serial -= 1; // before the fictitious 29 February 1900
                cellType = XlCellType::Number;
                number = serial;
            } else {
                bool ok = false;
                number = value.trimmed().toDouble(&ok);
                if (!ok || !std::isfinite(number))
                    return fail(QStringLiteral("%1: invalid number \"%2\"").arg(part, value.left(32)));
                cellType = XlCellType::Number;
            }
            if (cellType == XlCellType::Empty)
                continue;
            if (!m_limits.countBlankCells && !countCell())
                return false;
            if (cellType == XlCellType::String && kind != CellKind::SharedString && !keepText(text.size()))
                return false;
            sheet->putCell(row, column, cellType, number, text, format);
        }
    }
    return endPart(device, xml, part);
}

bool XlsxLoader::Loader::run(const QByteArray& data)
{
    if (readParts(data))
        return true;
    if (m_zip.passedBound())
        m_book.m_passedLimits = true;
    return false;
}

bool XlsxLoader::Loader::readParts(const QByteArray& data)
{
    if (!m_zip.open(data, m_error))
        return false;
    m_zip.setMaxTotalBytes(m_limits.maxXmlBytes, m_xmlFollowsSize ? ofFileSize() : QString());

    QHash<QString, Relationship> packageRels;
    if (!readRelationships(QStringLiteral("_rels/.rels"), &packageRels))
        return false;
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    for (const Relationship& rel : std::as_const(packageRels)) {
        if (typeIs(rel.type, QLatin1String("/officeDocument")))
            workbookPart = rel.target;
    }
    if (!m_zip.contains(workbookPart))
        return fail(QStringLiteral("The file is not an XLSX workbook (it has no workbook part)"));

    QHash<QString, Relationship> rels;
    if (!readRelationships(relsPathOf(workbookPart), &rels))
        return false;
    QList<QPair<QString, QString>> sheets;
    if (!readWorkbook(workbookPart, &sheets))
        return false;

    QString sharedStringsPart;
    QString stylesPart;
    for (const Relationship& rel : std::as_const(rels)) {
        if (typeIs(rel.type, QLatin1String("/sharedStrings")))
            sharedStringsPart = rel.target;
        else if (typeIs(rel.type, QLatin1String("/styles")))
            stylesPart = rel.target;
    }
    if (!stylesPart.isEmpty() && m_zip.contains(stylesPart) && !readStyles(stylesPart))
        return false;
    if (!sharedStringsPart.isEmpty() && m_zip.contains(sharedStringsPart)
        && !readSharedStrings(sharedStringsPart))
        return false;

    for (qsizetype index = 0; index < sheets.size(); ++index) {
        const auto& [name, id] = sheets.at(index);
        XlWorksheet* sheet = m_book.appendSheet(name);
        // A sheet the caller does not take is not even inflated.
        const qint64 maxCells = m_limits.cellsOfSheet(int(index), name);
        if (maxCells <= 0)
            continue;
        const Relationship rel = rels.value(id);
        // Chart sheets and dialog sheets stay empty but keep their place.
        if (!typeIs(rel.type, QLatin1String("/worksheet")))
            continue;
        if (!m_zip.contains(rel.target))
            return fail(QStringLiteral("The worksheet %1 is missing from the file").arg(rel.target));
        if (m_partsRead.contains(rel.target.toLower()))
            return fail(QStringLiteral("The worksheet %1 belongs to more than one sheet").arg(rel.target));
        if (!readSheet(rel.target, sheet, maxCells))
            return false;
    }
    return true;
}

bool XlsxLoader::load(const QByteArray& data, XlWorkbook& book, const XlReadLimits& limits, QString* error)
{
    Loader loader(book, limits, data.size(), error);
    return loader.run(data);
}
