/*
 * Writes a summary sheet for the chosen analytes and then one sheet per analyte, each stacked from
 * the test information down to a grid of charts. The row returned by one block places the next,
 * and the experiment's curves are read once and used for every analyte.
 */
#include "SingleAnalyteExcelReportWriter.h"

#include "CAnalytes.h"
#include "CTest.h"
#include "ExperimentReporter.h"
#include "ReportTableOptions.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"

#include <QSortFilterProxyModel>
#include <QStandardItemModel>

SingleAnalyteExcelReportWriter::SingleAnalyteExcelReportWriter(
    int experimentId, QSharedPointer<CTest> test, QObject* parent)
    : AbstractExperimentExcelReportWriter(experimentId, std::move(test), parent)
{
}

SingleAnalyteExcelReportWriter::~SingleAnalyteExcelReportWriter() = default;

bool SingleAnalyteExcelReportWriter::write(
    const QUrl& file, const QStringList& columns, const QString& sortColumn, Qt::SortOrder order)
{
    return writeWorkbook(file, [&](XlWorkbook* book, XlFormat* header) {
        writeSummarySheet(book, header, m_analytes);

        CAnalytes* analytes = m_test->analytes();
        const QList<int> ids = m_reporter->analyteIds(m_analytes);
        m_progress.start(int(ids.size()));
        const QList<ExperimentCurve> curves = m_experiment.curves();
        for (int analyteId : ids) {
            const QString name = analytes->byId(analyteId)->name();
            XlWorksheet* sheet = addSheet(book, name);
            const int info = writeTestInfo(book, sheet, 0, header);
            const int b = writeTable(m_reporter->analytesModel(name), book, sheet, info + 1, header);

            ReportTableOptions options = layoutOptions(columns, sortColumn, order);
            options.setAnalyte(name);
            // The one options object is shared by the blocks: each call sets its group type before
            // asking for the model, so the analyte, columns and sort stay the same for all of
            // them.
            const int curvesRow = writeResultBlocks(book, sheet, b, header, [&](int groupType) {
                options.setGroupType(groupType);
                return m_reporter->singleAnalyteResultsModel(options, true, false);
            });
            const int c = writeTitledBlock(book, sheet, curvesRow, header, QStringLiteral("Curves"),
                m_reporter->curveSummaryModel(analyteId, QString(), true));
            if (sheet)
                sheet->writeStr(c, 0, QString());

            // One chart per paired sample group of each curve, or the curve alone.
            QStringList curveNames;
            // Entry i of both lists describes chart i. Curve A paired with G1 and G2 and an
            // unpaired curve B give the names A, A, B and the groups G1, G2 and an empty text.
            QStringList groups;
            for (const ExperimentCurve& curve : curves) {
                const QStringList paired = curve.sampleGroups();
                for (const QString& group : paired.isEmpty() ? QStringList { QString() } : paired) {
                    curveNames.append(curve.standardName());
                    groups.append(group);
                }
            }
            // The round brackets matter: they make a list as long as the names, filled with this
            // analyte's id, where braces would make a list of two numbers.
            writeChartGrid(
                book, sheet, c + 1, 0, curveNames, groups, QList<int>(curveNames.size(), analyteId));
            if (!m_progress.advance())
                return;
        }
    });
}
