#pragma once

#include "AbstractExcelReportWriter.h"
#include "CExperimentData.h"

#include <QList>
#include <QPoint>
#include <QSize>

class ExperimentReporter;

// Base of the workbooks of one experiment: the experiment copied at construction, its report
// models, and pictures of its standard-curve charts.
class AbstractExperimentExcelReportWriter : public AbstractExcelReportWriter
{
public:
    AbstractExperimentExcelReportWriter(
        int experimentId, QSharedPointer<CTest> test, QObject* parent = nullptr);
    ~AbstractExperimentExcelReportWriter() override;

    // A chart of the curve with one sample group (both empty: every curve of the analyte, no
    // sample groups) placed with its top-left corner in the cell at 400 x 225 pixels.
    void writeChartPicture(XlWorkbook* book, XlWorksheet* sheet, int row, int column,
        const QString& curveName, const QString& sampleGroup, int analyteId);
    // One chart per curve name, two side by side per band of 13 rows.
    void writeChartGrid(XlWorkbook* book, XlWorksheet* sheet, int row, int column,
        const QStringList& curveNames, const QStringList& sampleGroups, const QList<int>& analyteIds);
    // The cell (row, column) of chart i of a grid that starts at (row, column): the first in the
    // given column, the later ones alternately in columns 7 and 0, 13 rows further every two.
    static QPoint chartGridCell(int index, int row, int column);

    ExperimentReporter* reporter() const { return m_reporter.data(); }

protected:
    QSize m_chartSize { 400, 225 };
    int m_experimentId;
    CExperimentData m_experiment;
    QSharedPointer<ExperimentReporter> m_reporter;
};
