/*
 * Drives the program's main window as a user would, through its actions, menus, shortcuts, pages
 * and dialogs, and reads back what it shows. initTestCase() writes the input files into one
 * temporary folder that the tests share; init() gives each run a new scripted policy and resets
 * part of the stored user configuration. A test queues file answers on the policy and message box
 * answers on a ModalAnswerer, then triggers an action. The answers have to be queued first,
 * because a modal dialog holds the action until a timer answers it. Widgets are found by object
 * name, so those names are part of what is tested.
 */
#include "../Commands/CommandFixture.h"
#include "../Luminex/XPonentExportBuilder.h"
#include "../RovurIri/RawDataFileGenerator.h"
#include "AnalyteFilterProxyModel.h"
#include "AnalyzeExperimentWidget.h"
#include "CAnalytes.h"
#include "CExperiments.h"
#include "CPlates.h"
#include "CUserConfigurationFile.h"
#include "Commands.h"
#include "CustomDataRole.h"
#include "DisplayFormatProxyModel.h"
#include "FilterComboBoxWidget.h"
#include "MainWorkspace.h"
#include "PlateAnalysisListWidget.h"
#include "PlateEditorWidget.h"
#include "QTestInfoWidget.h"
#include "RawDataWidget.h"
#include "RenameAnalytesTableModel.h"
#include "ResultsWidget.h"
#include "ShellTestSupport.h"
#include "SingleAnalyteExperimentResultsModel.h"
#include "SingleAnalyteRawDataTableModel.h"
#include "TestFileKinds.h"
#include "WriteFaults.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolBar>
#include <QToolBox>
#include <QTreeView>
#include <QUndoStack>

#include <cerrno>
#include <cstring>

using namespace ShellTest;

namespace {

// The window shows this text under two titles: "Error parsing file" when the suffix is unknown or
// the file is missing, and "Error loading file" when a reader has started and failed.
const QString invalidFileText
    = QStringLiteral("The file specified doesn't seem to be valid. Please try again with a different file.");

// Receives what the program hands to the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this slot by its name, which is why the class needs Q_OBJECT and the
    // signature has to stay as it is.
    void open(const QUrl& url) { urls << url; }
};

// One undoable change of the test: the first analyte's units.
bool changeUnits(const QSharedPointer<CTest>& test)
{
    CAnalytes* analytes = test->analytes();
    // Run as a command, so the test becomes modified and its undo stack can take the change back.
    // The test needs at least one analyte, since the command is built on the id at index 0.
    return test->executeCommand(Commands::setUnits(analytes->idAt(0), analytes, QStringLiteral("U/L")));
}

// Lists a menu from top to bottom, with "--" for a separator. Hidden entries are listed too,
// because a menu's actions() does not leave them out.
QStringList entryTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}

} // namespace

class tst_MainWorkspace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init() and cleanup() around each data row, not just around each test function,
    // so counters and queued answers of the policy never carry over from one row to the next.
    void init();
    void cleanup();

    void formActions_data();
    void formActions();
    void welcomeState();
    void unplacedShortcutsDoNothing();
    void windowTitle_data();
    void windowTitle();
    void openFromTheDialog_data();
    void openFromTheDialog();
    void excelFilesAskTheirKind_data();
    void excelFilesAskTheirKind();
    void cancelledDataTypeOpensNothing();
    void failingReaderKeepsTheOpenTest();
    void readersWarningShownOverTheLoadedTest_data();
    void readersWarningShownOverTheLoadedTest();
    void recentFilesCapAndOrder();
    void recentFileDeletedIsRemoved();
    void dragAndDrop_data();
    void dragAndDrop();
    void dropOpensTheFile();
    void savePrompt_data();
    void savePrompt();
    void failedSaveIsShown_data();
    void failedSaveIsShown();
    void discardThenCancelledRawReadKeepsTheTest();
    void cancelWhileReadingCsvStillLoads();
    void rawDataWithOnePoolThread();
    void secureMismatch_data();
    void secureMismatch();
    void externalStandardsWarning_data();
    void externalStandardsWarning();
    void newTemplateOnTheDefaultPlate();
    void pageContract();
    void rawDataAndExcludedWellsTabs();
    void analyteModeAndFilter();
    void firstExperimentPageSortsAsAfterItsFilter();
    void openingDrawsOnlyTheCompletePage();
    void curveEditorNamesFitTheirColumn();
    void analyteRenameRenamesTheFilterEntry();
    void testWithoutAnalytes();
    void undoEntriesFollowTheTest();
    void helpOpensThePageBesideTheProgram();
    void closingTheWindow_data();
    void closingTheWindow();
    void closeAnalysisFile();
    void toolbarDisplayPreference();
    void renderWelcomeAndTestInfo();

private:
    std::unique_ptr<MainWorkspace> newWindow(const QString& file = QString());
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString writeResults(const QString& name, int size = 96, bool secure = false) const;
    // Returns null when no child of that type has the name, so a renamed widget shows up as a
    // crash or a failed check in the tests that use it.
    template <typename T> static T* child(const MainWorkspace& window, const char* name)
    {
        return window.findChild<T*>(QString::fromLatin1(name));
    }
    static QAction* action(const MainWorkspace& window, const char* name)
    {
        return child<QAction>(window, name);
    }
    static QString currentPageTitle(const MainWorkspace& window);

    // Shared by the whole run, so a file written by one test is still there for the next. Tests
    // that write files use names of their own or remove the file first.
    QTemporaryDir m_dir;
    // Replaced by init() and handed to each window made afterwards. A test can still change its
    // answers while the window is open, as the window holds the same object.
    QSharedPointer<ScriptedPolicy> m_policy;
};

void tst_MainWorkspace::initTestCase()
{
    // Has to come before anything reads or writes settings, because it moves the standard folders
    // to Qt's test locations.
    isolateAndStartUp();
    QVERIFY(m_dir.isValid());
    writeResults(QStringLiteral("run.ozr"));
    writeResults(QStringLiteral("run384.ozr"), 384);
    writeResults(QStringLiteral("secure.ozr"), 96, true);
    // The suffix is a known one and the content is not, so the file gets as far as its reader and
    // fails there.
    QVERIFY(InstrumentFiles::writeFile(path(QStringLiteral("damaged.ozr")), QByteArray("not a document")));
    QVERIFY(InstrumentFiles::writeFile(
        path(QStringLiteral("plate1.csv")), xponenttest::twoPlateExport().bytes()));
    // The export cut inside the count of well B2 of its second plate, as an interrupted copy leaves it.
    const QByteArray whole = xponenttest::twoPlateExport().bytes();
    // The search first finds the "Count" section and then the well within it, as the same well
    // label can stand in earlier sections. Twenty bytes are kept from the start of the label,
    // which takes nine of them with its quotes, so the cut falls among the values after it.
    QVERIFY(InstrumentFiles::writeFile(path(QStringLiteral("cut.csv")),
        whole.left(whole.indexOf("\"7(2,B2)\"", whole.indexOf("\"DataType:\",\"Count\"")) + 20)));
    // The first 100 KB of a real 30-analyte export, when the public exports are beside the project.
    QFile covid(QStringLiteral(TOVIRA_EXTERNAL_DIR "/xponent/CovidOISExPONTENT.csv"));
    // Without the public export no file is written, and the row that needs it is skipped.
    if (covid.open(QIODevice::ReadOnly))
        QVERIFY(InstrumentFiles::writeFile(
            path(QStringLiteral("CovidOISExPONTENT.csv")), covid.read(100 * 1024)));
    QVERIFY(InstrumentFiles::writeFile(path(QStringLiteral("notes.txt")), QByteArray("text")));
    QVERIFY(QFile::copy(
        QStringLiteral(TOVIRA_TEST_DATA_DIR "/bioplex/bioplex.xls"), path(QStringLiteral("bioplex.xls"))));
    // The same workbook under a name in capitals, to show that the suffix is recognised in either
    // case.
    QVERIFY(QFile::copy(
        QStringLiteral(TOVIRA_TEST_DATA_DIR "/bioplex/bioplex.xls"), path(QStringLiteral("BIOPLEX.XLS"))));

    // Raw data of one 96-well plate, every well scanned.
    const InstrumentFiles::PlateSpec plate = InstrumentFiles::standardPlate(QStringLiteral("P1"), 96, false);
    const QString templateXml = QString::fromUtf8(InstrumentFiles::documentXml({ plate }, {}));
    QList<InstrumentFiles::RawWell> wells;
    // The rate goes up in steps of 50, from 30 at w = 0 to 580 at w = 11, and starts again at 30
    // with w = 12.
    for (int w = 0; w < 96; ++w)
        wells << InstrumentFiles::RawWell { 0, w, 30.0 + 50.0 * (w % 12), 20000, 0 };
    QVERIFY(InstrumentFiles::writeRawDataFile(path(QStringLiteral("run.ozd")), templateXml, wells));
}

QString tst_MainWorkspace::writeResults(const QString& name, int size, bool secure) const
{
    QByteArray xml = InstrumentFiles::documentXml(
        { InstrumentFiles::standardPlate(QStringLiteral("P1"), size, true) }, {});
    // The flag is switched in the finished XML text, so the replacement depends on documentXml()
    // writing exactly this element; with another spelling the file would stay a plain one.
    if (secure)
        xml.replace("<secure>false</secure>", "<secure>true</secure>");
    // An instrument result is this XML in qCompress form. The full path is returned for callers
    // that want to open the file.
    InstrumentFiles::writeFile(path(name), qCompress(xml));
    return path(name);
}

