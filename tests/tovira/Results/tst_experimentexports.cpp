// The exports of the experiment analysis page through its actions: the save dialog's default name
// and filter, the writer chosen by mode and experiment type, the report options asked and stored,
// the file written through the policy, read back by independent readers and opened only when
// written, and the curve plot copied or saved as PNG and SVG.

#include "../Reports/FitFailureChecks.h"
#include "../Reports/IndependentReaders.h"
#include "../common/ExportPolicy.h"
#include "../common/PotencyFixture.h"
#include "../common/ResultsFixture.h"
#include "AnalyzeExperimentWidget.h"
#include "CUserConfigurationFile.h"
#include "ExperimentExports.h"
#include "ExportProgress.h"
#include "MultiAnalyteCurvePotencyModel.h"
#include "MultiAnalyteExperimentResultsModel.h"
#include "QStandardCurveChart.h"
#include "QStandardCurveChartView.h"
#include "QStandardCurveTreeModel.h"
#include "ResourceIcons.h"
#include "SingleAnalyteCurvePotencyModel.h"
#include "SingleAnalyteExperimentResultsModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <memory>

using namespace TestDocumentFixture;

// Stands in for the desktop: records the files it is asked to open.
class OpenedFiles : public QObject
{
    Q_OBJECT

public:
    // In the order of the requests; cleanup() empties it, so a test sees its own openings and no
    // others.
    QList<QUrl> urls;

public slots:
    // Has to stay a slot that takes a QUrl: QDesktopServices finds it by the name "open" given in
    // initTestCase(), and a rename would not be noticed by the compiler.
    void open(const QUrl& url) { urls.append(url); }
};

class tst_ExperimentExports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void table_data();
    void table();
    void actionsOfTheTable();
    void everyFileAskedAsItsRowSays();
    void exports_data();
    void exports();
    void extensionAppended_data();
    void extensionAppended();
    void failedWrite_data();
    void failedWrite();
    void askedColumnsStored();
    void excelAnalytesOnly();
    void pdfAnalytesRejected();
    void curvePlot();
    void curvePlotSaysWhy_data();
    void curvePlotSaysWhy();
    void curvePlotMenuOnTheSentence_data();
    void curvePlotMenuOnTheSentence();
    void progressFollowsTheAnalytes_data();
    void progressFollowsTheAnalytes();
    void progressBlocksInputAndCancels_data();
    void progressBlocksInputAndCancels();

private:
    // One folder for all the tests, deleted with the test object. Files stay between tests, so
    // each test uses names of its own or removes an old file first.
    QTemporaryDir m_dir;
    OpenedFiles m_opened;
    QString m_python;
};

namespace {

// The page over one experiment as the page host builds it.
struct Page
{
    // Builds the models that suit the experiment's type, as a single-analyte and a multi-analyte
    // table, and shows the page with the first analyte chosen. The page has to be shown: menus,
    // modal dialogs and the size of the plot depend on it.
    Page(QSharedPointer<CTest> document, int experimentId)
        : test(std::move(document))
    {
        // Comes before any export, so that by default no report option is asked. A test that wants
        // the question turns it on again after the page is built.
        askNothingForReports(test);
        const bool potency
            = test->experiments()->byId(experimentId)->type() == CExperimentData::RelativePotency;
        auto* curves = new QStandardCurveTreeModel(experimentId, test);
        // Both branches have to yield the same pointer type for the page, whichever chain is
        // built; the type of the experiment decides, not the mode the page is in.
        auto* single = potency ? potencyChain<SingleAnalyteCurvePotencyModel>(experimentId, test)
                               : resultsChain<SingleAnalyteExperimentResultsModel>(experimentId, test);
        auto* multi = potency ? potencyChain<MultiAnalyteCurvePotencyModel>(experimentId, test)
                              : resultsChain<MultiAnalyteExperimentResultsModel>(experimentId, test);
        page = std::make_unique<AnalyzeExperimentWidget>(experimentId, test, curves, single, multi);
        page->resize(1200, 800);
        page->show();
        // Sets the analyte on show, so the chart has one definite curve set before a test switches
        // mode or saves the plot.
        page->applyFilterValue(il6Name());
    }

    // By object name, the same names the export table holds, so a test can walk the table and
    // trigger each row.
    void trigger(const QString& action) const { page->action(action)->trigger(); }

    // Declared before the page, so the page goes first and the document outlives it.
    QSharedPointer<CTest> test;
    std::unique_ptr<AnalyzeExperimentWidget> page;
};

// Runs the action while the first modal widget is handled by the answer; returns its class name.
QString answerModal(const std::function<void()>& action, const std::function<void(QWidget*)>& answer)
{
    // A modal dialog blocks the action inside its own event loop, so the answer has to be queued
    // before the action runs: the timer then fires within that loop. It fires once, so it deals
    // with one dialog, and the answer has to close it or the action never returns. An empty result
    // means that no modal widget was up when the timer fired.
    QString seen;
    QTimer::singleShot(0, [&seen, &answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            seen = QString::fromLatin1(modal->metaObject()->className());
            answer(modal);
        }
    });
    action();
    // A timer that found no modal widget must not answer a later one.
    QCoreApplication::processEvents();
    return seen;
}

// Gives "title|text" of a message box and closes it with accept(), without which the export would
// wait for ever. For any other widget it returns an empty string and leaves the widget open.
QString problemOf(QWidget* modal)
{
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box)
        return QString();
    const QString text = box->windowTitle() + QLatin1Char('|') + box->text();
    box->accept();
    return text;
}

// In the form problemOf() returns: window title, a bar, then the text.
const QString problemSaving = QStringLiteral(
    "Problem Saving File|There was a problem saving the file. Please select a new file name, or close "
    "the open file and try again.");

} // namespace

void tst_ExperimentExports::initTestCase()
{
    startUp();
    // The progress of a report shows only where a test asks for it.
    ExportProgress::setDelay(std::numeric_limits<int>::max());
    QVERIFY(m_dir.isValid());
    // File URLs now go to m_opened instead of to a desktop program, which makes "opened" something
    // a test can check.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opened, "open");
    // The exports are read back by programs that share no code with the writers. Without them a
    // skip here skips the whole test class.
    m_python = IndependentReaders::python({ QStringLiteral("openpyxl") });
    if (m_python.isEmpty() || IndependentReaders::pdftotext().isEmpty())
        QSKIP("python3-openpyxl and poppler-utils read the exports back (scripts/bootstrap)");
}

