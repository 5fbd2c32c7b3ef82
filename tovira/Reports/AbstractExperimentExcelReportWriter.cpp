#include "AbstractExperimentExcelReportWriter.h"

#include "CExperiments.h"
#include "CTest.h"
#include "ChartImageRenderer.h"
#include "ExperimentReporter.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"

#include <QBuffer>
#include <QChartView>

AbstractExperimentExcelReportWriter::AbstractExperimentExcelReportWriter(
    int experimentId, QSharedPointer<CTest> test, QObject* parent)
    : AbstractExcelReportWriter(test, parent)
    , m_experimentId(experimentId)
    , m_reporter(QSharedPointer<ExperimentReporter>::create(experimentId, test))
{
    if (const CExperimentData* experiment = test->experiments()->byId(experimentId))
        m_experiment = *experiment;
}

AbstractExperimentExcelReportWriter::~AbstractExperimentExcelReportWriter() = default;

void AbstractExperimentExcelReportWriter::writeChartPicture(XlWorkbook* book, XlWorksheet* sheet, int row,
    int column, const QString& curveName, const QString& sampleGroup, int analyteId)
{
    if (!sheet)
        return;
    QChartView* view = curveName.isEmpty() && sampleGroup.isEmpty()
        ? m_reporter->allCurvesChartView(analyteId)
        : m_reporter->curveChartView(curveName, QStringList { sampleGroup }, analyteId);
    const QImage image = ChartImageRenderer().renderChartView(view, m_chartSize);
    QByteArray png;
    QBuffer buffer(&png);
    if (buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG")) {
        const int picture = book->addPicture(png);
        if (picture >= 0)
            sheet->setPicture(row, column, picture, m_chartSize.width(), m_chartSize.height(), 0, 0);
    }
    view->deleteLater();
}

QPoint AbstractExperimentExcelReportWriter::chartGridCell(int index, int row, int column)
{
    const int band = index / 2;
    const int gridColumn = index == 0 ? column : (index % 2 == 1 ? 7 : 0);
    return QPoint(gridColumn, row + 13 * band);
}

void AbstractExperimentExcelReportWriter::writeChartGrid(XlWorkbook* book, XlWorksheet* sheet, int row,
    int column, const QStringList& curveNames, const QStringList& sampleGroups, const QList<int>& analyteIds)
{
    for (int i = 0; i < curveNames.size(); ++i) {
        const QPoint cell = chartGridCell(i, row, column);
        writeChartPicture(book, sheet, cell.y(), cell.x(), curveNames.at(i), sampleGroups.value(i),
            analyteIds.value(i, -1));
    }
}
