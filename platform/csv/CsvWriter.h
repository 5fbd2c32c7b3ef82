#pragma once

#include <QString>
#include <QStringConverter>
#include <QStringList>

class QIODevice;

namespace QtCSV {

class StringData;

// Writes rows of fields as delimited text, one line per row ending in "\r\n".
//
// With a text delimiter, a field holding the separator, the delimiter or a line
// break is enclosed in delimiters and its delimiters are doubled; a row of one
// empty field is written as two delimiters so that it differs from an empty row.
// Without a text delimiter fields are written as they are.
class Writer
{
public:
    // The header and footer, when not empty, are written as one row each before
    // and after the data. Returns false when the device is not writable or a
    // write fails.
    static bool write(QIODevice& device, const StringData& data,
        const QString& separator = QStringLiteral(","), const QString& textDelimiter = QStringLiteral("\""),
        const QStringList& header = {}, const QStringList& footer = {},
        QStringConverter::Encoding codec = QStringConverter::Utf8);

    // One row as a line, without the line end.
    static QString formatRow(
        const QStringList& fields, const QString& separator, const QString& textDelimiter);
};

} // namespace QtCSV
