/*
 * Writes the raw data of a test with one sheet per signal name, followed by a sheet of analytes. A
 * single RawDataReportTable, given the columns and sorting before writing starts, supplies the
 * rows for every signal, while a FileReporter supplies the test information that heads each sheet.
 * The row returned by one writeModel call decides where the next part of the same sheet goes.
 */
#include "MultiAnalyteRawDataExcelReportWriter.h"

#include "CTest.h"
#include "FileReporter.h"
#include "RawDataReportTable.h"
#include "XlWorksheet.h"

#include <QStandardItemModel>

#include <memory>

MultiAnalyteRawDataExcelReportWriter::MultiAnalyteRawDataExcelReportWriter(
    QSharedPointer<CTest> test, QObject* parent)
    : AbstractExcelReportWriter(std::move(test), parent)
{
}

bool MultiAnalyteRawDataExcelReportWriter::write(
    const QUrl& file, const QStringList& columns, const QString& sortColumn, Qt::SortOrder order)
{
    RawDataReportTable table(m_test, false);
    table.setColumns(columns, sortColumn, order);
    FileReporter reporter(m_test);
    return writeWorkbook(file, [&](XlWorkbook* book, XlFormat* header) {
        for (const QString& name : m_test->rawSignalNames()) {
            XlWorksheet* sheet = addSheet(book, name);
            // testInfoModel returns a new model that belongs to the caller, so each sheet makes
            // its own and the unique_ptr deletes it at the end of the pass.
            std::unique_ptr<QAbstractItemModel> info(reporter.testInfoModel());
            const int row = writeModel(info.get(), book, sheet, 0, header, Qt::Vertical);
            if (sheet) {
                sheet->writeStr(row, 0, QStringLiteral("Value:"), header);
                sheet->writeStr(row, 1, name);
            }
            // The model returned by rows lives until the end of this statement, long enough for
            // the call. Starting at row + 2 leaves one blank row below the "Value:" line.
            writeModel(table.rows(name).get(), book, sheet, row + 2, header, Qt::Horizontal);
        }
        XlWorksheet* sheet = addSheet(book, QStringLiteral("Analytes"));
        std::unique_ptr<QAbstractItemModel> info(reporter.testInfoModel());
        const int row = writeModel(info.get(), book, sheet, 0, header, Qt::Vertical);
        std::unique_ptr<QAbstractItemModel> analytes(reporter.analytesModel(QString()));
        writeModel(analytes.get(), book, sheet, row, header, Qt::Horizontal);
    });
}