void tst_MainWorkspace::init()
{
    m_policy = QSharedPointer<ScriptedPolicy>::create();
    // The configuration lives on disk and a window reads it for itself, so the reset has to be
    // written before a test makes its window. With an empty recent list, tests can compare the
    // whole list with the files they opened themselves.
    CUserConfigurationFile user;
    user.loadSettings();
    user.clearRecentlyOpenedFiles();
    // Stored values outlast a test, so the icon text, which toolbarDisplayPreference() turns off,
    // is turned on again here.
    user.setShowIconText(true);
    user.writeSettings();
}

void tst_MainWorkspace::cleanup()
{
    // Undoes the single thread of rawDataWithOnePoolThread(). It is done here because a failed
    // check leaves the test function at once and would skip a reset at its end.
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    // Plain events end the test: no modifier stays held for the next one.
    if (QWidget* focus = QApplication::focusWidget())
        QTest::keyClick(focus, Qt::Key_Shift);
}

// Makes a window as at program start, with a file to open or, without one, on the welcome screen.
// The tests find the file's test loaded when this returns. The result is null if the window does
// not appear in time, so callers check it before use.
std::unique_ptr<MainWorkspace> tst_MainWorkspace::newWindow(const QString& file)
{
    auto window = std::make_unique<MainWorkspace>(m_policy, file);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

QString tst_MainWorkspace::currentPageTitle(const MainWorkspace& window)
{
    // The tab widget has no pages while no test is open; the index is then -1 and the title an
    // empty string.
    auto* tabs = child<QTabWidget>(window, "m_analysisWorkspace");
    return tabs->currentIndex() < 0 ? QString() : tabs->tabText(tabs->currentIndex());
}

void tst_MainWorkspace::formActions_data()
{
    // The object name is the key by which an action is found, and it need not resemble the text:
    // "actionTemplate" reads "Setup", and "actionAnalysis" reads "Results".
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("checkable");
    QTest::newRow("open") << "actionOpen"
                          << "Open..."
                          << "Open any File (.ozt, .ozd, .ozr)"
                          << "Ctrl+O" << false;
    QTest::newRow("save") << "actionSave"
                          << "Save"
                          << "Save"
                          << "Ctrl+S" << false;
    // An empty shortcut column means that the action has none.
    QTest::newRow("save as") << "actionSave_As"
                             << "Save As..."
                             << "Save File As"
                             << "" << false;
    QTest::newRow("save as template") << "actionExport_Template"
                                      << "Save as Template"
                                      << "Export the current experiment and plate layouts as a template"
                                      << "Ctrl+Shift+S" << false;
    QTest::newRow("setup") << "actionTemplate"
                           << "Setup"
                           << "Set up a test as a new template (.ozt)"
                           << "Ctrl+N" << false;
    QTest::newRow("close") << "actionClose"
                           << "Close Analysis File"
                           << "Close Analysis File"
                           << "Ctrl+W" << false;
    QTest::newRow("exit") << "actionExit"
                          << "Exit"
                          << "Exit Tovira"
                          << "Ctrl+Q" << false;
    // The four page actions are checkable, because the checked one marks the page on show. Their
    // shortcuts run from Ctrl+1 to Ctrl+4 in the order of the tabs.
    QTest::newRow("results") << "actionAnalysis"
                             << "Results"
                             << "Results"
                             << "Ctrl+1" << true;
    QTest::newRow("raw data") << "actionRaw_Data"
                              << "Raw Data"
                              << "Raw Data"
                              << "Ctrl+2" << true;
    QTest::newRow("excluded wells") << "actionQC"
                                    << "Excluded Wells"
                                    << "Excluded Wells"
                                    << "Ctrl+3" << true;
    QTest::newRow("test info") << "actionTest_Info"
                               << "Test Info"
                               << "Test Info"
                               << "Ctrl+4" << true;
    QTest::newRow("single analyte") << "actionSwitch_to_Single_Analyte"
                                    << "Single Analyte"
                                    << "Switch to Single Analyte"
                                    << "Ctrl+E" << true;
    QTest::newRow("multi-analyte") << "actionSwitch_to_Multi_Analyte"
                                   << "Multi-Analyte"
                                   << "Switch to Multi-Analyte"
                                   << "Ctrl+R" << true;
    QTest::newRow("filter") << "actionEnter_Filter_Text"
                            << "Enter Filter Text"
                            << "Enter Filter Text"
                            << "Ctrl+K" << false;
    QTest::newRow("help") << "actionRovurIRI_Help"
                          << "Tovira Help"
                          << "Launch Tovira Help"
                          << "F1" << false;
    QTest::newRow("clear list") << "actionClear_List"
                                << "Clear List"
                                << "Clear List"
                                << "" << false;
}

void tst_MainWorkspace::formActions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QString, shortcut);
    QFETCH(bool, checkable);
    auto window = newWindow();
    QVERIFY(window);
    QAction* found = window->findChild<QAction*>(name);
    QVERIFY(found);
    QCOMPARE(found->text(), text);
    QCOMPARE(found->toolTip(), toolTip);
    // toString() gives the portable form, "Ctrl+S" and not a platform's own symbols, so the table
    // holds on each platform.
    QCOMPARE(found->shortcut().toString(), shortcut);
    QCOMPARE(found->isCheckable(), checkable);
}

void tst_MainWorkspace::welcomeState()
{
    auto window = newWindow();
    QVERIFY(window);
    QCOMPARE(child<QStackedWidget>(*window, "m_mainStackedWidget")->currentWidget()->objectName(),
        QStringLiteral("m_welcomeScreen"));
    // With no test and no login there is nothing to name; windowTitle() covers the titles with a
    // user in them.
    QCOMPARE(window->windowTitle(), QString());
    QCOMPARE(window->minimumSize(), QSize(1000, 768));
    QVERIFY(window->acceptDrops());

    QStringList menus;
    // Menus that are hidden are left out here, so the list is what a user sees in the menu bar.
    for (QAction* entry : window->menuBar()->actions()) {
        if (entry->isVisible())
            menus << entry->text();
    }
    QCOMPARE(menus, QStringList({ "File", "Edit", "View", "Tools", "Help" }));
    // Lock Workspace and Logout are in this list although they are hidden, since entryTexts() does
    // not look at visibility. That they are hidden is checked next.
    QCOMPARE(entryTexts(child<QMenu>(*window, "menuFile")),
        QStringList({ "Open...", "Open Recent", "--", "Save", "Save As...", "--", "Close Analysis File", "--",
            "Import", "Export...", "--", "Lock Workspace", "Logout", "Exit" }));
    // The built-in policy needs no login: nothing to lock or log out of.
    for (const char* hidden : { "actionLock_Workspace", "actionLogout" })
        QVERIFY2(!action(*window, hidden)->isVisible(), hidden);
    for (const char* shown : { "actionRaw_Data", "actionQC", "actionUser", "actionAbout" })
        QVERIFY2(action(*window, shown)->isVisible(), shown);

    // Without a test only opening, the recent files, setup and exit are offered.
    QVERIFY(action(*window, "actionOpen")->isEnabled());
    QVERIFY(child<QMenu>(*window, "menuOpen_RecentFile")->menuAction()->isEnabled());
    QVERIFY(action(*window, "actionExit")->isEnabled());
    for (const char* off :
        { "actionSave", "actionSave_As", "actionClose", "actionAnalysis", "actionRaw_Data", "actionQC",
            "actionTest_Info", "actionSwitch_to_Single_Analyte", "actionSwitch_to_Multi_Analyte" })
        QVERIFY2(!action(*window, off)->isEnabled(), off);
    QVERIFY(!child<QMenu>(*window, "menuImport")->menuAction()->isEnabled());
    QVERIFY(!child<QToolBar>(*window, "m_actionsToolbar")->isVisible());
    QVERIFY(!child<QToolBar>(*window, "m_analyteToolbar")->isVisible());
    QVERIFY(!action(*window, "actionSwitch_to_Single_Analyte")->isChecked());

    // Open is refused to a user who may not analyse data.
    m_policy->refused.insert(SecurityPolicy::AnalyzeData);
    // A second window is made after the refusal, so the permission is already missing when its
    // actions are set up.
    auto restricted = newWindow();
    QVERIFY(!action(*restricted, "actionOpen")->isEnabled());
    QVERIFY(!child<QMenu>(*restricted, "menuOpen_RecentFile")->menuAction()->isEnabled());
}

// Setup and Save as Template are placed nowhere, so their shortcuts do nothing.
void tst_MainWorkspace::unplacedShortcutsDoNothing()
{
    auto window = newWindow(path(QStringLiteral("run.ozr")));
    QVERIFY(window);
    // Shortcuts reach just the active window. Without this wait the keys could be lost and the
    // test would pass for the wrong reason.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    const QSharedPointer<CTest> before = window->test();
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(window.get(), Qt::Key_Shift);
    // A new template would have replaced the test, and Save as Template would have asked for a
    // file name, so the same test and no save dialog show that neither shortcut did anything.
    QCOMPARE(window->test(), before);
    QCOMPARE(m_policy->saveDialogs, 0);
}

void tst_MainWorkspace::windowTitle_data()
{
    // A step is a chain such as "save+edit+undo". The test looks at how it begins, what it
    // contains and how it ends, so the order of the words counts.
    QTest::addColumn<QString>("step"); // what happens after opening
    QTest::addColumn<bool>("loginRequired");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("modified");

    const QString csv = QStringLiteral("plate1.csv");
    // The %1 is filled in by the test with the path of the source file. The "[*]" is where Qt puts
    // its mark for a modified window, and windowTitle() returns it as written.
    QTest::newRow("untitled results") << "open" << false << "Untitled Test Results (%1)[*]" << true;
    QTest::newRow("saved") << "save" << false << "run.tovira" << false;
    QTest::newRow("saved, then changed") << "save+edit" << false << "run.tovira[*]" << true;
    // Undoing back to the saved state clears the modified flag again, and the "[*]" goes with it.
    QTest::newRow("saved, changed and undone") << "save+edit+undo" << false << "run.tovira" << false;
    QTest::newRow("with a login") << "save" << true << "analyst (Lab A), run.tovira" << false;
    QTest::newRow("template") << "template" << false << "Untitled Template[*]" << true;
    QTest::newRow("closed") << "close" << false << "" << false;
    QTest::newRow("closed, with a login") << "close" << true << "analyst (Lab A)" << false;
}

