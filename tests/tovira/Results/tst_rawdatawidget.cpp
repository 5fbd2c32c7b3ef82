/*
 * Tests the raw data page: its menus and toolbar, the switch between single-analyte and
 * multi-analyte tables, the saved column layout, the exclusion of flagged wells and the exports.
 * Most tests start from flaggedTest, a document with raw data and one rule that flags low Noise,
 * and drive a RawDataWidget through its actions. An ExportPolicy answers the save dialog and
 * records writes, OpenedFiles records what would be opened on the desktop, and a Python reader
 * loads the exported file back. The temporary directory, the recorder and the Python path are
 * shared by all tests; the recorder is emptied after each one.
 */
#include "../Reports/IndependentReaders.h"
#include "../common/ExportPolicy.h"
#include "../common/RawDataExpectations.h"
#include "CAnalytes.h"
#include "CPlates.h"
#include "CUserConfigurationFile.h"
#include "ColumnSetting.h"
#include "CustomDataRole.h"
#include "FlagDataRule.h"
#include "RawDataWidget.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QUndoStack>

using namespace TestDocumentFixture;
using namespace RawDataExpectations;

// Stands in for the desktop: records the files it is asked to open.
class OpenedFiles : public QObject
{
    Q_OBJECT

public:
    // In the order they were opened. The list outlives a single test, so cleanup has to empty it.
    QList<QUrl> urls;

public slots:
    // Found by name through the meta-object, so it must remain a slot called "open" that takes a
    // QUrl, matching the string passed in initTestCase.
    void open(const QUrl& url) { urls.append(url); }
};

class tst_RawDataWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void pageContract();
    void modes();
    void savedLayout();
    void excludeFlagged_data();
    void excludeFlagged();
    void exports_data();
    void exports();
    void failedWriteNotOpened();
    void excelWithoutAnalyte();
    void askedColumnsCancelled();
    void togglePanelByShortcut();
    void picture();

private:
    // Holds the exported files and deletes them with the test object.
    QTemporaryDir m_dir;
    OpenedFiles m_opened;
    // Set in initTestCase and passed to the readers that load the exports back.
    QString m_python;
};

