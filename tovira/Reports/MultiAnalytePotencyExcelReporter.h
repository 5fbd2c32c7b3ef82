#pragma once

#include "AbstractExperimentExcelReportWriter.h"

// The workbook of a relative-potency experiment with all analytes side by side: the information
// and analytes, one sheet per potency figure, and the curves with one chart per analyte.
class MultiAnalytePotencyExcelReporter : public AbstractExperimentExcelReportWriter
{
public:
    MultiAnalytePotencyExcelReporter(int experimentId, QSharedPointer<CTest> test, QObject* parent = nullptr);
    ~MultiAnalytePotencyExcelReporter() override;

    bool write(const QUrl& file, const QStringList& columns, const QString& sortColumn,
        Qt::SortOrder order) override;
};
