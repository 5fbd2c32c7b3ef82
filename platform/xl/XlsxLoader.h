#pragma once

#include <QByteArray>
#include <QString>

class XlWorkbook;
struct XlReadLimits;

// Fills a workbook from the bytes of an XLSX file: sheets in workbook order,
// shared strings, cell formats with their fonts and number formats, column
// widths and the workbook's date system. Pictures are not read. The parts are
// read as they inflate, each once, and the limits are checked as they stream.
class XlsxLoader
{
public:
    static bool load(const QByteArray& data, XlWorkbook& book, const XlReadLimits& limits, QString* error);

private:
    class Loader;
};
