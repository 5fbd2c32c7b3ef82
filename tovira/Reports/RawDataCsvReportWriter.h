#pragma once

#include "CTestCsvReportWriter.h"

// The raw-data table as a text report: the test information, then per analyte its analyte row and
// its raw rows (single-analyte), or per raw signal name a "Value: " block of its rows followed by
// the analyte table (multi-analyte).
class RawDataCsvReportWriter : public CTestCsvReportWriter
{
public:
    RawDataCsvReportWriter(QSharedPointer<CTest> test, bool singleAnalyte, const QChar& separator);

    bool write(QIODevice* device) override;
};
