#include "CFinalReportWriter.h"

#include "AnalyteFilterProxyModel.h"
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "ChartFitFailures.h"
#include "ChartImageRenderer.h"
#include "ExperimentReporter.h"
#include "PdfReportSection.h"
#include "QStandardCurveChart.h"
#include "ReportChartPictures.h"
#include "ReportTableOptions.h"
#include "SingleAnalyteExcludedWellsModel.h"
#include "WellDataItem.h"

#include <QAbstractAxis>
#include <QAbstractTextDocumentLayout>
#include <QChart>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLegend>
#include <QMutex>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QThread>
#include <QWaitCondition>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace {

const QUrl logoUrl(QStringLiteral("resource://logo.png"));

void setChartFonts(QChart* chart)
{
    const QFont plain(QStringLiteral("Arial"), 12);
    QFont bold = plain;
    bold.setWeight(QFont::Bold);
    chart->setTitleFont(plain);
    chart->legend()->setFont(plain);
    for (Qt::Orientation orientation : { Qt::Horizontal, Qt::Vertical }) {
        const QList<QAbstractAxis*> axes = chart->axes(orientation);
        if (axes.isEmpty())
            continue;
        axes.last()->setTitleFont(bold);
        axes.last()->setLabelsFont(plain);
    }
}

// The columns of a table, in the table's order, copied into a table of their own.
std::unique_ptr<QStandardItemModel> copyColumns(QAbstractItemModel* source, const QList<int>& columns)
{
    auto table = std::make_unique<QStandardItemModel>(0, int(columns.size()));
    for (int r = 0; r < source->rowCount(); ++r) {
        QList<QStandardItem*> row;
        for (int column : columns)
            row.append(new WellDataItem(source->index(r, column)));
        table->appendRow(row);
    }
    for (int c = 0; c < columns.size(); ++c)
        table->setHeaderData(c, Qt::Horizontal, source->headerData(columns.at(c), Qt::Horizontal));
    return table;
}

// The resolution QTextDocument lays out for when it has no paint device.
QPointF defaultDpi()
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return QPointF(96, 96);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return QPointF(qRound(screen->logicalDotsPerInchX()), qRound(screen->logicalDotsPerInchY()));
    return QPointF(100, 100);
}

// The printer reports no failed write: on a full disk it leaves a file cut short. A whole PDF ends
// with its trailer, whose last cross-reference offset points at the table the printer wrote there;
// a file that lost bytes anywhere before it misses either.
bool isWholePdf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    constexpr qint64 tailSize = 64;
    if (!file.seek(qMax<qint64>(0, size - tailSize)))
        return false;
    const QByteArray tail = file.read(tailSize).trimmed();
    const qsizetype start = tail.lastIndexOf("startxref");
    if (!tail.endsWith("%%EOF") || start < 0)
        return false;
    bool ok = false;
    const qint64 table = tail.mid(start + 9, tail.size() - start - 9 - 5).trimmed().toLongLong(&ok);
    return ok && table >= 0 && table < size && file.seek(table) && file.read(4) == "xref";
}

// The page set-up of QTextDocument::print for a document without a page size: 2 cm margins, the page
// number at the bottom right of each page.
struct PageSetup
{
    explicit PageSetup(QPrinter& printer)
    {
        if (printer.pageLayout().margins(QPageLayout::Millimeter).isNull())
            printer.setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
        body = QSizeF(printer.width(), printer.height());
        // The margins are in the default resolution; the layout scales them to the printer's.
        const QPointF sourceDpi = defaultDpi();
        horizontalMargin = int((2 / 2.54) * sourceDpi.x());
        verticalMargin = int((2 / 2.54) * sourceDpi.y());
        scaleX = printer.logicalDpiX() / sourceDpi.x();
        scaleY = printer.logicalDpiY() / sourceDpi.y();
    }

    void apply(QTextDocument& document, QPaintDevice* device) const
    {
        document.documentLayout()->setPaintDevice(device);
        QTextFrameFormat format = document.rootFrame()->frameFormat();
        format.setLeftMargin(horizontalMargin);
        format.setRightMargin(horizontalMargin);
        format.setTopMargin(verticalMargin);
        format.setBottomMargin(verticalMargin);
        document.rootFrame()->setFrameFormat(format);
        document.setPageSize(body);
    }