void tst_ExperimentExports::cleanupTestCase()
{
    // The handler points into this object, so it is taken away before the object is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void tst_ExperimentExports::cleanup()
{
    // Runs after each data row as well, so neither a recorded URL nor a delay of 0 set by a
    // progress test carries over to the next.
    m_opened.urls.clear();
    ExportProgress::setDelay(std::numeric_limits<int>::max());
}

namespace {

// Returns a pointer into the table itself, not to a copy; indexOf() relies on that. Null where no
// row has the name.
const ExperimentExports::Entry* entryNamed(const QString& objectName)
{
    const QList<ExperimentExports::Entry>& entries = ExperimentExports::entries();
    const auto found = std::find_if(entries.cbegin(), entries.cend(),
        [&](const ExperimentExports::Entry& entry) { return objectName == QLatin1String(entry.objectName); });
    return found == entries.cend() ? nullptr : &*found;
}

// Counts by pointer distance, so the entry has to be an element of entries(); a pointer to a
// copied entry would give a meaningless number. Null gives -1.
int indexOf(const ExperimentExports::Entry* entry)
{
    return entry ? int(entry - ExperimentExports::entries().constData()) : -1;
}

// Lets a row without an icon, extension or choices compare equal to the empty string in the test
// data, since a null QString equals an empty one.
QString textOf(const char* text)
{
    return text ? QString::fromLatin1(text) : QString();
}

// Whether the icon draws anything at toolbar size: an icon of a missing picture is not null, but
// draws nothing.
bool hasPixels(const QIcon& icon)
{
    // Converted to a format with an alpha channel, then searched for one pixel that is not fully
    // transparent. An icon with no picture gives an empty or transparent image, and the loops end
    // without a find.
    const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

} // namespace

// The page's own exports: each row of the table as the page offers it, in this order.
void tst_ExperimentExports::table_data()
{
    // "places" is a set of flags, so an export that is in the toolbar and in the export menu has
    // both joined with "|". "after" names the preceding export, which ties down the order as well
    // as the contents.
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("choices");
    QTest::addColumn<int>("places");
    QTest::addColumn<bool>("quantitativeOnly");
    QTest::addColumn<bool>("needsCurves");
    QTest::addColumn<QString>("after"); // the export before it in the table

    const int bar = ExperimentExports::ToolBar;
    const int menu = ExperimentExports::ExportMenu;
    const int chart = ExperimentExports::ChartMenu;
    const QString excelIcon = QStringLiteral(":/resources/icons8-microsoft-excel-48.png");
    const QString excelFilter = QStringLiteral("Excel Workbook Files (*.xlsx)");
    QTest::newRow("TXT") << "actionExport_to_TXT"
                         << "Export to TXT"
                         << ""
                         << ":/resources/TXT-48.png"
                         << ".txt"
                         << "Text File (*.txt)"
                         << "Text" << (bar | menu) << false << true << "";
    QTest::newRow("CSV") << "actionExport_to_CSV"
                         << "Export to CSV"
                         << ""
                         << ":/resources/CSV-48.png"
                         << ".csv"
                         << "CSV (Comma delimited) (*.csv)"
                         << "Text" << (bar | menu) << false << true << "actionExport_to_TXT";
    QTest::newRow("Excel") << "actionExport_to_Excel"
                           << "Export to Excel"
                           << "" << excelIcon << ".xlsx" << excelFilter << "Excel" << (bar | menu) << false
                           << true << "actionExport_to_CSV";
    // Unlike the other reports, this one is in the menu but not in the toolbar and does not need
    // curves to be enabled. Its filter and extension are those of the Excel export, so the two
    // differ in the file dialog by nothing but the action that opened it.
    QTest::newRow("Plate Formatted") << "actionExport_to_Plate_Formatted_File"
                                     << "Export to Plate Formatted File"
                                     << "Export as a plate formatted (96 or 384 well) Excel file" << excelIcon
                                     << ".xlsx" << excelFilter << "" << menu << true << false
                                     << "actionExport_to_Excel";
    QTest::newRow("PDF") << "actionExport_to_PDF"
                         << "Export to PDF"
                         << ""
                         << ":/resources/PDF 2-48.png"
                         << ".pdf"
                         << "PDF files (*.pdf)"
                         << "" << (bar | menu) << true << true << "actionExport_to_Plate_Formatted_File";
    // Goes to the clipboard, so it has neither extension nor filter. The tests that loop over the
    // table use the missing extension to leave it out.
    QTest::newRow("Copy Curve Plot") << "actionCopy_Curve_Plot"
                                     << "Copy Curve Plot"
                                     << ""
                                     << ""
                                     << ""
                                     << ""
                                     << "" << chart << false << false << "actionExport_to_PDF";
    QTest::newRow("PNG") << "actionSave_Curve_Plot"
                         << "Save Curve Plot as PNG..."
                         << "Save the standard curve plot as a PNG file"
                         << ""
                         << ".png"
                         << "PNG files (*.png)"
                         << "" << chart << false << false << "actionCopy_Curve_Plot";
    QTest::newRow("SVG") << "actionSave_Curve_Plot_as_SVG"
                         << "Save Curve Plot as SVG..."
                         << ""
                         << ""
                         << ".svg"
                         << "SVG files (*.svg)"
                         << "" << chart << false << false << "actionSave_Curve_Plot";
}

void tst_ExperimentExports::table()
{
    QFETCH(QString, objectName);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QString, icon);
    QFETCH(QString, extension);
    QFETCH(QString, filter);
    QFETCH(QString, choices);
    QFETCH(int, places);
    QFETCH(bool, quantitativeOnly);
    QFETCH(bool, needsCurves);
    QFETCH(QString, after);
    const ExperimentExports::Entry* entry = entryNamed(objectName);
    QVERIFY(entry);
    QCOMPARE(entry->label(), text);
    QCOMPARE(entry->toolTipText(), toolTip);
    // The raw table texts may be null, hence textOf() here, while label(), toolTipText() and
    // filterText() already return strings.
    QCOMPARE(textOf(entry->icon), icon);
    QCOMPARE(textOf(entry->extension), extension);
    QCOMPARE(entry->filterText(), filter);
    QCOMPARE(textOf(entry->choicesKind), choices);
    QCOMPARE(entry->places, places);
    // The flag and the two answers of isOfferedFor() are checked against each other: each export
    // is offered for a quantitative experiment, and for relative potency unless the row is marked
    // quantitative only.
    QCOMPARE(entry->offered == ExperimentExports::QuantitativeOnly, quantitativeOnly);
    QVERIFY(entry->isOfferedFor(CExperimentData::Quantitative));
    QCOMPARE(entry->isOfferedFor(CExperimentData::RelativePotency), !quantitativeOnly);
    QCOMPARE(entry->enabled == ExperimentExports::WithCurves, needsCurves);
    // The first row has no predecessor. For the others the order in the table is compared, not
    // exact neighbourhood.
    if (!after.isEmpty())
        QVERIFY(indexOf(entryNamed(after)) < indexOf(entry));
}

// Each row is one action of the page, named, labelled and drawn as the row says.
void tst_ExperimentExports::actionsOfTheTable()
{
    Page page(build(), experiment);
    QSet<QString> names;
    for (const ExperimentExports::Entry& entry : ExperimentExports::entries()) {
        const QString name = QString::fromLatin1(entry.objectName);
        // Object names have to be unique: actions are looked up by them, and a name used twice
        // would leave it open which action runs.
        QVERIFY2(!names.contains(name), entry.objectName);
        names << name;
        const QList<QAction*> actions = page.page->findChildren<QAction*>(name);
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions.first()->text(), entry.label());
        // Checked only where the row has one, because QAction falls back to its text when no
        // tooltip is set.
        if (entry.toolTip)
            QCOMPARE(actions.first()->toolTip(), entry.toolTipText());
        if (entry.icon) {
            // Equal cache keys mean the same shared icon, not merely one that looks alike. That
            // alone would hold for an icon that draws nothing, so the pixels are checked too.
            QCOMPARE(actions.first()->icon().cacheKey(),
                ResourceIcons::icon(QString::fromLatin1(entry.icon)).cacheKey());
            QVERIFY2(hasPixels(actions.first()->icon()), entry.icon);
        } else
            QVERIFY(actions.first()->icon().isNull());
    }
}