void tst_MainWorkspace::windowTitle()
{
    QFETCH(QString, step);
    QFETCH(bool, loginRequired);
    QFETCH(QString, title);
    QFETCH(bool, modified);
    // Set before the window is made, so that the title carries the user from the start.
    m_policy->loginRequired = loginRequired;
    m_policy->saveAnswers << QUrl::fromLocalFile(path(QStringLiteral("run.tovira")));
    auto window = newWindow();
    QVERIFY(window);
    ModalAnswerer answers;
    if (step == QLatin1String("template")) {
        window->newTemplate();
    } else {
        QVERIFY(window->openFile(QUrl::fromLocalFile(path(QStringLiteral("plate1.csv")))));
        // Just the row for untitled results has a %1 to fill; the other titles stay as they are.
        title = title.arg(window->test()->sourceFileName());
    }
    // The action saves before trigger() returns, taking the file name from the policy, so the
    // change in the next step comes after the save.
    if (step.startsWith(QLatin1String("save")))
        action(*window, "actionSave")->trigger();
    if (step.contains(QLatin1String("edit"))) {
        QVERIFY(changeUnits(window->test()));
    }
    if (step.endsWith(QLatin1String("undo")))
        window->test()->undoStack()->undo();
    // No answer is queued, so closing a test without changes has to go through without a prompt; a
    // prompt would hold this call.
    if (step == QLatin1String("close"))
        action(*window, "actionClose")->trigger();
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(window->isWindowModified(), modified);
}

void tst_MainWorkspace::openFromTheDialog_data()
{
    QTest::addColumn<QString>("answer"); // the file the dialog returns; empty: cancelled
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("opened");
    QTest::newRow("instrument results") << "run.ozr"
                                        << "" << true;
    QTest::newRow("xPONENT export") << "plate1.csv"
                                    << "" << true;
    QTest::newRow("raw data") << "run.ozd"
                              << "" << true;
    QTest::newRow("unknown suffix") << "notes.txt"
                                    << "Error parsing file|" + invalidFileText << false;
    QTest::newRow("missing file") << "gone.ozr"
                                  << "Error parsing file|" + invalidFileText << false;
    // With no answer queued the policy returns an empty URL, which is what a cancelled file dialog
    // gives.
    QTest::newRow("cancelled dialog") << ""
                                      << "" << false;
}

void tst_MainWorkspace::openFromTheDialog()
{
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(bool, opened);
    if (!answer.isEmpty())
        m_policy->openAnswers << QUrl::fromLocalFile(path(answer));
    auto window = newWindow();
    QVERIFY(window);
    ModalAnswerer answers;
    // Queued for the rows that fail. When no message box comes, "seen" stays empty, which is the
    // expected result of the other rows.
    answers.press(QMessageBox::Ok);
    action(*window, "actionOpen")->trigger();
    QCOMPARE(m_policy->openDialogs, 1);
    QCOMPARE(answers.seen, message.isEmpty() ? QStringList() : QStringList { message });
    QCOMPARE(bool(window->test()), opened);
    if (!opened)
        return;
    QCOMPARE(child<QStackedWidget>(*window, "m_mainStackedWidget")->currentWidget()->objectName(),
        QStringLiteral("m_workspacePage"));
    QCOMPARE(currentPageTitle(*window), QStringLiteral("Results"));
    QVERIFY(action(*window, "actionAnalysis")->isChecked());
    QVERIFY(action(*window, "actionSave")->isEnabled());
    // The list was emptied in init(), so this file has to be the single entry.
    QCOMPARE(window->userConfiguration()->recentlyOpenedFiles(),
        QList<QUrl> { QUrl::fromLocalFile(path(answer)) });
    // Opening sets the folder that a later save starts in. It is kept as a folder URL with a slash
    // at its end.
    QCOMPARE(window->userConfiguration()->lastUsedSaveDirectory(),
        QUrl::fromLocalFile(m_dir.path() + QLatin1Char('/')));
}

void tst_MainWorkspace::excelFilesAskTheirKind_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("generic");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("Bio-Plex export") << "bioplex.xls" << false << true;
    QTest::newRow("capital suffix") << "BIOPLEX.XLS" << false << true;
    // The generic-input reader refuses a Bio-Plex workbook.
    QTest::newRow("read as generic input") << "bioplex.xls" << true << false;
}

void tst_MainWorkspace::excelFilesAskTheirKind()
{
    QFETCH(QString, file);
    QFETCH(bool, generic);
    QFETCH(bool, loaded);
    auto window = newWindow();
    QVERIFY(window);
    ModalAnswerer answers;
    // Two dialogs can come, first the question about the kind of data and then, in the refused
    // row, an error box. The steps are queued in that order, as each one answers the next dialog
    // that appears.
    answers.then([generic](QDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Source Data Type"));
        dialog
            ->findChild<QRadioButton*>(
                generic ? QStringLiteral("m_genericInputBox") : QStringLiteral("m_bioPlexMultiBox"))
            ->setChecked(true);
        dialog->accept();
    });
    answers.press(QMessageBox::Ok);
    // openFile() returns true even in the row where the reader refuses the file, so success is
    // read from test() and not from the return value.
    QVERIFY(window->openFile(QUrl::fromLocalFile(path(file))));
    QCOMPARE(bool(window->test()), loaded);
    if (loaded)
        QCOMPARE(window->test()->dataType(), QStringLiteral("Luminex"));
    else
        QVERIFY(answers.seen.value(0).startsWith(QStringLiteral("Error loading file|")));
    // The file is listed as a recent one whether or not its reader accepted it.
    QCOMPARE(window->userConfiguration()->recentlyOpenedFiles().size(), 1);
}

// Cancelling the question opens nothing and lists nothing; the file's folder is remembered all the same.
void tst_MainWorkspace::cancelledDataTypeOpensNothing()
{
    auto window = newWindow();
    QVERIFY(window);
    ModalAnswerer answers;
    answers.then([](QDialog* dialog) { dialog->reject(); });
    QVERIFY(window->openFile(QUrl::fromLocalFile(path(QStringLiteral("bioplex.xls")))));
    // Shows that the question really came up. Without this, a file dropped without asking would
    // pass the checks below just as well.
    QVERIFY(answers.done());
    QVERIFY(!window->test());
    QVERIFY(window->userConfiguration()->recentlyOpenedFiles().isEmpty());
    QCOMPARE(window->userConfiguration()->lastUsedSaveDirectory(),
        QUrl::fromLocalFile(m_dir.path() + QLatin1Char('/')));
}

void tst_MainWorkspace::failingReaderKeepsTheOpenTest()
{
    auto window = newWindow(path(QStringLiteral("run.ozr")));
    QVERIFY(window);
    // Holding the pointer keeps the test alive, so the comparison at the end is between the same
    // object and not another one at a reused address.
    const QSharedPointer<CTest> before = window->test();
    QVERIFY(before);
    const QString title = window->windowTitle();
    ModalAnswerer answers;
    answers.press(QMessageBox::Ok);
    // The suffix is accepted and true is returned; the failure comes later, from the reader, and
    // shows in the message box.
    QVERIFY(window->openFile(QUrl::fromLocalFile(path(QStringLiteral("damaged.ozr")))));
    QCOMPARE(answers.seen, QStringList { "Error loading file|" + invalidFileText });
    QCOMPARE(window->test(), before);
    QCOMPARE(window->windowTitle(), title);
    // A file that fails to read stays in the recent files.
    QCOMPARE(window->userConfiguration()->recentlyOpenedFiles().value(0),
        QUrl::fromLocalFile(path(QStringLiteral("damaged.ozr"))));
}

// A reader's warning on a file it read is shown once the test is on show, and the test stays open.
void tst_MainWorkspace::readersWarningShownOverTheLoadedTest_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("warning"); // empty: none
    // Six wells are complete because initTestCase() cuts the file inside the seventh, B2 of the
    // second plate, out of eight wells in both plates together.
    QTest::newRow("export cut short")
        << "cut.csv"
        << xponenttest::cutShortText("it ends inside the section \"Count\", after 6 of 8 wells",
               { "Avg Net MFI", "Units", "Dilution Factor", "Warnings/Errors" });
    QTest::newRow("real export cut at 100 KB")
        << "CovidOISExPONTENT.csv"
        << xponenttest::cutShortText("it ends inside the section \"Mean\", after 39 of 96 wells",
               { "Units", "Dilution Factor", "Warnings/Errors" });
    QTest::newRow("whole export") << "plate1.csv" << QString();
}

