#pragma once

#include <QString>

class XlWorkbook;

// Writes a workbook as an XLSX file.
class XlsxSaver
{
public:
    static bool save(const XlWorkbook& book, const QString& path, QString* error);
};
