#pragma once

#include <QByteArray>
#include <QString>

#include "XlTypes.h"

class CTest;
class XlWorksheet;

// Reads a multi-analyte export of the Bio-Plex Manager software (xls or xlsx) into a test: one
// plate with every well's fluorescence intensity per analyte, sample groups by sample type, one
// empty experiment and the sheet's header lines as test information. A refused workbook leaves
// the test untouched; a well table longer than a 384-well plate is refused, and a well given twice
// keeps its last row. Only the sheets named "FI" are read.
class BioPlexExcelReader
{
public:
    BioPlexExcelReader(QByteArray data, bool isXlsx);

    bool load(CTest& test);
    QString errorText() const { return m_errorText; }

    static QString refusedText();
    // The text of a workbook refused for its size: the text above, and on a line of its own that
    // the workbook is larger than an export can be and what passed the bound.
    static QString tooLargeText(const QString& what);
    // What the reader takes of a workbook at most, handed to the spreadsheet layer.
    static XlReadLimits importLimits(bool isXlsx = true);
    // 0 standard curve, 1 control, 2 unknown.
    static int groupTypeOfSampleType(const QString& type);

private:
    QByteArray m_data;
    bool m_isXlsx;
    QString m_errorText;
};