namespace {

// The data type does double duty: it selects the list of flag rules, so the key in the map must be
// the same string, and it becomes part of the layout key. The rule flags Noise below 5.0, the
// limit that excludeFlagged uses again for its expectations. Report questions are turned off so
// that an export does not stop at an options dialog.
QSharedPointer<CTest> flaggedTest(QSharedPointer<SecurityPolicy> policy = {})
{
    auto test = buildWithRawData(std::move(policy));
    test->setDataType(QStringLiteral("RovurIRI"));
    test->userConfiguration()->setAutoFlagRules({ { QStringLiteral("RovurIRI"),
        { FlagDataRule(QStringLiteral("Noise"), FlagDataRule::LessThan, 5.0) } } });
    askNothingForReports(test);
    return test;
}

// Writes a separator as "|", so one list comparison checks the grouping as well as the order.
QStringList actionTexts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (QAction* action : actions)
        texts.append(action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

} // namespace

void tst_RawDataWidget::initTestCase()
{
    // Start-up comes first. A failed check in this function makes Qt Test skip all the tests, so a
    // machine without openpyxl reports that once instead of failing in each export.
    startUp();
    QVERIFY(m_dir.isValid());
    // Routes file URLs to the recorder, so no export starts a real application. Qt does not take
    // ownership of the handler; it is a member and lives as long as the tests run.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opened, "open");
    m_python = IndependentReaders::python({ QStringLiteral("openpyxl") });
    QVERIFY2(!m_python.isEmpty(), "python3 with openpyxl reads the exports back");
}

// Runs after each test function and each data row. Without it the exports test, which expects
// exactly one opened file, would also see the files of earlier rows.
void tst_RawDataWidget::cleanup()
{
    m_opened.urls.clear();
}

void tst_RawDataWidget::pageContract()
{
    auto test = flaggedTest();
    RawDataWidget page(test);
    QCOMPARE(page.title(), QStringLiteral("Raw Data"));
    QCOMPARE(page.filterValues(), rawSignalNames());
    QToolBar bar;
    // Hidden first, so that finding it not hidden proves the page showed it.
    bar.hide();
    page.populateToolBar(&bar);
    QVERIFY(!bar.isHidden());
    QCOMPARE(actionTexts(bar.actions()),
        QStringList({ "Exclude Flagged", "|", "Export to TXT", "Export to CSV", "Export to Excel", "|",
            "Toggle Right Panel" }));
    QMenu edit, view, exportMenu, import;
    page.populateEditMenu(&edit);
    page.populateViewMenu(&view);
    // Disabled first for the same reason: the page itself must enable the export menu, while it
    // must disable the import menu.
    exportMenu.setEnabled(false);
    page.populateExportMenu(&exportMenu);
    page.populateImportMenu(&import);
    // The leading separator sets the page's entry apart from whatever the menu already holds.
    QCOMPARE(actionTexts(edit.actions()), QStringList({ "|", "Exclude Flagged" }));
    QCOMPARE(actionTexts(view.actions()), QStringList({ "|", "Toggle Right Panel" }));
    QCOMPARE(actionTexts(exportMenu.actions()),
        QStringList({ "Export to TXT", "Export to CSV", "Export to Excel" }));
    QVERIFY(exportMenu.isEnabled());
    QVERIFY(!import.isEnabled());
    QCOMPARE(page.toggleRightPanelAction()->shortcut(), QKeySequence(QStringLiteral("Alt+2")));
    // The key is "RawData" followed by the data type, so documents of different types keep
    // separate layouts.
    QCOMPARE(RawDataWidget::layoutKey(test), QStringLiteral("RawDataRovurIRI"));
    // The tables are made when the page is first shown.
    QVERIFY(!page.singleAnalyteView()->model());
    QVERIFY(!page.multiAnalyteView()->model());
    page.show();
    // Both views start sorted by Well ID, ascending, with movable sections.
    for (QTableView* v : { page.singleAnalyteView(), page.multiAnalyteView() }) {
        // Section 3 is the logical number of the Well ID column, which is the same in both views.
        QCOMPARE(v->horizontalHeader()->sortIndicatorSection(), 3);
        QCOMPARE(v->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        QVERIFY(v->horizontalHeader()->sectionsMovable());
        QVERIFY(v->verticalHeader()->isHidden());
    }
}

// Covers the mode switch and the filter, which acts on the table of the current mode. A new page
// starts in multi-analyte mode.
void tst_RawDataWidget::modes()
{
    auto test = flaggedTest();
    RawDataWidget page(test);
    QVERIFY(!page.isSingleAnalyteMode());
    // The page is not shown in this test, so the switch or the filter must make the table whose
    // model is read below.
    page.switchToSingleAnalyteMode();
    QVERIFY(page.isSingleAnalyteMode());
    // In this mode the filter value is an analyte name, and the table then has one row for each
    // measured well.
    page.applyFilterValue(tnfName());
    QCOMPARE(page.singleAnalyteView()->model()->rowCount(), int(measuredWells().size()));
    page.switchToMultiAnalyteMode();
    QVERIFY(!page.isSingleAnalyteMode());
    // In multi-analyte mode the filter value is a signal name; the rows remain one per well.
    page.applyFilterValue(QStringLiteral("Noise"));
    QCOMPARE(page.multiAnalyteView()->model()->rowCount(), int(measuredWells().size()));
    // The single-analyte filter stays as it was.
    QCOMPARE(page.singleAnalyteView()->model()->rowCount(), int(measuredWells().size()));

    // Without plates the multi-analyte table is never shown.
    auto empty = newTest();
    // An analyte alone is not enough: the request for the multi-analyte table leaves the page in
    // single-analyte mode.
    empty->analytes()->add(il6Name());
    RawDataWidget emptyPage(empty);
    emptyPage.switchToSingleAnalyteMode();
    emptyPage.switchToMultiAnalyteMode();
    QVERIFY(emptyPage.isSingleAnalyteMode());
}

// Settings are stored by column title, while the header is checked by logical section: Plate is 1,
// Noise 5 and Exclude 9.
void tst_RawDataWidget::savedLayout()
{
    auto test = flaggedTest();
    ColumnSettingMap saved;
    ColumnSetting plate;
    plate.setHidden(true);
    plate.setVisualIndex(1);
    saved.insert(QStringLiteral("Plate"), plate);
    ColumnSetting exclude;
    exclude.setVisualIndex(0);
    saved.insert(QStringLiteral("Exclude"), exclude);
    ColumnSetting noise;
    noise.setVisualIndex(5);
    noise.setSortSection(true);
    noise.setSortOrder(Qt::DescendingOrder);
    saved.insert(QStringLiteral("Noise"), noise);
    // Stored before the page is made and shown, because the page reads the layout when it sets up
    // its tables.
    test->userConfiguration()->setHeaderState(RawDataWidget::layoutKey(test), saved);
    RawDataWidget page(test);
    page.show();
    QHeaderView* header = page.singleAnalyteView()->horizontalHeader();
    // Moving a section changes its visual position but not its logical number, so Exclude is still
    // asked for as 9 and answers with visual position 0.
    const int excludeColumn = 9;
    QCOMPARE(header->visualIndex(excludeColumn), 0);
    QVERIFY(header->isSectionHidden(1));
    QCOMPARE(header->sortIndicatorSection(), 5);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The multi-analyte view keeps its default layout.
    QHeaderView* multi = page.multiAnalyteView()->horizontalHeader();
    // In the default layout each logical section sits at the visual position of the same number
    // and none is hidden.
    for (int c = 0; c < multi->count(); ++c) {
        QCOMPARE(multi->visualIndex(c), c);
        QVERIFY(!multi->isSectionHidden(c));
    }
}

// The last column lists the analytes whose flagged wells the action should exclude; an empty list
// means that nothing may change.
void tst_RawDataWidget::excludeFlagged_data()
{
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("permitted");
    QTest::addColumn<QList<int>>("analytes");
    QTest::newRow("single, IL-6") << true << il6Name() << true << QList<int> { il6 };
    // Without a filter the single-analyte table covers both analytes, so the flagged wells of both
    // are taken.
    QTest::newRow("single, no filter") << true << QString() << true << QList<int> { il6, tnf };
    QTest::newRow("multi, Noise") << false << QStringLiteral("Noise") << true << QList<int> { il6, tnf };
    // The only rule is on Noise, so with SNR displayed there is no flagged value to exclude.
    QTest::newRow("multi, SNR (nothing flagged)") << false << QStringLiteral("SNR") << true << QList<int>();
    QTest::newRow("without permission 102") << true << QString() << false << QList<int>();
}

// Compares every measured well and both analytes with the expectation, so a value excluded by
// mistake fails the test as surely as one left out.
void tst_RawDataWidget::excludeFlagged()
{
    QFETCH(bool, single);
    QFETCH(QString, filter);
    QFETCH(bool, permitted);
    QFETCH(QList<int>, analytes);
    auto policy = QSharedPointer<PermissionPolicy>::create();
    policy->setPermission(SecurityPolicy::ExcludeData, permitted);
    auto test = flaggedTest(policy);
    RawDataWidget page(test);
    single ? page.switchToSingleAnalyteMode() : page.switchToMultiAnalyteMode();
    page.applyFilterValue(filter);
    page.excludeFlaggedAction()->trigger();
    // All wells go into one undo command, however many there are, and nothing is pushed when
    // nothing is excluded.
    QCOMPARE(test->undoStack()->count(), analytes.isEmpty() ? 0 : 1);
    for (const ExpectedWell& w : measuredWells()) {
        // Read after the action, so it holds the new state.
        const CWellData data = test->plates()->byId(w.plateId)->well(w.well);
        for (int id : { il6, tnf }) {
            // A well the fixture had already excluded must stay excluded whatever the action does.
            // For the "single, IL-6" row, a TNF value with Noise under 5.0 is not taken, so its
            // state must equal the one before.
            const bool before = !fixtureReason(w.plateId, w.well, id).isEmpty();
            const bool taken = analytes.contains(id) && noiseBelow(w.well, id, 5.0);
            QCOMPARE(data.isOutlier(id), before || taken);
        }
    }
}

// The Excel rows leave the separator empty, because only the text formats read it.
void tst_RawDataWidget::exports_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("separator");
    QTest::newRow("CSV, point locale") << "CSV" << true << "en_US"
                                       << "RawDataExport.csv"
                                       << ",";
    // German uses the comma as decimal sign, so the fields are split by a semicolon instead.
    QTest::newRow("CSV, comma locale") << "CSV" << true << "de_DE"
                                       << "RawDataExport.csv"
                                       << ";";
    // The tab is expected here although the locale has a decimal comma.
    QTest::newRow("TXT") << "TXT" << false << "de_DE"
                         << "RawDataExport.txt"
                         << "\t";
    QTest::newRow("Excel, single-analyte") << "Excel" << true << "en_US"
                                           << "RawDataExport.xlsx"
                                           << "";
    QTest::newRow("Excel, multi-analyte") << "Excel" << false << "en_US"
                                          << "RawDataExport.xlsx"
                                          << "";
}

// Changes the column layout, exports through the action and then reads the file back to compare it
// with what the view displayed.
void tst_RawDataWidget::exports()
{
    QFETCH(QString, kind);
    QFETCH(bool, single);
    QFETCH(QString, locale);
    QFETCH(QString, fileName);
    QFETCH(QString, separator);
    auto policy = QSharedPointer<ExportPolicy>::create();
    // "RawDataExport" has 13 characters, so mid(13) leaves the extension: the "TXT" row gives
    // "chosen_TXT.txt". The data tag keeps the rows from overwriting each other, and the name
    // differs from the suggested one, so the checks can tell the two apart.
    const QString path
        = m_dir.filePath(QStringLiteral("chosen_") + QTest::currentDataTag() + fileName.mid(13));
    policy->answerSaveDialog(QUrl::fromLocalFile(path));
    auto test = flaggedTest(policy);
    RawDataWidget page(test);
    // Set before the export, because the CSV separator depends on it.
    page.setLocale(QLocale(locale));
    single ? page.switchToSingleAnalyteMode() : page.switchToMultiAnalyteMode();
    // One column hidden, one moved to the front: the report follows the view.
    QTableView* view = single ? page.singleAnalyteView() : page.multiAnalyteView();
    QHeaderView* header = view->horizontalHeader();
    header->setSectionHidden(1, true);
    const int moved = single ? 5 : 5; // Noise, or the second analyte
    // moveSection takes visual positions, so the logical number is converted first.
    header->moveSection(header->visualIndex(moved), 0);
    QStringList shown;
    // Walks the header from left to right as displayed and skips hidden sections, which gives the
    // titles in the order the report must use.
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical))
            shown.append(view->model()->headerData(logical, Qt::Horizontal).toString());
    }

    QAction* action = kind == "CSV" ? page.exportToCsvAction()
        : kind == "TXT"             ? page.exportToTxtAction()
                                    : page.exportToExcelAction();
    action->trigger();
    QCOMPARE(policy->dialogs().size(), 1);
    QCOMPARE(policy->dialogs().first().caption, QStringLiteral("Save As"));
    // The dialog must propose the default name, while the write and the opened file must use the
    // path the policy answered with.
    QCOMPARE(QFileInfo(policy->dialogs().first().directory.toLocalFile()).fileName(), fileName);
    QCOMPARE(policy->writes(), QList<QUrl> { QUrl::fromLocalFile(path) });
    QCOMPARE(m_opened.urls, QList<QUrl> { QUrl::fromLocalFile(path) });

    QList<QStringList> rows;
    if (kind == "Excel") {
        const QJsonObject dump = IndependentReaders::xlsx(m_python, path);
        const QStringList sheets = IndependentReaders::sheetNames(dump);
        // A single-analyte workbook has one sheet per analyte; a multi-analyte one has a sheet per
        // signal followed by "Analytes".
        QCOMPARE(sheets, single ? test->analytes()->names() : rawSignalNames() + QStringList { "Analytes" });
        const auto cells = IndependentReaders::cells(dump, sheets.first());
        for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
            // The reader returns a map of cells by row and column, so rows and columns that are
            // missing are filled with empty entries. A cell at (2, 1) in an empty list first
            // creates rows 0 to 2 and then columns 0 and 1.
            while (rows.size() <= it.key().first)
                rows.append(QStringList());
            QStringList& row = rows[it.key().first];
            while (row.size() <= it.key().second)
                row.append(QString());
            row[it.key().second] = it.value().value("v").toVariant().toString();
        }
    } else {
        rows = IndependentReaders::csv(m_python, path, separator.at(0));
    }
    // The header of the displayed columns, and the first block holds the rows of one analyte or name.
    const int headerRow = int(rows.indexOf(shown));
    QVERIFY2(headerRow >= 0, qPrintable(shown.join(',')));
    int count = 0;
    // The block ends at the first row without text or at the end of the file, so later blocks are
    // not counted.
    for (int r = headerRow + 1; r < rows.size() && !rows.at(r).join(QString()).isEmpty(); ++r)
        ++count;
    QCOMPARE(count, int(measuredWells().size()));
}

