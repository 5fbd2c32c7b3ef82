/*
 * Copies item models into rows of text fields, gathered in a QtCSV::StringData that goes to the
 * CSV writer in a single call at the end. A derived report appends its titles and tables in the
 * order they should appear and then calls writeData; the steps before that do not touch the
 * device. Text is neutralized as it enters the rows, so the final write deals only with separators
 * and quotes.
 */
#include "CTestCsvReportWriter.h"

#include "CTest.h"
#include "CsvStringData.h"
#include "CsvWriter.h"
#include "NumberFormatter.h"
#include "ReportCellText.h"

#include <QAbstractItemModel>
#include <QIODevice>
#include <QLocale>

CTestCsvReportWriter::CTestCsvReportWriter(
    QSharedPointer<CTest> test, bool singleAnalyte, const QChar& separator)
    : m_test(std::move(test))
    , m_separator(separator)
    , m_singleAnalyte(singleAnalyte)
{
}

CTestCsvReportWriter::~CTestCsvReportWriter() = default;

QChar CTestCsvReportWriter::csvSeparator(const QLocale& locale)
{
    // Where 1,5 is a decimal number, ';' keeps it in one field without quotes.
    return locale.decimalPoint() == QLatin1String(",") ? QLatin1Char(';') : QLatin1Char(',');
}

void CTestCsvReportWriter::writeModel(
    QtCSV::StringData& data, QAbstractItemModel* model, Qt::Orientation orientation, bool headers)
{
    // A null model adds nothing, not even a header row.
    if (!model)
        return;
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    if (headers && orientation == Qt::Horizontal) {
        QStringList header;
        header.reserve(columns);
        for (int c = 0; c < columns; ++c)
            header.append(
                QtCSV::Writer::neutralized(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
        data.addRow(header);
    }
    for (int r = 0; r < rows; ++r) {
        QStringList fields;
        // One more than the columns, for the row label that vertical headers put in front.
        fields.reserve(columns + 1);
        if (headers && orientation == Qt::Vertical)
            fields.append(
                QtCSV::Writer::neutralized(model->headerData(r, Qt::Vertical, Qt::DisplayRole).toString()));
        for (int c = 0; c < columns; ++c)
            fields.append(cellText(model->index(r, c)));
        data.addRow(fields);
    }
}

QString CTestCsvReportWriter::cellText(const QModelIndex& index) const
{
    const ReportCellText::Field field = ReportCellText::of(index, m_test->numberFormatter());
    // A figure such as -1.5 must stay a number, so it skips the guard that its leading minus could
    // trigger.
    return field.figure ? field.text : QtCSV::Writer::neutralized(field.text);
}

void CTestCsvReportWriter::addTitle(QtCSV::StringData& data, const QString& title)
{
    data.addRow(QtCSV::Writer::neutralized(title));
}

bool CTestCsvReportWriter::writeData(QIODevice* device, const QtCSV::StringData& data) const
{
    if (!device)
        return false;
    const bool comma = m_separator == QLatin1Char(',');
    return QtCSV::Writer::write(*device, data, QString(m_separator), QStringLiteral("\""), {}, {},
        QStringConverter::Utf8, comma ? QtCSV::Writer::Quoting::All : QtCSV::Writer::Quoting::WhenNeeded);
}
