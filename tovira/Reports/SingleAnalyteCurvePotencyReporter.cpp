/*
 * Writes a workbook with a test-information sheet and then one sheet per analyte id found for the
 * chosen names. An analyte sheet is filled from top to bottom: each table returns a row from which
 * the start of the next block is worked out, so the blocks depend on their order.
 */
#include "SingleAnalyteCurvePotencyReporter.h"

#include "AnalyteFilterProxyModel.h"
#include "CAnalytes.h"
#include "CTest.h"
#include "ExperimentReporter.h"
#include "ReportTableOptions.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"

#include <QSortFilterProxyModel>

SingleAnalyteCurvePotencyReporter::SingleAnalyteCurvePotencyReporter(
    int experimentId, QSharedPointer<CTest> test, QObject* parent)
    : AbstractExperimentExcelReportWriter(experimentId, std::move(test), parent)
{
}

SingleAnalyteCurvePotencyReporter::~SingleAnalyteCurvePotencyReporter() = default;

bool SingleAnalyteCurvePotencyReporter::write(
    const QUrl& file, const QStringList& columns, const QString& sortColumn, Qt::SortOrder order)
{
    return writeWorkbook(file, [&](XlWorkbook* book, XlFormat* header) {
        writeTestInfo(book, addSheet(book, QStringLiteral("Test Info")), 0, header);

        CAnalytes* analytes = m_test->analytes();
        const QList<int> ids = m_reporter->analyteIds(m_analytes);
        m_progress.start(int(ids.size()));
        for (int analyteId : ids) {
            const QString name = analytes->byId(analyteId)->name();
            XlWorksheet* sheet = addSheet(book, name);
            const int a = writeTestInfo(book, sheet, 0, header);
            const int b = writeTable(m_reporter->analytesModel(name), book, sheet, a + 1, header);
            // A null sheet skips just the direct cell writes; the helpers are still called, since
            // their row numbers are needed further down.
            if (sheet) {
                sheet->writeStr(b + 1, 0, QStringLiteral("Control Curve:"));
                sheet->writeStr(b + 1, 1, controlCurveName());
            }
            // Made anew for each analyte, so no setting of one analyte reaches the next.
            ReportTableOptions options = layoutOptions(columns, sortColumn, order);
            options.setAnalyte(name);
            const int c
                = writeTable(m_reporter->singleAnalytePotencyModel(options), book, sheet, b + 3, header);
            const int d = writeTable(
                m_reporter->curveSummaryModel(analyteId, QString(), true), book, sheet, c + 1, header);
            if (sheet)
                sheet->writeStr(d, 0, QString());
            writeChartPicture(book, sheet, d + 1, 0, QString(), QString(), analyteId);
            // A false result ends the whole callback, and the analytes after this one get no
            // sheet.
            if (!m_progress.advance())
                return;
        }
    });
}