// Every export that writes a file asks for it with its row's filter and a default name with its
// row's extension; a cancelled dialog writes nothing.
void tst_ExperimentExports::everyFileAskedAsItsRowSays()
{
    auto policy = QSharedPointer<ExportPolicy>::create();
    // An empty URL is the answer of a cancelled save dialog.
    policy->answerSaveDialog(QUrl());
    Page page(build(policy), experiment);
    for (const ExperimentExports::Entry& entry : ExperimentExports::entries()) {
        if (!entry.extension)
            continue;
        // The policy keeps a record of every dialog so far, so each round checks that its own
        // trigger added one. A row that asked twice, or not at all, would fail here.
        const qsizetype asked = policy->dialogs().size();
        page.trigger(QString::fromLatin1(entry.objectName));
        QCOMPARE(policy->dialogs().size(), asked + 1);
        QCOMPARE(policy->dialogs().last().filter, entry.filterText());
        // The dialog receives folder and suggested name in one URL; the name is its last part.
        const QString defaultName = QFileInfo(policy->dialogs().last().directory.toLocalFile()).fileName();
        QVERIFY2(defaultName.startsWith(QStringLiteral("Experiment 1"))
                && defaultName.endsWith(QString::fromLatin1(entry.extension)),
            qPrintable(defaultName));
    }
    // After a full round of cancelled dialogs no write may have reached the policy and nothing may
    // have been opened.
    QVERIFY(policy->writes().isEmpty());
    QVERIFY(m_opened.urls.isEmpty());
}

void tst_ExperimentExports::exports_data()
{
    // "potency" chooses the document and its experiment, "single" the mode of the page, and
    // "locale" the number format. The separator is set for text files alone and tells the test
    // which way to read the file back.
    QTest::addColumn<bool>("potency");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("defaultName");
    QTest::addColumn<QString>("filter");
    // What the file must be: the separator of a text file, the sheets of a workbook, a PDF's heading.
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("expected");

    const QString csvFilter = QStringLiteral("CSV (Comma delimited) (*.csv)");
    const QString excelFilter = QStringLiteral("Excel Workbook Files (*.xlsx)");
    QTest::newRow("CSV, decimal point") << false << true << "actionExport_to_CSV"
                                        << "en_US"
                                        << "Experiment 1.csv" << csvFilter << "," << QStringList();
    // Where the decimal sign is a comma, a comma cannot separate the fields too, so the CSV uses
    // ";". The TXT row below has the same locale and still expects a tab.
    QTest::newRow("CSV, decimal comma") << false << false << "actionExport_to_CSV"
                                        << "de_DE"
                                        << "Experiment 1.csv" << csvFilter << ";" << QStringList();
    QTest::newRow("TXT, decimal comma") << false << true << "actionExport_to_TXT"
                                        << "de_DE"
                                        << "Experiment 1.txt"
                                        << "Text File (*.txt)"
                                        << "\t" << QStringList();
    QTest::newRow("Excel, single-analyte")
        << false << true << "actionExport_to_Excel"
        << "en_US"
        << "Experiment 1.xlsx" << excelFilter << "" << QStringList { "Summary", il6Name(), tnfName() };
    // Same action and file name as the row before; the mode alone decides between one sheet per
    // analyte and the combined "Result" and "Curve Data" sheets.
    QTest::newRow("Excel, multi-analyte")
        << false << false << "actionExport_to_Excel"
        << "en_US"
        << "Experiment 1.xlsx" << excelFilter << "" << QStringList { "Summary", "Result", "Curve Data" };
    QTest::newRow("Plate Formatted") << false << true << "actionExport_to_Plate_Formatted_File"
                                     << "en_US"
                                     << "Experiment 1.xlsx" << excelFilter << ""
                                     << QStringList { "Expected", "Result", "Recovery", "Analytes" };
    QTest::newRow("PDF") << false << true << "actionExport_to_PDF"
                         << "en_US"
                         << "Experiment 1.pdf"
                         << "PDF files (*.pdf)"
                         << "" << QStringList { "Test Info", il6Name(), tnfName() };
    // Here the experiment's type picks the writer: the same Excel action gives a "Test Info" sheet
    // instead of "Summary", and the default name comes from the potency experiment.
    QTest::newRow("Excel, relative potency, single-analyte")
        << true << true << "actionExport_to_Excel"
        << "en_US"
        << "Potency 1.xlsx" << excelFilter << "" << QStringList { "Test Info", il6Name(), tnfName() };
    QTest::newRow("Excel, relative potency, multi-analyte")
        << true << false << "actionExport_to_Excel"
        << "en_US"
        << "Potency 1.xlsx" << excelFilter << ""
        << QStringList { "Test Info", "Parallelism", "Relative Potency" };
}

