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

// The HTML of the report in parts, the first read by the report's document itself, each later one
// (an analyte's pages) on the pool while the next part is written.
class ReportParts
{
public:
    explicit ReportParts(const QTextDocument& document)
        : m_font(document.defaultFont())
        , m_styleSheet(document.defaultStyleSheet())
    {
    }
    ~ReportParts()
    {
        // A report stopped before printing leaves parts still being read.
        for (QFuture<Part>& part : m_parts) {
            if (part.isValid())
                part.waitForFinished();
        }
    }

    void add(const QString& html)
    {
        if (m_first.isNull()) {
            m_first = html;
            return;
        }
        m_parts.append(QtConcurrent::run([html, font = m_font, styleSheet = m_styleSheet] {
            QTextDocument document;
            document.setDefaultFont(font);
            document.setDefaultStyleSheet(styleSheet);
            QTextCursor(&document).insertHtml(html);
            const QTextBlock first = document.begin();
            return Part { QTextDocumentFragment(&document), first.blockFormat(), first.charFormat() };
        }));
    }

    // Reads the parts into the document, as the whole HTML would be read at once: a part's first
    // block keeps its own format instead of joining the last block of the part before.
    void insertInto(QTextDocument& document)
    {
        QTextCursor cursor(&document);
        cursor.beginEditBlock();
        cursor.insertHtml(m_first);
        for (QFuture<Part>& future : m_parts) {
            const Part part = future.takeResult();
            cursor.insertBlock(part.blockFormat, part.charFormat);
            cursor.insertFragment(part.text);
        }
        cursor.endEditBlock();
    }

private:
    struct Part
    {
        QTextDocumentFragment text;
        QTextBlockFormat blockFormat;
        QTextCharFormat charFormat;
    };

    QFont m_font;
    QString m_styleSheet;
    QString m_first;
    QList<QFuture<Part>> m_parts;
};

// Prints the HTML as QTextDocument::print prints a document without a page size (2 cm margins, the
// page number at the bottom right of each page), but lays the document itself out for the printer
// instead of a copy of it.
bool printPages(QTextDocument& document, ReportParts& parts, QPrinter& printer)
{
    if (printer.pageLayout().margins(QPageLayout::Millimeter).isNull())
        printer.setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    layout->setPaintDevice(&printer);

    // The margins are in the default resolution; the layout scales them to the printer's.
    const QPointF sourceDpi = defaultDpi();
    const int horizontalMargin = int((2 / 2.54) * sourceDpi.x());
    const int verticalMargin = int((2 / 2.54) * sourceDpi.y());
    QTextFrameFormat format = document.rootFrame()->frameFormat();
    format.setLeftMargin(horizontalMargin);
    format.setRightMargin(horizontalMargin);
    format.setTopMargin(verticalMargin);
    format.setBottomMargin(verticalMargin);
    document.rootFrame()->setFrameFormat(format);

    const QSizeF body(printer.width(), printer.height());
    const QFont numberFont = document.defaultFont();
    const QPointF numberPosition(body.width() - horizontalMargin * (printer.logicalDpiX() / sourceDpi.x()),
        body.height() - verticalMargin * (printer.logicalDpiY() / sourceDpi.y())
            + QFontMetrics(numberFont, &printer).ascent() + 5 * printer.logicalDpiY() / 72.0);
    document.setPageSize(body);
    // Inserted into the empty document set up for the printer, the report is laid out once, as one
    // change. Read with setHtml, the page size would start a lazy layout in steps, each of which
    // lays out again the last tables of the step before.
    parts.insertInto(document);

    QAbstractTextDocumentLayout::PaintContext context;
    // Not the system's text colour, which may be white.
    context.palette.setColor(QPalette::Text, Qt::black);
    const int pages = document.pageCount();
    for (int page = 1; page <= pages; ++page) {
        if (page > 1 && !printer.newPage())
            return false;
        const qreal top = (page - 1) * body.height();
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
    return painter.end();
}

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
    writeHtml(analytes, includeReplicateData, document, [&html](const QString& part) { html += part; });
    return html;
}

void CFinalReportWriter::writeHtml(const QStringList& analytes, bool includeReplicateData,
    QTextDocument* document, const std::function<void(const QString&)>& addPart)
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
    for (int analyteId : ids) {
        addPart(html);
        html.clear();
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
                document->addResource(
                    QTextDocument::ImageResource, url, QPixmap::fromImage(pictures->render(chart)));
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
    addPart(html);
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
    ReportParts parts(document);
    writeHtml(analytes, includeReplicateData, &document, [&parts](const QString& part) { parts.add(part); });
    if (m_progress.isStopped())
        return false;
    const bool printed = printPages(document, parts, printer);
    return printed && printer.printerState() != QPrinter::Error && isWholePdf(file.fileName());
}
