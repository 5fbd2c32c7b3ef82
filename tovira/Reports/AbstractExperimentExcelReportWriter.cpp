/*
 * Fills sheets with the tables and chart pictures of one experiment. The tables are models made by
 * m_reporter; the writing functions take them over, delete them and return the next free row, so
 * that blocks can be stacked by passing that row on. A chart goes from chartPicture as an image
 * through PNG encoding to placePicture, which adds it to the book. Grids encode on the thread
 * pool, while drawing and all access to the book stay on the calling thread.
 */
#include "AbstractExperimentExcelReportWriter.h"

#include "CAnalytes.h"
#include "CExperiments.h"
#include "CTest.h"
#include "ChartImageRenderer.h"
#include "ExperimentReporter.h"
#include "QStandardCurveChart.h"
#include "ReportChartPictures.h"
#include "ReportTableOptions.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"

#include <QFuture>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

AbstractExperimentExcelReportWriter::AbstractExperimentExcelReportWriter(
    int experimentId, QSharedPointer<CTest> test, QObject* parent)
    : AbstractExcelReportWriter(test, parent)
    , m_experimentId(experimentId)
    , m_reporter(QSharedPointer<ExperimentReporter>::create(experimentId, test))
{
    // The base class moved from its own copy of the pointer, so test is still set here; it must
    // not be null. An unknown id leaves m_experiment as default-constructed.
    if (const CExperimentData* experiment = test->experiments()->byId(experimentId))
        m_experiment = *experiment;
}

AbstractExperimentExcelReportWriter::~AbstractExperimentExcelReportWriter() = default;

QImage AbstractExperimentExcelReportWriter::chartPicture(
    const QString& curveName, const QString& sampleGroup, int analyteId)
{
    // The renderer is made with the first chart, so a writer without charts does without one.
    // m_chartSize is passed at that moment; a different size has to be set before.
    if (!m_pictures)
        m_pictures = std::make_unique<ReportChartPictures>(ChartImageRenderer(), m_chartSize);
    // Only when both names are empty are all curves drawn. With just one of them empty the call
    // still goes to curveChart.
    return m_pictures->render(curveName.isEmpty() && sampleGroup.isEmpty()
            ? m_reporter->allCurvesChart(analyteId)
            : m_reporter->curveChart(curveName, QStringList { sampleGroup }, analyteId));
}

void AbstractExperimentExcelReportWriter::placePicture(
    XlWorkbook* book, XlWorksheet* sheet, const QPoint& cell, const QByteArray& png)
{
    if (png.isEmpty())
        return;
    const int picture = book->addPicture(png);
    // The point holds the column in x and the row in y, whereas setPicture takes the row first. A
    // negative picture number means the book did not take the image, and the cell stays without
    // one.
    if (picture >= 0)
        sheet->setPicture(cell.y(), cell.x(), picture, m_chartSize.width(), m_chartSize.height(), 0, 0);
}

void AbstractExperimentExcelReportWriter::writeChartPicture(XlWorkbook* book, XlWorksheet* sheet, int row,
    int column, const QString& curveName, const QString& sampleGroup, int analyteId)
{
    if (!sheet)
        return;
    placePicture(book, sheet, QPoint(column, row),
        ReportChartPictures::png(chartPicture(curveName, sampleGroup, analyteId)));
}

QPoint AbstractExperimentExcelReportWriter::chartGridCell(int index, int row, int column)
{
    const int band = index / 2;
    // The given column counts for chart 0 only. Starting at row 10, column 3, charts 0 to 3 land
    // at (10, 3), (10, 7), (23, 0) and (23, 7), written as row and column.
    const int gridColumn = index == 0 ? column : (index % 2 == 1 ? 7 : 0);
    return QPoint(gridColumn, row + 13 * band);
}