void tst_MainWorkspace::readersWarningShownOverTheLoadedTest()
{
    QFETCH(QString, file);
    QFETCH(QString, warning);
    // Decided by the file itself, as initTestCase() writes it just when the public export is
    // present.
    if (!QFile::exists(path(file)))
        QSKIP("The real exports are not present");
    auto window = newWindow(path(QStringLiteral("run.ozr")));
    QVERIFY(window);
    const QSharedPointer<CTest> before = window->test();
    ModalAnswerer answers;
    QSharedPointer<CTest> onShow;
    QString pageOnShow;
    // This step runs while openFile() is still waiting for the warning box, so it can note what
    // the window shows at that moment. Unlike press(), a step given to then() records nothing by
    // itself, so the text is added to "seen" here.
    answers.then([&](QDialog* dialog) {
        onShow = window->test();
        pageOnShow = currentPageTitle(*window);
        auto* box = qobject_cast<QMessageBox*>(dialog);
        QVERIFY(box);
        QCOMPARE(box->icon(), QMessageBox::Warning);
        answers.seen << box->windowTitle() + QLatin1Char('|') + box->text();
        box->button(QMessageBox::Ok)->click();
    });
    QVERIFY(window->openFile(QUrl::fromLocalFile(path(file))));
    QVERIFY(window->test());
    // The window started with another test, so this shows that the cut file was loaded in its
    // place in spite of the warning.
    QVERIFY(window->test() != before);
    QCOMPARE(window->test()->sourceFileName(), path(file));
    if (warning.isEmpty()) {
        QVERIFY(answers.seen.isEmpty());
        return;
    }
    QCOMPARE(answers.seen, QStringList { "File opened with a warning|" + file + "\n\n" + warning });
    // The test behind the box is the one still open afterwards, so the warning came after loading
    // and took nothing away.
    QCOMPARE(onShow, window->test());
    QCOMPARE(pageOnShow, QStringLiteral("Results"));
}

void tst_MainWorkspace::recentFilesCapAndOrder()
{
    auto window = newWindow();
    QVERIFY(window);
    QList<QUrl> urls;
    // Opens five files more than the list holds. After the loop "urls" begins with copy24, so the
    // first twenty entries run down to copy5 and copy0 to copy4 have dropped out.
    for (int i = 0; i < 25; ++i) {
        const QString name = path(QStringLiteral("copy%1.csv").arg(i));
        // QFile::copy() does not overwrite and returns false for a name that exists, so a copy
        // already there counts as good.
        QVERIFY(QFile::copy(path(QStringLiteral("plate1.csv")), name) || QFile::exists(name));
        urls.prepend(QUrl::fromLocalFile(name));
        QVERIFY(window->openFile(urls.first()));
    }
    QMenu* recent = child<QMenu>(*window, "menuOpen_RecentFile");
    QStringList expected;
    for (int i = 0; i < 20; ++i)
        expected << urls.at(i).toLocalFile();
    expected << QStringLiteral("--") << QStringLiteral("Clear List");
    QCOMPARE(entryTexts(recent), expected);

    // Reopening a listed file moves it to the top.
    ModalAnswerer answers;
    answers.press(QMessageBox::Discard);
    // Index 7 is copy17 at this point. Opening it again should move its entry, not add one.
    recent->actions().at(7)->trigger();
    QCOMPARE(entryTexts(recent).first(), urls.at(7).toLocalFile());
    // Twenty files, the separator and Clear List make 22; a file listed twice or lost would show
    // in the count or in the first entry.
    QCOMPARE(entryTexts(recent).size(), 22);
    QCOMPARE(window->test()->sourceFileName().isEmpty(), false);

    action(*window, "actionClear_List")->trigger();
    QCOMPARE(entryTexts(recent), QStringList({ "--", "Clear List" }));
    QVERIFY(window->userConfiguration()->recentlyOpenedFiles().isEmpty());
}

void tst_MainWorkspace::recentFileDeletedIsRemoved()
{
    const QString doomed = path(QStringLiteral("doomed.csv"));
    QVERIFY(QFile::copy(path(QStringLiteral("plate1.csv")), doomed));
    auto window = newWindow();
    QVERIFY(window);
    // Opened first, so that one valid entry is left below the deleted file and has to survive its
    // removal.
    QVERIFY(window->openFile(QUrl::fromLocalFile(path(QStringLiteral("run.ozr")))));
    QVERIFY(window->openFile(QUrl::fromLocalFile(doomed)));
    QVERIFY(QFile::remove(doomed));
    QMenu* recent = child<QMenu>(*window, "menuOpen_RecentFile");
    // The menu still offers the deleted file, because the entry is checked when it is chosen and
    // not before.
    QCOMPARE(entryTexts(recent).first(), doomed);
    ModalAnswerer answers;
    answers.press(QMessageBox::Ok);
    recent->actions().first()->trigger();
    QCOMPARE(answers.seen,
        QStringList {
            "Could not open file|The file specified has been deleted, moved, or is invalid. Please try "
            "again with a different file." });
    // Choosing the missing file takes its entry out and leaves the rest of the list in order.
    QCOMPARE(entryTexts(recent), QStringList({ path(QStringLiteral("run.ozr")), "--", "Clear List" }));
}

void tst_MainWorkspace::dragAndDrop_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("secure");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("one xPONENT export") << QStringList { "plate1.csv" } << false << false << true;
    // No file of this name is written, and neither are the next two, so a drag is judged by the
    // suffix and not by what is on the disk.
    QTest::newRow("one test file") << QStringList { "a.tovira" } << false << false << true;
    QTest::newRow("one template file") << QStringList { "a.template" } << false << false << true;
    QTest::newRow("capital raw data") << QStringList { "A.OZD" } << false << false << true;
    QTest::newRow("two files") << QStringList { "plate1.csv", "run.ozr" } << false << false << false;
    // The tool tip of Open names .ozt among its kinds, but a drag of such a file is not accepted.
    QTest::newRow("instrument template") << QStringList { "t.ozt" } << false << false << false;
    QTest::newRow("unknown suffix") << QStringList { "notes.txt" } << false << false << false;
    QTest::newRow("secure policy") << QStringList { "plate1.csv" } << true << false << false;
    QTest::newRow("while locked") << QStringList { "plate1.csv" } << false << true << false;
    QTest::newRow("no files") << QStringList() << false << false << false;
}

void tst_MainWorkspace::dragAndDrop()
{
    QFETCH(QStringList, files);
    QFETCH(bool, secure);
    QFETCH(bool, locked);
    QFETCH(bool, accepted);
    m_policy->secure = secure;
    auto window = newWindow();
    QVERIFY(window);
    if (locked) {
        // The lock is stood in for by showing the lock page, with no login dialog; a drag is
        // refused on the strength of the page on show.
        auto* stack = child<QStackedWidget>(*window, "m_mainStackedWidget");
        stack->setCurrentWidget(child<QWidget>(*window, "m_lockScreen"));
    }
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << QUrl::fromLocalFile(path(file));
    // The row without files carries plain text, so the window has to cope with data that has no
    // URLs.
    if (urls.isEmpty())
        data.setText(QStringLiteral("just text"));
    else
        data.setUrls(urls);
    QDragEnterEvent enter(QPoint(500, 400), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Cleared by hand, so that an accepted event afterwards is the window's own doing.
    enter.setAccepted(false);
    // event() is protected in QWidget but public in QObject, so the call goes through the base
    // class and still reaches the window's own handler.
    static_cast<QObject*>(window.get())->event(&enter);
    QCOMPARE(enter.isAccepted(), accepted);
}

void tst_MainWorkspace::dropOpensTheFile()
{
    // A saved test file, dropped on the window, opens with the program's own reader.
    const QString saved = path(QStringLiteral("dropped.template"));
    {
        // This window lives in a block of its own, so it is gone before the second one opens the
        // saved file.
        auto window = newWindow();
        window->newTemplate();
        m_policy->saveAnswers << QUrl::fromLocalFile(saved);
        // The template has no file yet, so save() asks the policy for a name and takes the answer
        // queued above.
        QVERIFY(window->test()->save());
        QVERIFY(QFile::exists(saved));
    }
    auto window = newWindow();
    QVERIFY(window);
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(saved) });
    const QPoint inside = child<QWidget>(*window, "m_mainStackedWidget")->geometry().center();
    // Delivered to the window itself: the application's drag bookkeeping needs a real drag.
    QObject* receiver = window.get();
    QDragMoveEvent move(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    move.setAccepted(false);
    receiver->event(&move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    receiver->event(&drop);
    QVERIFY(drop.isAccepted());
    // The check is repeated until the test is there, so it also holds when the file is opened
    // after the drop event has returned.
    QTRY_VERIFY(window->test());
    QVERIFY(window->test()->isTemplate());
    QCOMPARE(window->test()->fileName(), QStringLiteral("dropped.template"));
    QCOMPARE(window->windowTitle(), QStringLiteral("dropped.template"));
}

void tst_MainWorkspace::savePrompt_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("saveDialogAnswered");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("savedFile");
    QTest::newRow("discard") << QMessageBox::Discard << false << true << false;
    QTest::newRow("cancel") << QMessageBox::Cancel << false << false << false;
    QTest::newRow("save, file chosen") << QMessageBox::Save << true << true << true;
    // Choosing Save and then cancelling the file dialog counts as a cancel: the old test stays
    // open, with its changes.
    QTest::newRow("save, file dialog cancelled") << QMessageBox::Save << false << false << false;
}

// The prompt before a test with changes is replaced.
void tst_MainWorkspace::savePrompt()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, saveDialogAnswered);
    QFETCH(bool, replaced);
    QFETCH(bool, savedFile);
    const QString target = path(QStringLiteral("prompted.tovira"));
    // The folder is shared and the row before may have written this file, which would spoil the
    // check for a saved file.
    QFile::remove(target);
    if (saveDialogAnswered)
        m_policy->saveAnswers << QUrl::fromLocalFile(target);
    // The file to open is ready in each row, so a dialog count of zero means that the window did
    // not ask and not that an answer was missing.
    m_policy->openAnswers << QUrl::fromLocalFile(path(QStringLiteral("plate1.csv")));
    auto window = newWindow(path(QStringLiteral("run.ozr")));
    QVERIFY(window);
    const QSharedPointer<CTest> before = window->test();
    QVERIFY(changeUnits(before));
    ModalAnswerer answers;
    answers.press(answer);
    action(*window, "actionOpen")->trigger();
    QCOMPARE(answers.seen, QStringList { "Tovira|Want to save your changes to Untitled Test Results?" });
    QCOMPARE(window->test() != before, replaced);
    // The prompt comes before the file dialog, so a cancelled prompt or a cancelled save never
    // gets as far as asking for a file.
    QCOMPARE(m_policy->openDialogs, replaced ? 1 : 0);
    QCOMPARE(QFile::exists(target), savedFile);
    if (!replaced)
        QVERIFY(before->isModified());
}

