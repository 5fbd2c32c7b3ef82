/*
 * Tests the PDF report at three levels: the column lists and the HTML the writer builds, the PDF
 * it prints, and that PDF against one printed by QTextDocument from the same HTML. Each test
 * builds a fresh document from the fixture, changes what it needs and hands it to a new writer.
 * PDFs go to one temporary folder and are read back with the poppler tools as text, word boxes,
 * image lists or font lists; where a needed tool is not installed the test skips its PDF checks.
 * The free functions between the tests hold this reading and the reference printing.
 */
#include "../common/ExportPolicy.h"
#include "../common/TestDocumentFixture.h"
#include "CFinalReportWriter.h"
#include "CUserConfigurationFile.h"
#include "FitFailureChecks.h"
#include "IndependentReaders.h"
#include "ReportFileExport.h"

#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPixmap>
#include <QPrinter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QThreadPool>

using namespace TestDocumentFixture;

class tst_CFinalReportWriter : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the private slots in this order, initTestCase() first. A slot whose name ends
    // in _data is no test of its own: it fills the table for the slot it is named after, which
    // then runs once for each row.
    void initTestCase();
    void resultColumns_data();
    void resultColumns();
    void analytesInManagerOrder_data();
    void analytesInManagerOrder();
    void pdfThroughThePolicy();
    void excludedSections();
    void pagesAsTheWholeHtmlPrints();
    void wordsWhereTheWholeHtmlPrintsThem_data();
    void wordsWhereTheWholeHtmlPrintsThem();
    void failedPrint();
    void chartImagesAtPrintedResolution();
    void unfittedCurveSaysWhy();
    void unfittedCurveNamesItsAnalyte_data();
    void unfittedCurveNamesItsAnalyte();
    void tableHeadings();

private:
    // The path of m_temporary, which owns the folder and removes it with the PDFs in it when the
    // test object is destroyed.
    QString m_dir;
    QTemporaryDir m_temporary;
};

namespace {

QStringList headings(const QString& html, int level)
{
    QStringList result;
    // The match is lazy, so two headings of one level on a line stay separate. What is captured is
    // the inner HTML, so expected texts must be written with their entities and tags, as "IL-6
    // &amp; &lt;h&gt;".
    const QRegularExpression heading(QStringLiteral("<h%1[^>]*>(.*?)</h%1>").arg(level));
    for (auto it = heading.globalMatch(html); it.hasNext();)
        result.append(it.next().captured(1));
    return result;
}

} // namespace

void tst_CFinalReportWriter::initTestCase()
{
    startUp();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tovira"));
    QVERIFY(m_temporary.isValid());
    m_dir = m_temporary.path();
}

void tst_CFinalReportWriter::resultColumns_data()
{
    QTest::addColumn<bool>("onePlate");
    QTest::addColumn<bool>("replicates");
    QTest::addColumn<bool>("hideFlags");
    QTest::addColumn<QStringList>("standards");
    QTest::addColumn<QStringList>("unknowns");
    // The columns common to the rows. Plate is put in front when the test has more than one plate,
    // Message at the end unless flags are hidden, and n before Message when replicates are not
    // listed. Expected belongs to standards only, and so does Recovery; Unk. Dilution belongs to
    // unknowns only.
    const QStringList standards { "Location", "Well ID", "Sample ID", "Expected", "Response", "Result",
        "Result SD", "Result CV", "Recovery" };
    const QStringList unknowns { "Location", "Well ID", "Sample ID", "Response", "Result", "Result SD",
        "Result CV", "Unk. Dilution" };
    QTest::newRow("two plates") << false << true << false
                                << QStringList { "Plate" } + standards + QStringList { "Message" }
                                << QStringList { "Plate" } + unknowns + QStringList { "Message" };
    QTest::newRow("one plate, flags hidden") << true << true << true << standards << unknowns;
    QTest::newRow("without replicates: n before Message")
        << true << false << false << standards + QStringList { "n", "Message" }
        << unknowns + QStringList { "n", "Message" };
}

void tst_CFinalReportWriter::resultColumns()
{
    QFETCH(bool, onePlate);
    QFETCH(bool, replicates);
    QFETCH(bool, hideFlags);
    QFETCH(QStringList, standards);
    QFETCH(QStringList, unknowns);
    const auto test = build();
    // The fixture has two plates; with this one gone the Plate column has nothing to tell apart
    // and must drop out.
    if (onePlate)
        test->plates()->removeById(plate384);
    test->userConfiguration()->setPdfHideFlags(hideFlags);
    CFinalReportWriter writer(experiment, test);
    // The first argument chooses the kind of table: false for standards, true for unknowns.
    QCOMPARE(writer.resultColumns(false, replicates), standards);
    QCOMPARE(writer.resultColumns(true, replicates), unknowns);
}