void tst_ExperimentExports::exports()
{
    QFETCH(bool, potency);
    QFETCH(bool, single);
    QFETCH(QString, action);
    QFETCH(QString, locale);
    QFETCH(QString, defaultName);
    QFETCH(QString, filter);
    QFETCH(QString, separator);
    QFETCH(QStringList, expected);
    auto policy = QSharedPointer<ExportPolicy>::create();
    // Each data row writes a file of its own, named after its tag: "Excel, single-analyte" becomes
    // "Excel,_single-analyte.xlsx". So no row can pass by reading what an earlier one left.
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')
        + defaultName.mid(defaultName.lastIndexOf('.')));
    policy->answerSaveDialog(QUrl::fromLocalFile(path));
    Page page(potency ? buildWithPotency(policy) : build(policy), potency ? potencyExperiment : experiment);
    // Set on the page and before the export, since the page's locale, not the system's, is what
    // the separator has to follow.
    page.page->setLocale(QLocale(locale));
    // Switched on every row, including the single-analyte ones, so the result does not depend on
    // the mode the page starts in.
    single ? page.page->switchToSingleAnalyteMode() : page.page->switchToMultiAnalyteMode();
    page.trigger(action);

    QCOMPARE(policy->dialogs().size(), 1);
    QCOMPARE(policy->dialogs().first().caption, QStringLiteral("Save As"));
    QCOMPARE(QFileInfo(policy->dialogs().first().directory.toLocalFile()).fileName(), defaultName);
    QCOMPARE(policy->dialogs().first().filter, filter);
    // One write and one opening, both of exactly the chosen file; a second write or an opening of
    // another path would show here.
    QCOMPARE(policy->writes(), QList<QUrl> { QUrl::fromLocalFile(path) });
    QCOMPARE(m_opened.urls, QList<QUrl> { QUrl::fromLocalFile(path) });
    // The folder is remembered for the next save dialog.
    QCOMPARE(page.test->userConfiguration()->lastUsedSaveDirectory(),
        QUrl::fromLocalFile(m_dir.path() + QLatin1Char('/')));

    if (!separator.isEmpty()) {
        const QList<QStringList> rows = IndependentReaders::csv(m_python, path, separator.at(0));
        // The separator is handed to the reader, so a file written with another one comes back as
        // rows of a single field and fails the checks on the field count below.
        QVERIFY(rows.size() > 20);
        QCOMPARE(rows.first().first(), QStringLiteral("File Name:"));
        // Label and value: two fields, whatever characters the file name holds.
        QCOMPARE(rows.first().size(), 2);
        // The "Messages:" legend holds ';': one field whatever the separator.
        const auto messages = std::find_if(rows.cbegin(), rows.cend(),
            [](const QStringList& row) { return row.value(0) == QLatin1String("Messages:"); });
        QVERIFY(messages != rows.cend());
        QCOMPARE(messages->size(), 2);
    } else if (defaultName.endsWith(QLatin1String(".pdf"))) {
        const QString text = IndependentReaders::pdfText(path);
        // Looks for the headings in the extracted text, in no particular order.
        for (const QString& heading : expected)
            QVERIFY2(text.contains(heading), qPrintable(heading));
    } else {
        const QStringList sheets = IndependentReaders::sheetNames(IndependentReaders::xlsx(m_python, path));
        // Asks that the expected sheets are there; further sheets do not fail the test.
        for (const QString& sheet : expected)
            QVERIFY2(sheets.contains(sheet), qPrintable(sheets.join(QLatin1Char(','))));
    }
}

void tst_ExperimentExports::extensionAppended_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    // The comparison with the extension is case-sensitive: "UPPER.CSV" does not end in ".csv" and
    // so gets it appended, while "kept.csv" stays as it is.
    QTest::newRow("no extension") << "plain"
                                  << "plain.csv";
    QTest::newRow("upper case") << "UPPER.CSV"
                                << "UPPER.CSV.csv";
    QTest::newRow("extension") << "kept.csv"
                               << "kept.csv";
}

void tst_ExperimentExports::extensionAppended()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    auto policy = QSharedPointer<ExportPolicy>::create();
    // The dialog's answer has the name as typed; what counts is the URL that reaches the policy's
    // write.
    policy->answerSaveDialog(QUrl::fromLocalFile(m_dir.filePath(chosen)));
    Page page(build(policy), experiment);
    page.trigger(QStringLiteral("actionExport_to_CSV"));
    QCOMPARE(policy->writes(), QList<QUrl> { QUrl::fromLocalFile(m_dir.filePath(written)) });
}

// A write the policy refuses is reported and nothing is opened; the PNG and SVG saves too.
void tst_ExperimentExports::failedWrite_data()
{
    QTest::addColumn<QString>("action");
    // Rows come from the export table itself, so an export added there with an extension is tested
    // here without further work.
    for (const ExperimentExports::Entry& entry : ExperimentExports::entries()) {
        if (entry.extension)
            QTest::newRow(entry.objectName) << QString::fromLatin1(entry.objectName);
    }
}

void tst_ExperimentExports::failedWrite()
{
    QFETCH(QString, action);
    auto policy = QSharedPointer<ExportPolicy>::create();
    // One name without extension serves for all the rows, since each export appends its own.
    policy->answerSaveDialog(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("refused"))));
    policy->setWriteFails(true);
    Page page(build(policy), experiment);
    QString problem;
    // The message box is modal within the trigger, so its text has to be caught from inside; by
    // the time trigger() returns, the box is closed.
    answerModal([&] { page.trigger(action); }, [&problem](QWidget* modal) { problem = problemOf(modal); });
    QCOMPARE(problem, problemSaving);
    // The policy records the attempt even though it refuses it. That shows the export got as far
    // as writing, and gives the path at which no file may be left.
    QCOMPARE(policy->writes().size(), 1);
    QVERIFY(m_opened.urls.isEmpty());
    QVERIFY(!QFileInfo::exists(policy->writes().first().toLocalFile()));
}

// "Don't ask me again" with "All Columns" is stored for text reports; the next export asks nothing
// and writes every column of the model.
void tst_ExperimentExports::askedColumnsStored()
{
    auto policy = QSharedPointer<ExportPolicy>::create();
    const QString path = m_dir.filePath(QStringLiteral("asked.csv"));
    policy->answerSaveDialog(QUrl::fromLocalFile(path));
    Page page(build(policy), experiment);
    const QSharedPointer<CUserConfigurationFile> user = page.test->userConfiguration();
    // Turns the question back on for text reports, which the Page constructor had switched off.
    user->setReportColumnOption(QStringLiteral("Text"), CUserConfigurationFile::AskMe);
    page.page->switchToSingleAnalyteMode();
    auto* table = page.page->findChild<QTreeView*>(QStringLiteral("m_table"));
    QVERIFY(table);
    // With a column hidden, "all columns" and "shown columns" give different files; without it the
    // last check could not tell the two options apart.
    table->header()->setSectionHidden(0, true);

    int tabs = -1;
    const QString shown = answerModal([&] { page.trigger(QStringLiteral("actionExport_to_CSV")); },
        [&tabs](QWidget* modal) {
            auto* tabWidget = modal->findChild<QTabWidget*>();
            // A dialog whose tab bar is hidden, or that has no tabs, counts as one page: for CSV
            // the columns are asked and no second page of analytes.
            tabs = tabWidget && tabWidget->tabBar()->isVisible() ? tabWidget->count() : 1;
            modal->findChild<QRadioButton*>(QStringLiteral("m_allColumnsButton"))->setChecked(true);
            // Stores the answer given in this dialog, so it has to be ticked before accept().
            modal->findChild<QCheckBox*>(QStringLiteral("m_dontAskCheckBox"))->setChecked(true);
            qobject_cast<QDialog*>(modal)->accept();
        });
    QCOMPARE(shown, QStringLiteral("ReportOptionsDialog"));
    QCOMPARE(tabs, 1);
    // Kept under "Text", the kind that the TXT and CSV rows share, so the answer covers both
    // exports.
    QCOMPARE(user->reportColumnOptions().value(QStringLiteral("Text")), CUserConfigurationFile::AllColumns);
    QCOMPARE(policy->writes().size(), 1);

    // Removed so that the contents read below are certain to come from the second export.
    QFile::remove(path);
    // No dialog is expected. Should one open, it is closed, so that the test fails at the check
    // below instead of waiting for ever.
    const QString again = answerModal(
        [&] { page.trigger(QStringLiteral("actionExport_to_CSV")); }, [](QWidget* modal) { modal->close(); });
    QVERIFY(again.isEmpty());
    QCOMPARE(policy->writes().size(), 2);
    // The hidden first column is written all the same.
    const QList<QStringList> rows = IndependentReaders::csv(m_python, path, QLatin1Char(','));
    // The hidden column's own header text has to open a row that also holds "Well ID", which marks
    // that row as the table's header and not a chance match elsewhere.
    const QString first = table->model()->headerData(0, Qt::Horizontal).toString();
    QVERIFY(std::any_of(rows.cbegin(), rows.cend(), [&](const QStringList& row) {
        return row.value(0) == first && row.contains(QStringLiteral("Well ID"));
    }));
}