    QSizeF body;
    int horizontalMargin = 0;
    int verticalMargin = 0;
    qreal scaleX = 1;
    qreal scaleY = 1;
};

// The printer's metrics, for laying documents out for it on the pool while the report's thread
// paints on the printer.
class PrinterMetrics : public QPaintDevice
{
public:
    explicit PrinterMetrics(const QPrinter& printer)
    {
        m_values[PdmWidth] = printer.width();
        m_values[PdmHeight] = printer.height();
        m_values[PdmWidthMM] = printer.widthMM();
        m_values[PdmHeightMM] = printer.heightMM();
        m_values[PdmNumColors] = printer.colorCount();
        m_values[PdmDepth] = printer.depth();
        m_values[PdmDpiX] = printer.logicalDpiX();
        m_values[PdmDpiY] = printer.logicalDpiY();
        m_values[PdmPhysicalDpiX] = printer.physicalDpiX();
        m_values[PdmPhysicalDpiY] = printer.physicalDpiY();
        m_values[PdmDevicePixelRatio] = qRound(printer.devicePixelRatio());
        m_values[PdmDevicePixelRatioScaled] = qRound(printer.devicePixelRatio() * devicePixelRatioFScale());
    }
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        return metric >= PdmWidth && metric <= PdmDevicePixelRatioScaled ? m_values[metric] : 0;
    }

private:
    int m_values[PdmDevicePixelRatioScaled + 1] = {};
};

// The report in sections, each laid out for the printer in a document of its own on the pool while
// the report's thread writes the next: the heading and test information, then each analyte's pages.
// An analyte starts a new page, so its pages are the same in a document of their own. One task on
// the pool prints the sections in order as they are laid out, and so encodes their chart images
// while the report's thread draws the next charts.
class LaidOutReport
{
public:
    LaidOutReport(QPrinter& printer, const QFont& font, const QString& styleSheet)
        : m_printer(printer)
        , m_setup(printer)
        , m_metrics(printer)
        , m_font(font)
        , m_styleSheet(styleSheet)
        , m_dpi(defaultDpi())
    {
    }
    ~LaidOutReport() { stop(); }

    // The HTML of the next section, with the images it shows: the first section's are drawn as
    // they are, an analyte's are charts drawn on white.
    void add(const QString& html, const QList<std::pair<QUrl, QImage>>& images)
    {
        if (!m_printing.isValid()) {
            m_printing = QtConcurrent::run([this, html, images] { return printAll(html, images); });
            return;
        }
        QMutexLocker lock(&m_mutex);
        // A printer that fails prints no more; and no more than a few sections, with their images,
        // wait to be printed.
        while (m_waiting.size() >= maxWaiting && !m_printing.isFinished())
            m_printed.wait(&m_mutex, 50);
        if (m_printing.isFinished())
            return;
        m_waiting.append(QtConcurrent::run([this, html, images] { return layOutAnalyte(html, images); }));
        m_added.wakeAll();
    }

    // Prints every section added. False when the printer fails.
    bool finish()
    {
        if (!m_printing.isValid())
            return false;
        {
            QMutexLocker lock(&m_mutex);
            m_complete = true;
            m_added.wakeAll();
        }
        return m_printing.result();
    }

    // Prints no more and waits for the work on the pool.
    void stop()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_stopped = true;
            m_added.wakeAll();
        }
        if (m_printing.isValid())
            m_printing.waitForFinished();
        for (QFuture<LaidOutSection>& section : m_waiting)
            section.waitForFinished();
    }

