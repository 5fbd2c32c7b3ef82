#include "ExperimentExports.h"

#include "CExperiments.h"
#include "CFinalReportWriter.h"
#include "CTest.h"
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

QString tr(const char* text)
{
    return QCoreApplication::translate("AnalyzeExperimentWidget", text);
}

// A wait cursor while a report is written on the GUI thread.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

struct Layout
{
    QStringList columns;
    QString sortColumn;
    Qt::SortOrder order = Qt::AscendingOrder;
};

Layout layoutOf(QHeaderView* header, int defaultSortColumn, bool asDisplayed)
{
    ReportColumnLayout layout(header);
    layout.setDefaultSortColumn(defaultSortColumn);
    return { layout.columnTitles(asDisplayed), layout.sortColumnTitle(asDisplayed),
        layout.sortOrder(asDisplayed) };
}

// Runs a report's writer behind the progress of the target file; a cancelled write fails and says
// so through cancelled.
bool writeWithProgress(const QUrl& target, QWidget* page, ReportProgress& steps, bool* cancelled,
    const std::function<bool()>& write)
{
    ExportProgress progress(target.fileName(), page);
    steps.setObserver(progress.observer());
    const bool written = write();
    steps.setObserver({});
    *cancelled = progress.wasCancelled();
    return written && !*cancelled;
}

} // namespace

ExperimentExports::ExperimentExports(int experimentId, QSharedPointer<CTest> test, QWidget* page)
    : m_experimentId(experimentId)
    , m_test(std::move(test))
    , m_page(page)
{
}

QString ExperimentExports::experimentName() const
{
    const CExperimentData* experiment = m_test->experiments()->byId(m_experimentId);
    return experiment ? experiment->name() : QString();
}

bool ExperimentExports::isRelativePotency() const
{
    const CExperimentData* experiment = m_test->experiments()->byId(m_experimentId);
    return experiment && experiment->type() == CExperimentData::RelativePotency;
}

int ExperimentExports::defaultSortColumn() const
{
    return isRelativePotency() ? 0 : 3;
}

void ExperimentExports::saveTextFile(const ReportChoices& options, const QString& extension,
    const QString& filter, QChar separator, QHeaderView* header, bool singleAnalyte)
{
    ReportFileExport file(m_test, m_page);
    const QUrl target = file.askSaveUrl(experimentName() + extension, filter, extension);
    if (target.isEmpty())
        return;
    const Layout layout = layoutOf(header, defaultSortColumn(), options.asDisplayed);
    const BusyCursor busy;
    ExperimentCsvReportWriter writer(m_experimentId, m_test, singleAnalyte, separator);
    writer.setColumns(layout.columns);
    writer.setSortColumn(layout.sortColumn);
    writer.setSortOrder(layout.order);
    bool cancelled = false;
    const bool written = file.writeDevice(target, [&](QIODevice* device) {
        return writeWithProgress(
            target, m_page, writer.progress(), &cancelled, [&] { return writer.write(device); });
    });
    if (!cancelled)
        file.finish(target, written);
}

void ExperimentExports::exportExcel(const ReportChoices& options, QHeaderView* header, bool singleAnalyte)
{
    // Each analyte of a single-analyte workbook is a sheet: none chosen, nothing to write.
    if (singleAnalyte && options.analytes.isEmpty())
        return;
    ReportFileExport file(m_test, m_page);
    const QString name = experimentName() + QStringLiteral(".xlsx");
    const QUrl target = file.askSaveUrl(name, tr("Excel Workbook Files (*.xlsx)"), QStringLiteral(".xlsx"));
    if (target.isEmpty())
        return;
    const Layout layout = layoutOf(header, defaultSortColumn(), options.asDisplayed);
    const BusyCursor busy;
    std::unique_ptr<AbstractExcelReportWriter> writer;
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
    const bool written = file.writeThroughFile(target, name, [&](const QString& path) {
        return writeWithProgress(target, m_page, writer->progress(), &cancelled, [&] {
            return writer->write(QUrl::fromLocalFile(path), layout.columns, layout.sortColumn, layout.order);
        });
    });
    if (!cancelled)
        file.finish(target, written);
}