// Ask-for-analytes on with all columns: single-analyte Excel shows the analytes only and writes the
// ticked ones; multi-analyte mode never asks.
void tst_ExperimentExports::excelAnalytesOnly()
{
    auto policy = QSharedPointer<ExportPolicy>::create();
    const QString path = m_dir.filePath(QStringLiteral("analytes.xlsx"));
    policy->answerSaveDialog(QUrl::fromLocalFile(path));
    Page page(build(policy), experiment);
    const QSharedPointer<CUserConfigurationFile> user = page.test->userConfiguration();
    // With the column question settled and the analyte question on, the dialog has one thing left
    // to ask; this is what lets the test expect the column buttons to be hidden.
    user->setReportColumnOption(QStringLiteral("Excel"), CUserConfigurationFile::AllColumns);
    user->setAskForAnalyteSettings(QStringLiteral("Excel"), true);

    page.page->switchToMultiAnalyteMode();
    // The handler is there to close a dialog that should not come; an empty class name shows that
    // none did.
    QVERIFY(answerModal([&] { page.trigger(QStringLiteral("actionExport_to_Excel")); },
        [](QWidget* modal) {
            modal->close();
        }).isEmpty());
    QCOMPARE(policy->writes().size(), 1);

    page.page->switchToSingleAnalyteMode();
    // Everything unticked: nothing is asked of the policy.
    QString shown = answerModal([&] { page.trigger(QStringLiteral("actionExport_to_Excel")); },
        [](QWidget* modal) {
            // The button still exists in the dialog, so the test is for its visibility.
            QVERIFY(!modal->findChild<QRadioButton*>(QStringLiteral("m_allColumnsButton"))->isVisible());
            for (QListWidget* list : modal->findChildren<QListWidget*>()) {
                // Goes through whatever lists the dialog holds and clears each tick, so the
                // accepted choice is no analyte at all.
                for (int row = 0; row < list->count(); ++row)
                    list->item(row)->setCheckState(Qt::Unchecked);
            }
            qobject_cast<QDialog*>(modal)->accept();
        });
    QCOMPARE(shown, QStringLiteral("ReportOptionsDialog"));
    // Still the one save dialog of the multi-analyte export: with no analyte chosen the export
    // ends before it asks for a file.
    QCOMPARE(policy->dialogs().size(), 1);

    // Accepted untouched, the dialog yields both analytes, so the unticking of the round before
    // was not carried over.
    shown = answerModal([&] { page.trigger(QStringLiteral("actionExport_to_Excel")); },
        [](QWidget* modal) { qobject_cast<QDialog*>(modal)->accept(); });
    QCOMPARE(shown, QStringLiteral("ReportOptionsDialog"));
    // The multi-analyte file and this one; the round with nothing ticked added none. All of them
    // went to the same path, so the sheets read below are those of the last write.
    QCOMPARE(policy->writes().size(), 2);
    const QStringList sheets = IndependentReaders::sheetNames(IndependentReaders::xlsx(m_python, path));
    QVERIFY(sheets.contains(il6Name()) && sheets.contains(tnfName()));
}

void tst_ExperimentExports::pdfAnalytesRejected()
{
    auto policy = QSharedPointer<ExportPolicy>::create();
    policy->answerSaveDialog(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("rejected.pdf"))));
    Page page(build(policy), experiment);
    // Overrides what the Page constructor set, for the analytes of PDF reports alone.
    page.test->userConfiguration()->setAskForAnalyteSettings(QStringLiteral("PDF"), true);
    QString title;
    answerModal([&] { page.trigger(QStringLiteral("actionExport_to_PDF")); },
        [&title](QWidget* modal) {
            title = modal->windowTitle();
            // Rejecting has to end the export before the save dialog: options first, file second.
            // Hence neither a dialog nor a write is recorded below.
            qobject_cast<QDialog*>(modal)->reject();
        });
    QCOMPARE(title, QStringLiteral("PDF Report - Select Analytes"));
    QVERIFY(policy->dialogs().isEmpty());
    QVERIFY(policy->writes().isEmpty());
}

// The plot as PNG covers a 12-inch square at 300 dpi, as SVG with its description; copied, the
// whole view.
void tst_ExperimentExports::curvePlot()
{
    auto policy = QSharedPointer<ExportPolicy>::create();
    Page page(build(policy), experiment);
    // The page's own view, whose size in logical pixels is the measure for the pictures checked
    // below.
    QStandardCurveChartView* view = page.page->chartView();

    const QString png = m_dir.filePath(QStringLiteral("plot.png"));
    policy->answerSaveDialog(QUrl::fromLocalFile(png));
    page.trigger(QStringLiteral("actionSave_Curve_Plot"));
    QCOMPARE(QFileInfo(policy->dialogs().last().directory.toLocalFile()).fileName(),
        QStringLiteral("Experiment 1 Curve Plot.png"));
    QCOMPARE(policy->dialogs().last().filter, QStringLiteral("PNG files (*.png)"));
    QImageReader reader(png);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    // 12 inches at 300 dpi are 3600 pixels. The shorter side gets them, so the picture covers the
    // square and the longer side extends beyond it.
    QCOMPARE(std::min(image.width(), image.height()), 3600);
    // Compares the aspect ratios by cross-multiplying, which avoids division. A view of 800 x 400
    // would give 7200 x 3600 and a difference of 7200 * 400 - 3600 * 800 = 0; one pixel too many
    // in the width changes it by 400. The allowance, the view's longer side, therefore covers
    // rounding of about a pixel.
    QVERIFY(std::abs(image.width() * view->height() - image.height() * view->width())
        <= std::max(view->width(), view->height()));
    // PNG stores the resolution per metre: 300 / 0.0254 = 11811.02, rounded to 11811.
    QCOMPARE(image.dotsPerMeterX(), qRound(300 / 0.0254));

    const QString svg = m_dir.filePath(QStringLiteral("plot.svg"));
    policy->answerSaveDialog(QUrl::fromLocalFile(svg));
    page.trigger(QStringLiteral("actionSave_Curve_Plot_as_SVG"));
    QCOMPARE(policy->dialogs().last().filter, QStringLiteral("SVG files (*.svg)"));
    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("<desc>Exported curve plot</desc>"));
    // The SVG is scalable, so its view box has the view's own size and not the 3600 pixels of the
    // PNG.
    QVERIFY(text.contains(
        QStringLiteral("viewBox=\"0 0 %1 %2\"").arg(view->width()).arg(view->height()).toLatin1()));

    // A cancelled dialog leaves the remembered folder as it was.
    const QUrl folder = page.test->userConfiguration()->lastUsedSaveDirectory();
    policy->answerSaveDialog(QUrl());
    page.trigger(QStringLiteral("actionSave_Curve_Plot_as_SVG"));
    QCOMPARE(page.test->userConfiguration()->lastUsedSaveDirectory(), folder);
    // The PNG and the first SVG; the cancelled save reached no write.
    QCOMPARE(policy->writes().size(), 2);
    // Images are not opened.
    QVERIFY(m_opened.urls.isEmpty());

    page.trigger(QStringLiteral("actionCopy_Curve_Plot"));
    // Compared with a fresh grab of the view, so the screen's pixel ratio affects both sides
    // alike.
    QCOMPARE(QApplication::clipboard()->pixmap(QClipboard::Clipboard).size(), view->grab().size());
}

