#pragma once

#include <QByteArray>
#include <QString>

class XlWorkbook;

// Fills a workbook from the bytes of an XLSX file: sheets in workbook order,
// shared strings, cell formats with their fonts and number formats, column
// widths and the workbook's date system. Pictures are not read.
class XlsxLoader
{
public:
    static bool load(const QByteArray& data, XlWorkbook& book, QString* error);

private:
    class Loader;
};