private:
    // A section's pages laid out in a document of their own, printed from firstPage on: the pages
    // before it hold only the empty block in front of an analyte's page break.
    struct LaidOutSection
    {
        std::shared_ptr<QTextDocument> document;
        int firstPage = 0;
        int pages = 0;
    };

    static constexpr int maxWaiting = 4;

    std::shared_ptr<QTextDocument> newDocument(const QList<std::pair<QUrl, QImage>>& images) const
    {
        auto document = std::make_shared<QTextDocument>();
        document->setDefaultFont(m_font);
        document->setDefaultStyleSheet(m_styleSheet);
        // An image is scaled by the printer's resolution over its own, as a pixmap would be by the
        // printer's over the default.
        for (auto [url, image] : images) {
            image.setDotsPerMeterX(qRound(m_dpi.x() / 0.0254));
            image.setDotsPerMeterY(qRound(m_dpi.y() / 0.0254));
            document->addResource(QTextDocument::ImageResource, url, image);
        }
        return document;
    }

    // On the pool.
    LaidOutSection layOutAnalyte(const QString& html, const QList<std::pair<QUrl, QImage>>& charts)
    {
        // Drawn on white, a chart has no need of the alpha mask the printer would make of it.
        QList<std::pair<QUrl, QImage>> images;
        for (const auto& [url, chart] : charts)
            images.append({ url, chart.convertToFormat(QImage::Format_RGB32) });
        const std::shared_ptr<QTextDocument> document = newDocument(images);
        images.clear();
        m_setup.apply(*document, &m_metrics);
        QTextCursor cursor(document.get());
        cursor.beginEditBlock();
        cursor.insertHtml(html);
        CFinalReportWriter::spaceHeadings(*document);
        // An empty block before the analyte's page break takes the first page, which is not
        // printed: the analyte's heading is spaced from the page's top as after the section
        // before it, a block's top margin being left out at the top of a document.
        cursor.movePosition(QTextCursor::Start);
        cursor.insertBlock();
        cursor.movePosition(QTextCursor::Start);
        cursor.setBlockFormat(QTextBlockFormat());
        cursor.setBlockCharFormat(QTextCharFormat());
        cursor.endEditBlock();
        const int pages = document->pageCount();
        const qreal top = document->documentLayout()->blockBoundingRect(document->begin().next()).top();
        // A block's layout keeps the font engine it last shaped with, which belongs to this
        // thread's font cache: the printing thread shapes with its own.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            if (QTextLayout* layout = block.layout())
                layout->setFont(layout->font());
        }
        // Taken up by the printing thread.
        document->moveToThread(nullptr);
        return LaidOutSection { document, int(top / m_setup.body.height()), pages };
    }

    // The next section laid out or being laid out; false when there are no more to print.
    bool takeNext(QFuture<LaidOutSection>& next)
    {
        QMutexLocker lock(&m_mutex);
        while (m_waiting.isEmpty() && !m_complete && !m_stopped)
            m_added.wait(&m_mutex);
        if (m_stopped || m_waiting.isEmpty())
            return false;
        next = m_waiting.takeFirst();
        m_printed.wakeAll();
        return true;
    }

    // On the pool: the first section laid out for the printer, then each analyte's as it comes.
    bool printAll(const QString& firstHtml, const QList<std::pair<QUrl, QImage>>& firstImages)
    {
        QPainter painter;
        if (!painter.begin(&m_printer))
            return false;
        int page = 0;
        bool printed = true;
        {
            const std::shared_ptr<QTextDocument> first = newDocument(firstImages);
            m_setup.apply(*first, &m_printer);
            // Inserted into the empty document set up for the printer, the section is laid out once,
            // as one change. Read with setHtml, the page size would start a lazy layout in steps,
            // each of which lays out again the last tables of the step before.
            QTextCursor cursor(first.get());
            cursor.beginEditBlock();
            cursor.insertHtml(firstHtml);
            CFinalReportWriter::spaceHeadings(*first);
            cursor.endEditBlock();
            printed = printPages(painter, *first, 0, first->pageCount(), page);
        }
        QFuture<LaidOutSection> next;
        while (printed && takeNext(next)) {
            const LaidOutSection section = next.takeResult();
            section.document->moveToThread(QThread::currentThread());
            printed = printPages(painter, *section.document, section.firstPage, section.pages, page);
        }
        return painter.end() && printed;
    }

    // Prints the document's pages from the first given, numbered on from the page before.
    bool printPages(QPainter& painter, QTextDocument& document, int firstPage, int pages, int& page)
    {
        QAbstractTextDocumentLayout* layout = document.documentLayout();
        const QSizeF body = m_setup.body;
        const QPointF numberPosition(body.width() - m_setup.horizontalMargin * m_setup.scaleX,
            body.height() - m_setup.verticalMargin * m_setup.scaleY
                + QFontMetrics(m_font, &m_printer).ascent() + 5 * m_printer.logicalDpiY() / 72.0);
        QAbstractTextDocumentLayout::PaintContext context;
        // Not the system's text colour, which may be white.
        context.palette.setColor(QPalette::Text, Qt::black);
        for (int p = firstPage; p < pages; ++p) {
            if (++page > 1 && !m_printer.newPage())
                return false;
            const qreal top = p * body.height();
            painter.save();
            painter.translate(0, -top);
            context.clip = QRectF(QPointF(0, top), body);
            painter.setClipRect(context.clip);
            layout->draw(&painter, context);
            painter.setClipping(false);
            painter.setFont(m_font);
            const QString number = QString::number(page);
            painter.drawText(qRound(numberPosition.x() - painter.fontMetrics().horizontalAdvance(number)),
                qRound(numberPosition.y() + top), number);
            painter.restore();
        }
        return true;
    }

    QPrinter& m_printer;
    const PageSetup m_setup;
    PrinterMetrics m_metrics;
    const QFont m_font;
    const QString m_styleSheet;
    const QPointF m_dpi;
    QFuture<bool> m_printing;
    QMutex m_mutex;
    QWaitCondition m_added;
    QWaitCondition m_printed;
    // Sections still to print, in order.
    QList<QFuture<LaidOutSection>> m_waiting;
    bool m_complete = false;
    bool m_stopped = false;
};

} // namespace