// Discard, then a raw data read that is cancelled: the previous test stays, with its changes.
void tst_MainWorkspace::failedSaveIsShown_data()
{
    QTest::addColumn<QString>("actionName");
    QTest::addColumn<QString>("chosen"); // the file the save dialog returns; empty: no dialog
    QTest::addColumn<QString>("target"); // the file the save meant to write
    QTest::addColumn<QString>("fault");
    // An errno value. Its strerror() text has to appear in the message, so that the user is told
    // the reason the system gave.
    QTest::addColumn<int>("reason");
    QTest::newRow("Save, 4 KiB left") << "actionSave"
                                      << ""
                                      << "shown.tovira"
                                      << "4 KiB left" << EFBIG;
    QTest::newRow("Save, disk full") << "actionSave"
                                     << ""
                                     << "shown.tovira"
                                     << "disk full" << EFBIG;
    // The name is chosen without a suffix and the program adds one, .tovira here and .template in
    // the row for Save as Template.
    QTest::newRow("Save As, read-only folder") << "actionSave_As"
                                               << "other"
                                               << "other.tovira"
                                               << "read-only folder" << EACCES;
    QTest::newRow("Save as Template, 4 KiB left") << "actionExport_Template"
                                                  << "layout"
                                                  << "layout.template"
                                                  << "4 KiB left" << EFBIG;
    // Closing with changes brings up the prompt first, so this row checks that a save started from
    // the prompt reports its failure and does not close the test.
    QTest::newRow("Save in the prompt, read-only folder") << "actionClose"
                                                          << ""
                                                          << "shown.tovira"
                                                          << "read-only folder" << EACCES;
}

// A save that cannot be written says so, naming the file and the reason; the last good file, the
// test's modified state, the window title and the open test stay as they were.
void tst_MainWorkspace::failedSaveIsShown()
{
    QFETCH(QString, actionName);
    QFETCH(QString, chosen);
    QFETCH(QString, target);
    QFETCH(QString, fault);
    QFETCH(int, reason);
    // A folder of its own, because the fault is applied to the folder and its entries are listed
    // at the end.
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("shown.tovira"));
    // The first answer serves the good save that sets up the test; the second, when there is one,
    // serves the save that is meant to fail.
    m_policy->saveAnswers << QUrl::fromLocalFile(saved);
    if (!chosen.isEmpty())
        m_policy->saveAnswers << QUrl::fromLocalFile(dir.filePath(chosen));
    auto window = newWindow(path(QStringLiteral("plate1.csv")));
    QVERIFY(window);
    const QSharedPointer<CTest> test = window->test();
    action(*window, "actionSave")->trigger();
    const QByteArray lastGood = WriteFaults::contentOf(saved);
    // The file has to be larger than the 4096 bytes that some rows leave free, or a repeated save
    // would fit and not fail.
    QVERIFY(lastGood.size() > 4096);
    // Changes the test after the good save, so there is something to lose and the modified flag
    // and the title can be compared later.
    QVERIFY(changeUnits(test));
    const QString title = window->windowTitle();
    QVERIFY(window->isWindowModified());

    ModalAnswerer answers;
    if (actionName == QLatin1String("actionClose"))
        answers.press(QMessageBox::Save);
    QString problem;
    QPixmap shown;
    answers.then([&problem, &shown](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        // Leaves "problem" empty if another kind of dialog came, and the check for three parts
        // then fails.
        if (!box)
            return;
        problem
            = box->windowTitle() + QLatin1Char('|') + box->text() + QLatin1Char('|') + box->informativeText();
        shown = box->grab();
        box->button(QMessageBox::Ok)->click();
    });
    // "disk full" leaves no room at all; the other faults are given 4096 bytes.
    const qint64 room = fault == QLatin1String("disk full") ? 0 : 4096;
    // The action runs inside the call, so the fault is in force while the file is written and the
    // message box is answered.
    QVERIFY(WriteFaults::during(
        fault, room, dir.path(), [&] { action(*window, actionName.toLatin1().constData())->trigger(); }));
    QVERIFY(answers.done());
    // Taken while the write failed, saved once it holds no more.
    QVERIFY(shown.save(screenshotPath(QStringLiteral("failed-save.png"))));
    const QStringList parts = problem.split(QLatin1Char('|'));
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts.at(0), QStringLiteral("Problem Saving File"));
    QCOMPARE(parts.at(1),
        QStringLiteral(
            "There was a problem saving the file. Please select a new file name, or close the open "
            "file and try again."));
    QVERIFY2(parts.at(2).contains(dir.filePath(target)), qPrintable(parts.at(2)));
    QVERIFY2(parts.at(2).contains(QString::fromLocal8Bit(std::strerror(reason))), qPrintable(parts.at(2)));

    QCOMPARE(WriteFaults::contentOf(saved), lastGood);
    // Hidden entries are listed too, so a half-written or temporary file left beside the last good
    // one would be found.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("shown.tovira") });
    QCOMPARE(window->test(), test);
    QVERIFY(test->isModified());
    // After a failed Save As the test keeps its old name and does not take the name it could not
    // write.
    QCOMPARE(test->fileName(), QStringLiteral("shown.tovira"));
    QCOMPARE(window->windowTitle(), title);
    QVERIFY(window->isWindowModified());
}

void tst_MainWorkspace::discardThenCancelledRawReadKeepsTheTest()
{
    m_policy->openAnswers << QUrl::fromLocalFile(path(QStringLiteral("run.ozd")));
    auto window = newWindow(path(QStringLiteral("run.ozr")));
    QVERIFY(window);
    const QSharedPointer<CTest> before = window->test();
    QVERIFY(changeUnits(before));
    ModalAnswerer answers;
    answers.press(QMessageBox::Discard);
    // Cancel as soon as the analysis reports progress.
    QTimer canceller;
    int cancels = 0;
    connect(&canceller, &QTimer::timeout, [&] {
        auto* progress = window->findChild<QProgressDialog*>();
        // A maximum above 1 shows that the analysis has reported its number of steps. The count
        // lets the click happen once, although the timer goes on firing.
        if (progress && progress->maximum() > 1 && progress->isEnabled() && cancels == 0) {
            QCOMPARE(progress->labelText(), QStringLiteral("Opening run.ozd..."));
            ++cancels;
            // The dialog appears only after a while; its Cancel button works from the start.
            progress->findChild<QPushButton*>()->click();
            QCOMPARE(progress->labelText(), QStringLiteral("Cancelling..."));
            QVERIFY(!progress->isEnabled());
        }
    });
    canceller.start(1);
    // Returns when the opening has ended. The window's event loop runs meanwhile, which is what
    // lets both timers work.
    action(*window, "actionOpen")->trigger();
    canceller.stop();
    QCOMPARE(cancels, 1);
    // The single message is the save prompt; cancelling the read brings up no error box.
    QCOMPARE(answers.seen.size(), 1);
    QCOMPARE(window->test(), before);
    QVERIFY(before->isModified());
    // The change made before the prompt is still there, so Discard takes effect when the new file
    // has been read and not when the button is pressed.
    QCOMPARE(before->analytes()->byId(before->analytes()->idAt(0))->units(), QStringLiteral("U/L"));
    // The window is given back to the user after the cancelled read, with its menu bar and pages
    // enabled.
    QVERIFY(window->isEnabled() && window->menuBar()->isEnabled());
    QVERIFY(child<QTabWidget>(*window, "m_analysisWorkspace")->isEnabled());
}

void tst_MainWorkspace::cancelWhileReadingCsvStillLoads()
{
    auto window = newWindow();
    QVERIFY(window);
    // Runs on the first turn of the event loop, which comes while openFile() waits for its reader.
    // If there is no progress dialog at that moment, nothing is cancelled.
    QTimer::singleShot(0, window.get(), [&window] {
        if (auto* progress = window->findChild<QProgressDialog*>())
            progress->cancel();
    });
    QVERIFY(window->openFile(QUrl::fromLocalFile(path(QStringLiteral("plate1.csv")))));
    // Cancelling does not stop the reading of an export: the file still loads, unlike the raw data
    // in the test before.
    QVERIFY(window->test());
    QCOMPARE(window->test()->dataType(), QStringLiteral("Luminex"));
}

// The raw-data analysis shares the global pool with the reading task; one thread must still do.
void tst_MainWorkspace::rawDataWithOnePoolThread()
{
    // If the reading task held the one thread while it waited for work queued to the same pool,
    // the opening would never end.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    auto window = newWindow();
    QVERIFY(window);
    ModalAnswerer answers;
    answers.press(QMessageBox::Ok);
    QVERIFY(window->openFile(QUrl::fromLocalFile(path(QStringLiteral("run.ozd")))));
    // A failure message of the program is added to the test's output, so that the reason can be
    // seen there.
    QVERIFY2(window->test(), qPrintable(answers.seen.join(QLatin1Char('\n'))));
    // The test is built in a pool thread and has to be moved to the window's thread before use.
    // The plates are checked as well, because moving an object takes along its children and
    // nothing else.
    QCOMPARE(window->test()->thread(), QThread::currentThread());
    QCOMPARE(window->test()->plates()->thread(), QThread::currentThread());
    const CPlateData* plate = window->test()->plates()->at(0);
    // A run status other than zero shows that the well was analysed and not just listed.
    QVERIFY(plate->well(CWellLocation(0, 0)).runStatus() != 0);
}

