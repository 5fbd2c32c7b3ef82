#pragma once

#include <QList>
#include <QString>
#include <QStringConverter>
#include <QStringList>

class QIODevice;

namespace QtCSV {

// Reads delimited text (RFC 4180) into rows of fields.
//
// Quoted fields may hold separators, doubled delimiters and line breaks. A line
// ends at "\r\n", "\n", a lone "\r" or "\r\r\n" (as some instruments write). An
// empty line gives an empty row; a line holding only "" gives one empty field.
// An empty text delimiter turns quoting off. A quote that does not open a field
// is kept as text, and an unterminated quoted field runs to the end of the input.
class Reader
{
public:
    static QList<QStringList> readToList(QIODevice& device, const QString& separator = QStringLiteral(","),
        const QString& textDelimiter = QStringLiteral("\""),
        QStringConverter::Encoding codec = QStringConverter::Utf8);
    static QList<QStringList> readToList(const QString& filePath,
        const QString& separator = QStringLiteral(","), const QString& textDelimiter = QStringLiteral("\""),
        QStringConverter::Encoding codec = QStringConverter::Utf8);
    // Parses text already decoded.
    static QList<QStringList> parse(QStringView text, const QString& separator = QStringLiteral(","),
        const QString& textDelimiter = QStringLiteral("\""));
};

} // namespace QtCSV