void AbstractExperimentExcelReportWriter::writeChartGrid(XlWorkbook* book, XlWorksheet* sheet, int row,
    int column, const QStringList& curveNames, const QStringList& sampleGroups, const QList<int>& analyteIds,
    bool stepPerChart)
{
    // Charts are drawn here, on the GUI thread, while the pool encodes the ones drawn before.
    QList<QFuture<QByteArray>> pictures;
    for (int i = 0; i < curveNames.size(); ++i) {
        if (sheet) {
            // The curve names set the number of charts; shorter companion lists are filled up with
            // an empty group and analyte -1.
            const QImage image
                = chartPicture(curveNames.at(i), sampleGroups.value(i), analyteIds.value(i, -1));
            pictures.append(QtConcurrent::run(&ReportChartPictures::png, image));
        }
        // The step is counted even without a sheet, so the progress runs the same course although
        // nothing is drawn.
        if (stepPerChart && !m_progress.advance())
            break;
    }
    // result() waits for the encoding of that picture. Going through the list in order keeps each
    // chart in its grid cell whichever finishes first, and charts drawn before a stop are still
    // placed. Without a sheet the list is empty.
    for (int i = 0; i < pictures.size(); ++i)
        placePicture(book, sheet, chartGridCell(i, row, column), pictures[i].result());
}

int AbstractExperimentExcelReportWriter::writeTestInfo(
    XlWorkbook* book, XlWorksheet* sheet, int row, XlFormat* header)
{
    const std::unique_ptr<QAbstractItemModel> info(m_reporter->testInfoModel());
    return writeModel(info.get(), book, sheet, row, header, Qt::Vertical);
}

int AbstractExperimentExcelReportWriter::writeTable(
    QAbstractItemModel* model, XlWorkbook* book, XlWorksheet* sheet, int row, XlFormat* header)
{
    // Ownership is taken before anything else, so the model is deleted even when the sheet is
    // null.
    const std::unique_ptr<QAbstractItemModel> table(model);
    return writeModel(table.get(), book, sheet, row, header, Qt::Horizontal);
}

int AbstractExperimentExcelReportWriter::writeTitledBlock(XlWorkbook* book, XlWorksheet* sheet, int row,
    XlFormat* header, const QString& title, QAbstractItemModel* model, bool blankStart)
{
    if (sheet) {
        if (blankStart)
            sheet->writeStr(row, 0, QString());
        sheet->writeStr(row + 1, 0, title, header);
        sheet->writeStr(row + 2, 0, QString());
    }
    // For row 10 and a table of four rows, the title stands in row 11, the table header in 13, the
    // data in 14 to 17, and 18 is returned. Without a sheet the result is simply row + 3.
    return writeTable(model, book, sheet, row + 3, header);
}

int AbstractExperimentExcelReportWriter::writeResultBlocks(XlWorkbook* book, XlWorksheet* sheet, int row,
    XlFormat* header, const std::function<QAbstractItemModel*(int groupType)>& table)
{
    const QStringList titles { QStringLiteral("Standards"), QStringLiteral("Controls"),
        QStringLiteral("Unknowns") };
    int next = row;
    for (int groupType = 0; groupType < int(titles.size()); ++groupType) {
        // The callback must return a model, as it is used without a null check. A skipped model is
        // deleted here, a written one by writeTable after release().
        std::unique_ptr<QAbstractItemModel> model(table(groupType));
        if (model->rowCount() == 0) {
            // Starting at row 5 without standards, the controls block begins at row 6 and its
            // title stands in row 7. Empty controls or unknowns do not move the row.
            if (groupType == 0)
                ++next;
            continue;
        }
        next = writeTitledBlock(
            book, sheet, next, header, titles.at(groupType), model.release(), groupType != 0);
    }
    return next;
}

