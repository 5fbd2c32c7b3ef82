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
// QuoteAll encloses every field of a row that has fields. Without a text
// delimiter fields are written as they are.
class Writer
{
public:
    enum class Quoting { WhenNeeded, All };

    // The header and footer, when not empty, are written as one row each before
    // and after the data. Returns false when the device is not writable or a
    // write fails.
    static bool write(QIODevice& device, const StringData& data,
        const QString& separator = QStringLiteral(","), const QString& textDelimiter = QStringLiteral("\""),
        const QStringList& header = {}, const QStringList& footer = {},
        QStringConverter::Encoding codec = QStringConverter::Utf8, Quoting quoting = Quoting::WhenNeeded);

    // One row as a line, without the line end.
    static QString formatRow(const QStringList& fields, const QString& separator,
        const QString& textDelimiter, Quoting quoting = Quoting::WhenNeeded);

    // A text field that a spreadsheet would take for a formula (it begins with "=", "+", "-", "@",
    // a tab or a carriage return) with an apostrophe in front; other texts, a lone "-" and a text
    // that reads as a plain number ("-5", "+3.2", "-0.12e3") as they are. For text from files and
    // users only: formatted numbers are left alone by the caller.
    static QString neutralized(const QString& text);
};

} // namespace QtCSV
