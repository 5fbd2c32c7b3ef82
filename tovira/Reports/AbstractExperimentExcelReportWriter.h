#pragma once

#include "AbstractExcelReportWriter.h"
#include "CExperimentData.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QSize>

#include <functional>
#include <memory>

class ExperimentReporter;
class QImage;
class ReportChartPictures;
class ReportTableOptions;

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
    // One chart per curve name, two side by side per band of 13 rows; with stepPerChart each chart
    // is a step of the write, which stops the grid when the write is stopped.
    void writeChartGrid(XlWorkbook* book, XlWorksheet* sheet, int row, int column,
        const QStringList& curveNames, const QStringList& sampleGroups, const QList<int>& analyteIds,
        bool stepPerChart = false);
    // The cell (row, column) of chart i of a grid that starts at (row, column): the first in the
    // given column, the later ones alternately in columns 7 and 0, 13 rows further every two.
    static QPoint chartGridCell(int index, int row, int column);

    ExperimentReporter* reporter() const { return m_reporter.data(); }

protected:
    // The test and experiment information with its labels in column 0; returns the row after it.
    int writeTestInfo(XlWorkbook* book, XlWorksheet* sheet, int row, XlFormat* header);
    // A table with its header row, deleted after writing; returns the row after it.
    int writeTable(
        QAbstractItemModel* model, XlWorkbook* book, XlWorksheet* sheet, int row, XlFormat* header);
    // A blank row (with an empty text unless blankStart is off), the title in bold, a blank row with
    // an empty text and the table, deleted after writing; returns the row after the table.
    int writeTitledBlock(XlWorkbook* book, XlWorksheet* sheet, int row, XlFormat* header,
        const QString& title, QAbstractItemModel* model, bool blankStart = true);
    // The titled blocks "Standards", "Controls" and "Unknowns" of the tables made for the group
    // types 0, 1 and 2, each only when it has rows. A skipped block leaves its start to the next,
    // one row lower for "Standards". Returns where a following block starts.
    int writeResultBlocks(XlWorkbook* book, XlWorksheet* sheet, int row, XlFormat* header,
        const std::function<QAbstractItemModel*(int groupType)>& table);
    // "Curve Data": the summary of every curve and analyte, then the charts: per curve and analyte
    // the curve with its own standard group, or with allCurvesPerAnalyte one chart of every curve per
    // analyte.
    // Each chart is a step of the write.
    void writeCurveDataSheet(XlWorkbook* book, XlFormat* header, bool allCurvesPerAnalyte);
    // The steps of writeCurveDataSheet.
    int curveDataChartCount(bool allCurvesPerAnalyte) const;
    // "Summary": the information, then one "Result" row per replicate set under "Plate", "Group",
    // "Well ID", "Sample ID" and the other columns, by well id.
    void writeSummarySheet(XlWorkbook* book, XlFormat* header, const QStringList& otherColumns);
    // "Analytes": the information and the whole analyte table.
    void writeAnalytesSheet(XlWorkbook* book, XlFormat* header);
    // A record that follows the column layout of the table on show.
    static ReportTableOptions layoutOptions(
        const QStringList& columns, const QString& sortColumn, Qt::SortOrder order);
    // The standard group of the experiment's first curve as the test holds it now; empty without one.
    QString controlCurveName() const;
    // The picture of a chart of writeChartPicture, drawn through the writer's one chart view.
    QImage chartPicture(const QString& curveName, const QString& sampleGroup, int analyteId);
    // A picture's PNG with its top-left corner in the cell (x the column), at the chart size.
    void placePicture(XlWorkbook* book, XlWorksheet* sheet, const QPoint& cell, const QByteArray& png);

    QSize m_chartSize { 400, 225 };
    int m_experimentId;
    CExperimentData m_experiment;
    QSharedPointer<ExperimentReporter> m_reporter;
    std::unique_ptr<ReportChartPictures> m_pictures;
};
