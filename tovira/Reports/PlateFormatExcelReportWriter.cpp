/*
 * Lays out values as plate grids, one sheet per kind of value, with the blocks of a sheet stacked
 * downwards by analyte, plate and quadrant. A running row number links the blocks: each one starts
 * where the one before ended. The columns and sorting passed to write are not used. Progress
 * advances once per analyte on each kind's sheet, and a stop leaves the analyte loop first and
 * then the callback in write, before the curves or analytes are begun.
 */
#include "PlateFormatExcelReportWriter.h"

#include "CAnalytes.h"
#include "CPlates.h"
#include "CTest.h"
#include "ExperimentReporter.h"
#include "ReportTableOptions.h"
#include "XlWorkbook.h"
#include "XlWorksheet.h"

#include <QStandardItemModel>

PlateFormatExcelReportWriter::PlateFormatExcelReportWriter(
    int experimentId, QSharedPointer<CTest> test, QObject* parent)
    : AbstractExperimentExcelReportWriter(experimentId, std::move(test), parent)
{
}

PlateFormatExcelReportWriter::~PlateFormatExcelReportWriter() = default;

bool PlateFormatExcelReportWriter::write(const QUrl& file, const QStringList&, const QString&, Qt::SortOrder)
{
    return writeWorkbook(file, [&](XlWorkbook* book, XlFormat* header) {
        const QStringList kinds { QStringLiteral("Expected"), QStringLiteral("Result"),
            m_test->responseLabel(), QStringLiteral("Recovery") };
        // With 4 kinds and 3 analytes the grids account for 12 steps, to which the charts of the
        // curve sheet are added. This must agree with the one advance per analyte in
        // writeKindSheet.
        m_progress.start(int(kinds.size()) * m_test->analytes()->count() + curveDataChartCount(false));
        for (const QString& kind : kinds) {
            writeKindSheet(book, header, kind);
            // writeKindSheet returns nothing, so a stop within it has to be read from the progress
            // counter.
            if (m_progress.isStopped())
                return;
        }
        writeCurveDataSheet(book, header, false);
        if (m_progress.isStopped())
            return;
        writeAnalytesSheet(book, header);
    });
}

void PlateFormatExcelReportWriter::writeKindSheet(XlWorkbook* book, XlFormat* header, const QString& kind)
{
    XlWorksheet* sheet = addSheet(book, kind);
    int h = writeTestInfo(book, sheet, 0, header);
    const QStringList analyteNames = m_test->analytes()->names();
    // A test without analytes still gets the sheet with its test information, but no grids.
    if (!sheet || analyteNames.isEmpty())
        return;
    ++h;
    // One options object serves the whole sheet: each loop level replaces its own part, and the
    // row filter stays. The standard name is set just for the kinds that are written per curve.
    ReportTableOptions options;
    options.setRowFilter(kind);
    const bool perCurve = kind == QLatin1String("Result") || kind == QLatin1String("Recovery");
    const QList<ExperimentCurve> curves = m_experiment.curves();
    CPlates* plates = m_test->plates();
    for (const QString& analyte : analyteNames) {
        options.setAnalyte(analyte);
        for (int p = 0; p < plates->count(); ++p) {
            const CPlateData* plate = plates->at(p);
            options.setPlateName(plate->name());
            // A 384-well plate is split into quadrants 1 to 4. Any other size is written once with
            // quadrant 0, which means no quadrant line here and is passed on to the model as 0.
            const QList<int> quadrants
                = plate->plateSize() == CPlateData::Plate384 ? QList<int> { 1, 2, 3, 4 } : QList<int> { 0 };
            for (int quadrant : quadrants) {
                sheet->writeStr(h, 0, QStringLiteral("Value"), header);
                sheet->writeStr(h, 1, kind);
                sheet->writeStr(h + 1, 0, QStringLiteral("Analyte"), header);
                sheet->writeStr(h + 1, 1, analyte);
                sheet->writeStr(h + 2, 0, QStringLiteral("Plate"), header);
                sheet->writeStr(h + 2, 1, plate->name());
                // f is the next row to write within the block. With h = 10 the three labels take
                // rows 10 to 12 and f is 13; a quadrant line then takes row 13 and moves f to 14.
                int f = h + 3;
                if (quadrant > 0) {
                    sheet->writeStr(f, 0, QStringLiteral("Quadrant"), header);
                    sheet->writeStr(f, 1, plate->quadrantName(CWellLocation::LocationType(quadrant)));
                    f = h + 4;
                }
                if (perCurve) {
                    // Results and recoveries are repeated for each curve: a line naming the
                    // standard, the grid one row below it, then f is set one past the row that
                    // writeTable returns. An experiment without curves leaves just the labels.
                    for (const ExperimentCurve& curve : curves) {
                        options.setStandardName(curve.standardName());
                        sheet->writeStr(f, 0, QStringLiteral("Standard"), header);
                        sheet->writeStr(f, 1, curve.standardName());
                        f = writeTable(
                                m_reporter->plateLayoutModel(options, quadrant), book, sheet, f + 1, header)
                            + 1;
                    }
                } else {
                    f = writeTable(m_reporter->plateLayoutModel(options, quadrant), book, sheet, f, header)
                        + 1;
                }
                // The next quadrant, plate or analyte continues from here. Without this step it
                // would overwrite the block just written.
                h = f;
            }
        }
        if (!m_progress.advance())
            return;
    }
}
