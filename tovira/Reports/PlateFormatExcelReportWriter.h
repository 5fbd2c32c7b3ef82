#pragma once

#include "AbstractExperimentExcelReportWriter.h"

// The plate-formatted workbook of an experiment: per value kind (expected values, results, responses,
// recoveries) a sheet with one grid per analyte, plate and quadrant laid out like the plate, then
// the curves with their charts and the analytes. Follows no column layout.
class PlateFormatExcelReportWriter : public AbstractExperimentExcelReportWriter
{
public:
    PlateFormatExcelReportWriter(int experimentId, QSharedPointer<CTest> test, QObject* parent = nullptr);
    ~PlateFormatExcelReportWriter() override;

    bool write(const QUrl& file, const QStringList& columns, const QString& sortColumn,
        Qt::SortOrder order) override;

private:
    void writeKindSheet(XlWorkbook* book, XlFormat* header, const QString& kind);
};
