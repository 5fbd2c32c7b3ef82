#pragma once

#include "AbstractExcelReportWriter.h"

// The multi-analyte raw-data table as a workbook: one sheet per raw signal name of the test with
// its rows, then an "Analytes" sheet with the analyte table.
class MultiAnalyteRawDataExcelReportWriter : public AbstractExcelReportWriter
{
    Q_OBJECT

public:
    explicit MultiAnalyteRawDataExcelReportWriter(QSharedPointer<CTest> test, QObject* parent = nullptr);

    bool write(const QUrl& file, const QStringList& columns, const QString& sortColumn,
        Qt::SortOrder order) override;
};