void tst_MainWorkspace::secureMismatch_data()
{
    QTest::addColumn<bool>("securePolicy");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("loaded");
    // The bar stands between title and text, so a message that ends with it has a title and an
    // empty text.
    QTest::newRow("secure policy, plain file")
        << true << "run.ozr" << QMessageBox::Ok << "File is not secure|" << false;
    QTest::newRow("plain policy, secure file, no")
        << false << "secure.ozr" << QMessageBox::No << "File is secure|" << false;
    QTest::newRow("plain policy, secure file, yes")
        << false << "secure.ozr" << QMessageBox::Yes << "File is secure|" << true;
}

void tst_MainWorkspace::secureMismatch()
{
    QFETCH(bool, securePolicy);
    QFETCH(QString, file);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, message);
    QFETCH(bool, loaded);
    auto window = newWindow();
    QVERIFY(window);
    // The template is made while the policy is still plain. It has no changes, so the mismatch
    // message is the single one expected below.
    window->newTemplate();
    const QSharedPointer<CTest> before = window->test();
    // Changed after the window is made, so the mismatch is judged by the policy as it is when the
    // file is opened.
    m_policy->secure = securePolicy;
    ModalAnswerer answers;
    answers.press(answer);
    QVERIFY(window->openFile(QUrl::fromLocalFile(path(file))));
    QCOMPARE(answers.seen, QStringList { message });
    QCOMPARE(window->test() != before, loaded);
    // A secure file opened under the plain policy goes on as a test that is not secure.
    if (loaded)
        QVERIFY(!window->test()->isSecure());
}

void tst_MainWorkspace::externalStandardsWarning_data()
{
    QTest::addColumn<bool>("saveFirst");
    QTest::addColumn<QMessageBox::StandardButton>("prompt");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QMessageBox::StandardButton>("warningAnswer");
    QTest::addColumn<bool>("closed");
    // NoButton stands for a box that is not expected, and no answer is queued for it. With the
    // test saved, neither the prompt nor the warning comes.
    QTest::newRow("saved: nothing is lost")
        << true << QMessageBox::NoButton << QStringList() << QMessageBox::NoButton << true;
    QTest::newRow("discarded, then yes")
        << false << QMessageBox::Discard
        << QStringList { "Tovira", "References to External Standards Will Be Lost" } << QMessageBox::Yes
        << true;
    // Discard alone does not close the test: the answer No to the second box still keeps it open.
    QTest::newRow("discarded, then no")
        << false << QMessageBox::Discard
        << QStringList { "Tovira", "References to External Standards Will Be Lost" } << QMessageBox::No
        << false;
}

void tst_MainWorkspace::externalStandardsWarning()
{
    QFETCH(bool, saveFirst);
    QFETCH(QMessageBox::StandardButton, prompt);
    QFETCH(QStringList, titles);
    QFETCH(QMessageBox::StandardButton, warningAnswer);
    QFETCH(bool, closed);
    auto window = newWindow(path(QStringLiteral("run.ozr")));
    QVERIFY(window);
    const QSharedPointer<CTest> test = window->test();

    // A curve on a standard imported from another test.
    QSharedPointer<CTest> other = CommandFixture::newTest(m_policy);
    const int otherAnalyte = other->analytes()->add(QStringLiteral("Analyte 1"));
    const int otherPlate = other->plates()->addDefault();
    CommandFixture::standardGroup(*other, otherPlate, otherAnalyte, QStringLiteral("Std X"));
    // The map pairs the analyte of the open test with the one the standard was measured for in the
    // other test, as their ids need not agree.
    const QString external = test->plates()->importExternalStandard(
        QStringLiteral("Std X"), other->plates(), { { test->analytes()->idAt(0), otherAnalyte } });
    QVERIFY(!external.isEmpty());
    const int experimentId = test->experiments()->idAt(0);
    // The curve is added by a command, which also leaves the test modified; that is why the prompt
    // comes in the rows that do not save.
    QVERIFY(
        test->executeCommand(Commands::addStandardCurve(experimentId, test->experiments(), external, false)));
    QVERIFY(test->hasExternalStandardReferences());
    if (saveFirst) {
        m_policy->saveAnswers << QUrl::fromLocalFile(path(QStringLiteral("external.tovira")));
        QVERIFY(test->save());
    }

    ModalAnswerer answers;
    // The answers are queued in the order of the boxes, the save prompt first and the warning
    // about the standards after it.
    if (prompt != QMessageBox::NoButton)
        answers.press(prompt);
    if (warningAnswer != QMessageBox::NoButton)
        answers.press(warningAnswer);
    action(*window, "actionClose")->trigger();
    QStringList shown;
    // Just the titles are compared, as the part before the bar.
    for (const QString& seen : answers.seen)
        shown << seen.section(QLatin1Char('|'), 0, 0);
    QCOMPARE(shown, titles);
    QCOMPARE(!window->test(), closed);
}

// The default plate has 384 wells: a new template gets one experiment per quadrant.
void tst_MainWorkspace::newTemplateOnTheDefaultPlate()
{
    auto window = newWindow();
    QVERIFY(window);
    window->newTemplate();
    const QSharedPointer<CTest> test = window->test();
    QVERIFY(test);
    QVERIFY(test->isTemplate());
    QCOMPARE(test->dataType(), QStringLiteral("RovurIRI"));
    QCOMPARE(test->analytes()->names(), QStringList { "Analyte 1" });
    QCOMPARE(test->plates()->count(), 1);
    const CPlateData* plate = test->plates()->at(0);
    QCOMPARE(plate->plateSize(), int(CPlateData::Plate384));
    QStringList quadrants;
    // The values 1 to 4 are the quadrants of a 384-well plate. The experiments must carry the
    // plate's quadrant names in this same order.
    for (int q = 1; q <= 4; ++q)
        quadrants << plate->quadrantName(CWellLocation::LocationType(q));
    QCOMPARE(test->experiments()->names(), quadrants);
    QCOMPARE(window->windowTitle(), QStringLiteral("Untitled Template[*]"));
    // What is open is a template already, so Save as Template is switched off.
    QVERIFY(!action(*window, "actionExport_Template")->isEnabled());
}

// The Raw Data tab with its column editor, and the Excluded Wells tab, shown by their View entries.
void tst_MainWorkspace::rawDataAndExcludedWellsTabs()
{
    auto window = newWindow(path(QStringLiteral("run.ozr")));
    QVERIFY(window);
    auto* tabs = child<QTabWidget>(*window, "m_analysisWorkspace");
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles.append(tabs->tabText(i));
    QCOMPARE(titles, QStringList({ "Results", "Raw Data", "Excluded Wells", "Test Info" }));
    auto* toolbar = child<QToolBar>(*window, "m_actionsToolbar");
    // The raw-data tables wait until their tab is first shown.
    auto* page = window->findChild<RawDataWidget*>();
    QVERIFY(page);
    QVERIFY(!page->singleAnalyteView()->model());
    QVERIFY(!page->multiAnalyteView()->model());

    action(*window, "actionRaw_Data")->trigger();
    QCOMPARE(currentPageTitle(*window), QStringLiteral("Raw Data"));
    QVERIFY(action(*window, "actionRaw_Data")->isChecked());
    // The first button tells whose tool bar entries are on show: Raw Data begins with "Exclude
    // Flagged" and Excluded Wells with "Restore All".
    QCOMPARE(toolbar->actions().first()->text(), QStringLiteral("Exclude Flagged"));
    QVERIFY(child<QMenu>(*window, "menuExport")->isEnabled());
    // Shown in single-analyte mode on the first analyte: that analyte's rows, and the column editor
    // lists the table's columns.
    QAbstractItemModel* shown = page->singleAnalyteView()->model();
    QVERIFY(shown);
    QVERIFY(page->isSingleAnalyteMode());
    // A model of the test's own without a filter, against which the rows and columns of the page
    // are counted.
    SingleAnalyteRawDataTableModel all(window->test());
    int firstAnalyteRows = 0;
    const QString firstAnalyte = window->test()->analytes()->names().value(0);
    // Each comparison adds 1 for a row of the first analyte and 0 for another.
    for (int r = 0; r < all.rowCount(); ++r)
        firstAnalyteRows += all.index(r, 0).data(AnalyteNameRole).toString() == firstAnalyte;
    // With no such row in the data an empty table would agree with the count too, so the
    // comparison below would mean nothing.
    QVERIFY(firstAnalyteRows > 0);
    QCOMPARE(shown->rowCount(), firstAnalyteRows);
    auto* columnList = page->toolBox()->findChild<QListWidget*>();
    QVERIFY(columnList);
    QCOMPARE(columnList->count(), all.columnCount());
    QToolBox* box = page->toolBox();
    QCOMPARE(box->itemText(box->count() - 1), QStringLiteral("Table Columns"));

    action(*window, "actionQC")->trigger();
    QCOMPARE(currentPageTitle(*window), QStringLiteral("Excluded Wells"));
    QCOMPARE(toolbar->actions().first()->text(), QStringLiteral("Restore All"));
    QVERIFY(!action(*window, "actionRaw_Data")->isChecked());
}

