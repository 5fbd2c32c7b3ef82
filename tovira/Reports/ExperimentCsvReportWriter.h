#pragma once

#include "CTestCsvReportWriter.h"

#include <QSharedPointer>

class ExperimentReporter;
class ReportTableOptions;

// The results of one experiment as a text report: the information, the analytes and the curves,
// then the results (per group type in one analyte per row, or per statistic with one column per
// analyte; the potency tables of a relative-potency experiment), the excluded wells in the
// multi-analyte form, and the signatures under a secure policy.
class ExperimentCsvReportWriter : public CTestCsvReportWriter
{
public:
    ExperimentCsvReportWriter(
        int experimentId, QSharedPointer<CTest> test, bool singleAnalyte, const QChar& separator);
    ~ExperimentCsvReportWriter() override;

    bool write(QIODevice* device) override;

private:
    // A record of the writer's columns and sort.
    ReportTableOptions layoutOptions() const;
    // A model written with its header row, then deleted.
    void writeTable(QtCSV::StringData& data, QAbstractItemModel* model);
    void writeSummary(QtCSV::StringData& data);
    void writeControlCurve(QtCSV::StringData& data);
    void writeSingleAnalyteResults(QtCSV::StringData& data);
    void writeMultiAnalyteResults(QtCSV::StringData& data);
    void writeMultiAnalyteGroup(QtCSV::StringData& data, int groupType, const QString& title);

    int m_experimentId;
    QSharedPointer<ExperimentReporter> m_reporter;
    int m_experimentType = -1;
};
