/*
 * Collects the whole report in memory as rows of one QtCSV::StringData and hands it to the device
 * in a single writeData call at the end. One RawDataReportTable serves all the raw-data blocks:
 * its columns and sort are set once, then each block asks it for the rows of one name.
 */
#include "RawDataCsvReportWriter.h"

#include "CAnalyteData.h"
#include "CAnalytes.h"
#include "CTest.h"
#include "CsvStringData.h"
#include "FileReporter.h"
#include "RawDataReportTable.h"

#include <QStandardItemModel>

#include <memory>

RawDataCsvReportWriter::RawDataCsvReportWriter(
    QSharedPointer<CTest> test, bool singleAnalyte, const QChar& separator)
    : CTestCsvReportWriter(std::move(test), singleAnalyte, separator)
{
}

bool RawDataCsvReportWriter::write(QIODevice* device)
{
    FileReporter reporter(m_test);
    QtCSV::StringData data;
    // The reporter returns a plain pointer, which is owned here so that the model is freed on
    // return.
    std::unique_ptr<QAbstractItemModel> info(reporter.testInfoModel());
    writeModel(data, info.get(), Qt::Vertical, true);

    RawDataReportTable table(m_test, m_singleAnalyte);
    // Must come before the first rows call: the table starts without columns, so its blocks would
    // have no cells.
    table.setColumns(m_columns, m_sortColumn, Qt::SortOrder(m_sortOrder));
    if (m_singleAnalyte) {
        CAnalytes* analytes = m_test->analytes();
        for (int id : analytes->ids()) {
            const QString name = analytes->byId(id)->name();
            data.addEmptyRow();
            std::unique_ptr<QAbstractItemModel> analyte(reporter.analytesModel(name));
            writeModel(data, analyte.get(), Qt::Horizontal, true);
            data.addEmptyRow();
            // The model returned by rows is a temporary that lives until the end of this
            // statement, long enough for writeModel to read it.
            writeModel(data, table.rows(name).get(), Qt::Horizontal, true);
        }
    } else {
        for (const QString& name : m_test->rawSignalNames()) {
            data.addEmptyRow();
            addTitle(data, QStringLiteral("Value: ") + name);
            data.addEmptyRow();
            writeModel(data, table.rows(name).get(), Qt::Horizontal, true);
        }
        data.addEmptyRow();
        std::unique_ptr<QAbstractItemModel> analytes(reporter.analytesModel(QString()));
        writeModel(data, analytes.get(), Qt::Horizontal, true);
    }
    return writeData(device, data);
}
