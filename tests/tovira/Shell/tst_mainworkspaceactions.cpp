// Which of the main window's actions a user can reach in each state of the window, and the one
// configuration that the window's test and its curve fitting read.

#include "../RovurIri/InstrumentFileGenerator.h"
#include "../common/LoginPolicy.h"
#include "CAnalytes.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "Commands.h"
#include "CurveFittingApi.h"
#include "LockTestSupport.h"
#include "MainWorkspace.h"
#include "ShellTestSupport.h"
#include "UserSettingsDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

using namespace ShellTest;

namespace {

// The entries a user reaches, by a short name: the File menu's entries and submenus, the two
// entries placed nowhere (Setup and Save as Template), the menu bar's menus, Undo and Redo as the
// Edit menu's first two entries, and the View menu's pages and analyte modes.
QList<QPair<QString, QAction*>> userActions(const MainWorkspace& window)
{
    // The lookup goes by object name and yields null when the window has no such action. The two
    // readers below skip nulls, so a renamed action shows up as an entry missing from the compared
    // list, not as a crash.
    auto named
        = [&window](const char* name) { return window.findChild<QAction*>(QString::fromLatin1(name)); };
    // A menu has no enabled state of its own to show in the bar, so its menuAction, the entry that
    // opens it, stands for it. Unlike the lookup above, this one needs the menu to exist, since
    // the pointer is used at once.
    auto menu = [&window](const char* name) {
        return window.findChild<QMenu*>(QString::fromLatin1(name))->menuAction();
    };
    // Undo and Redo are found by position, so putting another entry ahead of them in the Edit menu
    // shifts both. With fewer than two entries, value() gives null and the readers skip it.
    const QList<QAction*> edit = window.findChild<QMenu*>(QStringLiteral("menuEdit"))->actions();
    // The sequence here is the sequence in which both readers report names. The order list in the
    // data function has to match it, because the results are compared as joined text.
    return { { "Open", named("actionOpen") }, { "Recent", menu("menuOpen_RecentFile") },
        { "Setup", named("actionTemplate") }, { "Save", named("actionSave") },
        { "SaveAs", named("actionSave_As") }, { "SaveTemplate", named("actionExport_Template") },
        { "Close", named("actionClose") }, { "Import", menu("menuImport") }, { "Export", menu("menuExport") },
        { "Lock", named("actionLock_Workspace") }, { "Logout", named("actionLogout") },
        { "Exit", named("actionExit") }, { "Edit", menu("menuEdit") }, { "Undo", edit.value(0) },
        { "Redo", edit.value(1) }, { "View", menu("menuView") }, { "Results", named("actionAnalysis") },
        { "RawData", named("actionRaw_Data") }, { "Excluded", named("actionQC") },
        { "TestInfo", named("actionTest_Info") }, { "Single", named("actionSwitch_to_Single_Analyte") },
        { "Multi", named("actionSwitch_to_Multi_Analyte") }, { "Tools", menu("menuSettings") },
        { "Help", menu("menuHelp") } };
}

// Only the enabled flag counts; whether the entry is visible at that moment plays no part.
QStringList enabledActions(const MainWorkspace& window)
{
    QStringList names;
    for (const auto& [name, action] : userActions(window)) {
        if (action && action->isEnabled())
            names << name;
    }
    return names;
}

// A checked entry is listed even while it is disabled. That is why a locked window with an open
// test still reports Results and Single here, though enabledActions reports neither.
QStringList checkedActions(const MainWorkspace& window)
{
    QStringList names;
    for (const auto& [name, action] : userActions(window)) {
        if (action && action->isCheckable() && action->isChecked())
            names << name;
    }
    return names;
}

// One undoable change of the test: the first analyte's units.
bool changeUnits(const QSharedPointer<CTest>& test)
{
    // Needs an open test with at least one analyte. The change runs as a command of the test,
    // which is what lets the undo step take it back.
    CAnalytes* analytes = test->analytes();
    return test->executeCommand(Commands::setUnits(analytes->idAt(0), analytes, QStringLiteral("U/L")));
}

} // namespace

// Qt Test runs initTestCase once and init before every data row, so rows share the results file
// but not the policy or the window.
class tst_MainWorkspaceActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void actionsFollowTheWindowState_data();
    void actionsFollowTheWindowState();
    void fittingReadsTheWindowsConfiguration_data();
    void fittingReadsTheWindowsConfiguration();