void tst_RawDataWidget::failedWriteNotOpened()
{
    auto policy = QSharedPointer<ExportPolicy>::create();
    policy->answerSaveDialog(QUrl::fromLocalFile(m_dir.filePath("fails.csv")));
    policy->setWriteFails(true);
    auto test = flaggedTest(policy);
    RawDataWidget page(test);
    QString seen;
    // Queued before the trigger because the message box blocks in its own event loop; the timer
    // fires inside that loop, notes the text and closes the box. If no box appears, the text stays
    // empty and the comparison fails.
    QTimer::singleShot(0, [&seen] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen = box->windowTitle() + QLatin1Char('|') + box->text();
            box->accept();
        }
    });
    page.exportToCsvAction()->trigger();
    QCOMPARE(seen,
        QStringLiteral(
            "Problem Saving File|There was a problem saving the file. Please select a new file name, or "
            "close the open file and try again."));
    // A file that could not be written must not be handed to the desktop.
    QVERIFY(m_opened.urls.isEmpty());
}

void tst_RawDataWidget::excelWithoutAnalyte()
{
    auto policy = QSharedPointer<ExportPolicy>::create();
    policy->answerSaveDialog(QUrl::fromLocalFile(m_dir.filePath("noanalyte.xlsx")));
    auto test = newTest(policy);
    askNothingForReports(test);
    // The document has a plate but no analyte, so the missing analyte is what stops the export.
    test->plates()->add(plate96Name());
    RawDataWidget page(test);
    page.switchToSingleAnalyteMode();
    QString seen;
    QTimer::singleShot(0, [&seen] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen = box->text();
            box->accept();
        }
    });
    page.exportToExcelAction()->trigger();
    // Refused before a file is asked for.
    QCOMPARE(seen, QStringLiteral("Choose at least one analyte to export."));
    QVERIFY(policy->dialogs().isEmpty());
    QVERIFY(policy->writes().isEmpty());
}