void tst_ExperimentExports::curvePlotSaysWhy_data()
{
    // Without a second curve nothing of the analyte can be drawn and the message stands alone;
    // with it the chart stays and the message goes above it.
    QTest::addColumn<bool>("secondCurve");
    QTest::newRow("no curve fitted: the message in place of the chart") << false;
    QTest::newRow("one of two fitted: the message above the chart") << true;
}

// The curve plot of an analyte whose curve cannot be fitted, saved or copied, shows what the page
// shows: the sentence that says why, in place of the chart or above it, never an empty plot.
void tst_ExperimentExports::curvePlotSaysWhy()
{
    QFETCH(bool, secondCurve);
    auto policy = QSharedPointer<ExportPolicy>::create();
    const auto test = build(policy);
    // Added before the concentrations are removed and before the page is built, so the page meets
    // the finished document on its first fit.
    if (secondCurve)
        addSecondCurve(*test);
    FitFailureChecks::removeStandardConcentrations(*test);
    Page page(test, experiment);
    QStandardCurveChartView* view = page.page->chartView();
    QCOMPARE(view->isVisible(), secondCurve);
    // Where the page shows the message alone, the chart's place is the whole chart area.
    const QSize area = secondCurve ? view->size() : view->parentWidget()->size();
    using namespace FitFailureChecks;
    // Shared by the PNG and the copied picture, whose sizes differ, so the strips are fractions of
    // the height. The top twentieth has to look like a message (200 rows of a picture 4000 high)
    // and the lower half like a chart. A failed check leaves only the lambda, but the test is
    // marked as failed all the same.
    const auto checkLook = [secondCurve](const QImage& image) {
        if (!secondCurve) {
            QVERIFY(isTitledMessage(image));
            return;
        }
        QVERIFY(isMessage(lookOf(image, QRect(0, 0, image.width(), image.height() / 20))));
        QVERIFY(isChart(lookOf(image, QRect(0, image.height() / 2, image.width(), image.height() / 2))));
    };

    const QString png = m_dir.filePath(QStringLiteral("unfitted.png"));
    policy->answerSaveDialog(QUrl::fromLocalFile(png));
    page.trigger(QStringLiteral("actionSave_Curve_Plot"));
    const QImage image(png);
    QCOMPARE(std::min(image.width(), image.height()), 3600);
    if (secondCurve) // The view's width, taller by the message.
        QVERIFY(image.height() * view->width() > image.width() * view->height());
    else
        QVERIFY(std::abs(image.width() * area.height() - image.height() * area.width())
            <= std::max(area.width(), area.height()));
    checkLook(image);

    const QString svg = m_dir.filePath(QStringLiteral("unfitted.svg"));
    policy->answerSaveDialog(QUrl::fromLocalFile(svg));
    page.trigger(QStringLiteral("actionSave_Curve_Plot_as_SVG"));
    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QStringList texts;
    // Collects the contents of the text elements one by one, because a sentence broken into lines
    // is spread over several of them.
    for (const QRegularExpressionMatch& match :
        QRegularExpression(QStringLiteral("<text[^>]*>([^<]*)</text>")).globalMatch(text))
        texts.append(match.captured(1));
    // Joined with blanks and reduced to single ones, the lines read as one sentence again,
    // whatever the line breaks were.
    QString words = texts.join(QLatin1Char(' ')).simplified();
    // Apostrophes may be written as either of two XML entities; both are turned back before the
    // sentence is looked for.
    words.replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    QVERIFY2(words.contains(noConcentrationSentence()), qPrintable(words));
    // The axis title tells whether a chart was drawn: it has to be there with the second curve and
    // absent where the message stands alone.
    QCOMPARE(words.contains(QStringLiteral("Concentration (pg/mL)")), secondCurve);

    page.trigger(QStringLiteral("actionCopy_Curve_Plot"));
    const QPixmap copied = QApplication::clipboard()->pixmap(QClipboard::Clipboard);
    if (!secondCurve)
        QCOMPARE(copied.size() / copied.devicePixelRatio(), area);
    checkLook(copied.toImage());
}

void tst_ExperimentExports::curvePlotMenuOnTheSentence_data()
{
    QTest::addColumn<QString>("action");
    // The three ways to get the picture. The test tells them apart by the action's name, which
    // also decides how the result is read back.
    QTest::newRow("PNG") << QStringLiteral("actionSave_Curve_Plot");
    QTest::newRow("SVG") << QStringLiteral("actionSave_Curve_Plot_as_SVG");
    QTest::newRow("copy") << QStringLiteral("actionCopy_Curve_Plot");
}

