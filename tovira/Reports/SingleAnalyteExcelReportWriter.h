#pragma once

#include "AbstractExperimentExcelReportWriter.h"

#include <QStringList>

// The workbook of a quantitative experiment shown one analyte at a time: a summary of the results
// of the chosen analytes, then per analyte a sheet of its standards, controls and unknowns, its
// curves and their charts with each paired sample group.
class SingleAnalyteExcelReportWriter : public AbstractExperimentExcelReportWriter
{
    Q_OBJECT

public:
    SingleAnalyteExcelReportWriter(int experimentId, QSharedPointer<CTest> test, QObject* parent = nullptr);
    ~SingleAnalyteExcelReportWriter() override;

    // The names of the analytes to report.
    void setAnalytes(const QStringList& analytes) { m_analytes = analytes; }

    bool write(const QUrl& file, const QStringList& columns, const QString& sortColumn,
        Qt::SortOrder order) override;

private:
    QStringList m_analytes;
};