private:
    // Opens a window on the given file, or without a test when the name is empty. Returns null if
    // the window does not become active.
    std::unique_ptr<MainWorkspace> newWindow(const QString& file);
    // Runs one step a user takes; false when it could not be taken.
    bool take(MainWorkspace& window, const QString& step);

    QTemporaryDir m_dir;
    // Shared with the window under test, and replaced in init so that a permission refused in one
    // row does not reach the next.
    QSharedPointer<LoginPolicy> m_policy;
    // Written once and opened by many rows. No step saves, so a row that changes the test leaves
    // the file as it was.
    QString m_results;
};

void tst_MainWorkspaceActions::initTestCase()
{
    isolateAndStartUp();
    QVERIFY(m_dir.isValid());
    m_results = m_dir.filePath(QStringLiteral("run.ozr"));
    // The file holds one plate's XML, packed by qCompress, which is the form the window is
    // expected to open.
    QVERIFY(InstrumentFiles::writeFile(m_results,
        qCompress(InstrumentFiles::documentXml(
            { InstrumentFiles::standardPlate(QStringLiteral("P1"), 96, true) }, {}))));
}

void tst_MainWorkspaceActions::init()
{
    m_policy = QSharedPointer<LoginPolicy>::create();
    // No lock falls unless a row asks for one.
    m_policy->timeoutMinutes = 0;
    // The fitting test sets 3.5 and 4.0 through the dialog, yet each of its rows starts by
    // expecting 2.5 for both coefficients. Writing the figures here, before the row builds its
    // window, gives every row the same start.
    CUserConfigurationFile user;
    user.loadSettings();
    user.setAnalysisParameters(20, 20, 2.5, 2.5);
    user.writeSettings();
}

std::unique_ptr<MainWorkspace> tst_MainWorkspaceActions::newWindow(const QString& file)
{
    auto window = std::make_unique<MainWorkspace>(m_policy, file);
    window->show();
    window->activateWindow();
    // Waits a limited time for activation. On a timeout the window is destroyed and the caller's
    // QVERIFY on the null pointer ends the row.
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    return window;
}

bool tst_MainWorkspaceActions::take(MainWorkspace& window, const QString& step)
{
    // A disabled action counts as a failed step, so a row cannot pass by triggering something the
    // user could not have reached.
    auto trigger = [&window](const char* name) {
        QAction* action = window.findChild<QAction*>(QString::fromLatin1(name));
        if (!action || !action->isEnabled())
            return false;
        action->trigger();
        return true;
    };
    // Calls the window directly instead of going through an action, so success is judged by
    // whether a test is now open.
    if (step == QLatin1String("setup")) {
        window.newTemplate();
        return bool(window.test());
    }
    if (step == QLatin1String("change"))
        return changeUnits(window.test());
    // Reports success whatever the stack did; the row's expected list, with Redo in place of Undo,
    // is what proves the effect.
    if (step == QLatin1String("undo")) {
        window.test()->undoStack()->undo();
        return true;
    }
    if (step == QLatin1String("raw data"))
        return trigger("actionRaw_Data");
    if (step == QLatin1String("test info"))
        return trigger("actionTest_Info");
    if (step == QLatin1String("results"))
        return trigger("actionAnalysis");
    if (step == QLatin1String("multi"))
        return trigger("actionSwitch_to_Multi_Analyte");
    if (step == QLatin1String("single"))
        return trigger("actionSwitch_to_Single_Analyte");
    // The action has to run before the test is looked at, so the order of the two operands
    // matters. A close that leaves the test open fails the step.
    if (step == QLatin1String("close"))
        return trigger("actionClose") && !window.test();
    if (step == QLatin1String("lock")) {
        window.lock();
        return true;
    }
    if (step == QLatin1String("unlock")) {
        // Set up before the trigger, because the login dialog has to be answered while the trigger
        // is still running: the count is read as soon as it returns.
        LoginAnswerer answerer({ [](QLoginDialog* dialog) {
            typePasswordAndPress(dialog, QStringLiteral("secret"), QDialogButtonBox::Ok);
        } });
        if (!trigger("actionLock_Workspace"))
            return false;
        // Exactly one dialog must have been answered. Unlocking without a question gives 0 and
        // being asked again gives 2, and both fail.
        return answerer.answered == 1;
    }
    // An unknown step name fails the row, so a misspelt step is not passed over.
    return false;
}