CFinalReportWriter::CFinalReportWriter(int experimentId, QSharedPointer<CTest> test, QObject* parent)
    : QObject(parent)
    , m_experimentId(experimentId)
    , m_test(std::move(test))
{
    if (const CExperimentData* experiment = m_test->experiments()->byId(experimentId))
        m_experiment = *experiment;
}

CFinalReportWriter::~CFinalReportWriter() = default;

void CFinalReportWriter::spaceHeadings(QTextDocument& document)
{
    QTextCharFormat unhinted;
    unhinted.setFontHintingPreference(QFont::PreferNoHinting);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0)
            continue;
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(unhinted);
    }
}

QStringList CFinalReportWriter::resultColumns(bool unknowns, bool includeReplicateData) const
{
    const QString label = m_test->responseLabel();
    QStringList columns = unknowns
        ? QStringList { QStringLiteral("Location"), QStringLiteral("Well ID"), QStringLiteral("Sample ID"),
              label, QStringLiteral("Result"), QStringLiteral("Result SD"), QStringLiteral("Result CV"),
              QStringLiteral("Unk. Dilution") }
        : QStringList { QStringLiteral("Location"), QStringLiteral("Well ID"), QStringLiteral("Sample ID"),
              QStringLiteral("Expected"), label, QStringLiteral("Result"), QStringLiteral("Result SD"),
              QStringLiteral("Result CV"), QStringLiteral("Recovery") };
    if (m_test->plates()->count() > 1)
        columns.prepend(QStringLiteral("Plate"));
    if (!includeReplicateData)
        columns.append(QStringLiteral("n"));
    if (!m_test->userConfiguration()->pdfHideFlags())
        columns.append(QStringLiteral("Message"));
    return columns;
}

