#include "CFinalReportWriter.h"

#include "AnalyteFilterProxyModel.h"
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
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

// The report in sections, each laid out for the printer in a document of its own: the heading and
// test information by the report's document, each analyte's pages on the pool while the next is
// written. An analyte starts a new page, so its pages are the same in a document of their own.
class LaidOutReport
{
public:
    LaidOutReport(QTextDocument& document, QPrinter& printer)
        : m_document(document)
        , m_printer(printer)
        , m_setup(printer)
        , m_metrics(printer)
    {
    }
    ~LaidOutReport()
    {
        // A report stopped before printing leaves sections still being laid out.
        for (QFuture<LaidOutAnalyteSection>& section : m_sections) {
            if (section.isValid())
                section.waitForFinished();
        }
    }

    // The HTML of the next section, with the chart images it shows.
    void add(const QString& html, const QList<std::pair<QUrl, QImage>>& images)
    {
        if (m_first.isNull()) {
            m_first = html;
            return;
        }
        m_sections.append(QtConcurrent::run([this, html, images, font = m_document.defaultFont(),
                                             styleSheet = m_document.defaultStyleSheet(), dpi = defaultDpi(),
                                             home = QThread::currentThread()] {
            auto document = std::make_shared<QTextDocument>();
            document->setDefaultFont(font);
            document->setDefaultStyleSheet(styleSheet);
            // An image is scaled by the printer's resolution over its own, a pixmap by the printer's
            // over the default: the pool's images, which the layout reads as images, are sized as
            // the report thread's pixmaps.
            for (auto [url, image] : images) {
                image.setDotsPerMeterX(qRound(dpi.x() / 0.0254));
                image.setDotsPerMeterY(qRound(dpi.y() / 0.0254));
                document->addResource(QTextDocument::ImageResource, url, image);
            }
            m_setup.apply(*document, &m_metrics);
            QTextCursor cursor(document.get());
            cursor.beginEditBlock();
            cursor.insertHtml(html);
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
            // thread's font cache: the report's thread shapes with its own.
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
                if (QTextLayout* layout = block.layout())
                    layout->setFont(layout->font());
            }
            document->moveToThread(home);
            return LaidOutAnalyteSection { document, int(top / m_setup.body.height()), pages };
        }));
    }

    // Prints the sections' pages in order. False when the printer fails.
    bool print()
    {
        QPainter painter;
        if (!painter.begin(&m_printer))
            return false;
        m_setup.apply(m_document, &m_printer);
        // Inserted into the empty document set up for the printer, the section is laid out once, as
        // one change. Read with setHtml, the page size would start a lazy layout in steps, each of
        // which lays out again the last tables of the step before.
        QTextCursor cursor(&m_document);
        cursor.beginEditBlock();
        cursor.insertHtml(m_first);
        cursor.endEditBlock();
        int page = 0;
        if (!printPages(painter, m_document, 0, m_document.pageCount(), page))
            return false;
        for (QFuture<LaidOutAnalyteSection>& future : m_sections) {
            const LaidOutAnalyteSection section = future.takeResult();
            if (!printPages(painter, *section.document, section.firstPage, section.pages, page))
                return false;
        }
        return painter.end();
    }

private:
    // An analyte's pages laid out in a document of their own, printed from firstPage on: the pages
    // before it hold only the empty block in front of the analyte's page break.
    struct LaidOutAnalyteSection
    {
        std::shared_ptr<QTextDocument> document;
        int firstPage = 0;
        int pages = 0;
    };

    // Prints the document's pages from the first given, numbered on from the page before.
    bool printPages(QPainter& painter, QTextDocument& document, int firstPage, int pages, int& page)
    {
        QAbstractTextDocumentLayout* layout = document.documentLayout();
        const QSizeF body = m_setup.body;
        const QFont numberFont = m_document.defaultFont();
        const QPointF numberPosition(body.width() - m_setup.horizontalMargin * m_setup.scaleX,
            body.height() - m_setup.verticalMargin * m_setup.scaleY
                + QFontMetrics(numberFont, &m_printer).ascent() + 5 * m_printer.logicalDpiY() / 72.0);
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
            painter.setFont(numberFont);
            const QString number = QString::number(page);
            painter.drawText(qRound(numberPosition.x() - painter.fontMetrics().horizontalAdvance(number)),
                qRound(numberPosition.y() + top), number);
            painter.restore();
        }
        return true;
    }

    QTextDocument& m_document;
    QPrinter& m_printer;
    const PageSetup m_setup;
    PrinterMetrics m_metrics;
    QString m_first;
    QList<QFuture<LaidOutAnalyteSection>> m_sections;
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
    writeHtml(analytes, includeReplicateData, document,
        [&html](const QString& section, const QList<std::pair<QUrl, QImage>>&) { html += section; });
    return html;
}

void CFinalReportWriter::writeHtml(const QStringList& analytes, bool includeReplicateData,
    QTextDocument* document, const SectionWriter& addSection)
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
    // Each chart is drawn at the size it is printed at: the layout scales an image's size from the
    // default resolution to the printer's.
    const QPointF sourceDpi = defaultDpi();
    std::unique_ptr<ReportChartPictures> pictures;
    if (document)
        pictures = std::make_unique<ReportChartPictures>(renderer, size,
            QSize(qRound(size.width() * m_resolution / sourceDpi.x()),
                qRound(size.height() * m_resolution / sourceDpi.y())));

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
            if (pictures) {
                QStandardCurveChart* chart
                    = reporter.curveChart(curve.standardName(), curve.sampleGroups(), analyteId);
                setChartFonts(chart);
                const QUrl url(QStringLiteral("resource://chart%1.png").arg(++chartNumber));
                const QImage image = pictures->render(chart);
                document->addResource(QTextDocument::ImageResource, url, QPixmap::fromImage(image));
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

    QTextDocument document;
    // Pixmaps, which the layout and the printer use as they are; an image would be converted each
    // time the layout asks for its size or draws it.
    document.addResource(QTextDocument::ImageResource, logoUrl, QPixmap::fromImage(QImage(m_logoPath)));
    QFont font(QStringLiteral("Lato"), 6, 400);
    font.setHintingPreference(QFont::PreferFullHinting);
    // Ligature glyphs carry no text in the PDF: "ti" and "fi" would be lost to search and copy.
    font.setStyleStrategy(QFont::PreferNoShaping);
    document.setDefaultFont(font);
    QFile style(QStringLiteral(":/html/reportStyle.css"));
    if (style.open(QIODevice::ReadOnly | QIODevice::Text))
        document.setDefaultStyleSheet(QString::fromUtf8(style.readAll()));
    LaidOutReport sections(document, printer);
    writeHtml(analytes, includeReplicateData, &document,
        [&sections](const QString& section, const QList<std::pair<QUrl, QImage>>& images) {
            sections.add(section, images);
        });
    if (m_progress.isStopped())
        return false;
    const bool printed = sections.print();
    return printed && printer.printerState() != QPrinter::Error && isWholePdf(file.fileName());
}
