#pragma once

#include <QByteArray>
#include <QString>

#include "XlTypes.h"

class CTest;

// Reads the generic input template into a test: sheet 1 holds the test information (name in
// column A, value in column B), every later sheet one analyte's values of one plate laid out as
// on the plate (8 by 12 or 16 by 24 from A1). A refused workbook leaves the test untouched.
class GenericInputExcelReader
{
public:
    explicit GenericInputExcelReader(QByteArray data);

    bool load(CTest& test);
    QString errorText() const { return m_errorText; }

    static QString notTemplateText();
    // The text of a workbook refused for its size, with what passed the bound.
    static QString tooLargeText(const QString& what);
    // What the reader takes of a workbook at most, handed to the spreadsheet layer.
    static XlReadLimits importLimits();

private:
    QByteArray m_data;
    QString m_errorText;
};
