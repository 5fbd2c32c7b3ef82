/*
 * Turns rows of strings into delimited lines and writes them, encoded, to a device. write() passes
 * the header, the data rows and the footer through one lambda, which formats with formatRow(), and
 * that with quoteField() for each field. neutralized() is not applied on this path: a caller uses
 * it on a text before handing it over as a field.
 */
#include "CsvWriter.h"

#include "CsvStringData.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QStringEncoder>

namespace QtCSV {

namespace {

    QString quoteField(
        const QString& field, const QString& separator, const QString& textDelimiter, Writer::Quoting quoting)
    {
        if (textDelimiter.isEmpty())
            return field;
        const bool needsQuotes = quoting == Writer::Quoting::All
            || (!separator.isEmpty() && field.contains(separator)) || field.contains(textDelimiter)
            || field.contains(u'\r') || field.contains(u'\n');
        if (!needsQuotes)
            return field;
        QString escaped = field;
        // Inner delimiters are doubled before the outer ones are added, which must stay single:
        // a"b becomes "a""b".
        escaped.replace(textDelimiter, textDelimiter + textDelimiter);
        return textDelimiter + escaped + textDelimiter;
    }

} // namespace

QString Writer::formatRow(
    const QStringList& fields, const QString& separator, const QString& textDelimiter, Quoting quoting)
{
    // Joined as usual, this row would be a blank line, which RowReader reads as a row without
    // fields.
    if (fields.size() == 1 && fields.first().isEmpty())
        return textDelimiter + textDelimiter;
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += separator;
        line += quoteField(fields.at(i), separator, textDelimiter, quoting);
    }
    return line;
}

bool Writer::write(QIODevice& device, const StringData& data, const QString& separator,
    const QString& textDelimiter, const QStringList& header, const QStringList& footer,
    QStringConverter::Encoding codec, Quoting quoting)
{
    if (!device.isOpen() || !device.isWritable())
        return false;
    // One encoder serves all lines, so the hasError() test at the end covers every one of them.
    QStringEncoder encoder(codec);
    const QString lineEnd = QStringLiteral("\r\n");
    bool ok = true;
    auto writeLine = [&](const QStringList& fields) {
        const QByteArray bytes
            = encoder.encode(formatRow(fields, separator, textDelimiter, quoting) + lineEnd);
        // Once a write fails or falls short, ok stays false and nothing more is sent; what was
        // written before stays in the device.
        if (ok && device.write(bytes) != bytes.size())
            ok = false;
    };
    if (!header.isEmpty())
        writeLine(header);
    for (const QStringList& row : data.rows())
        writeLine(row);
    if (!footer.isEmpty())
        writeLine(footer);
    return ok && !encoder.hasError();
}

namespace {

    // A sign, digits with at most one decimal mark ('.' or ','), and an exponent: a spreadsheet reads
    // it as a number, never as a formula.
    bool isPlainNumber(const QString& text)
    {
        // The pattern is anchored to the whole text: "-5" matches, "-5+A1" does not and gets its
        // apostrophe in neutralized().
        static const QRegularExpression number(QRegularExpression::anchoredPattern(
            QStringLiteral("[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)([eE][+-]?[0-9]+)?")));
        return number.match(text).hasMatch();
    }

} // namespace

QString Writer::neutralized(const QString& text)
{
    // A lone minus is the tables' mark of no value, never a formula; a signed number is a number.
    if (text.isEmpty() || text == QLatin1String("-") || isPlainNumber(text))
        return text;
    switch (text.at(0).unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return QLatin1Char('\'') + text;
    default:
        return text;
    }
}

} // namespace QtCSV
