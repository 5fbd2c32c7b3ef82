#pragma once

#include <QByteArray>
#include <QString>

class XlWorkbook;

// Fills a workbook from the bytes of a legacy XLS file (BIFF in a compound
// file). Numbers that the file formats as dates or times are kept as serial
// numbers of the workbook's date system, with a date number format.
class XlsLoader
{
public:
    static bool load(const QByteArray& data, XlWorkbook& book, QString* error);
};