void tst_RawDataWidget::askedColumnsCancelled()
{
    auto policy = QSharedPointer<ExportPolicy>::create();
    policy->answerSaveDialog(QUrl::fromLocalFile(m_dir.filePath("asked.csv")));
    auto test = flaggedTest(policy);
    // Overrides the setting made in flaggedTest; the CSV export follows the option stored under
    // "Text".
    test->userConfiguration()->setReportColumnOption(QStringLiteral("Text"), CUserConfigurationFile::AskMe);
    RawDataWidget page(test);
    QString shown;
    QTimer::singleShot(0, [&shown] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // Compared by class name, so the test does not need the dialog's header.
            shown = dialog->metaObject()->className();
            dialog->reject();
        }
    });
    page.exportToCsvAction()->trigger();
    QCOMPARE(shown, QStringLiteral("ReportOptionsDialog"));
    // Cancelling the column question ends the export before a file name is asked for.
    QVERIFY(policy->dialogs().isEmpty());
    QVERIFY(policy->writes().isEmpty());
}

// Presses the real key combination instead of triggering the action, so it also covers the
// shortcut being registered on the page.
void tst_RawDataWidget::togglePanelByShortcut()
{
    auto test = flaggedTest();
    RawDataWidget page(test);
    page.resize(1000, 500);
    page.show();
    // Qt matches shortcuts against the active window, so the key press would be lost without this
    // wait.
    QVERIFY(QTest::qWaitForWindowActive(&page));
    QVERIFY(page.toolBox()->isVisible());
    QTest::keyClick(&page, Qt::Key_2, Qt::AltModifier);
    QVERIFY(!page.toolBox()->isVisible());
    QTest::keyClick(&page, Qt::Key_2, Qt::AltModifier);
    QVERIFY(page.toolBox()->isVisible());
    // Leave no modifier behind for the next test.
    QTest::keyClick(&page, Qt::Key_Escape);
}