// Where no curve of the analyte on show is fitted, the sentence that says why takes the chart's
// place, and the chart's menu opens on it: the same actions, as enabled, which make the curve
// plot's pictures from there. Two analytes that fail alike give pictures that differ by the name of
// each, set above the sentence in the chart's title font.
void tst_ExperimentExports::curvePlotMenuOnTheSentence()
{
    QFETCH(QString, action);
    auto policy = QSharedPointer<ExportPolicy>::create();
    const auto test = build(policy);
    // Both analytes lose their concentrations, so the sentence is the same for each and the name
    // above it is what can make the pictures differ.
    FitFailureChecks::removeStandardConcentrations(*test, il6);
    FitFailureChecks::removeStandardConcentrations(*test, tnf);
    Page page(test, experiment);
    QStandardCurveChartView* view = page.page->chartView();
    // Looked for among the direct children of the chart's parent, so a label of the same name
    // deeper down is not taken by mistake.
    auto* sentence = view->parentWidget()->findChild<QLabel*>(
        QStringLiteral("m_chartFitMsgLabel"), Qt::FindDirectChildrenOnly);
    QVERIFY(sentence);
    QList<QImage> images;
    QStringList svgWords;
    for (const QString& name : { il6Name(), tnfName() }) {
        page.page->applyFilterValue(name);
        QVERIFY(sentence->isVisible());
        QVERIFY(!view->isVisible());
        // For the copy action the path is made up as well but not used: no save dialog is prepared
        // for it.
        const QString path = m_dir.filePath(name + (action.endsWith(QLatin1String("SVG")) ? ".svg" : ".png"));
        // A picture left by an earlier data row under the same name could otherwise be read as the
        // result of this one.
        QFile::remove(path);
        if (action != QLatin1String("actionCopy_Curve_Plot"))
            policy->answerSaveDialog(QUrl::fromLocalFile(path));
        // Emptied in each round, or a copy that did nothing would pass with the picture of the
        // round before.
        QApplication::clipboard()->clear();

        QList<QAction*> offered;
        QList<bool> enabled;
        // The menu runs its own event loop, so the answer is queued first, as in answerModal(). A
        // menu is a popup and not a modal widget, hence the other lookup. If no menu is up, the
        // lists stay empty and the comparison below fails.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            offered = menu->actions();
            for (const QAction* item : std::as_const(offered))
                enabled.append(item->isEnabled());
            // The action is picked by keyboard: made the active entry, then Return, which triggers
            // it and closes the menu. Doing it through the menu shows that the action works from
            // there, not merely that it is listed.
            menu->setActiveAction(page.page->action(action));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // A right click on the sentence.
        const QPoint at = sentence->rect().center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, sentence->mapToGlobal(at));
        // Returns when the menu has closed, as the event is delivered directly. The processing of
        // events after it lets a timer that has not fired yet do so while the local variables it
        // captured still exist.
        QApplication::sendEvent(sentence, &click);
        QCoreApplication::processEvents();

        const std::unique_ptr<QMenu> chartMenu = page.page->chartContextMenu();
        // The very same QAction objects in the same order, not copies with equal texts, so the
        // sentence and the chart cannot drift apart.
        QCOMPARE(offered, chartMenu->actions());
        QList<bool> chartEnabled;
        for (const QAction* item : chartMenu->actions())
            chartEnabled.append(item->isEnabled());
        // Compared entry by entry with the states noted while the menu was open.
        QCOMPARE(enabled, chartEnabled);
        QVERIFY(offered.contains(page.page->action(action)));

        if (action.endsWith(QLatin1String("SVG"))) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QStringList texts;
            for (const QRegularExpressionMatch& match :
                QRegularExpression(QStringLiteral("<text[^>]*>([^<]*)</text>"))
                    .globalMatch(QString::fromUtf8(file.readAll())))
                texts.append(match.captured(1));
            QString words = texts.join(QLatin1Char(' ')).simplified();
            words.replace(QStringLiteral("&apos;"), QStringLiteral("'"))
                .replace(QStringLiteral("&#39;"), QStringLiteral("'"));
            // The name, then the sentence under it.
            QVERIFY2(words.startsWith(name + QLatin1Char(' ') + FitFailureChecks::noConcentrationSentence()),
                qPrintable(words));
            svgWords.append(words);
            // An SVG is judged by its words; the checks on pixels below are for the PNG and the
            // copy.
            continue;
        }
        QImage image;
        // Picture pixels per widget unit, needed to find the title at the size of its font. For a
        // copy it is the pixel ratio; for a PNG it comes from the widths, so 3600 pixels for an
        // area 600 wide give 6.
        double scale = 1;
        if (action == QLatin1String("actionCopy_Curve_Plot")) {
            const QPixmap copied = QApplication::clipboard()->pixmap(QClipboard::Clipboard);
            image = copied.toImage();
            scale = copied.devicePixelRatio();
        } else {
            image = QImage(path);
            scale = double(image.width()) / view->parentWidget()->width();
        }
        QVERIFY(!image.isNull());
        QVERIFY2(FitFailureChecks::isTitledMessage(image), qPrintable(name));
        // Gives an empty string when the title is as expected, and otherwise a text that goes into
        // the failure message.
        const QString problem
            = FitFailureChecks::titleProblem(image, name, page.page->chart()->titleFont(), scale);
        QVERIFY2(problem.isEmpty(), qPrintable(name + QStringLiteral(": ") + problem));
        images.append(image);
    }
    // Each action fills just one of the two lists: images for PNG and copy, words for SVG. The
    // other stays empty and its comparison is skipped.
    if (images.size() == 2)
        QVERIFY(images.at(0) != images.at(1));
    if (svgWords.size() == 2)
        QVERIFY(svgWords.at(0) != svgWords.at(1));
}

namespace {

// Calls the handler with the progress dialog of an export each time the export lets events through
// while the dialog is on show.
class ProgressWatch : public QObject
{
public:
    explicit ProgressWatch(std::function<void(QProgressDialog*)> handler)
        : m_handler(std::move(handler))
    {
        // An interval of 0 fires each time events are processed, so the handler gets its turn
        // whenever the export lets the event loop run between its steps.
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            // Other modal widgets, and a progress dialog still waiting out its delay, are passed
            // over.
            if (dialog && dialog->isVisible())
                m_handler(dialog);
        });
        m_timer.start();
    }
    // To be called as soon as the export returns: the handlers capture local variables of the
    // test, and later event processing should not reach them.
    void stop() { m_timer.stop(); }

private:
    // Declared before the timer, so the timer is destroyed first and cannot fire into a handler
    // that is gone.
    std::function<void(QProgressDialog*)> m_handler;
    QTimer m_timer;
};

} // namespace

void tst_ExperimentExports::progressFollowsTheAnalytes_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("file");
    QTest::newRow("Excel, single-analyte") << "actionExport_to_Excel"
                                           << "steps.xlsx";
    QTest::newRow("PDF") << "actionExport_to_PDF"
                         << "steps.pdf";
}