void tst_CFinalReportWriter::analytesInManagerOrder_data()
{
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("sections");
    // TNF-a is asked for first, yet the IL-6 section is expected first, as the analytes stand in
    // the manager.
    QTest::newRow("list order does not matter") << QStringList { tnfName(),
        "IL-6 & <h>" } << QStringList { "Test Info", "IL-6 &amp; &lt;h&gt;", tnfName() };
    // "IL-6" is only a part of the name the test gives this analyte, so it matches nothing: names
    // are compared whole.
    QTest::newRow("unknown names ignored")
        << QStringList { "IL-6", tnfName() } << QStringList { "Test Info", tnfName() };
    QTest::newRow("none") << QStringList() << QStringList { "Test Info" };
}

void tst_CFinalReportWriter::analytesInManagerOrder()
{
    QFETCH(QStringList, asked);
    QFETCH(QStringList, sections);
    const auto test = build();
    // The new name holds characters that are markup in HTML. Left unescaped, "<h>" would be read
    // as a tag and the heading would lose a part of its text.
    QVERIFY(test->analytes()->rename(il6, QStringLiteral("IL-6 & <h>")));
    CFinalReportWriter writer(experiment, test);
    QTextDocument document;
    const QString html = writer.reportHtml(asked, true, &document);
    QCOMPARE(headings(html, 2), sections);
    QCOMPARE(headings(html, 1), QStringList({ "Tovira<sup>®</sup> Software Experiment Report" }));
    // One level 3 heading for each analyte, that of its single curve: this document has no
    // excluded wells, which would add another. The first section, Test Info, has none, hence the
    // minus one.
    QCOMPARE(headings(html, 3).size(), int(sections.size()) - 1);
    QVERIFY(html.contains(QStringLiteral("<img class=\"logo\" src=\"resource://logo.png\" height=\"74\"/>")));
    // Every analyte section starts a new page.
    QCOMPARE(html.count(QStringLiteral("<h2 class='breakBefore'>")), int(sections.size()) - 1);
}

