/*
 * Writes a first sheet with the test information and analytes, then one sheet per name in
 * CurvePotencyFigures::names(), and last the curve data. Each figure sheet names the control curve
 * in its first row and holds the potency table filtered to that figure. The figure names serve as
 * sheet name and row filter alike, so the sheets follow that list and its order. A stop reported
 * by the progress counter ends the writing before the next sheet.
 */
#include "MultiAnalytePotencyExcelReporter.h"

#include "AnalyteFilterProxyModel.h"
#include "CurvePotencyFigures.h"
#include "ExperimentReporter.h"
#include "ReportTableOptions.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"

#include <memory>

MultiAnalytePotencyExcelReporter::MultiAnalytePotencyExcelReporter(
    int experimentId, QSharedPointer<CTest> test, QObject* parent)
    : AbstractExperimentExcelReportWriter(experimentId, std::move(test), parent)
{
}

MultiAnalytePotencyExcelReporter::~MultiAnalytePotencyExcelReporter() = default;

bool MultiAnalytePotencyExcelReporter::write(
    const QUrl& file, const QStringList& columns, const QString& sortColumn, Qt::SortOrder order)
{
    return writeWorkbook(file, [&](XlWorkbook* book, XlFormat* header) {
        XlWorksheet* info = addSheet(book, QStringLiteral("Test Info"));
        const int a = writeTestInfo(book, info, 0, header);
        writeTable(m_reporter->analytesModel(QString()), book, info, a + 1, header);

        const QStringList statistics = CurvePotencyFigures::names();
        m_progress.start(int(statistics.size()) + curveDataChartCount(true));
        for (const QString& statistic : statistics) {
            XlWorksheet* sheet = addSheet(book, statistic);
            if (sheet) {
                sheet->writeStr(0, 0, QStringLiteral("Control Curve:"));
                sheet->writeStr(0, 1, controlCurveName());
            }
            // The options are built anew for each figure, so nothing set for one sheet carries
            // over to the next.
            ReportTableOptions options = layoutOptions(columns, sortColumn, order);
            options.setRowFilter(statistic);
            std::unique_ptr<QAbstractItemModel> table(m_reporter->multiAnalytePotencyModel(options));
            // The model is held by the unique_ptr while its rows are counted; release then gives
            // it up to writeTable. An empty model is deleted here instead, and the sheet keeps
            // just its control curve line. The table starts at row 2, which leaves row 1 blank
            // below that line.
            if (table->rowCount() > 0)
                writeTable(table.release(), book, sheet, 2, header);
            if (!m_progress.advance())
                return;
        }
        writeCurveDataSheet(book, header, true);
    });
}