void ExperimentExports::exportPlateFormatted()
{
    ReportFileExport file(m_test, m_page);
    const QString name = experimentName() + QStringLiteral(".xlsx");
    const QUrl target = file.askSaveUrl(name, tr("Excel Workbook Files (*.xlsx)"), QStringLiteral(".xlsx"));
    if (target.isEmpty())
        return;
    const BusyCursor busy;
    PlateFormatExcelReportWriter writer(m_experimentId, m_test);
    bool cancelled = false;
    const bool written = file.writeThroughFile(target, name, [&](const QString& path) {
        return writeWithProgress(target, m_page, writer.progress(), &cancelled, [&] {
            return writer.write(QUrl::fromLocalFile(path), QStringList(), QString(), Qt::AscendingOrder);
        });
    });
    if (!cancelled)
        file.finish(target, written);
}

void ExperimentExports::exportPdf()
{
    const QStringList analytes = ReportChoices::askPdfAnalytes(m_test, m_page);
    if (analytes.isEmpty())
        return;
    ReportFileExport file(m_test, m_page);
    const QString name = experimentName() + QStringLiteral(".pdf");
    const QUrl target = file.askSaveUrl(name, tr("PDF files (*.pdf)"), QStringLiteral(".pdf"));
    if (target.isEmpty())
        return;
    const QSharedPointer<CUserConfigurationFile> user = m_test->userConfiguration();
    const bool replicates = !user || user->pdfIncludeReplicates();
    const BusyCursor busy;
    CFinalReportWriter writer(m_experimentId, m_test);
    bool cancelled = false;
    const bool written = file.writeThroughFile(target, name, [&](const QString& path) {
        QFile pdf(path);
        return pdf.open(QIODevice::ReadWrite | QIODevice::Truncate)
            && writeWithProgress(target, m_page, writer.progress(), &cancelled,
                [&] { return writer.writeReport(pdf, analytes, replicates); });
    });
    if (!cancelled)
        file.finish(target, written);
}

void ExperimentExports::copyCurvePlot(QGraphicsView* view)
{
    QApplication::clipboard()->setPixmap(CurvePlotPicture(view).pixmap(), QClipboard::Clipboard);
}

void ExperimentExports::saveCurvePlotPng(QGraphicsView* view, const QString& pageName)
{
    ReportFileExport file(m_test, m_page);
    const QUrl target = file.askSaveUrl(
        pageName + QStringLiteral(" Curve Plot.png"), tr("PNG files (*.png)"), QStringLiteral(".png"));
    if (target.isEmpty())
        return;
    ChartImageRenderer renderer;
    renderer.setDpi(300);
    renderer.setScale(1.0);
    const QImage image = CurvePlotPicture(view).image(renderer, 12);
    const bool written
        = file.writeDevice(target, [&image](QIODevice* device) { return image.save(device, "PNG"); });
    if (!written)
        ReportFileExport::showProblem(m_page);
}

void ExperimentExports::saveCurvePlotSvg(QGraphicsView* view, const QString& pageName)
{
    ReportFileExport file(m_test, m_page);
    const QUrl target = file.askSaveUrl(
        pageName + QStringLiteral(" Curve Plot.svg"), tr("SVG files (*.svg)"), QStringLiteral(".svg"));
    if (target.isEmpty())
        return;
    const CurvePlotPicture picture(view);
    const bool written = file.writeDevice(target, [&](QIODevice* device) {
        QSvgGenerator generator;
        generator.setOutputDevice(device);
        generator.setSize(picture.size());
        generator.setViewBox(QRect(QPoint(0, 0), picture.size()));
        generator.setDescription(QStringLiteral("Exported curve plot"));
        generator.setTitle(target.toLocalFile());
        QPainter painter;
        if (!painter.begin(&generator))
            return false;
        if (picture.hasFailures())
            picture.paint(painter);
        else
            view->render(&painter);
        return painter.end();
    });
    if (!written)
        ReportFileExport::showProblem(m_page);
}