void AbstractExperimentExcelReportWriter::writeCurveDataSheet(
    XlWorkbook* book, XlFormat* header, bool allCurvesPerAnalyte)
{
    XlWorksheet* sheet = addSheet(book, QStringLiteral("Curve Data"));
    if (!sheet)
        return;
    sheet->writeStr(0, 0, QStringLiteral("Curves"), header);
    sheet->writeStr(1, 0, QString());
    // The summary header is in row 2, so five summary rows fill rows 3 to 7 and c is 8. Row 8 gets
    // the empty text, row 9 stays free and the charts start in row 10.
    const int c = writeTable(m_reporter->curveSummaryModel(-1, QString(), true), book, sheet, 2, header);
    sheet->writeStr(c, 0, QString());

    const QList<int> analyteIds = m_test->analytes()->ids();
    QStringList curveNames;
    QStringList groups;
    QList<int> chartAnalytes;
    // The three lists run in parallel, one entry per chart. Empty names make chartPicture draw
    // every curve of the analyte.
    if (allCurvesPerAnalyte) {
        for (int id : analyteIds) {
            curveNames.append(QString());
            groups.append(QString());
            chartAnalytes.append(id);
        }
    } else {
        const QList<ExperimentCurve> curves = m_experiment.curves();
        // Charts are ordered by curve, then analyte: two curves and three analytes give the three
        // charts of the first curve, then those of the second. The curve's name doubles as its
        // sample group.
        for (const ExperimentCurve& curve : curves) {
            for (int id : analyteIds) {
                curveNames.append(curve.standardName());
                groups.append(curve.standardName());
                chartAnalytes.append(id);
            }
        }
    }
    writeChartGrid(book, sheet, c + 2, 0, curveNames, groups, chartAnalytes, true);
}

int AbstractExperimentExcelReportWriter::curveDataChartCount(bool allCurvesPerAnalyte) const
{
    // This has to match the number of entries writeCurveDataSheet lists, since each of them
    // advances the progress once: two curves and three analytes make 6 steps, or 3 with one chart
    // per analyte.
    const int analytes = m_test->analytes()->count();
    return allCurvesPerAnalyte ? analytes : analytes * int(m_experiment.curves().size());
}

void AbstractExperimentExcelReportWriter::writeSummarySheet(
    XlWorkbook* book, XlFormat* header, const QStringList& otherColumns)
{
    XlWorksheet* summary = addSheet(book, QStringLiteral("Summary"));
    // A refused sheet needs no check here, because writeModel skips a null sheet and the models
    // are still deleted.
    const int a = writeTestInfo(book, summary, 0, header);
    ReportTableOptions options;
    options.setColumns(QStringList { QStringLiteral("Plate"), QStringLiteral("Group"),
                           QStringLiteral("Well ID"), QStringLiteral("Sample ID") }
        + otherColumns);
    options.setSortColumn(QStringLiteral("Well ID"));
    // The extra row leaves a blank line: after six rows of information a is 6 and the table header
    // goes into row 7.
    writeTable(m_reporter->resultSummaryModel(options), book, summary, a + 1, header);
}

void AbstractExperimentExcelReportWriter::writeAnalytesSheet(XlWorkbook* book, XlFormat* header)
{
    XlWorksheet* sheet = addSheet(book, QStringLiteral("Analytes"));
    const int a = writeTestInfo(book, sheet, 0, header);
    writeTable(m_reporter->analytesModel(QString()), book, sheet, a + 1, header);
}

ReportTableOptions AbstractExperimentExcelReportWriter::layoutOptions(
    const QStringList& columns, const QString& sortColumn, Qt::SortOrder order)
{
    ReportTableOptions options;
    options.setColumns(columns);
    options.setSortColumn(sortColumn);
    options.setSortOrder(order);
    return options;
}

QString AbstractExperimentExcelReportWriter::controlCurveName() const
{
    // The lookup goes to the test and not to the copy in m_experiment, so the name can differ from
    // the curves listed by writeCurveDataSheet if the test changed since construction.
    const CExperimentData* experiment = m_test->experiments()->byId(m_experimentId);
    if (!experiment || experiment->curves().isEmpty())
        return QString();
    return experiment->curves().first().standardName();
}
