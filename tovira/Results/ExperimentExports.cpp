/*
 * Exports an experiment's results and curve plot, driven by one table of entries that holds
 * captions, file type, place, availability and the function to call. run first asks for the report
 * choices if the entry names a kind, then calls that function. The report exports share one path:
 * ask for a target, stop if there is none, set up a writer, write behind a progress display, and
 * pass the outcome to finish unless the user cancelled. The plot exports draw the chart view
 * directly, without choices or progress.
 */
#include "ExperimentExports.h"

#include "CExperiments.h"
#include "CFinalReportWriter.h"
#include "CTest.h"
#include "CTestCsvReportWriter.h"
#include "CUserConfigurationFile.h"
#include "ChartImageRenderer.h"
#include "CurvePlotPicture.h"
#include "ExperimentCsvReportWriter.h"
#include "ExportProgress.h"
#include "MultiAnalyteExcelReportWriter.h"
#include "MultiAnalytePotencyExcelReporter.h"
#include "PlateFormatExcelReportWriter.h"
#include "ReportColumnLayout.h"
#include "ReportFileExport.h"
#include "SingleAnalyteCurvePotencyReporter.h"
#include "SingleAnalyteExcelReportWriter.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGraphicsView>
#include <QPainter>
#include <QPixmap>
#include <QSvgGenerator>

#include <memory>

