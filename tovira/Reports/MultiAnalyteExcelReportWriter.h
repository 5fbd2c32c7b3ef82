#pragma once

#include "AbstractExperimentExcelReportWriter.h"

// The workbook of a quantitative experiment with all analytes side by side: a summary, one sheet
// per statistic with its standards, controls and unknowns, the curves with their charts, the
// analytes and the excluded wells.
class MultiAnalyteExcelReportWriter : public AbstractExperimentExcelReportWriter
{
public:
    MultiAnalyteExcelReportWriter(int experimentId, QSharedPointer<CTest> test, QObject* parent = nullptr);
    ~MultiAnalyteExcelReportWriter() override;

    bool write(const QUrl& file, const QStringList& columns, const QString& sortColumn,
        Qt::SortOrder order) override;

    // The columns of the summary: "Plate", "Group", "Well ID" and "Sample ID" first, then the other
    // columns in their order.
    static QStringList summaryColumns(const QStringList& columns);
    // The statistic sheets in order, each with the statistic its rows show when it differs from the
    // sheet's name ("Avg. Result" shows the "Result" rows of the replicate sets).
    static QList<QPair<QString, QString>> statisticSheets(const QString& responseLabel);

private:
    void writeStatisticSheet(XlWorkbook* book, XlFormat* header, const QString& statistic,
        const QString& rowFilter, const ReportTableOptions& layout);
};
