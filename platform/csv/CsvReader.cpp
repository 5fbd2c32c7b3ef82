#include "CsvReader.h"

#include <QFile>
#include <QIODevice>
#include <QStringDecoder>

namespace QtCSV {

QList<QStringList> Reader::readToList(QIODevice& device, const QString& separator,
    const QString& textDelimiter, QStringConverter::Encoding codec)
{
    if (!device.isOpen() && !device.open(QIODevice::ReadOnly))
        return {};
    if (!device.isReadable())
        return {};
    QStringDecoder decoder(codec);
    const QString text = decoder.decode(device.readAll());
    return parse(text, separator, textDelimiter);
}

QList<QStringList> Reader::readToList(const QString& filePath, const QString& separator,
    const QString& textDelimiter, QStringConverter::Encoding codec)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readToList(file, separator, textDelimiter, codec);
}

QList<QStringList> Reader::parse(QStringView text, const QString& separator, const QString& textDelimiter)
{
    QList<QStringList> rows;
    if (text.startsWith(QChar(0xFEFF)))
        text = text.mid(1);
    // An empty separator would never advance; treat it as "no separator".
    const qsizetype sepLen = separator.size();
    const qsizetype delimLen = textDelimiter.size();
    const qsizetype n = text.size();

    QStringList row;
    QString field;
    bool quoted = false; // inside a quoted section
    bool fieldQuoted = false; // the current field began with a delimiter
    qsizetype i = 0;

    auto endRow = [&]() {
        if (row.isEmpty() && field.isEmpty() && !fieldQuoted) {
            rows.append(QStringList());
        } else {
            row.append(field);
            rows.append(row);
        }
        row = QStringList();
        field.clear();
        fieldQuoted = false;
    };

    while (i < n) {
        if (quoted) {
            if (text.mid(i, delimLen) == textDelimiter) {
                if (text.mid(i + delimLen, delimLen) == textDelimiter) {
                    field += textDelimiter;
                    i += 2 * delimLen;
                } else {
                    quoted = false;
                    i += delimLen;
                }
                continue;
            }
            // Copy the run up to the next delimiter in one go.
            qsizetype next = text.indexOf(textDelimiter, i);
            if (next < 0)
                next = n;
            field += text.mid(i, next - i);
            i = next;
            continue;
        }

        const QChar c = text[i];
        if (sepLen > 0 && text.mid(i, sepLen) == separator) {
            row.append(field);
            field.clear();
            fieldQuoted = false;
            i += sepLen;
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            if (c == u'\n')
                i += 1;
            else if (i + 1 < n && text[i + 1] == u'\n')
                i += 2;
            else if (i + 2 < n && text[i + 1] == u'\r' && text[i + 2] == u'\n')
                i += 3;
            else
                i += 1;
            endRow();
            continue;
        }
        if (delimLen > 0 && field.isEmpty() && !fieldQuoted && text.mid(i, delimLen) == textDelimiter) {
            quoted = true;
            fieldQuoted = true;
            i += delimLen;
            continue;
        }
        // Copy the run of plain characters up to the next separator or line end.
        qsizetype end = i + 1;
        while (end < n) {
            const QChar d = text[end];
            if (d == u'\r' || d == u'\n' || (sepLen > 0 && d == separator.front()))
                break;
            ++end;
        }
        field += text.mid(i, end - i);
        i = end;
    }
    if (quoted || fieldQuoted || !field.isEmpty() || !row.isEmpty())
        endRow();
    return rows;
}

} // namespace QtCSV