void tst_CFinalReportWriter::pdfThroughThePolicy()
{
    // Records the files written through it, so that the test can ask afterwards where the report
    // went.
    auto policy = QSharedPointer<ExportPolicy>::create();
    const auto test = buildWithRawData(policy);
    const QUrl target = QUrl::fromLocalFile(QDir(m_dir).filePath(QStringLiteral("Experiment 1.pdf")));
    ReportFileExport route(test, nullptr);
    CFinalReportWriter writer(experiment, test);
    // The route hands the lambda the path to write to, and the lambda's result decides whether the
    // export succeeded. The file is opened here because writeReport() takes a file that is open
    // already.
    QVERIFY(route.writeThroughFile(target, QStringLiteral("report.pdf"), [&](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadWrite | QIODevice::Truncate)
            && writer.writeReport(file, { il6Name(), tnfName() }, true);
    }));
    // One write, to the file the user would have chosen; a second entry, such as one for the path
    // given to the lambda, would fail the comparison.
    QCOMPARE(policy->writes(), QList<QUrl> { target });
    const QString pdf = target.toLocalFile();

    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (IndependentReaders::pdftotext().isEmpty() || pdfinfo.isEmpty())
        QSKIP("poppler-utils is not installed: the PDF is not read back");
    QProcess info;
    info.start(pdfinfo, { pdf });
    QVERIFY(info.waitForFinished());
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    // A4 in points; the test information, then each analyte from a new page.
    QVERIFY2(
        infoText.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12].*A4"))),
        qPrintable(infoText));
    const QRegularExpressionMatch pages
        = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(infoText);
    // At least three: one page of test information and one or more for each of the two analytes.
    QVERIFY2(pages.hasMatch() && pages.captured(1).toInt() >= 3, qPrintable(infoText));

    const QString text = IndependentReaders::pdfText(pdf);
    // pdftotext ends each page with a form feed.
    const QStringList pageTexts = text.split(QLatin1Char('\f'));
    // The form feed after the last page leaves an empty piece at the end of the split, so a report
    // of 3 pages gives 4 pieces.
    QCOMPARE(pageTexts.size() - 1, pages.captured(1).toInt());
    QStringList analytePages;
    for (const QString& page : pageTexts) {
        // An analyte's name is the first line only on the page where its section starts. A page
        // that continues a long table begins with other text and is passed over, so each name must
        // turn up exactly once.
        const QString first = page.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
        if (first == il6Name() || first == tnfName())
            analytePages.append(first);
    }
    QCOMPARE(analytePages, QStringList({ il6Name(), tnfName() }));

    // Every page carries its number below the text, at the bottom right inside the 2 cm margin.
    QByteArray boxes;
    // With -bbox, pdftotext writes each word with its box in points, measured from the top left
    // corner of the page, so y grows downwards.
    QVERIFY(IndependentReaders::run(IndependentReaders::pdftotext(), { "-bbox", pdf, "-" }, &boxes));
    const QRegularExpression pageExpression(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">(.*?)</page>"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression wordExpression(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    int pageNumber = 0;
    for (const QRegularExpressionMatch& page : pageExpression.globalMatch(QString::fromUtf8(boxes))) {
        ++pageNumber;
        const double width = page.captured(1).toDouble();
        const double height = page.captured(2).toDouble();
        QList<QRegularExpressionMatch> words;
        for (const QRegularExpressionMatch& word : wordExpression.globalMatch(page.captured(3)))
            words.append(word);
        QVERIFY(!words.isEmpty());
        // The page number is drawn after the page's text and comes last in the output. It is taken
        // out of the list so that the words left are the text alone.
        const QRegularExpressionMatch number = words.takeLast();
        QCOMPARE(number.captured(5), QString::number(pageNumber));
        // 28.35 points. On a page 595 points wide, the right edge of the number has to lie between
        // 510 and 552.5, which is 3 and 1.5 cm from the edge of the paper.
        const double centimetre = 72 / 2.54;
        QVERIFY2(number.captured(3).toDouble() > width - 3 * centimetre
                && number.captured(3).toDouble() < width - 1.5 * centimetre,
            qPrintable(number.captured(0)));
        // The top of the number lies within the lowest 3 cm, and its bottom ends at least half a
        // centimetre above the edge of the paper.
        QVERIFY2(number.captured(2).toDouble() > height - 3 * centimetre
                && number.captured(4).toDouble() < height - 0.5 * centimetre,
            qPrintable(number.captured(0)));
        for (const QRegularExpressionMatch& word : std::as_const(words))
            QVERIFY2(
                word.captured(4).toDouble() <= number.captured(2).toDouble(), qPrintable(word.captured(0)));
    }
    QCOMPARE(pageNumber, pages.captured(1).toInt());
    // The text is kept beside the test program for reading; when the file can't be opened the test
    // goes on.
    QFile dump(QDir(QStringLiteral(TOVIRA_BIN_DIR)).filePath(QStringLiteral("pdf_report.txt")));
    if (dump.open(QIODevice::WriteOnly))
        dump.write(text.toUtf8());
    for (const QString& expected : { QStringLiteral("Software Experiment Report"),
             QStringLiteral("Test Info"), QStringLiteral("File Name:"),
             QStringLiteral("Untitled Test Results"), QStringLiteral("MDD Coefficient"),
             QStringLiteral("Experiment Name:"), QStringLiteral("Messages:"), il6Name(), tnfName(),
             QStringLiteral("Curve: Standard 1 (4PL)"), QStringLiteral("Original Name"),
             QStringLiteral("R Squared"), QStringLiteral("Weighting"), QStringLiteral("1/y^2") })
        QVERIFY2(text.contains(expected), qPrintable(expected));
    // The first mention of each name counts here, wherever on the pages it stands.
    QVERIFY(text.indexOf(il6Name()) < text.indexOf(tnfName()));

    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (!pdftoppm.isEmpty()) {
        const QString prefix
            = QDir(QStringLiteral(TOVIRA_BIN_DIR)).filePath(QStringLiteral("pdf_report_page"));
        // Pages 1 and 2 are drawn as PNG files at 60 dpi. An exit code other than 0 fails the
        // test, but a missing tool does not.
        QVERIFY(QProcess::execute(pdftoppm, { "-f", "1", "-l", "2", "-r", "60", "-png", pdf, prefix }) == 0);
    }
}

void tst_CFinalReportWriter::excludedSections()
{
    // IL-6: C1 ("bubble"); TNF-a: A5 ("pipetting"), C1 ("bubble"), J17 of plate 2 ("clot"). H12, in no
    // group, is never listed.
    const auto test = buildWithRawData();
    CFinalReportWriter writer(experiment, test);
    const QString html = writer.reportHtml({ il6Name(), tnfName() }, true, nullptr);
    QCOMPARE(headings(html, 3),
        QStringList({ "Curve: Standard 1 (4PL)", "Excluded", "Curve: Standard 1 (4PL)", "Excluded" }));
    // Splitting at the analyte headings makes piece 0 all that stands before the first analyte,
    // piece 1 the IL-6 section and piece 2 the TNF-a section. The same counting is used in the
    // later tests.
    const QString il6Part = html.section(QStringLiteral("<h2 class='breakBefore'>"), 1, 1);
    const QString tnfPart = html.section(QStringLiteral("<h2 class='breakBefore'>"), 2, 2);
    QVERIFY(il6Part.contains(QStringLiteral(">bubble<")));
    QVERIFY(!il6Part.contains(QStringLiteral(">stray<")));
    // This well is excluded for TNF-a only, so its reason must not leak into the other analyte's
    // section.
    QVERIFY(!il6Part.contains(QStringLiteral(">pipetting<")));
    // From the heading on to the end of the section, so the counts below don't take in the tables
    // of standards and unknowns before it.
    const QString excludedTable = tnfPart.section(QStringLiteral(">Excluded</h3>"), 1);
    // The four columns left, rows by well id.
    QCOMPARE(excludedTable.count(QStringLiteral("<th ")), 4);
    for (const QString& title : { "Plate", "Location", "Sample ID", "Reason" })
        QVERIFY(excludedTable.contains(QStringLiteral(">%1</th>").arg(title)));
    QVERIFY(!excludedTable.contains(QStringLiteral(">Well ID</th>")));
    // The header row and the three excluded wells.
    QCOMPARE(excludedTable.count(QStringLiteral("<tr>")), 4);
    // Sorted by the text of the location, A5 would come first; by well id, C1 does.
    QVERIFY(excludedTable.indexOf(QStringLiteral(">C1<")) < excludedTable.indexOf(QStringLiteral(">A5<")));
    QVERIFY(excludedTable.contains(QStringLiteral(">clot<")));

    // A test without exclusions has no such section.
    CFinalReportWriter plain(experiment, build());
    QVERIFY(
        !plain.reportHtml({ il6Name(), tnfName() }, true, nullptr).contains(QStringLiteral(">Excluded<")));
}

// The report's text laid out on its pages: pdftotext's layout, without the time of writing.
QStringList pageLines(const QString& pdf)
{
    // The form feed that ends a page stays at the start of the next page's first line, so
    // comparing these lists compares the page breaks as well as the text.
    QStringList lines = IndependentReaders::pdfText(pdf).split(QLatin1Char('\n'));
    lines.removeIf([](const QString& line) {
        // The whole line goes, not just the time on it: two reports written a second apart would
        // otherwise differ.
        return line.contains(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d")));
    });
    return lines;
}

// The report as the writer prints it.
bool writeReport(
    const QSharedPointer<CTest>& test, const QStringList& analytes, bool replicates, const QString& path)
{
    // The writer's own writeReport() is not called when the file can't be opened, and either
    // failure gives false.
    CFinalReportWriter writer(experiment, test);
    QFile file(path);
    return file.open(QIODevice::ReadWrite | QIODevice::Truncate)
        && writer.writeReport(file, analytes, replicates);
}

// Prints the report's whole HTML as QTextDocument prints a document, the reference for the pages
// the writer prints.
bool printWholeHtml(
    const QSharedPointer<CTest>& test, const QStringList& analytes, bool replicates, const QString& path)
{
    CFinalReportWriter writer(experiment, test);
    QTextDocument document;
    // The HTML names the logo by this address, so the image is registered under it before the HTML
    // is set.
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("resource://logo.png")),
        QPixmap::fromImage(QImage(QStringLiteral(":/resources/tavik_t.png"))));
    // The reference is only as good as its likeness to the writer's setup: another size, hinting
    // or shaping would change the widths of the words and with them the line breaks.
    QFont font(QStringLiteral("Lato"), 6, 400);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::PreferNoShaping);
    document.setDefaultFont(font);
    QFile style(QStringLiteral(":/html/reportStyle.css"));
    if (!style.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Has to come before setHtml(): a default style sheet applies only to HTML that is set after
    // it.
    document.setDefaultStyleSheet(QString::fromUtf8(style.readAll()));
    document.setHtml(writer.reportHtml(analytes, replicates, &document));
    // Works on the parsed document, so it follows setHtml(), which replaces the whole content.
    CFinalReportWriter::spaceHeadings(document);
    QPrinter printer(QPrinter::ScreenResolution);
    // Text is measured in the printer's dots, so both PDFs need one resolution; at another,
    // rounding could shift words or move a line to the next page.
    printer.setResolution(writer.resolution());
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(path);
    // The document has no page size of its own, so print() lays out a copy for the printer's page,
    // with margins of 2 cm and the page number at the bottom right.
    document.print(&printer);
    return printer.printerState() != QPrinter::Error;
}