// What the page on show puts into the tool bar and the menus, and what a page change takes away.
void tst_MainWorkspace::pageContract()
{
    auto window = newWindow(path(QStringLiteral("run.ozr")));
    QVERIFY(window);
    // The test has an experiment: its page is on show, and no plate editor is built until the plate
    // is chosen.
    QCOMPARE(window->findChild<ResultsWidget*>()->title(), QStringLiteral("Experiment"));
    QVERIFY(!window->findChild<PlateEditorWidget*>());
    // Stands for choosing the first plate in the list, which builds the plate editor and puts its
    // entries into the menu and the tool bar.
    window->findChild<PlateAnalysisListWidget*>()->activateRow(0);
    auto* toolbar = child<QToolBar>(*window, "m_actionsToolbar");
    QMenu* view = child<QMenu>(*window, "menuView");
    const QStringList pageActions { "Results", "Raw Data", "Excluded Wells", "Test Info", "Single Analyte",
        "Multi-Analyte" };
    // The first page change took the separator between the pages and the modes away; the analysis
    // area adds its panel toggle, then the plate editor on show its own entries.
    const QStringList results = entryTexts(view);
    // Six entries for pages and modes and one panel toggle make seven; what follows belongs to the
    // plate editor.
    QCOMPARE(results.mid(0, 7), pageActions + QStringList { "Toggle Left Panel" });
    QVERIFY(results.size() > 7);
    QVERIFY(toolbar->isVisible());
    QCOMPARE(toolbar->actions().first()->text(), QStringLiteral("Toggle Left Panel"));
    QVERIFY(toolbar->actions().size() > 1);
    QCOMPARE(window->findChild<ResultsWidget*>()->title(), QStringLiteral("Plate"));

    action(*window, "actionTest_Info")->trigger();
    QCOMPARE(currentPageTitle(*window), QStringLiteral("Test Info"));
    QVERIFY(action(*window, "actionTest_Info")->isChecked());
    QVERIFY(!action(*window, "actionAnalysis")->isChecked());
    QVERIFY(!toolbar->isVisible());
    // The entries have to be taken out, not just hidden with the bar, or they would pile up as
    // pages change.
    QVERIFY(toolbar->actions().isEmpty());
    QCOMPARE(entryTexts(view),
        QStringList(
            { "Results", "Raw Data", "Excluded Wells", "Test Info", "Single Analyte", "Multi-Analyte" }));
    QVERIFY(!child<QMenu>(*window, "menuExport")->isEnabled());
    QVERIFY(!child<QMenu>(*window, "menuImport")->isEnabled());

    // Ctrl+1 returns to the results page.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_1, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_Shift);
    QCOMPARE(currentPageTitle(*window), QStringLiteral("Results"));
    QVERIFY(toolbar->isVisible());
    // Coming back gives the same entries in the same order, so nothing was added twice or left
    // behind by the page in between.
    QCOMPARE(entryTexts(view), results);
}

void tst_MainWorkspace::analyteModeAndFilter()
{
    auto window = newWindow(path(QStringLiteral("plate1.csv")));
    QVERIFY(window);
    window->findChild<PlateAnalysisListWidget*>()->activateRow(0);
    auto* filter = window->findChild<FilterComboBoxWidget*>();
    auto* combo = filter->findChild<QComboBox*>();
    // Reads the entries anew at each call, because the filter is filled again when the mode or the
    // page changes.
    auto items = [combo] {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    };
    const QStringList analytes = window->test()->analytes()->names();
    QCOMPARE(analytes.size(), 3);
    QCOMPARE(window->analyteMode(), MainWorkspace::SingleAnalyte);
    QVERIFY(action(*window, "actionSwitch_to_Single_Analyte")->isChecked());
    QCOMPARE(items(), analytes);
    QCOMPARE(filter->filterValue(), analytes.first());
    // The third analyte is chosen here so that its return at the end cannot be mistaken for the
    // first entry, which is the default.
    filter->setFilterValue(analytes.at(2));

    // In multi-analyte mode each page offers its own values, and the value chosen on a page is
    // remembered for its title.
    action(*window, "actionSwitch_to_Multi_Analyte")->trigger();
    QCOMPARE(window->analyteMode(), MainWorkspace::MultiAnalyte);
    const QStringList plateValues = window->findChild<ResultsWidget*>()->filterValues();
    QCOMPARE(plateValues.size(), 2);
    QCOMPARE(items(), plateValues);
    // The second value, for the same reason: a filter that went back to its first entry would be
    // noticed.
    filter->setFilterValue(plateValues.at(1));
    action(*window, "actionTest_Info")->trigger();
    // Test Info has nothing to filter by, and the box shows one placeholder entry.
    QCOMPARE(items(), QStringList { "N/A" });
    QCOMPARE(filter->filterValue(), QStringLiteral("N/A"));
    action(*window, "actionAnalysis")->trigger();
    QCOMPARE(items(), plateValues);
    QCOMPARE(filter->filterValue(), plateValues.at(1));

    // Back in single-analyte mode the analyte chosen before is selected again.
    action(*window, "actionSwitch_to_Single_Analyte")->trigger();
    QCOMPARE(window->analyteMode(), MainWorkspace::SingleAnalyte);
    QCOMPARE(items(), analytes);
    // The multi-analyte value and the analyte are kept apart, so choosing one has not overwritten
    // the other.
    QCOMPARE(filter->filterValue(), analytes.at(2));

    // Ctrl+K focuses the filter.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_Shift);
    QVERIFY(combo->hasFocus());
}

namespace {

// Counts the paint events of a tree view's viewport and keeps the view's column widths at the first.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QTreeView* view)
        : m_view(view)
    {
        // A tree view draws on its viewport, so the paint events arrive there and not at the view.
        view->viewport()->installEventFilter(this);
    }
    int paints = 0;
    QList<int> firstWidths;

    QList<int> widths() const
    {
        QList<int> sizes;
        for (int column = 0; column < m_view->header()->count(); ++column)
            sizes << m_view->columnWidth(column);
        return sizes;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The counter goes up at each paint event and at no other, as the type is tested first. A
        // filter runs before the viewport draws, so the widths kept are those the first drawing
        // uses.
        if (event->type() == QEvent::Paint && paints++ == 0)
            firstWidths = widths();
        return QObject::eventFilter(watched, event);
    }

private:
    // Not owned. Once the watched view is gone no more events come, and just the count may be
    // read.
    QTreeView* m_view;
};

} // namespace

// Opening a file over another does not draw the page on show again while the file is read, just
// before it goes, and draws the new page's results table first when it is complete, its columns
// fitted.
void tst_MainWorkspace::openingDrawsOnlyTheCompletePage()
{
    auto window = newWindow(path(QStringLiteral("plate1.csv")));
    QVERIFY(window);
    auto experimentPage = [&window] {
        // The pages of the test before wait for their deletion beside the new ones.
        QWidget* results = child<QTabWidget>(*window, "m_analysisWorkspace")->currentWidget();
        return qobject_cast<AnalyzeExperimentWidget*>(
            results->findChild<QStackedWidget*>(QStringLiteral("m_analysisWidgets"))->currentWidget());
    };
    // Turns null when the old page is deleted, so the later comparison never uses a dead pointer.
    QPointer<AnalyzeExperimentWidget> old = experimentPage();
    QVERIFY(old);
    QTreeView* oldTable = old->singleAnalyteView();
    QTRY_VERIFY(oldTable->viewport()->isVisible());
    // Whatever the first opening left to draw is drawn.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
    // Attached after the events are worked off, so a paint counted from here on comes from opening
    // the next file.
    PaintCounter oldPaints(oldTable);

    QVERIFY(window->openFile(QUrl::fromLocalFile(path(QStringLiteral("plate1.csv")))));
    QCOMPARE(oldPaints.paints, 0);
    AnalyzeExperimentWidget* page = experimentPage();
    QVERIFY(page && page != old);
    // Attached as soon as openFile() returns and before events are processed again, so the next
    // drawing of the new table is counted as its first.
    PaintCounter paints(page->singleAnalyteView());
    QTRY_VERIFY(paints.paints > 0);
    // Gives a late change of the columns time to happen; it would make the present widths differ
    // from the first ones.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
    QCOMPARE(paints.firstWidths, paints.widths());
}

// The first experiment page of an opened file shows the rows of the first analyte in the order a
// page gets when it sorts all its rows and is filtered afterwards: by well id, then group, fit,
// standard and location.
void tst_MainWorkspace::firstExperimentPageSortsAsAfterItsFilter()
{
    auto window = newWindow(path(QStringLiteral("plate1.csv")));
    QVERIFY(window);
    auto* page = qobject_cast<AnalyzeExperimentWidget*>(
        window->findChild<QStackedWidget*>(QStringLiteral("m_analysisWidgets"))->currentWidget());
    QVERIFY(page);
    const QSharedPointer<CTest> test = window->test();
    const QString first = test->analytes()->names().first();
    const QAbstractItemModel* shown = page->singleAnalyteView()->model();

    // The same chain as a page has, built by hand: results model, display format, analyte filter.
    // Each model is the parent's child, so the whole chain goes when "reference" leaves the
    // function.
    AnalyteFilterProxyModel reference;
    auto* format = new DisplayFormatProxyModel(test, &reference);
    auto* model = new SingleAnalyteExperimentResultsModel(page->id(), test, format);
    format->setSourceModel(model);
    reference.setSourceModel(format);
    // The numbers are the columns for well id, group, fit, standard and location. Sorting comes
    // before the filter here, since this is the order the page has to match.
    reference.sortInTurn({ 2, 8, 9, 1, 3 }, Qt::AscendingOrder);
    reference.setAnalyteRowFilter(first);

    // One row could not show a wrong order.
    QVERIFY(shown->rowCount() > 1);
    QCOMPARE(shown->rowCount(), reference.rowCount());
    QCOMPARE(shown->columnCount(), reference.columnCount());
    for (int row = 0; row < shown->rowCount(); ++row) {
        QCOMPARE(shown->index(row, 0).data(AnalyteNameRole).toString(), first);
        // Whole rows are compared, so two rows that agree in the sorted columns and were swapped
        // would still be noticed if they differ elsewhere.
        for (int column = 0; column < shown->columnCount(); ++column)
            QCOMPARE(shown->index(row, column).data(), reference.index(row, column).data());
    }
}

