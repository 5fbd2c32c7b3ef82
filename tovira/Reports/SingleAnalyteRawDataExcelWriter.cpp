/*
 * Writes one sheet per chosen analyte, stacking three models below each other by the row that each
 * write returns. One raw-data table and one reporter serve all sheets, so the column choice and
 * the sort are set once.
 */
#include "SingleAnalyteRawDataExcelWriter.h"

#include "FileReporter.h"
#include "RawDataReportTable.h"

#include <QStandardItemModel>

#include <memory>

SingleAnalyteRawDataExcelWriter::SingleAnalyteRawDataExcelWriter(QSharedPointer<CTest> test, QObject* parent)
    : AbstractExcelReportWriter(std::move(test), parent)
{
}

bool SingleAnalyteRawDataExcelWriter::write(
    const QUrl& file, const QStringList& columns, const QString& sortColumn, Qt::SortOrder order)
{
    if (m_analytes.isEmpty()) {
        m_lastError = QStringLiteral("No analyte to report");
        return false;
    }
    RawDataReportTable table(m_test, true);
    table.setColumns(columns, sortColumn, order);
    FileReporter reporter(m_test);
    return writeWorkbook(file, [&](XlWorkbook* book, XlFormat* header) {
        for (const QString& analyte : m_analytes) {
            XlWorksheet* sheet = addSheet(book, analyte);
            // The models from the reporter belong to this loop and are deleted at the end of each
            // round.
            std::unique_ptr<QAbstractItemModel> info(reporter.testInfoModel());
            int row = writeModel(info.get(), book, sheet, 0, header, Qt::Vertical);
            std::unique_ptr<QAbstractItemModel> analyteRow(reporter.analytesModel(analyte));
            row = writeModel(analyteRow.get(), book, sheet, row, header, Qt::Horizontal);
            // The pointer returned by rows() is a temporary that lives until writeModel() has
            // returned, so get() stays valid for the call.
            writeModel(table.rows(analyte).get(), book, sheet, row, header, Qt::Horizontal);
        }
    });
}