// Each page's words with their boxes, to a hundredth of a point, without the time of writing;
// sorted, as pdftotext's reading order follows its own guesses from the boxes.
QList<QStringList> pageWords(const QString& pdf)
{
    QByteArray boxes;
    // No pages when the tool fails. Two such results would be equal, so the caller also checks
    // that there are enough pages.
    if (!IndependentReaders::run(IndependentReaders::pdftotext(), { "-bbox", pdf, "-" }, &boxes))
        return {};
    const QRegularExpression pageExpression(
        QStringLiteral("<page [^>]*>(.*?)</page>"), QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression wordExpression(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    const QRegularExpression time(QStringLiteral("\\d\\d:\\d\\d:\\d\\d"));
    QList<QStringList> pages;
    for (const QRegularExpressionMatch& page : pageExpression.globalMatch(QString::fromUtf8(boxes))) {
        QStringList words;
        for (const QRegularExpressionMatch& word : wordExpression.globalMatch(page.captured(1))) {
            // Only the word with the time is left out here; the rest of its line is still
            // compared.
            if (word.captured(5).contains(time))
                continue;
            // The word and then its left, top, right and bottom edges: a word Plate whose xMin is
            // 56.692900 begins "Plate at 56.69". A word that moved by a hundredth of a point or
            // more gives another string and fails the comparison.
            words.append(QStringLiteral("%1 at %2 %3 %4 %5")
                             .arg(word.captured(5))
                             .arg(word.captured(1).toDouble(), 0, 'f', 2)
                             .arg(word.captured(2).toDouble(), 0, 'f', 2)
                             .arg(word.captured(3).toDouble(), 0, 'f', 2)
                             .arg(word.captured(4).toDouble(), 0, 'f', 2));
        }
        words.sort();
        pages.append(words);
    }
    return pages;
}

void tst_CFinalReportWriter::pagesAsTheWholeHtmlPrints()
{
    // The writer reads its HTML in parts and lays it out once; QTextDocument reads the whole HTML at
    // once and prints a copy of it on the same pages. Two analytes with excluded wells: a part per
    // analyte, each starting a page.
    const auto test = buildWithRawData();
    const QStringList analytes { il6Name(), tnfName() };
    const QString written = QDir(m_dir).filePath(QStringLiteral("parts.pdf"));
    // Both reports are printed before the check for pdftotext, so a failure to print is found even
    // where the PDFs can't be read back.
    QVERIFY(writeReport(test, analytes, true, written));

    const QString printed = QDir(m_dir).filePath(QStringLiteral("whole.pdf"));
    QVERIFY(printWholeHtml(test, analytes, true, printed));

    if (IndependentReaders::pdftotext().isEmpty())
        QSKIP("poppler-utils is not installed: the PDFs are not read back");
    const QStringList lines = pageLines(written);
    // The two checks before the comparison make sure that the report has the excluded wells and
    // the page breaks in question; two PDFs that both lacked them would still be equal.
    QVERIFY(lines.join(QString()).contains(QStringLiteral("Excluded")));
    // The test information, then each analyte from a page of its own.
    QVERIFY(lines.join(QString()).count(QLatin1Char('\f')) >= 3);
    QCOMPARE(lines, pageLines(printed));
}

void tst_CFinalReportWriter::wordsWhereTheWholeHtmlPrintsThem_data()
{
    QTest::addColumn<QStringList>("analytes");
    QTest::addColumn<bool>("replicates");
    // The pool's threads end as soon as they are idle, their font caches with them, before the
    // report's thread prints the pages they laid out.
    QTest::addColumn<bool>("threadsEnd");
    // From one section to several, with and without replicate rows, as these change how many pages
    // each section fills.
    QTest::newRow("one analyte") << QStringList { il6Name() } << true << false;
    QTest::newRow("two analytes") << QStringList { il6Name(), tnfName() } << true << false;
    QTest::newRow("two analytes, no replicates") << QStringList { il6Name(), tnfName() } << false << false;
    QTest::newRow("threads ending when idle") << QStringList { il6Name(), tnfName() } << true << true;
}

void tst_CFinalReportWriter::wordsWhereTheWholeHtmlPrintsThem()
{
    // The writer lays each analyte out in a document of its own; every word lands on the page and
    // at the place where the whole document puts it, the analyte's heading as far from the top.
    QFETCH(QStringList, analytes);
    QFETCH(bool, replicates);
    QFETCH(bool, threadsEnd);
    if (IndependentReaders::pdftotext().isEmpty())
        QSKIP("poppler-utils is not installed: the PDFs are not read back");
    QThreadPool* pool = QThreadPool::globalInstance();
    // The pool is shared by the whole process, so its expiry time is remembered here and put back
    // at the end.
    const int expiry = pool->expiryTimeout();
    if (threadsEnd)
        pool->setExpiryTimeout(0);
    // A guard rather than a last statement, because QVERIFY and QCOMPARE return from the function
    // as soon as they fail.
    const auto restore = qScopeGuard([pool, expiry] { pool->setExpiryTimeout(expiry); });
    const auto test = buildWithRawData();
    const QString written = QDir(m_dir).filePath(QStringLiteral("words-parts.pdf"));
    QVERIFY(writeReport(test, analytes, replicates, written));
    const QString printed = QDir(m_dir).filePath(QStringLiteral("words-whole.pdf"));
    QVERIFY(printWholeHtml(test, analytes, replicates, printed));

    const QList<QStringList> pages = pageWords(written);
    const QList<QStringList> expected = pageWords(printed);
    QCOMPARE(pages.size(), expected.size());
    // The test information takes a page besides those of the analytes. This also fails when
    // nothing could be read from either PDF.
    QVERIFY(pages.size() > analytes.size());
    for (int page = 0; page < pages.size(); ++page) {
        // A page that is blank in both PDFs would pass the comparison below. The number shown on
        // failure counts from 1, as the pages do.
        QVERIFY2(!pages.at(page).isEmpty(), qPrintable(QString::number(page + 1)));
        QCOMPARE(pages.at(page), expected.at(page));
    }
}

void tst_CFinalReportWriter::failedPrint()
{
    const auto test = build();
    CFinalReportWriter writer(experiment, test);
    // The file is handed over unopened, and its folder doesn't exist, so nothing can be written;
    // the writer has to say so with false.
    QFile file(QDir(m_dir).filePath(QStringLiteral("no/such/folder/report.pdf")));
    QVERIFY(!writer.writeReport(file, { il6Name() }, true));
}

namespace {

// The output of a poppler tool on the file; empty when the tool is not installed or fails.
QString poppler(const QString& tool, const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    QByteArray output;
    // A missing tool and a failed run look alike to the caller, so tests that need the tool look
    // for it first and skip without it.
    if (program.isEmpty() || !IndependentReaders::run(program, arguments, &output))
        return QString();
    return QString::fromUtf8(output);
}

// One row of the list. Pages count from 1, and the size is in the image's own pixels, not in the
// space it takes on the page.
struct ListedImage
{
    int page = 0;
    QString type;
    QSize size;
};

// The images of pdfimages -list.
QList<ListedImage> listedImages(const QString& pdf)
{
    QList<ListedImage> images;
    // The columns are page, number, type, width and height; the number is not captured. A row that
    // begins "2 1 image 945 531 " gives page 2, type image and 945 x 531, while the title row and
    // the line of dashes don't start with a digit and are passed over.
    const QRegularExpression row(QStringLiteral("^\\s*(\\d+)\\s+\\d+\\s+(\\w+)\\s+(\\d+)\\s+(\\d+)\\s"));
    for (const QString& line :
        poppler(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdf }).split('\n')) {
        const QRegularExpressionMatch match = row.match(line);
        if (match.hasMatch())
            images.append({ match.captured(1).toInt(), match.captured(2),
                QSize(match.captured(3).toInt(), match.captured(4).toInt()) });
    }
    return images;
}

// The chart images: the pages after the first, which holds the logo.
QList<QSize> chartImages(const QString& pdf)
{
    QList<QSize> charts;
    for (const ListedImage& image : listedImages(pdf)) {
        // Transparency masks are listed as rows of their own with another type; without the check
        // on the type, a chart with a mask would count twice.
        if (image.type == QLatin1String("image") && image.page > 1)
            charts.append(image.size);
    }
    return charts;
}

// Boxes are in points from the top left of the word's own page; the page itself is not kept, so
// boxes can be compared only between words that share one.
struct Word
{
    QString text;
    QRectF box;
};

// The words of pdftotext -bbox in its order, with their boxes in points.
QList<Word> boxedWords(const QString& pdf)
{
    QByteArray boxes;
    if (!IndependentReaders::run(IndependentReaders::pdftotext(), { "-bbox", pdf, "-" }, &boxes))
        return {};
    const QRegularExpression expression(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> words;
    // The text is taken as it stands in the markup, with its entities: an ampersand on the page is
    // "&amp;" here, and what it is compared with must be escaped too.
    for (const QRegularExpressionMatch& match : expression.globalMatch(QString::fromUtf8(boxes)))
        words.append({ match.captured(5),
            QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                QPointF(match.captured(3).toDouble(), match.captured(4).toDouble())) });
    return words;
}

} // namespace

// Each chart is an image of its printed size in millimetres at the printer's 100 dots per inch,
// several times the pixels of the page it covers: sharp printed and zoomed.
void tst_CFinalReportWriter::chartImagesAtPrintedResolution()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        QSKIP("poppler-utils is not installed: the PDF is not read back");
    const auto test = build();
    // Added before printing, so that each analyte has two charts and the size is checked on more
    // than the first one of a section.
    addSecondCurve(*test);
    const QString pdf = QDir(m_dir).filePath(QStringLiteral("charts.pdf"));
    QVERIFY(writeReport(test, { il6Name(), tnfName() }, true, pdf));

    const QSize size = CFinalReportWriter(experiment, test).chartSize();
    // The width of the page between its margins, 16:9.
    QVERIFY(size.width() > 400 && size.width() < 595);
    QCOMPARE(size.height(), qRound(size.width() * 9 / 16.0));
    // A chart size of 480 x 270 gives 480 * 100 / 25.4 = 1889.8 and 270 * 100 / 25.4 = 1063.0, an
    // image of 1890 x 1063 pixels.
    const QSize pixels(qRound(size.width() * 100 / 25.4), qRound(size.height() * 100 / 25.4));
    // Two curves for each of the two analytes.
    QCOMPARE(chartImages(pdf), QList<QSize>(4, pixels));
}

