/*
 * Builds a workbook by running a fixed sequence of sheets inside the callback given to
 * writeWorkbook: summary, statistic sheets, curve data, analytes, excluded wells. One column
 * layout is made from the caller's columns and sorting, and each statistic sheet works on its own
 * copy of it, changing the row filter and the kind of rows. The progress counter is shared by the
 * statistic loop and the curve sheet, and a stop makes the callback return before the next sheet
 * is begun.
 */
#include "MultiAnalyteExcelReportWriter.h"

#include "CTest.h"
#include "ExperimentReporter.h"
#include "ReportTableOptions.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"

#include <QSortFilterProxyModel>
#include <QStandardItemModel>

MultiAnalyteExcelReportWriter::MultiAnalyteExcelReportWriter(
    int experimentId, QSharedPointer<CTest> test, QObject* parent)
    : AbstractExperimentExcelReportWriter(experimentId, std::move(test), parent)
{
}

MultiAnalyteExcelReportWriter::~MultiAnalyteExcelReportWriter() = default;

QStringList MultiAnalyteExcelReportWriter::summaryColumns(const QStringList& columns)
{
    // These four are placed in front even when the caller did not ask for them, and are skipped
    // when met again. {"Group", "Result", "Plate"} becomes {"Plate", "Group", "Well ID", "Sample
    // ID", "Result"}.
    const QStringList first { QStringLiteral("Plate"), QStringLiteral("Group"), QStringLiteral("Well ID"),
        QStringLiteral("Sample ID") };
    QStringList result = first;
    for (const QString& column : columns) {
        if (!first.contains(column))
            result.append(column);
    }
    return result;
}

QList<QPair<QString, QString>> MultiAnalyteExcelReportWriter::statisticSheets(const QString& label)
{
    // An empty second string means that the sheet's own name is the row filter. With the label
    // "Signal", the sheet "Avg. Signal" filters on "Signal".
    const QString avg = QStringLiteral("Avg. ");
    return { { QStringLiteral("Expected"), QString() }, { label, QString() }, { avg + label, label },
        { label + QStringLiteral(" CV"), QString() }, { label + QStringLiteral(" SD"), QString() },
        { QStringLiteral("Result"), QString() }, { avg + QStringLiteral("Result"), QStringLiteral("Result") },
        { QStringLiteral("Recovery"), QString() },
        { avg + QStringLiteral("Recovery"), QStringLiteral("Recovery") },
        { QStringLiteral("Result CV"), QString() }, { QStringLiteral("Result SD"), QString() },
        { QStringLiteral("Messages"), QStringLiteral("Result") } };
}

bool MultiAnalyteExcelReportWriter::write(
    const QUrl& file, const QStringList& columns, const QString& sortColumn, Qt::SortOrder order)
{
    return writeWorkbook(file, [&](XlWorkbook* book, XlFormat* header) {
        // mid(4) drops the four leading columns again, so the summary sheet is handed just the
        // remaining ones in their order. The 4 must match the length of the fixed list in
        // summaryColumns.
        writeSummarySheet(book, header, summaryColumns(columns).mid(4));

        const ReportTableOptions layout = layoutOptions(columns, sortColumn, order);
        const QList<QPair<QString, QString>> sheets = statisticSheets(m_test->responseLabel());
        // The total has to be set before the first advance: one step per statistic sheet plus the
        // number of charts of the curve sheet.
        m_progress.start(int(sheets.size()) + curveDataChartCount(false));
        for (const auto& sheet : sheets) {
            writeStatisticSheet(book, header, sheet.first, sheet.second, layout);
            if (!m_progress.advance())
                return;
        }

        writeCurveDataSheet(book, header, false);
        // A stop during the curve sheet is seen here, before the analytes and excluded wells are
        // begun.
        if (m_progress.isStopped())
            return;
        writeAnalytesSheet(book, header);

        XlWorksheet* excluded = addSheet(book, QStringLiteral("Excluded Wells"));
        const int info = writeTestInfo(book, excluded, 0, header);
        writeTable(m_reporter->excludedWellsModel(), book, excluded, info + 1, header);
    });
}

void MultiAnalyteExcelReportWriter::writeStatisticSheet(XlWorkbook* book, XlFormat* header,
    const QString& statistic, const QString& rowFilter, const ReportTableOptions& layout)
{
    XlWorksheet* sheet = addSheet(book, statistic);
    const int a = writeTestInfo(book, sheet, 0, header);
    if (sheet) {
        sheet->writeStr(a + 1, 0, QStringLiteral("Value"), header);
        sheet->writeStr(a + 1, 1, statistic);
    }
    // The copy keeps the filter and row kind of this statistic from reaching the next sheet, as
    // all sheets start from the same layout.
    ReportTableOptions options = layout;
    options.setRowFilter(rowFilter.isEmpty() ? statistic : rowFilter);
    const QString label = m_test->responseLabel();
    const bool messages = statistic == QLatin1String("Messages");
    // The response, "Result", "Recovery" and "Messages" sheets include the replicates; the others,
    // such as "Avg. Result" or "Result CV", include the group rows instead. The test is on the
    // sheet's name, not the filter, since "Result" and "Avg. Result" share one filter.
    const bool wellRows = statistic == label || statistic == QLatin1String("Result")
        || statistic == QLatin1String("Recovery") || messages;
    options.setIncludeReplicates(wellRows);
    options.setIncludeGroupRows(!wellRows);
    // The callback reuses the same options and replaces the group type on each call, so the filter
    // and row kind set above hold for every block.
    writeResultBlocks(book, sheet, a + 2, header, [&](int groupType) {
        options.setGroupType(groupType);
        return m_reporter->multiAnalyteResultsModel(options, messages);
    });
}
