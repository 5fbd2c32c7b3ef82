#pragma once

#include "AbstractExperimentExcelReportWriter.h"

#include <QStringList>

// The workbook of a relative-potency experiment shown one analyte at a time: per analyte the
// potency of each test curve against the control curve, the curves and one chart of them all.
class SingleAnalyteCurvePotencyReporter : public AbstractExperimentExcelReportWriter
{
public:
    SingleAnalyteCurvePotencyReporter(
        int experimentId, QSharedPointer<CTest> test, QObject* parent = nullptr);
    ~SingleAnalyteCurvePotencyReporter() override;

    // The names of the analytes to report.
    void setAnalytes(const QStringList& analytes) { m_analytes = analytes; }

    bool write(const QUrl& file, const QStringList& columns, const QString& sortColumn,
        Qt::SortOrder order) override;

private:
    QStringList m_analytes;
};