void tst_MainWorkspaceActions::actionsFollowTheWindowState_data()
{
    // Each row below streams its values in this order, and the test fetches them by these names.
    QTest::addColumn<bool>("mayAnalyse");
    QTest::addColumn<bool>("withResults");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("checked");

    // What is always offered: locking, logging out, leaving, and the menus of an unlocked window.
    const QStringList session { "Lock", "Logout", "Exit" };
    const QStringList menus { "Edit", "View", "Tools", "Help" };
    const QStringList opening { "Open", "Recent", "Setup" };
    const QStringList testFile { "Save", "SaveAs", "SaveTemplate", "Close" };
    const QStringList pages { "Results", "RawData", "Excluded", "TestInfo", "Single", "Multi" };
    // Puts a list put together from groups into the order of userActions. For example, results +
    // Undo has Undo at the end, and sorting moves it between Edit and View. A name absent from the
    // order list gets index -1 and lands at the front.
    auto sorted = [](QStringList names) {
        const QStringList order { "Open", "Recent", "Setup", "Save", "SaveAs", "SaveTemplate", "Close",
            "Import", "Export", "Lock", "Logout", "Exit", "Edit", "Undo", "Redo", "View", "Results",
            "RawData", "Excluded", "TestInfo", "Single", "Multi", "Tools", "Help" };
        std::sort(names.begin(), names.end(),
            [&order](const QString& a, const QString& b) { return order.indexOf(a) < order.indexOf(b); });
        return names;
    };
    const QStringList welcome = sorted(opening + session + menus);
    // The first experiment's page fills Import and Export.
    const QStringList results
        = sorted(opening + testFile + QStringList { "Import", "Export" } + session + menus + pages);
    const QStringList none;

    QTest::newRow("welcome") << true << false << QStringList() << welcome << none;
    // Refusing analysis takes away Open, Recent and Setup. With a test already open, the
    // next-but-one row shows that saving, closing and the pages stay.
    QTest::newRow("welcome, analysis refused")
        << false << false << QStringList() << sorted(session + menus) << none;
    QTest::newRow("results") << true << true << QStringList() << results
                             << QStringList { "Results", "Single" };
    QTest::newRow("results, analysis refused")
        << false << true << QStringList()
        << sorted(testFile + QStringList { "Import", "Export" } + session + menus + pages)
        << QStringList { "Results", "Single" };
    QTest::newRow("changed") << true << true << QStringList { "change" }
                             << sorted(results + QStringList { "Undo" })
                             << QStringList { "Results", "Single" };
    QTest::newRow("change undone") << true << true << QStringList { "change", "undo" }
                                   << sorted(results + QStringList { "Redo" })
                                   << QStringList { "Results", "Single" };
    // A template cannot be saved as a template again, and it opens on its plate, whose editor
    // neither imports nor exports.
    QStringList setup = results;
    // Removing entries keeps the rest in order, so the shortened lists need no second sort.
    for (const char* off : { "SaveTemplate", "Import", "Export" })
        setup.removeOne(off);
    QTest::newRow("new template") << true << false << QStringList { "setup" } << setup
                                  << QStringList { "Results", "Single" };
    // Raw data exports but imports nothing; the test information does neither.
    QStringList rawData = results;
    rawData.removeOne("Import");
    QTest::newRow("raw data page") << true << true << QStringList { "raw data" } << rawData
                                   << QStringList { "RawData", "Single" };
    // Built from the raw data list, so Import is already gone and only Export is left to remove.
    QStringList testInfo = rawData;
    testInfo.removeOne("Export");
    QTest::newRow("test info page") << true << true << QStringList { "test info" } << testInfo
                                    << QStringList { "TestInfo", "Single" };
    QTest::newRow("back to results") << true << true << QStringList { "test info", "results" } << results
                                     << QStringList { "Results", "Single" };
    QTest::newRow("multi-analyte") << true << true << QStringList { "multi" } << results
                                   << QStringList { "Results", "Multi" };
    QTest::newRow("single again") << true << true << QStringList { "multi", "single" } << results
                                  << QStringList { "Results", "Single" };
    // Closing has to lead back to exactly the welcome state, with no page or analyte mode left
    // checked.
    QTest::newRow("closed") << true << true << QStringList { "close" } << welcome << none;
    // Behind the lock page only the session entries and the View menu itself are left.
    QTest::newRow("locked welcome") << true << false << QStringList { "lock" }
                                    << sorted(session + QStringList { "View" }) << none;
    QTest::newRow("locked with a change")
        << true << true << QStringList { "change", "lock" } << sorted(session + QStringList { "View" })
        << QStringList { "Results", "Single" };
    QTest::newRow("unlocked welcome") << true << false << QStringList { "lock", "unlock" } << welcome << none;
    // Import and Export come back with the next page the user shows.
    QStringList unlocked = sorted(results + QStringList { "Undo" });
    unlocked.removeOne("Import");
    unlocked.removeOne("Export");
    QTest::newRow("unlocked with a change") << true << true << QStringList { "change", "lock", "unlock" }
                                            << unlocked << QStringList { "Results", "Single" };
    QTest::newRow("unlocked, page shown again")
        << true << true << QStringList { "change", "lock", "unlock", "test info", "results" }
        << sorted(results + QStringList { "Undo" }) << QStringList { "Results", "Single" };
}

