#pragma once

#include <QByteArray>
#include <QString>

class XlWorkbook;
struct XlReadLimits;

// Fills a workbook from the bytes of a legacy XLS file (BIFF8, written by
// Excel 97 and later): sheets, shared strings, number, text, boolean and error
// cells, cached formula results, formats with their fonts and number formats,
// and the date system. Every count, length and offset in the file is checked
// against the bytes at hand, and the limits as the records are read; a damaged
// file, or one whose sheets share records, is refused with a message.
class XlsLoader
{
public:
    static bool load(const QByteArray& data, XlWorkbook& book, const XlReadLimits& limits, QString* error);

private:
    class Parser;
};