// A curve that cannot be fitted has, where its chart would be, the sentence the page shows for it;
// the other analyte's curve keeps its chart.
void tst_CFinalReportWriter::unfittedCurveSaysWhy()
{
    const auto test = build();
    // Called without an analyte, as opposed to the next test: of the two curves only that of IL-6
    // loses its fit here.
    FitFailureChecks::removeStandardConcentrations(*test);
    CFinalReportWriter writer(experiment, test);
    QTextDocument document;
    const QString html = writer.reportHtml({ il6Name(), tnfName() }, true, &document);
    const QString il6Part = html.section(QStringLiteral("<h2 class='breakBefore'>"), 1, 1);
    const QString tnfPart = html.section(QStringLiteral("<h2 class='breakBefore'>"), 2, 2);
    QVERIFY(il6Part.contains(FitFailureChecks::noConcentrationSentence().toHtmlEscaped()));
    // The logo is an image too, but it stands before the first analyte's heading, so counting in
    // the two sections finds charts only.
    QVERIFY(!il6Part.contains(QStringLiteral("<img")));
    QVERIFY(!tnfPart.contains(QStringLiteral("could not be fitted")));
    QCOMPARE(tnfPart.count(QStringLiteral("<img")), 1);

    if (IndependentReaders::pdftotext().isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        QSKIP("poppler-utils is not installed: the PDF is not read back");
    const QString pdf = QDir(m_dir).filePath(QStringLiteral("unfitted.pdf"));
    QVERIFY(writeReport(test, { il6Name(), tnfName() }, true, pdf));
    QStringList saying;
    for (const QString& page : IndependentReaders::pdfText(pdf).split(QLatin1Char('\f'))) {
        // The layout may break the sentence over lines or pad it with spaces; simplified() turns
        // each such run into one space before the search.
        if (page.simplified().contains(FitFailureChecks::noConcentrationSentence())) {
            // The page's first line tells which analyte it belongs to, as the curve is on the page
            // where the section starts.
            saying.append(page.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed());
            // The curve's figures under it read N/A.
            QVERIFY(page.contains(QStringLiteral("N/A")));
        }
    }
    // Exactly one page has the sentence, and it is the one headed IL-6.
    QCOMPARE(saying, QStringList { il6Name() });
    QCOMPARE(chartImages(pdf).size(), 1);
}

void tst_CFinalReportWriter::unfittedCurveNamesItsAnalyte_data()
{
    QTest::addColumn<QString>("il6Named");
    QTest::newRow("the fixture's names") << il6Name();
    // The name has to survive the HTML of the box and come out in the PDF as it was typed.
    QTest::newRow("a name of markup characters") << QStringLiteral("IL-6 & <h>");
}

// Two analytes whose curves fail alike have the same sentence: the text in each chart's place names
// its analyte above the sentence, as the chart's title would, in the chart title's font.
void tst_CFinalReportWriter::unfittedCurveNamesItsAnalyte()
{
    QFETCH(QString, il6Named);
    const auto test = build();
    // The first row keeps the name the fixture gave.
    if (il6Named != il6Name())
        QVERIFY(test->analytes()->rename(il6, il6Named));
    // With both curves unfitted for one reason, the sentence alone can't tell the two boxes apart.
    FitFailureChecks::removeStandardConcentrations(*test, il6);
    FitFailureChecks::removeStandardConcentrations(*test, tnf);
    const QStringList names { il6Named, tnfName() };
    CFinalReportWriter writer(experiment, test);
    QTextDocument document;
    const QString html = writer.reportHtml(names, true, &document);
    const QString sentence = FitFailureChecks::noConcentrationSentence().toHtmlEscaped();
    for (int i = 0; i < names.size(); ++i) {
        const QString part = html.section(QStringLiteral("<h2 class='breakBefore'>"), i + 1, i + 1);
        // The chart's title font is the report's, Arial.
        const QRegularExpression box(
            QStringLiteral("<td align='center' style=\"font-family:'Arial';[^\"]*\">([^<]*)</td></tr>"
                           "<tr><td align='center' valign='middle'[^>]*>([^<]*)</td>"));
        const QRegularExpressionMatch match = box.match(part);
        QVERIFY2(match.hasMatch(), qPrintable(part));
        QCOMPARE(match.captured(1), names.at(i).toHtmlEscaped());
        QCOMPARE(match.captured(2), sentence);
    }

    if (IndependentReaders::pdftotext().isEmpty())
        QSKIP("poppler-utils is not installed: the PDF is not read back");
    const QString pdf = QDir(m_dir).filePath(QStringLiteral("named.pdf"));
    QVERIFY(writeReport(test, names, true, pdf));
    QStringList titles;
    for (const QString& page : IndependentReaders::pdfText(pdf).split(QLatin1Char('\f'))) {
        const QStringList lines = page.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            // The start of the sentence is enough to find it, even when the rest is wrapped to the
            // next line.
            if (!lines.at(i).contains(QStringLiteral("The standard curve Standard 1 (4PL)")))
                continue;
            // The nearest line above that isn't blank has to be the name. With none on the page an
            // empty string is added, so the comparison fails instead of the index running below 0.
            int above = i - 1;
            while (above >= 0 && lines.at(above).trimmed().isEmpty())
                --above;
            titles.append(above >= 0 ? lines.at(above).trimmed() : QString());
        }
    }
    QCOMPARE(titles, names);

    // The title is set as large as the sentence, as the chart's title is beside the page's message:
    // the words' boxes, as high as their fonts' ascent and descent, are as high as the two fonts'
    // are at one size.
    const auto lineHeight = [](const QString& family) {
        QFont font(family);
        font.setPixelSize(100);
        const QFontMetricsF metrics(font);
        return metrics.ascent() + metrics.descent();
    };
    // How much taller a word's box is in Arial than in Lato when both are set at the same size.
    const double sameSize = lineHeight(QStringLiteral("Arial")) / lineHeight(QStringLiteral("Lato"));
    const QList<Word> words = boxedWords(pdf);
    // Counts the sentences found and at the same time picks the name expected before the next one,
    // so the sentences must come in the order of names.
    int sentences = 0;
    for (int i = 0; i + 1 < words.size(); ++i) {
        if (words.at(i).text != QLatin1String("The") || words.at(i + 1).text != QLatin1String("standard"))
            continue;
        // A name may be several words to pdftotext: "IL-6 & <h>" is three. With the sentence
        // starting at word 50, they have to be words 47, 48 and 49.
        const QStringList title = names.at(sentences++).split(QLatin1Char(' '));
        QVERIFY(i >= title.size());
        for (int w = 0; w < title.size(); ++w) {
            const Word& word = words.at(i - title.size() + w);
            QCOMPARE(word.text, title.at(w).toHtmlEscaped());
            // Divided by the ratio of the fonts, this is 1 when name and sentence have one size. A
            // name set at 12 points over a sentence at 10 would give 1.2 and fail the limit of a
            // tenth.
            const double ratio = word.box.height() / words.at(i + 1).box.height() / sameSize;
            QVERIFY2(std::abs(ratio - 1) < 0.1, qPrintable(QString::number(ratio)));
        }
    }
    // Without this count the loop could end without finding a sentence, and no size would have
    // been checked.
    QCOMPARE(sentences, int(names.size()));
}