// Shown at once where the delay is nothing: over the page's window, naming the file, one step per
// analyte written; the report is written and opened as without it.
void tst_ExperimentExports::progressFollowsTheAnalytes()
{
    QFETCH(QString, action);
    QFETCH(QString, file);
    auto policy = QSharedPointer<ExportPolicy>::create();
    const QString path = m_dir.filePath(file);
    policy->answerSaveDialog(QUrl::fromLocalFile(path));
    Page page(build(policy), experiment);
    // Set for this test alone; cleanup() puts the long delay back.
    ExportProgress::setDelay(0);
    QList<int> values;
    // A set, because the maximum is noted at each turn and has to be the same at all of them.
    QSet<int> maxima;
    QString label;
    Qt::WindowModality modality = Qt::NonModal;
    QWidget* over = nullptr;
    // Takes notes only. The values are copied while the dialog is there, since the dialog may be
    // gone when trigger() returns; the parent is kept as a pointer and compared, not used.
    ProgressWatch watch([&](QProgressDialog* dialog) {
        values << dialog->value();
        maxima << dialog->maximum();
        label = dialog->labelText();
        modality = dialog->windowModality();
        over = dialog->parentWidget();
    });
    // Runs the whole export; the watch gets its turns from inside it.
    page.trigger(action);
    watch.stop();

    QCOMPARE(label, QStringLiteral("Exporting ") + file + QStringLiteral("..."));
    // Window-modal and parented to the page's window: input to that window is held back.
    QCOMPARE(modality, Qt::WindowModal);
    QCOMPARE(over, page.page->window());
    // Two analytes: the dialog shows after the first and follows to the second.
    QCOMPARE(maxima, QSet<int> { 2 });
    // Value 1 has to be seen, which shows that the dialog was up between the two analytes, and 2
    // has to be the last value seen.
    QVERIFY2(values.contains(1) && values.last() == 2, qPrintable(QString::number(values.size())));
    // Progress may repeat a value, since several turns can fall within one step, but it must not
    // go back.
    QVERIFY(std::is_sorted(values.cbegin(), values.cend()));
    // The dialog has to be gone once the export is over, or the window would stay blocked.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(policy->writes(), QList<QUrl> { QUrl::fromLocalFile(path) });
    QCOMPARE(m_opened.urls, QList<QUrl> { QUrl::fromLocalFile(path) });
    QVERIFY(QFileInfo(path).size() > 0);
}

void tst_ExperimentExports::progressBlocksInputAndCancels_data()
{
    // "single" picks the mode and with it the writer and the table that is clicked. "existing"
    // puts a file at the path first, to see whether a cancelled export leaves it alone.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("existing"); // a file of that name is there before
    QTest::newRow("CSV") << "actionExport_to_CSV" << true << "cancelled.csv" << false;
    QTest::newRow("Excel, single-analyte") << "actionExport_to_Excel" << true << "cancelled.xlsx" << false;
    QTest::newRow("Excel, multi-analyte") << "actionExport_to_Excel" << false << "cancelled.xlsx" << false;
    QTest::newRow("Plate Formatted") << "actionExport_to_Plate_Formatted_File" << true << "cancelled.xlsx"
                                     << false;
    QTest::newRow("PDF") << "actionExport_to_PDF" << true << "cancelled.pdf" << false;
    QTest::newRow("Excel over a file") << "actionExport_to_Excel" << true << "kept.xlsx" << true;
    QTest::newRow("PDF over a file") << "actionExport_to_PDF" << true << "kept.pdf" << true;
    QTest::newRow("CSV over a file") << "actionExport_to_TXT" << true << "kept.txt" << true;
}

// Clicks on the results table's header while the dialog is on show, through the widget and through
// the window, sort nothing, neither then nor later; Cancel leaves no file, or the file that was
// there as it was, and no message.
void tst_ExperimentExports::progressBlocksInputAndCancels()
{
    QFETCH(QString, action);
    QFETCH(bool, single);
    QFETCH(QString, file);
    QFETCH(bool, existing);
    auto policy = QSharedPointer<ExportPolicy>::create();
    const QString path = m_dir.filePath(file);
    // Several data rows share a name, so a file from an earlier one is removed before the case is
    // set up.
    QFile::remove(path);
    const QByteArray before("what was there before");
    if (existing) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The scope around this closes the file, so the contents are on disk before the export
        // starts.
        QCOMPARE(old.write(before), qint64(before.size()));
    }
    policy->answerSaveDialog(QUrl::fromLocalFile(path));
    Page page(build(policy), experiment);
    single ? page.page->switchToSingleAnalyteMode() : page.page->switchToMultiAnalyteMode();
    // The table on show in the chosen mode; the hidden one would take no clicks that mean
    // anything.
    QTreeView* table = single ? page.page->singleAnalyteView() : page.page->multiAnalyteView();
    QTRY_VERIFY(table->isVisible());
    QHeaderView* header = table->header();
    // Without a sort indicator and sorting switched on, a click on the header could change nothing
    // and the test would prove nothing.
    QVERIFY(header->isSortIndicatorShown() && table->isSortingEnabled());
    const int sortedBy = header->sortIndicatorSection();
    const Qt::SortOrder order = header->sortIndicatorOrder();
    // A column that is not the sorted one, so that a click getting through shows at once: sorted
    // by 1 gives 2, any other gives 1.
    const int other = sortedBy == 1 ? 2 : 1;
    // The middle of that section in header coordinates, away from the edges, where a click would
    // be taken for resizing.
    const QPoint onOther(
        header->sectionViewportPosition(other) + header->sectionSize(other) / 2, header->height() / 2);
    QWidget* window = page.page->window();

    // After the page is up, so that the dialog shows at the first step of the export.
    ExportProgress::setDelay(0);
    int seen = 0;
    ProgressWatch watch([&](QProgressDialog* dialog) {
        // Counted before the clicks are sent: they can let events through and bring the timer back
        // in here, and that inner call has to return at once.
        if (seen++ > 0)
            return;
        // First straight to the widget, then through the native window with the point mapped to
        // its coordinates. The two take different ways through Qt's event handling, and both have
        // to be blocked.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onOther);
        QTest::mouseClick(
            window->windowHandle(), Qt::LeftButton, {}, header->viewport()->mapTo(window, onOther));
        QTest::keyClick(table, Qt::Key_Down);
        // Checked before Cancel, while the block is still in force. The same check after the
        // export covers clicks that were merely put off.
        QCOMPARE(header->sortIndicatorSection(), sortedBy);
        // The dialog's push button is Cancel; a real click on it also shows that the dialog itself
        // still takes input.
        QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    });
    page.trigger(action);
    watch.stop();
    // Gives any event still queued its chance to arrive, so that a late sort would be seen by the
    // checks below.
    QCoreApplication::processEvents();

    // The handler must have run at least once; otherwise nothing was clicked or cancelled and the
    // checks below would say nothing.
    QCOMPARE(seen > 0, true);
    QCOMPARE(header->sortIndicatorSection(), sortedBy);
    QCOMPARE(header->sortIndicatorOrder(), order);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // A cancelled report does not reach the policy's write, so an existing file is not touched,
    // and nothing is opened.
    QVERIFY(policy->writes().isEmpty());
    QVERIFY(m_opened.urls.isEmpty());
    if (existing) {
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // Byte for byte the old contents: the report must not have been written into the file
        // before it was complete.
        QCOMPARE(kept.readAll(), before);
    } else {
        QVERIFY(!QFileInfo::exists(path));
    }
    // The page takes input again.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
        QPoint(
            header->sectionViewportPosition(other) + header->sectionSize(other) / 2, header->height() / 2));
    // The same click that had no effect during the export now sorts by the other column. This also
    // shows that the point was right, so the earlier clicks failed because of the block and not
    // for missing the section.
    QCOMPARE(header->sortIndicatorSection(), other);
}

QTEST_MAIN(tst_ExperimentExports)
#include "tst_experimentexports.moc"