// The curve editor measures its names as it is made: in the style they are drawn in.
void tst_MainWorkspace::curveEditorNamesFitTheirColumn()
{
    auto window = newWindow(path(QStringLiteral("plate1.csv")));
    QVERIFY(window);
    auto* page = qobject_cast<AnalyzeExperimentWidget*>(
        window->findChild<QStackedWidget*>(QStringLiteral("m_analysisWidgets"))->currentWidget());
    QVERIFY(page);
    auto* tree = page->findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(tree);
    QVERIFY(tree->model()->rowCount() > 0);
    const int names = 0;
    // The column has to fit the wider of its heading and its contents. The cast is needed because
    // QTreeView makes sizeHintForColumn() protected, while the base class offers it publicly.
    const int contents = qMax(tree->header()->sectionSizeHint(names),
        static_cast<const QAbstractItemView*>(tree)->sizeHintForColumn(names));
    QCOMPARE(tree->columnWidth(names), contents);
}

void tst_MainWorkspace::analyteRenameRenamesTheFilterEntry()
{
    auto window = newWindow(path(QStringLiteral("plate1.csv")));
    QVERIFY(window);
    auto* filter = window->findChild<FilterComboBoxWidget*>();
    auto* combo = filter->findChild<QComboBox*>();
    const QSharedPointer<CTest> test = window->test();
    // The second analyte is selected, so the rename hits the entry in use and has to keep it
    // selected.
    filter->setFilterValue(test->analytes()->names().at(1));
    // Goes to Test Info and back, so the rename below happens while the results page is on show
    // again.
    action(*window, "actionTest_Info")->trigger();
    action(*window, "actionAnalysis")->trigger();
    auto* page = window->findChild<QTestInfoWidget*>();
    auto* model = page->findChild<QTableView*>(QStringLiteral("m_tableView"))->model();
    // Sets the name through the table's model, as an edit in the cell would.
    QVERIFY(model->setData(
        model->index(1, RenameAnalytesTableModel::CurrentNameColumn), QStringLiteral("TNF-alpha")));
    QCOMPARE(combo->itemText(1), QStringLiteral("TNF-alpha"));
    // The entry was changed in place: there are still three, with no old name left beside the new
    // one.
    QCOMPARE(combo->count(), 3);
    QCOMPARE(filter->filterValue(), QStringLiteral("TNF-alpha"));
    QCOMPARE(test->undoStack()->undoText(), QStringLiteral("Rename Analyte"));
    test->undoStack()->undo();
    // Undo runs outside the table and still reaches the filter, so the entry follows the test's
    // data and not the editing.
    QCOMPARE(combo->itemText(1), QStringLiteral("TNF-a"));
}

// A test without analytes leaves the analyte filter empty.
void tst_MainWorkspace::testWithoutAnalytes()
{
    const QString file = path(QStringLiteral("no-analytes.tovira"));
    {
        // The test is saved and released in this block, so the window below reads it from the
        // file.
        QSharedPointer<CTest> test = CommandFixture::newTest(m_policy);
        test->plates()->addDefault();
        m_policy->saveAnswers << QUrl::fromLocalFile(file);
        QVERIFY(test->save());
    }
    auto window = newWindow(file);
    QVERIFY(window);
    QVERIFY(window->test());
    QCOMPARE(window->test()->analytes()->count(), 0);
    auto* filter = window->findChild<FilterComboBoxWidget*>();
    QCOMPARE(filter->filterValue(), QString());
    // Changing the mode fills the filter again each time, which must also work with an empty list
    // of analytes.
    action(*window, "actionSwitch_to_Multi_Analyte")->trigger();
    action(*window, "actionSwitch_to_Single_Analyte")->trigger();
    QCOMPARE(filter->filterValue(), QString());
}

void tst_MainWorkspace::undoEntriesFollowTheTest()
{
    auto window = newWindow(path(QStringLiteral("run.ozr")));
    QVERIFY(window);
    QMenu* edit = child<QMenu>(*window, "menuEdit");
    // Undo and Redo lead the Edit menu; the page on show adds its entries after them.
    QAction* undo = edit->actions().at(0);
    QAction* redo = edit->actions().at(1);
    QVERIFY(!undo->isEnabled());
    QCOMPARE(undo->shortcut(), QKeySequence(QKeySequence::Undo));
    QCOMPARE(redo->shortcut(), QKeySequence(QKeySequence::Redo));
    QVERIFY(changeUnits(window->test()));
    QVERIFY(undo->isEnabled());
    QCOMPARE(undo->text(), QStringLiteral("Undo Change Units of Measure"));
    undo->trigger();
    const CAnalytes* analytes = window->test()->analytes();
    // The change is gone and the units are those the instrument file came with.
    QCOMPARE(analytes->byId(analytes->idAt(0))->units(), QStringLiteral("pg/mL"));
    QCOMPARE(redo->text(), QStringLiteral("Redo Change Units of Measure"));
    QVERIFY(redo->isEnabled());
    // A second test brings its own entries.
    QVERIFY(window->openFile(QUrl::fromLocalFile(path(QStringLiteral("plate1.csv")))));
    QVERIFY(edit->actions().at(0) != undo);
    QVERIFY(!edit->actions().at(0)->isEnabled());
    QCOMPARE(edit->actions().at(0)->text(), QStringLiteral("Undo"));
}

void tst_MainWorkspace::helpOpensThePageBesideTheProgram()
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    auto window = newWindow();
    QVERIFY(window);
    action(*window, "actionRovurIRI_Help")->trigger();
    // Taken off before the checks, as a failing one leaves the function and the handler would then
    // point to an object that is gone.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(catcher.urls,
        QList<QUrl> { QUrl::fromLocalFile(
            QCoreApplication::applicationDirPath() + QStringLiteral("/Help/Default.htm")) });
    // The help page has to lie beside the test program, in the place where the program looks for
    // it.
    QVERIFY(QFile::exists(catcher.urls.first().toLocalFile()));
}

void tst_MainWorkspace::closingTheWindow_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("nothing to save") << false << QMessageBox::NoButton << true;
    QTest::newRow("discard") << true << QMessageBox::Discard << true;
    QTest::newRow("cancel") << true << QMessageBox::Cancel << false;
}

void tst_MainWorkspace::closingTheWindow()
{
    QFETCH(bool, modified);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, closed);
    auto window = newWindow(path(QStringLiteral("run.ozr")));
    QVERIFY(window);
    if (modified) {
        QVERIFY(changeUnits(window->test()));
    }
    // Differs from the stored value, so the file on disk tells afterwards whether the window wrote
    // its configuration.
    window->userConfiguration()->setPdfIncludeReplicates(false);
    ModalAnswerer answers;
    if (answer != QMessageBox::NoButton)
        answers.press(answer);
    action(*window, "actionExit")->trigger();
    QCOMPARE(window->isVisible(), !closed);
    QCOMPARE(answers.seen.size(), modified ? 1 : 0);
    // Leaving by Exit is not a logout, whether or not the window closes.
    QVERIFY(!window->isLoggedOut());
    // Closing writes the user configuration.
    CUserConfigurationFile stored;
    stored.loadSettings();
    // A closed window has written false; after Cancel the stored value is still true.
    QCOMPARE(stored.pdfIncludeReplicates(), !closed);
    // Puts the stored value back, since init() does not reset this setting for later tests.
    stored.setPdfIncludeReplicates(true);
    stored.writeSettings();
}

void tst_MainWorkspace::closeAnalysisFile()
{
    auto window = newWindow(path(QStringLiteral("run.ozr")));
    QVERIFY(window);
    QPointer<QWidget> results = window->findChild<ResultsWidget*>();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_Shift);
    QVERIFY(!window->test());
    QCOMPARE(child<QTabWidget>(*window, "m_analysisWorkspace")->count(), 0);
    // The page may be deleted after the action has returned, so the check waits for the pointer to
    // turn null.
    QTRY_VERIFY(!results);
    QCOMPARE(child<QStackedWidget>(*window, "m_mainStackedWidget")->currentWidget()->objectName(),
        QStringLiteral("m_welcomeScreen"));
    QVERIFY(!action(*window, "actionSave")->isEnabled());
    QVERIFY(!action(*window, "actionAnalysis")->isEnabled());
    QVERIFY(action(*window, "actionOpen")->isEnabled());
}

void tst_MainWorkspace::toolbarDisplayPreference()
{
    auto window = newWindow(path(QStringLiteral("run.ozr")));
    QVERIFY(window);
    auto* actions = child<QToolBar>(*window, "m_actionsToolbar");
    auto* analyte = child<QToolBar>(*window, "m_analyteToolbar");
    // init() has stored the setting with text, so this is the state a window starts in.
    QCOMPARE(actions->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // Changing the setting is enough: the open window follows at once, without a restart.
    window->userConfiguration()->setShowIconText(false);
    QCOMPARE(actions->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QCOMPARE(analyte->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // A right click on a tool bar then does not bring up the main window's menu, with which the
    // bar could be hidden.
    QCOMPARE(actions->contextMenuPolicy(), Qt::PreventContextMenu);
    QCOMPARE(analyte->contextMenuPolicy(), Qt::PreventContextMenu);
}

void tst_MainWorkspace::renderWelcomeAndTestInfo()
{
    auto window = newWindow();
    QVERIFY(window);
    // A fixed size, so that pictures from different runs can be laid side by side.
    window->resize(1280, 800);
    // The test checks that a picture was written and not what it shows; the pictures are there to
    // be looked at.
    QVERIFY(window->grab().save(screenshotPath(QStringLiteral("window-welcome.png"))));
    QVERIFY(window->openFile(QUrl::fromLocalFile(path(QStringLiteral("run.ozr")))));
    window->findChild<PlateAnalysisListWidget*>()->activateRow(0);
    QVERIFY(window->grab().save(screenshotPath(QStringLiteral("window-results.png"))));
    action(*window, "actionTest_Info")->trigger();
    QVERIFY(window->grab().save(screenshotPath(QStringLiteral("window-test-info.png"))));
}

QTEST_MAIN(tst_MainWorkspace)
#include "tst_mainworkspace.moc"
