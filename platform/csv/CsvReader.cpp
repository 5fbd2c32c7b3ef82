/*
 * Reads delimited text into rows: a path is opened as a file, a device is read to its end and
 * decoded, and the text goes to a RowReader that is asked for rows until it has no more.
 */
#include "CsvReader.h"

#include "CsvRowReader.h"

#include <QFile>
#include <QIODevice>
#include <QStringDecoder>

namespace QtCSV {

QList<QStringList> Reader::readToList(QIODevice& device, const QString& separator,
    const QString& textDelimiter, QStringConverter::Encoding codec)
{
    // An open device is read from its current position. Failure gives an empty list.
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
    // Text, separator and delimiter are all converted to UTF-8, so they match whatever encoding
    // the input had.
    const QByteArray utf8 = text.toUtf8();
    RowReader reader(utf8, separator.toUtf8(), textDelimiter.toUtf8());
    QList<QStringList> rows;
    while (!reader.atEnd())
        rows.append(reader.next());
    return rows;
}

} // namespace QtCSV