// "Standards" and "Unknowns" are set in the face the style sheet asks for, Lato's own black italic,
// with the letter spacing of its design, and stand apart from the row above them.
void tst_CFinalReportWriter::tableHeadings()
{
    if (IndependentReaders::pdftotext().isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty())
        QSKIP("poppler-utils is not installed: the PDF is not read back");
    const auto test = build();
    const QString pdf = QDir(m_dir).filePath(QStringLiteral("headings.pdf"));
    QVERIFY(writeReport(test, { il6Name() }, true, pdf));
    const QString fonts = poppler(QStringLiteral("pdffonts"), { pdf });
    // The name of an embedded font may have a subset prefix before it, so it is searched for and
    // not compared whole.
    QVERIFY2(fonts.contains(QStringLiteral("Lato-BlackItalic")), qPrintable(fonts));

    QFile face(QStringLiteral(":/fonts/Lato-BlackItalic.ttf"));
    QVERIFY(face.open(QIODevice::ReadOnly));
    // Large and without hinting, so that rounding to whole pixels doesn't blur the advances. The
    // size itself drops out, as only width over height is used.
    const QRawFont design(face.readAll(), 1000, QFont::PreferNoHinting);
    QVERIFY(design.isValid());
    const QList<Word> words = boxedWords(pdf);
    for (const QString& heading : { QStringLiteral("Standards"), QStringLiteral("Unknowns") }) {
        // Finds the first word that is the heading. It needs a neighbour on both sides, since the
        // words before and after it are used to measure the gaps.
        int at = 0;
        while (at < words.size() && words.at(at).text != heading)
            ++at;
        QVERIFY2(at > 0 && at + 1 < words.size(), qPrintable(heading));
        const QRectF box = words.at(at).box;
        // The word's width over its height, as the font's advances and its ascent and descent give them.
        double advance = 0;
        // Design metrics are the advances as the font's designer set them, not adjusted to a pixel
        // grid; their sum is the width of the word without extra letter spacing.
        const QList<QPointF> advances = design.advancesForGlyphIndexes(
            design.glyphIndexesForString(heading), QRawFont::UseDesignMetrics);
        for (const QPointF& glyph : advances)
            advance += glyph.x();
        // A quotient doesn't depend on the size of the print: an advance of 4800 over a height of
        // 1200 gives 4, and so does the printed word at any size. Added spacing would raise it,
        // and more than 1.5 percent of difference fails.
        const double expected = advance / (design.ascent() + design.descent());
        QVERIFY2(qAbs(box.width() / box.height() / expected - 1) < 0.015,
            qPrintable(QStringLiteral("%1: %2 against %3")
                           .arg(heading)
                           .arg(box.width() / box.height())
                           .arg(expected)));

        // More room above the heading, to the row before it, than below, to its table's header row.
        const double above = box.top() - words.at(at - 1).box.bottom();
        // The word before is the last of the row above, and the word after is the first of the
        // table's header row. A gap of 4 below needs more than 6 above.
        const double below = words.at(at + 1).box.top() - box.bottom();
        QVERIFY2(above > 1.5 * below,
            qPrintable(QStringLiteral("%1: %2 above, %3 below").arg(heading).arg(above).arg(below)));
    }
}

QTEST_MAIN(tst_CFinalReportWriter)
#include "tst_cfinalreportwriter.moc"
