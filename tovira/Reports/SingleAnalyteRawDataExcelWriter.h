#pragma once

#include "AbstractExcelReportWriter.h"

// The single-analyte raw-data table as a workbook: one sheet per chosen analyte, in the order
// given, with the test information, the analyte's row of the analyte table and its raw rows.
class SingleAnalyteRawDataExcelWriter : public AbstractExcelReportWriter
{
    Q_OBJECT

public:
    explicit SingleAnalyteRawDataExcelWriter(QSharedPointer<CTest> test, QObject* parent = nullptr);

    void setAnalytes(const QStringList& analytes) { m_analytes = analytes; }
    QStringList analytes() const { return m_analytes; }

    // False, and no file, without an analyte: a workbook needs a sheet.
    bool write(const QUrl& file, const QStringList& columns, const QString& sortColumn,
        Qt::SortOrder order) override;

private:
    QStringList m_analytes;
};