void CFinalReportWriter::setUpPrinter(QPrinter& printer) const
{
    printer.setResolution(m_resolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

QSize CFinalReportWriter::chartSize() const
{
    QPrinter printer(QPrinter::ScreenResolution);
    setUpPrinter(printer);
    const double width = printer.pageRect(QPrinter::Point).width();
    return QSizeF(width, width / 1.7777777777777777).toSize();
}

void CFinalReportWriter::appendTableSection(
    QString& html, const QString& title, QAbstractItemModel* model, const QString& footnote)
{
    if (!model || model->rowCount() == 0)
        return;
    PdfReportSection section(title, 4);
    section.setCellPadding(m_cellPadding);
    section.setNumberFormatter(m_test->numberFormatter());
    section.addTable(model, Qt::Horizontal, QStringLiteral("spacedColumns"), footnote);
    html += section.html() + QStringLiteral("<br/>");
}

QString CFinalReportWriter::reportHtml(
    const QStringList& analytes, bool includeReplicateData, QTextDocument* document)
{
    QString html;
    writeHtml(analytes, includeReplicateData, document != nullptr,
        [&html, document](const QString& section, const QList<std::pair<QUrl, QImage>>& images) {
            html += section;
            for (const auto& [url, image] : images)
                document->addResource(QTextDocument::ImageResource, url, QPixmap::fromImage(image));
        });
    return html;
}

void CFinalReportWriter::writeHtml(
    const QStringList& analytes, bool includeReplicateData, bool withCharts, const SectionWriter& addSection)
{
    ExperimentReporter reporter(m_experimentId, m_test);
    // The well id orders the result tables but is not printed: the tables leave it out.
    QStringList standardColumns = resultColumns(false, includeReplicateData);
    QStringList unknownColumns = resultColumns(true, includeReplicateData);
    standardColumns.removeAll(QStringLiteral("Well ID"));
    unknownColumns.removeAll(QStringLiteral("Well ID"));
    const QSize size = chartSize();
    ChartImageRenderer renderer;
    renderer.setDpi(m_resolution);
    // The chart is laid out at size x scale pixels and drawn into size x resolution / 25.4 pixels,
    // several times the pixels it is printed on, so that it stays sharp printed and zoomed.
    std::unique_ptr<ReportChartPictures> pictures;
    if (withCharts)
        pictures = std::make_unique<ReportChartPictures>(renderer, size);

    QString html = QStringLiteral(
        "<html><head><meta http-equiv='Content-Type' content='text/html; charset=utf-8'/></head><body>");
    html += QStringLiteral("<h1>") + QGuiApplication::applicationDisplayName().toHtmlEscaped()
        + QStringLiteral("<sup>®</sup> Software Experiment Report</h1>");

    PdfReportSection info(QStringLiteral("Test Info"), 2);
    info.setNumberFormatter(m_test->numberFormatter());
    std::unique_ptr<QAbstractItemModel> infoModel(reporter.testInfoModel());
    info.addTable(infoModel.get(), Qt::Vertical);
    html += info.html();
    html += QStringLiteral("<div class=\"logo\"><img class=\"logo\" src=\"%1\" height=\"%2\"/></div>")
                .arg(logoUrl.toString(), QString::number(m_logoHeight, 'g', 6));

    // The excluded wells, by well id; the table shows "Plate", "Location", "Sample ID" and "Reason".
    SingleAnalyteExcludedWellsModel excludedWells(m_test);
    AnalyteFilterProxyModel excluded;
    excluded.setSourceModel(&excludedWells);
    excluded.sort(2, Qt::AscendingOrder);
    const QList<int> excludedColumns { 0, 1, 4, SingleAnalyteExcludedWellsModel::reasonColumn };

    CAnalytes* manager = m_test->analytes();
    const QList<int> ids = reporter.analyteIds(analytes);
    m_progress.start(int(ids.size()));
    int chartNumber = 0;
    QList<std::pair<QUrl, QImage>> images;
    for (int analyteId : ids) {
        addSection(html, images);
        html.clear();
        images.clear();
        const QString name = manager->byId(analyteId)->name();
        PdfReportSection heading(name, 2, QStringLiteral("breakBefore"));
        heading.setCellPadding(m_cellPadding);
        std::unique_ptr<QAbstractItemModel> analyteRow(reporter.analytesModel(name));
        heading.addTable(analyteRow.get(), Qt::Horizontal);
        html += heading.html();

        const QList<ExperimentCurve> curves = m_experiment.curves();
        for (const ExperimentCurve& curve : curves) {
            PdfReportSection section(QStringLiteral("Curve: ") + curve.label(analyteId), 3);
            section.setCellPadding(m_cellPadding);
            section.setNumberFormatter(m_test->numberFormatter());
            std::unique_ptr<QStandardCurveChart> chart(
                reporter.curveChart(curve.standardName(), curve.sampleGroups(), analyteId));
            setChartFonts(chart.get());
            // The curve without a fit: the sentence that says why, as text under the chart's title,
            // takes the chart's place.
            const ChartFitFailures failures(chart.get());
            if (failures.replaceChart()) {
                section.addTextBox(failures.text(), size.width(), -1, failures.title(), failures.titleFont(),
                    failures.titleColour());
            } else if (pictures) {
                const QUrl url(QStringLiteral("resource://chart%1.png").arg(++chartNumber));
                const QImage image = pictures->render(chart.release());
                images.append({ url, image });
                section.addImage(url, size.width(), size.height(), QStringLiteral("chart"));
            }
            std::unique_ptr<QSortFilterProxyModel> summary(
                reporter.curveSummaryModel(analyteId, curve.standardName(), false));
            section.addTable(summary.get(), Qt::Horizontal, QStringLiteral("spacedColumns"));
            html += section.html();

            // The results of the curve's groups, sorted by well id.
            ReportTableOptions options(name);
            options.setSortColumn(QStringLiteral("Well ID"));
            options.setStandardName(curve.standardName());
            options.setIncludeReplicates(includeReplicateData);
            const QStringList titles { QStringLiteral("Standards"), QStringLiteral("Controls"),
                QStringLiteral("Unknowns") };
            for (int groupType = 0; groupType < int(titles.size()); ++groupType) {
                const QStringList& columns
                    = groupType == CGroupData::Unknown ? unknownColumns : standardColumns;
                options.setColumns(columns);
                options.setGroupType(groupType);
                const std::unique_ptr<QStandardItemModel> results(
                    reporter.singleAnalyteResultsModel(options, false, true));
                appendTableSection(html, titles.at(groupType), results.get(), QString());
            }
        }

        excluded.setAnalyteRowFilter(name);
        if (excluded.rowCount() > 0) {
            PdfReportSection section(QStringLiteral("Excluded"), 3);
            section.setCellPadding(m_cellPadding);
            const std::unique_ptr<QStandardItemModel> table = copyColumns(&excluded, excludedColumns);
            section.addTable(table.get(), Qt::Horizontal, QStringLiteral("spacedColumns"));
            html += section.html() + QStringLiteral("<br/>");
        }
        if (!m_progress.advance())
            break;
    }
    html += QStringLiteral("</body></html>");
    addSection(html, images);
}

bool CFinalReportWriter::writeReport(QFile& file, const QStringList& analytes, bool includeReplicateData)
{
    QPrinter printer(QPrinter::ScreenResolution);
    setUpPrinter(printer);
    printer.setOutputFileName(file.fileName());

    QFont font(QStringLiteral("Lato"), 6, 400);
    font.setHintingPreference(QFont::PreferFullHinting);
    // Ligature glyphs carry no text in the PDF: "ti" and "fi" would be lost to search and copy.
    font.setStyleStrategy(QFont::PreferNoShaping);
    QFile style(QStringLiteral(":/html/reportStyle.css"));
    const QString styleSheet
        = style.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(style.readAll()) : QString();
    LaidOutReport sections(printer, font, styleSheet);
    bool first = true;
    writeHtml(analytes, includeReplicateData, true,
        [&](const QString& section, const QList<std::pair<QUrl, QImage>>& images) {
            if (first)
                sections.add(section, { { logoUrl, QImage(m_logoPath) } });
            else
                sections.add(section, images);
            first = false;
        });
    if (m_progress.isStopped()) {
        // A stopped report leaves no pages in the file.
        sections.stop();
        file.resize(0);
        return false;
    }
    const bool printed = sections.finish();
    return printed && printer.printerState() != QPrinter::Error && isWholePdf(file.fileName());
}