// Saves one picture per mode; apart from the saving itself nothing is checked. grab renders the
// page without showing it.
void tst_RawDataWidget::picture()
{
    auto test = flaggedTest();
    RawDataWidget page(test);
    // The tool box takes ownership of the new widget.
    page.toolBox()->addItem(new QWidget, QStringLiteral("Table Columns"));
    page.resize(1300, 700);
    page.switchToSingleAnalyteMode();
    page.applyFilterValue(il6Name());
    // Flags first: the open flags, then those of excluded wells.
    page.singleAnalyteView()->sortByColumn(0, Qt::AscendingOrder);
    // The macro must expand to a string literal, since it is joined with the rest of the path at
    // compile time. The picture lands in the parent of that directory.
    QVERIFY(page.grab().save(QStringLiteral(TOVIRA_BIN_DIR "/../rawdata_single.png")));
    page.switchToMultiAnalyteMode();
    page.applyFilterValue(QStringLiteral("Noise"));
    page.multiAnalyteView()->sortByColumn(0, Qt::AscendingOrder);
    QVERIFY(page.grab().save(QStringLiteral(TOVIRA_BIN_DIR "/../rawdata_multi.png")));
}

// Both QObject classes are declared in this .cpp, so their moc output is included after them.
QTEST_MAIN(tst_RawDataWidget)
#include "tst_rawdatawidget.moc"