namespace {

// The context must equal the one in the table's QT_TRANSLATE_NOOP marks; under another context the
// lookup fails and the source text comes back.
QString tr(const char* text)
{
    return QCoreApplication::translate("AnalyzeExperimentWidget", text);
}

// A wait cursor while a report is written on the GUI thread.
class BusyCursor
{
public:
    // Override cursors form a stack, so each set needs exactly one restore; the destructor
    // supplies it on every way out of the scope.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore twice for a single set.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Holds the columns and the sort key by title, as the writers take them. layoutOf fills the fields
// by position, so their order matters.
struct Layout
{
    QStringList columns;
    QString sortColumn;
    Qt::SortOrder order = Qt::AscendingOrder;
};

Layout layoutOf(QHeaderView* header, int defaultSortColumn, bool asDisplayed)
{
    ReportColumnLayout layout(header);
    // Set before the sort column is queried, so that the default is known by then.
    layout.setDefaultSortColumn(defaultSortColumn);
    return { layout.columnTitles(asDisplayed), layout.sortColumnTitle(asDisplayed),
        layout.sortOrder(asDisplayed) };
}

// Runs a report's writer behind the progress of the target file; a cancelled write fails and says
// so through cancelled.
bool writeWithProgress(const QUrl& target, QWidget* page, ReportProgress& steps, bool* cancelled,
    const std::function<bool()>& write)
{
    // Shows the target's name, also when the writer works on a different path.
    ExportProgress progress(target.fileName(), page);
    steps.setObserver(progress.observer());
    const bool written = write();
    // The writer outlives progress, so the observer is taken off before progress goes out of scope
    // and leaves a dangling callback.
    steps.setObserver({});
    *cancelled = progress.wasCancelled();
    // A writer may return true although the user cancelled; the result is still false, and the
    // caller tells a cancel from a failure by the flag.
    return written && !*cancelled;
}

} // namespace

ExperimentExports::ExperimentExports(int experimentId, QSharedPointer<CTest> test, QWidget* page)
    : m_experimentId(experimentId)
    , m_test(std::move(test))
    , m_page(page)
{
}

// Built on the first call and shared by all instances, which is why the functions capture nothing
// and receive the exporter as an argument. Captions are stored untranslated and looked up when
// asked for, so they follow the language in use. A null tool tip or filter gives an empty text,
// and a null choices kind makes run skip the question.
const QList<ExperimentExports::Entry>& ExperimentExports::entries()
{
    static const QList<Entry> table {
        { "actionExport_to_TXT", QT_TRANSLATE_NOOP("AnalyzeExperimentWidget", "Export to TXT"), nullptr,
            ":/resources/TXT-48.png", ".txt",
            QT_TRANSLATE_NOOP("AnalyzeExperimentWidget", "Text File (*.txt)"), "Text", ToolBar | ExportMenu,
            AnyExperiment, WithCurves,
            [](ExperimentExports& exports, const Entry& entry, const Request& request) {
                exports.saveTextFile(entry, request, QLatin1Char('\t'));
            } },
        { "actionExport_to_CSV", QT_TRANSLATE_NOOP("AnalyzeExperimentWidget", "Export to CSV"), nullptr,
            ":/resources/CSV-48.png", ".csv",
            QT_TRANSLATE_NOOP("AnalyzeExperimentWidget", "CSV (Comma delimited) (*.csv)"), "Text",
            ToolBar | ExportMenu, AnyExperiment, WithCurves,
            [](ExperimentExports& exports, const Entry& entry, const Request& request) {
                // The separator depends on the request's locale, unlike the fixed tab of the text
                // export.
                exports.saveTextFile(entry, request, CTestCsvReportWriter::csvSeparator(request.locale));
            } },
        { "actionExport_to_Excel", QT_TRANSLATE_NOOP("AnalyzeExperimentWidget", "Export to Excel"), nullptr,
            ":/resources/icons8-microsoft-excel-48.png", ".xlsx",
            QT_TRANSLATE_NOOP("AnalyzeExperimentWidget", "Excel Workbook Files (*.xlsx)"), "Excel",
            ToolBar | ExportMenu, AnyExperiment, WithCurves,
            [](ExperimentExports& exports, const Entry& entry, const Request& request) {
                exports.exportExcel(entry, request);
            } },
        { "actionExport_to_Plate_Formatted_File",
            QT_TRANSLATE_NOOP("AnalyzeExperimentWidget", "Export to Plate Formatted File"),
            QT_TRANSLATE_NOOP(
                "AnalyzeExperimentWidget", "Export as a plate formatted (96 or 384 well) Excel file"),
            ":/resources/icons8-microsoft-excel-48.png", ".xlsx",
            QT_TRANSLATE_NOOP("AnalyzeExperimentWidget", "Excel Workbook Files (*.xlsx)"), nullptr,
            ExportMenu, QuantitativeOnly, Always,
            [](ExperimentExports& exports, const Entry& entry, const Request&) {
                // The request is not used: this report takes neither choices nor the table's
                // layout.
                exports.exportPlateFormatted(entry);
            } },
        // The PDF report asks for its analytes itself.
        { "actionExport_to_PDF", QT_TRANSLATE_NOOP("AnalyzeExperimentWidget", "Export to PDF"), nullptr,
            ":/resources/PDF 2-48.png", ".pdf",
            QT_TRANSLATE_NOOP("AnalyzeExperimentWidget", "PDF files (*.pdf)"), nullptr, ToolBar | ExportMenu,
            QuantitativeOnly, WithCurves,
            [](ExperimentExports& exports, const Entry& entry, const Request&) {
                exports.exportPdf(entry);
            } },
        { "actionCopy_Curve_Plot", QT_TRANSLATE_NOOP("AnalyzeExperimentWidget", "Copy Curve Plot"), nullptr,
            nullptr, nullptr, nullptr, nullptr, ChartMenu, AnyExperiment, Always,
            [](ExperimentExports&, const Entry&, const Request& request) {
                ExperimentExports::copyCurvePlot(request.chartView);
            } },
        { "actionSave_Curve_Plot", QT_TRANSLATE_NOOP("AnalyzeExperimentWidget", "Save Curve Plot as PNG..."),
            QT_TRANSLATE_NOOP("AnalyzeExperimentWidget", "Save the standard curve plot as a PNG file"),
            nullptr, ".png", QT_TRANSLATE_NOOP("AnalyzeExperimentWidget", "PNG files (*.png)"), nullptr,
            ChartMenu, AnyExperiment, Always,
            [](ExperimentExports& exports, const Entry& entry, const Request& request) {
                // Plot files are named after the page, reports after the experiment.
                exports.saveCurvePlotPng(entry, request.chartView, request.pageName);
            } },
        { "actionSave_Curve_Plot_as_SVG",
            QT_TRANSLATE_NOOP("AnalyzeExperimentWidget", "Save Curve Plot as SVG..."), nullptr, nullptr,
            ".svg", QT_TRANSLATE_NOOP("AnalyzeExperimentWidget", "SVG files (*.svg)"), nullptr, ChartMenu,
            AnyExperiment, Always,
            [](ExperimentExports& exports, const Entry& entry, const Request& request) {
                exports.saveCurvePlotSvg(entry, request.chartView, request.pageName);
            } },
    };
    return table;
}

QString ExperimentExports::Entry::label() const
{
    return tr(text);
}

QString ExperimentExports::Entry::toolTipText() const
{
    return toolTip ? tr(toolTip) : QString();
}

QString ExperimentExports::Entry::filterText() const
{
    return filter ? tr(filter) : QString();
}

// Entries not meant for any experiment are refused for relative potency alone; all other types
// pass.
bool ExperimentExports::Entry::isOfferedFor(int experimentType) const
{
    return offered == AnyExperiment || experimentType != CExperimentData::RelativePotency;
}

// The request is taken by value because the answers are stored in it before the entry's function
// sees it.
void ExperimentExports::run(const Entry& entry, Request request)
{
    if (entry.choicesKind) {
        bool cancelled = false;
        request.choices = ReportChoices::ask(
            m_test, m_page, QString::fromLatin1(entry.choicesKind), request.singleAnalyte, &cancelled);
        // Leaving the question ends the export before a target is asked for.
        if (cancelled)
            return;
    }
    entry.run(*this, entry, request);
}

// The extension brings its own dot: stem "Run 1" with ".csv" gives "Run 1.csv".
QString ExperimentExports::fileName(const Entry& entry, const QString& stem)
{
    return stem + QString::fromLatin1(entry.extension);
}

QUrl ExperimentExports::askSaveUrl(ReportFileExport& file, const Entry& entry, const QString& name)
{
    return file.askSaveUrl(name, entry.filterText(), QString::fromLatin1(entry.extension));
}

// Looks the experiment up by id on each call, so no pointer is kept that could outlive it; an
// unknown id gives an empty name.
QString ExperimentExports::experimentName() const
{
    const CExperimentData* experiment = m_test->experiments()->byId(m_experimentId);
    return experiment ? experiment->name() : QString();
}

// An unknown id counts as not relative potency, which also decides the default sort column and the
// Excel writer.
bool ExperimentExports::isRelativePotency() const
{
    const CExperimentData* experiment = m_test->experiments()->byId(m_experimentId);
    return experiment && experiment->type() == CExperimentData::RelativePotency;
}

int ExperimentExports::defaultSortColumn() const
{
    return isRelativePotency() ? 0 : 3;
}

// makeWriter returns a pointer to a writer that has setColumns, setSortColumn, setSortOrder,
// progress and write(QIODevice*). It is called after a target is chosen, so a dismissed file
// dialog creates no writer.
template <class MakeWriter>
void ExperimentExports::saveDeviceReport(const Entry& entry, const Request& request, MakeWriter makeWriter)
{
    ReportFileExport file(m_test, m_page);
    const QUrl target = askSaveUrl(file, entry, fileName(entry, experimentName()));
    if (target.isEmpty())
        return;
    const Layout layout = layoutOf(request.header(), defaultSortColumn(), request.choices.asDisplayed);
    // Starts after the file dialog, which would otherwise show the wait cursor.
    const BusyCursor busy;
    const auto writer = makeWriter();
    writer->setColumns(layout.columns);
    writer->setSortColumn(layout.sortColumn);
    writer->setSortOrder(layout.order);
    // Stays false if the write callback never runs, so finish then gets a failure and not a
    // cancel.
    bool cancelled = false;
    const bool written = file.writeDevice(target, [&](QIODevice* device) {
        return writeWithProgress(
            target, m_page, writer->progress(), &cancelled, [&] { return writer->write(device); });
    });
    // finish hears of success and failure; a cancel ends silently here.
    if (!cancelled)
        file.finish(target, written);
}

// Text and CSV exports differ in the separator alone. The lambda may capture by reference because
// saveDeviceReport calls it before returning.
void ExperimentExports::saveTextFile(const Entry& entry, const Request& request, QChar separator)
{
    saveDeviceReport(entry, request, [&] {
        return std::make_unique<ExperimentCsvReportWriter>(
            m_experimentId, m_test, request.singleAnalyte, separator);
    });
}

void ExperimentExports::exportExcel(const Entry& entry, const Request& request)
{
    const ReportChoices& options = request.choices;
    const bool singleAnalyte = request.singleAnalyte;
    // Each analyte of a single-analyte workbook is a sheet: none chosen, nothing to write.
    if (singleAnalyte && options.analytes.isEmpty())
        return;
    ReportFileExport file(m_test, m_page);
    const QString name = fileName(entry, experimentName());
    const QUrl target = askSaveUrl(file, entry, name);
    if (target.isEmpty())
        return;
    const Layout layout = layoutOf(request.header(), defaultSortColumn(), options.asDisplayed);
    const BusyCursor busy;
    std::unique_ptr<AbstractExcelReportWriter> writer;
    // Two questions pick one of four writers: single or multi analyte, relative potency or not.
    // For a quantitative experiment in single-analyte mode with analytes A and B,
    // SingleAnalyteExcelReportWriter gets both. The analytes are set before the move to the base
    // pointer, while the concrete type is at hand; the multi-analyte writers are not given the
    // chosen analytes.
    if (singleAnalyte && isRelativePotency()) {
        auto potency = std::make_unique<SingleAnalyteCurvePotencyReporter>(m_experimentId, m_test);
        potency->setAnalytes(options.analytes);
        writer = std::move(potency);
    } else if (singleAnalyte) {
        auto results = std::make_unique<SingleAnalyteExcelReportWriter>(m_experimentId, m_test);
        results->setAnalytes(options.analytes);
        writer = std::move(results);
    } else if (isRelativePotency()) {
        writer = std::make_unique<MultiAnalytePotencyExcelReporter>(m_experimentId, m_test);
    } else {
        writer = std::make_unique<MultiAnalyteExcelReportWriter>(m_experimentId, m_test);
    }
    bool cancelled = false;
    // These writers take a file URL and not a device, so they write to the path handed in here.
    const bool written = file.writeThroughFile(target, name, [&](const QString& path) {
        return writeWithProgress(target, m_page, writer->progress(), &cancelled, [&] {
            return writer->write(QUrl::fromLocalFile(path), layout.columns, layout.sortColumn, layout.order);
        });
    });
    if (!cancelled)
        file.finish(target, written);
}

void ExperimentExports::exportPlateFormatted(const Entry& entry)
{
    ReportFileExport file(m_test, m_page);
    const QString name = fileName(entry, experimentName());
    const QUrl target = askSaveUrl(file, entry, name);
    if (target.isEmpty())
        return;
    const BusyCursor busy;
    PlateFormatExcelReportWriter writer(m_experimentId, m_test);
    bool cancelled = false;
    const bool written = file.writeThroughFile(target, name, [&](const QString& path) {
        return writeWithProgress(target, m_page, writer.progress(), &cancelled, [&] {
            // The empty columns and sort column fill the common write signature; no table header
            // is read for this report.
            return writer.write(QUrl::fromLocalFile(path), QStringList(), QString(), Qt::AscendingOrder);
        });
    });
    if (!cancelled)
        file.finish(target, written);
}

void ExperimentExports::exportPdf(const Entry& entry)
{
    // Asked before the file dialog; an empty list, whether nothing was chosen or the question was
    // dismissed, ends the export.
    const QStringList analytes = ReportChoices::askPdfAnalytes(m_test, m_page);
    if (analytes.isEmpty())
        return;
    ReportFileExport file(m_test, m_page);
    const QString name = fileName(entry, experimentName());
    const QUrl target = askSaveUrl(file, entry, name);
    if (target.isEmpty())
        return;
    const QSharedPointer<CUserConfigurationFile> user = m_test->userConfiguration();
    // Replicates are included unless a user configuration exists and turns them off.
    const bool replicates = !user || user->pdfIncludeReplicates();
    const BusyCursor busy;
    CFinalReportWriter writer(m_experimentId, m_test);
    bool cancelled = false;
    const bool written = file.writeThroughFile(target, name, [&](const QString& path) {
        // The file is local to the callback, so it is flushed and closed before writeThroughFile
        // goes on. If it cannot be opened, the writer is skipped, cancelled stays false and finish
        // gets the failure.
        QFile pdf(path);
        return pdf.open(QIODevice::ReadWrite | QIODevice::Truncate)
            && writeWithProgress(target, m_page, writer.progress(), &cancelled,
                [&] { return writer.writeReport(pdf, analytes, replicates); });
    });
    if (!cancelled)
        file.finish(target, written);
}

// Uses no member, so the table calls it without an exporter. The explicit mode picks the global
// clipboard and not the mouse selection some platforms have.
void ExperimentExports::copyCurvePlot(QGraphicsView* view)
{
    QApplication::clipboard()->setPixmap(CurvePlotPicture(view).pixmap(), QClipboard::Clipboard);
}

void ExperimentExports::saveCurvePlotPng(const Entry& entry, QGraphicsView* view, const QString& pageName)
{
    ReportFileExport file(m_test, m_page);
    const QUrl target = askSaveUrl(file, entry, fileName(entry, pageName + QStringLiteral(" Curve Plot")));
    if (target.isEmpty())
        return;
    ChartImageRenderer renderer;
    renderer.setDpi(300);
    renderer.setScale(1.0);
    // Rendered before the device is requested, so the callback has nothing left to do but encode.
    const QImage image = CurvePlotPicture(view).image(renderer, 12);
    const bool written
        = file.writeDevice(target, [&image](QIODevice* device) { return image.save(device, "PNG"); });
    // Plot exports report failures only; success passes without a message, as finish is not
    // called.
    if (!written)
        ReportFileExport::showProblem(m_page);
}

void ExperimentExports::saveCurvePlotSvg(const Entry& entry, QGraphicsView* view, const QString& pageName)
{
    ReportFileExport file(m_test, m_page);
    const QUrl target = askSaveUrl(file, entry, fileName(entry, pageName + QStringLiteral(" Curve Plot")));
    if (target.isEmpty())
        return;
    const CurvePlotPicture picture(view);
    const bool written = file.writeDevice(target, [&](QIODevice* device) {
        QSvgGenerator generator;
        // Device, size and view box must be set before the painter begins, since the generator
        // ignores or refuses changes while it is active.
        generator.setOutputDevice(device);
        generator.setSize(picture.size());
        // The view box equals the size, so one drawing unit is one unit of the picture: a 400 by
        // 300 plot gets the box 0 0 400 300.
        generator.setViewBox(QRect(QPoint(0, 0), picture.size()));
        generator.setDescription(QStringLiteral("Exported curve plot"));
        // toLocalFile is empty for a URL that is not a local file, and so is the title then.
        generator.setTitle(target.toLocalFile());
        // Declared after the generator, so it is destroyed first on the early return too.
        QPainter painter;
        if (!painter.begin(&generator))
            return false;
        picture.paint(painter);
        // Ending the painter is what completes the SVG document, so it happens while the device is
        // still available and its result decides success.
        return painter.end();
    });
    if (!written)
        ReportFileExport::showProblem(m_page);
}