void tst_MainWorkspaceActions::actionsFollowTheWindowState()
{
    QFETCH(bool, mayAnalyse);
    QFETCH(bool, withResults);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, checked);
    // Set before the window is built, so the window starts out under the row's permission.
    m_policy->setPermission(SecurityPolicy::AnalyzeData, mayAnalyse);
    auto window = newWindow(withResults ? m_results : QString());
    QVERIFY(window);
    // Confirms the starting state before any step, since steps such as change and undo use the
    // open test without checking for it.
    QCOMPARE(bool(window->test()), withResults);
    for (const QString& step : std::as_const(steps))
        QVERIFY2(take(*window, step), qPrintable(step));
    // Joined, so that a failure names the entries.
    QCOMPARE(enabledActions(*window).join(QStringLiteral(", ")), enabled.join(QStringLiteral(", ")));
    QCOMPARE(checkedActions(*window).join(QStringLiteral(", ")), checked.join(QStringLiteral(", ")));
}

void tst_MainWorkspaceActions::fittingReadsTheWindowsConfiguration_data()
{
    QTest::addColumn<bool>("fromFile");
    QTest::newRow("results file") << true;
    QTest::newRow("new template") << false;
}

// The open test fits on the window's one user configuration: what the settings dialog changes is
// what the fitting uses, and a test opened afterwards starts with it.
void tst_MainWorkspaceActions::fittingReadsTheWindowsConfiguration()
{
    QFETCH(bool, fromFile);
    auto window = newWindow(fromFile ? m_results : QString());
    QVERIFY(window);
    // A window built without a file has no test, and the next line needs one.
    if (!fromFile)
        window->newTemplate();
    // Holding this pointer to the end keeps the first object alive, so the later check that the
    // next test has a different one cannot be misled by a reused address.
    QSharedPointer<CurveFittingApi> api = window->test()->curveFittingApi();
    QVERIFY(api);
    // The pointers themselves are compared: equal values in a separate copy would not pass.
    QCOMPARE(api->userConfiguration(), window->userConfiguration());
    QCOMPARE(api->instrumentConfiguration(), window->instrumentConfiguration());
    QCOMPARE(api->algorithmParams().lodCoeff, 2.5);
    QCOMPARE(api->algorithmParams().mddCoeff, 2.5);

    window->findChild<QAction*>(QStringLiteral("actionUser"))->trigger();
    // The dialog is looked up after the trigger has returned and must still be showing, so this
    // test relies on it not blocking.
    auto* dialog = window->findChild<UserSettingsDialog*>();
    QVERIFY(dialog && dialog->isVisible());
    // The two new figures differ from each other as well as from 2.5, so mixing up the
    // coefficients would show. A spin box clamps to its range, so both have to lie within it.
    dialog->findChild<QDoubleSpinBox*>(QStringLiteral("m_lodCoefficientDoubleSpinBox"))->setValue(3.5);
    dialog->findChild<QDoubleSpinBox*>(QStringLiteral("m_minDCSpinBox"))->setValue(4.0);
    QTest::mouseClick(
        dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok),
        Qt::LeftButton);
    QVERIFY(!dialog->isVisible());

    QCOMPARE(window->userConfiguration()->loDCoeff(), 3.5);
    // Asked of the object fetched before the dialog opened, which shows that the open test picks
    // up the change without being reopened.
    QCOMPARE(api->algorithmParams().lodCoeff, 3.5);
    QCOMPARE(api->algorithmParams().mddCoeff, 4.0);

    // The next test of the same window starts with the changed figures.
    QVERIFY(window->openFile(QUrl::fromLocalFile(m_results)));
    const QSharedPointer<CurveFittingApi> next = window->test()->curveFittingApi();
    // A different object shows that opening the file really brought in another test, so the
    // figures below are not just those of the first one.
    QVERIFY(next && next != api);
    QCOMPARE(next->userConfiguration(), window->userConfiguration());
    QCOMPARE(next->algorithmParams().lodCoeff, 3.5);
    QCOMPARE(next->algorithmParams().mddCoeff, 4.0);
}

// The class is declared in this source file, so its generated moc code has to be included here as
// well.
QTEST_MAIN(tst_MainWorkspaceActions)
#include "tst_mainworkspaceactions.moc"
