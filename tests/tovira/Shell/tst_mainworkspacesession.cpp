// The main window's session: the settings and about dialogs it builds once, the corner logo, the
// log clean-up at construction, the inactivity lock with its login, logout, and signing the open
// test. The window is installed as the application's event filter, as the entry point does.

#include "../RovurIri/InstrumentFileGenerator.h"
#include "../common/LoginPolicy.h"
#include "../common/ResultsFixture.h"
#include "../common/ViewInput.h"
#include "AuditTrailEntry.h"
#include "CAnalytes.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "Commands.h"
#include "CornerLogoWidget.h"
#include "CustomDataRole.h"
#include "FlagRuleTableView.h"
#include "FlagRuleUI.h"
#include "FlagRuleValueDelegate.h"
#include "InactivityTimer.h"
#include "InstrumentSettingsDialog.h"
#include "LockTestSupport.h"
#include "LogFileCleaner.h"
#include "MainWorkspace.h"
#include "QAboutDialog.h"
#include "QAuditTrail.h"
#include "QAuditTrailWidget.h"
#include "RawDataWidget.h"
#include "ShellTestSupport.h"
#include "SingleAnalyteExperimentResultsModel.h"
#include "UserSettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

using namespace ShellTest;

namespace {

// One undoable change of the test: the first analyte's units.
bool changeUnits(const QSharedPointer<CTest>& test)
{
    // Adds one step to the test's undo stack. cancelKeepsTheLockAndUnlockAsksAgain relies on that
    // count: the stack index is 1 after this call and 0 once Ctrl+Z has taken effect.
    CAnalytes* analytes = test->analytes();
    return test->executeCommand(Commands::setUnits(analytes->idAt(0), analytes, QStringLiteral("U/L")));
}

// The column of a header title.
int columnTitled(const QAbstractItemModel& model, const QString& title)
{
    for (int column = 0; column < model.columnCount(); ++column) {
        if (model.headerData(column, Qt::Horizontal).toString() == title)
            return column;
    }
    return -1;
}

// Rows of the raw-data table whose Flag cell shows a flag, and rows whose Noise lies under the limit.
QPair<QList<int>, QList<int>> rawFlags(const QAbstractItemModel& table, double noiseLimit)
{
    // Both columns are found by their header title, so the helper keeps working when the table's
    // columns are reordered, but not when a title changes.
    const int flag = columnTitled(table, QStringLiteral("Flag"));
    const int noise = columnTitled(table, QStringLiteral("Noise"));
    QPair<QList<int>, QList<int>> rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        // A state other than 2 counts as a shown flag. A cell without data for the role converts
        // to 0 and is therefore counted too.
        if (table.index(row, flag).data(FlagStateRole).toInt() != 2)
            rows.first << row;
        // The comparison is strict: with a limit of 5, a noise of 4.9 is listed and a noise of
        // exactly 5 is not.
        if (table.index(row, noise).data().toDouble() < noiseLimit)
            rows.second << row;
    }
    // Both lists hold row numbers in ascending order, so comparing them directly shows whether the
    // flagged rows are exactly the rows under the limit.
    return rows;
}

// Results rows (summary and well rows) whose recovery shows the rule's flag, and rows whose recovery
// lies outside the limits.
QPair<QStringList, QStringList> recoveryFlags(
    const QAbstractItemModel& tree, double lower, double upper, const QModelIndex& parent = {})
{
    // Walks the tree depth first and adds a row before its children. Both lists follow that one
    // order, which lets callers compare them as they are, without sorting.
    QPair<QStringList, QStringList> rows;
    using Model = SingleAnalyteExperimentResultsModel;
    for (int row = 0; row < tree.rowCount(parent); ++row) {
        // The children of a results row hang under its first column, so this index and not the
        // recovery cell is the parent for the recursion.
        const QModelIndex first = tree.index(row, 0, parent);
        const QModelIndex recovery = tree.index(row, Model::RecoveryColumn, parent);
        // Rows are named by location and analyte instead of by index, because a row number is
        // unique only under its own parent and would say little in a failed comparison.
        const QString name = tree.index(row, Model::LocationColumn, parent).data().toString()
            + QLatin1Char('/') + tree.index(row, Model::AnalyteColumn, parent).data().toString();
        // An empty or textual recovery leaves this false and keeps the row out of the second list.
        // A flag on such a row would still enter the first list and make the comparison fail.
        bool number = false;
        const double value = recovery.data().toDouble(&number);
        if (recovery.data(Qt::DecorationRole).isValid())
            rows.first << name;
        // The limits themselves count as inside. With 0.8 and 1.2, a recovery of 0.6 is listed and
        // 0.8 is not; with 0.5 and 1.2, 0.6 is no longer listed.
        if (number && (value < lower || value > upper))
            rows.second << name;
        const QPair<QStringList, QStringList> below = recoveryFlags(tree, lower, upper, first);
        rows.first << below.first;
        rows.second << below.second;
    }
    return rows;
}

// The texts of the enabled entries of a menu, separators left out.
QStringList enabledEntries(const QMenu* menu)
{
    // Texts keep the menu's order, and the tests compare whole lists, so a moved entry fails them
    // just as a missing one does. A submenu counts as a single entry under its own title.
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->isVisible() && action->isEnabled())
            texts << action->text();
    }
    return texts;
}

} // namespace

// The tests share one results file, written once, and get a fresh policy each. A test first sets
// the policy's fields, then builds its window with newWindow(), then drives it through actions,
// keys and clicks. Modal dialogs are answered by handlers prepared before the step that opens
// them.
class tst_MainWorkspaceSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commonDialogs_data();
    void commonDialogs();
    void userSettingsReadAgainAndReachTheToolbars();
    void sessionEntries_data();
    void sessionEntries();
    void cornerLogo();
    void oldLogsRemovedAtConstruction();
    void locksAfterNoInputAndRestoresWindowsInOrder();
    void onlyMovesAndKeyPressesRestartTheTimer_data();
    void onlyMovesAndKeyPressesRestartTheTimer();
    void cancelKeepsTheLockAndUnlockAsksAgain_data();
    void cancelKeepsTheLockAndUnlockAsksAgain();
    void loadFinishingWhileLockedStaysHidden();
    void logout_data();
    void logout();
    void appliedRuleReflagsOpenTables();
    void signingTheOpenTest_data();
    void signingTheOpenTest();
    void renderLockedWindow();

private:
    std::unique_ptr<MainWorkspace> newWindow(const QString& file = QString());
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Looks a child up by object name and type at run time. Renaming a widget or action in the
    // window therefore breaks these tests when they run and not when they compile.
    template <typename T> static T* child(const MainWorkspace& window, const char* name)
    {
        return window.findChild<T*>(QString::fromLatin1(name));
    }
    static QAction* action(const MainWorkspace& window, const char* name)
    {
        return child<QAction>(window, name);
    }
    // Gives the object name of the current page of the main stack; the tests expect m_lockScreen
    // while locked and m_workspacePage once a login has succeeded.
    static QString pageOnShow(const MainWorkspace& window)
    {
        return child<QStackedWidget>(window, "m_mainStackedWidget")->currentWidget()->objectName();
    }
    // What a user sees of the lock: the page, tool bars, menus and File entries.
    static QStringList lockState(const MainWorkspace& window);

    // Holds every file the tests write through path(). The directory is removed with this object,
    // after the last test, so tests that save need file names of their own.
    QTemporaryDir m_dir;
    // Replaced before each test, so its recorded calls and signatures start empty and a login
    // setting from one test does not reach the next.
    QSharedPointer<LoginPolicy> m_policy;
    QString m_results;
};

void tst_MainWorkspaceSession::initTestCase()
{
    isolateAndStartUp();
    // Fusion comes with Qt on every platform, so widget metrics do not follow the desktop's own
    // style. The check box click in the settings test aims at a fixed offset from the left edge.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QVERIFY(m_dir.isValid());
    m_results = path(QStringLiteral("run.ozr"));
    // qCompress puts the uncompressed length in four bytes ahead of the zlib data, the form
    // qUncompress expects, so the XML must go through it and not through a bare zlib stream.
    QVERIFY(InstrumentFiles::writeFile(m_results,
        qCompress(InstrumentFiles::documentXml(
            { InstrumentFiles::standardPlate(QStringLiteral("P1"), 96, true) }, {}))));
}

// The configuration is stored outside the window and outlives a test. Icon text is switched on
// again here because userSettingsReadAgainAndReachTheToolbars stores it as off on its way and
// might stop there on a failed check.
void tst_MainWorkspaceSession::init()
{
    m_policy = QSharedPointer<LoginPolicy>::create();
    CUserConfigurationFile user;
    user.loadSettings();
    user.setShowIconText(true);
    user.writeSettings();
}

// Qt Test calls this after a failed test as well, so the one-thread pool set in
// loadFinishingWhileLockedStaysHidden does not slow or block the tests that follow.
void tst_MainWorkspaceSession::cleanup()
{
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    // Plain events end the test: no modifier stays held for the next one.
    if (QWidget* focus = QApplication::focusWidget())
        QTest::keyClick(focus, Qt::Key_Shift);
}

// Returns null if the window does not become active in time, which is why callers verify the
// pointer before using it. Activation matters because shortcuts such as Ctrl+L and Ctrl+Z are
// delivered to the active window.
std::unique_ptr<MainWorkspace> tst_MainWorkspaceSession::newWindow(const QString& file)
{
    auto window = std::make_unique<MainWorkspace>(m_policy, file);
    qApp->installEventFilter(window.get());
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    return window;
}

// Builds five strings in a fixed order: the page, the two tool bars, the visible top menus, and
// the enabled File entries. A hidden and disabled bar reads "m_actionsToolbar hidden off". Callers
// compare the whole list, or take item 0 for the page, so a new item belongs at the end.
QStringList tst_MainWorkspaceSession::lockState(const MainWorkspace& window)
{
    QStringList state { QStringLiteral("page ") + pageOnShow(window) };
    for (const char* name : { "m_actionsToolbar", "m_analyteToolbar" }) {
        const auto* bar = child<QToolBar>(window, name);
        // A tool bar counts as hidden when one of its parents is hidden too. Shown and enabled are
        // written separately because the lock is expected to switch off both.
        state << QString::fromLatin1(name) + (bar->isVisible() ? " shown" : " hidden")
                + (bar->isEnabled() ? " on" : " off");
    }
    QStringList menus;
    for (QAction* entry : window.menuBar()->actions()) {
        if (entry->isVisible())
            menus << entry->text() + (entry->isEnabled() ? " on" : " off");
    }
    state << menus.join(QStringLiteral(", "));
    state << enabledEntries(child<QMenu>(window, "menuFile")).join(QStringLiteral(", "));
    return state;
}

void tst_MainWorkspaceSession::commonDialogs_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");
    QTest::newRow("settings") << "actionUser"
                              << "User Settings";
    QTest::newRow("application settings") << "actionApplication"
                                          << "Application Settings";
    QTest::newRow("about") << "actionAbout"
                           << "About";
}

// Each dialog is built once with the window as parent, modal, and shown without blocking.
void tst_MainWorkspaceSession::commonDialogs()
{
    QFETCH(QString, entry);
    QFETCH(QString, title);
    auto window = newWindow();
    QVERIFY(window);
    QAction* trigger = window->findChild<QAction*>(entry);
    trigger->trigger();
    // This line is reached while the dialog is still up, which proves that trigger() returned
    // without waiting for the dialog to close.
    auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QVERIFY(shown);
    QCOMPARE(shown->windowTitle(), title);
    QVERIFY(shown->isModal());
    QCOMPARE(shown->parentWidget(), window.get());
    shown->reject();
    QVERIFY(!shown->isVisible());
    // The rejected dialog is hidden and not deleted, so the second showing must bring back the
    // very same object. A dialog built anew for each showing would fail the pointer comparison.
    trigger->trigger();
    QCOMPARE(QApplication::activeModalWidget(), shown);
    shown->reject();

    // Settings in Tools and About in Help; the application settings are in no menu.
    QCOMPARE(enabledEntries(child<QMenu>(*window, "menuSettings")), QStringList { "Settings" });
    QCOMPARE(enabledEntries(child<QMenu>(*window, "menuHelp")), QStringList({ "Tovira Help", "About" }));
    QVERIFY(child<QMenu>(*window, "menuSettings")->menuAction()->isVisible());
    // An action is associated with every menu, tool bar or widget that holds it. The empty list
    // proves that it has no place in the interface, though trigger() above still opens its dialog.
    QVERIFY(action(*window, "actionApplication")->associatedObjects().isEmpty());
}

// The settings dialog reads the window's own configuration before each showing, and its OK
// changes both tool bars at once.
void tst_MainWorkspaceSession::userSettingsReadAgainAndReachTheToolbars()
{
    auto window = newWindow(m_results);
    QVERIFY(window);
    auto* actions = child<QToolBar>(*window, "m_actionsToolbar");
    auto* analyte = child<QToolBar>(*window, "m_analyteToolbar");
    QCOMPARE(analyte->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);

    action(*window, "actionUser")->trigger();
    auto* dialog = window->findChild<UserSettingsDialog*>();
    // The pointer stays valid for the whole test, since the dialog is kept between showings. What
    // changes is the state that each showing loads into it.
    auto* iconText = dialog->findChild<QCheckBox*>(QStringLiteral("m_showIconTextCheckBox"));
    QVERIFY(iconText->isChecked());
    dialog->reject();

    // The dialog reads the stored settings again.
    window->userConfiguration()->setShowIconText(false);
    window->userConfiguration()->writeSettings();
    // The tool bars must follow the stored value at once, before the dialog is opened again, so
    // the link from configuration to tool bars does not depend on the dialog.
    QCOMPARE(actions->toolButtonStyle(), Qt::ToolButtonIconOnly);
    action(*window, "actionUser")->trigger();
    QVERIFY(!iconText->isChecked());
    // A check box reacts only over its indicator and text. In a wide one the centre can lie on
    // empty space, so the click goes 5 pixels from the left edge, on the indicator.
    QTest::mouseClick(iconText, Qt::LeftButton, Qt::NoModifier, QPoint(5, iconText->height() / 2));
    QVERIFY(iconText->isChecked());
    QTest::mouseClick(
        dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok),
        Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QVERIFY(window->userConfiguration()->showIconText());
    QCOMPARE(actions->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(analyte->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
}

void tst_MainWorkspaceSession::sessionEntries_data()
{
    // Zero and negative minutes both mean no time-out. The last row gives a positive time-out
    // without a login and must leave the timer stopped as well.
    QTest::addColumn<bool>("loginRequired");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("timerRuns");
    QTest::newRow("login, 5 minutes") << true << 5 << true;
    QTest::newRow("login, no time-out") << true << 0 << false;
    QTest::newRow("login, negative time-out") << true << -2 << false;
    QTest::newRow("built-in policy") << false << 5 << false;
}

// Lock Workspace and Logout are offered exactly when a login is required, with or without a test;
// the inactivity timer runs only for a login with a positive time-out.
void tst_MainWorkspaceSession::sessionEntries()
{
    QFETCH(bool, loginRequired);
    QFETCH(int, minutes);
    QFETCH(bool, timerRuns);
    // The policy must be set up before newWindow(), because the timer's state is checked straight
    // after construction.
    m_policy->loginRequired = loginRequired;
    m_policy->timeoutMinutes = minutes;
    auto window = newWindow();
    QVERIFY(window);
    auto* timer = window->findChild<InactivityTimer*>();
    QVERIFY(timer);
    QCOMPARE(timer->isActive(), timerRuns);
    // The time-out is given in minutes and the timer counts milliseconds: 5 minutes become 300000.
    if (timerRuns)
        QCOMPARE(timer->interval(), minutes * 60000);
    // A move and a key press restart a running timer. Here they must not start one that was
    // stopped, so the state is compared again after both.
    QTest::mouseMove(window.get(), QPoint(200, 200));
    QTest::keyClick(window.get(), Qt::Key_A);
    QCOMPARE(timer->isActive(), timerRuns);

    for (const bool withTest : { false, true }) {
        if (withTest)
            QVERIFY(window->openFile(QUrl::fromLocalFile(m_results)));
        for (const char* name : { "actionLock_Workspace", "actionLogout" }) {
            QCOMPARE(action(*window, name)->isVisible(), loginRequired);
            QCOMPARE(action(*window, name)->isEnabled(), loginRequired);
        }
    }
    // With a login the title opens with the user's name and a pair of brackets, "analyst (),
    // Untitled Test Results (...". Without one it begins with the test's name.
    const QString user = loginRequired ? QStringLiteral("analyst (), ") : QString();
    QVERIFY2(window->windowTitle().startsWith(user + QStringLiteral("Untitled Test Results (")),
        qPrintable(window->windowTitle()));
}

void tst_MainWorkspaceSession::cornerLogo()
{
    auto window = newWindow(m_results);
    QVERIFY(window);
    auto* tabs = child<QTabWidget>(*window, "m_analysisWorkspace");
    // The cast gives null for a missing corner widget as well as for one of another type, so a
    // single check covers both.
    QVERIFY(qobject_cast<CornerLogoWidget*>(tabs->cornerWidget(Qt::BottomRightCorner)));
}

// The full rule is LogFileCleaner's; here only that each new window applies it.
void tst_MainWorkspaceSession::oldLogsRemovedAtConstruction()
{
    const QString folder = LogFileCleaner::logFolder();
    // Only the logs written here: a log of an earlier day's run is kept as any young log is.
    QVERIFY(QDir(folder).removeRecursively());
    // The folder was removed with its content, so it has to exist again before the files below can
    // be opened for writing.
    QVERIFY(QDir().mkpath(folder));
    const QDate today = QDate::currentDate();
    // The files are all created now, so their time stamps do not differ. Their age lies in the
    // date within the name, and it is by this date that the logs of 31 and 30 days ago must go
    // while the one of 29 days ago stays.
    auto logName = [&](int daysAgo) {
        return today.addDays(-daysAgo).toString(QStringLiteral("yyyy.MM.dd"))
            + QStringLiteral("--tovira.log");
    };
    for (const int daysAgo : { 31, 30, 29, 0 }) {
        QFile file(folder + QLatin1Char('/') + logName(daysAgo));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    auto window = newWindow();
    QVERIFY(window);
    // Names begin with year, month and day, so sorting by name puts the oldest first. The log of
    // 29 days ago therefore comes before today's in the expected list.
    QStringList left = QDir(folder).entryList(QDir::Files, QDir::Name);
    QCOMPARE(left, QStringList({ logName(29), logName(0) }));
}

void tst_MainWorkspaceSession::locksAfterNoInputAndRestoresWindowsInOrder()
{
    auto window = newWindow(m_results);
    QVERIFY(window);
    // About is opened first and the settings over it. The order counts, because of two modal
    // dialogs the one shown later takes the input.
    action(*window, "actionAbout")->trigger();
    action(*window, "actionUser")->trigger();
    auto* about = window->findChild<QAboutDialog*>();
    auto* settings = window->findChild<UserSettingsDialog*>();
    QVERIFY(about->isVisible() && settings->isVisible());
    // Installed after both dialogs are up, so their first showing is not recorded and the lists
    // hold just what the lock and the unlock do.
    ShowOrder order;
    about->installEventFilter(&order);
    settings->installEventFilter(&order);

    QStringList locked;
    QStringList login;
    // The locked state is captured inside the handler, while the login dialog is up. Once the
    // password is accepted the workspace returns and nothing of the lock is left to read.
    LoginAnswerer answerer({ [&](QLoginDialog* dialog) {
        locked = lockState(*window);
        locked << (about->isVisible() || settings->isVisible() ? "dialogs shown" : "dialogs hidden");
        auto* user = dialog->findChild<QLineEdit*>(QStringLiteral("usernameLineEdit"));
        login << user->text() << (user->isEnabled() ? "name editable" : "name fixed")
              << (dialog->findChild<QLineEdit*>(QStringLiteral("urlLineEdit"))->isReadOnly()
                         ? "url fixed"
                         : "url editable");
        // No second lock while the test looks on.
        window->startInactivityTimer(600000);
        typePasswordAndPress(dialog, QStringLiteral("secret"), QDialogButtonBox::Ok);
    } });
    // Short enough to fire soon after input stops. The wait below runs the event loop, in which
    // the timer fires, the window locks and the login dialog is answered.
    window->startInactivityTimer(100);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.answered, 1, 10000);
    // The count of answers does not by itself say that the workspace is back, so the page is
    // waited for as well before the state is compared.
    QTRY_COMPARE(pageOnShow(*window), QStringLiteral("m_workspacePage"));

    QCOMPARE(locked,
        QStringList({ "page m_lockScreen", "m_actionsToolbar hidden off", "m_analyteToolbar hidden off",
            "File on, Edit off, View on, Tools off, Help off", "Unlock Workspace, Logout, Exit",
            "dialogs hidden" }));
    QCOMPARE(login, QStringList({ "analyst", "name fixed", "url fixed" }));
    // The unlock dialog hands the policy no server address.
    QCOMPARE(m_policy->calls, QStringList { "login analyst/secret" });

    QCOMPARE(lockState(*window),
        QStringList({ "page m_workspacePage", "m_actionsToolbar shown on", "m_analyteToolbar shown on",
            "File on, Edit on, View on, Tools on, Help on",
            "Open..., Open Recent, Save, Save As..., Close Analysis File, Lock Workspace, Logout, Exit" }));
    QVERIFY(about->isVisible() && settings->isVisible());
    QVERIFY(settings->isModal());
    QCOMPARE(order.hidden.size(), 2);
    // The dialogs must come back in the order in which they were hidden. The size check before
    // this keeps two empty lists from passing as equal.
    QCOMPARE(order.shown, order.hidden);
    auto* timer = window->findChild<InactivityTimer*>();
    QVERIFY(timer->isActive());
    // The interval is the one set in the login handler, which shows that unlocking starts the
    // timer with the last time-out given and not with the 100 ms that led to the lock.
    QCOMPARE(timer->interval(), 600000);
    settings->reject();
    about->reject();
}

void tst_MainWorkspaceSession::onlyMovesAndKeyPressesRestartTheTimer_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("restarts");
    QTest::newRow("mouse move") << "move" << true;
    QTest::newRow("key press") << "keyPress" << true;
    QTest::newRow("click without movement") << "click" << false;
    QTest::newRow("wheel") << "wheel" << false;
}

// The window, as the application's event filter, restarts the count; the time-out is long and
// never reached, the test reads how much of it is left.
void tst_MainWorkspaceSession::onlyMovesAndKeyPressesRestartTheTimer()
{
    QFETCH(QString, input);
    QFETCH(bool, restarts);
    auto window = newWindow();
    QVERIFY(window);
    QWidget* target = child<QWidget>(*window, "m_helpMsg");
    const QPoint at(40, 40);
    // The pointer is placed on the target before the count starts. The click row later presses at
    // this same point, so it brings no movement that could restart the timer.
    QTest::mouseMove(target, at);

    constexpr int timeout = 600000;
    window->startInactivityTimer(timeout);
    auto* timer = window->findChild<InactivityTimer*>();
    // Part of the time-out passes, so that a restart shows in what is left.
    QTRY_VERIFY(timer->remainingTime() <= timeout - 500);
    const int before = timer->remainingTime();

    if (input == "move") {
        QTest::mouseMove(target, at + QPoint(5, 5));
    } else if (input == "keyPress") {
        // Only the press is sent here. The release follows after the remaining time has been read,
        // so it cannot be what restarted the count.
        QTest::keyPress(target, Qt::Key_B);
    } else if (input == "click") {
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
    } else {
        QWheelEvent wheel(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(), QPoint(0, 120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // An event sent this way still passes the application's event filters, so the window sees
        // the wheel as it would see real input. The delta of 120 is one notch of a common mouse
        // wheel.
        QApplication::sendEvent(target, &wheel);
    }
    const int left = timer->remainingTime();
    // An equal value counts as not restarted, since the input may be handled within the same
    // millisecond.
    if (restarts)
        QVERIFY2(left > before, qPrintable(QString::number(left)));
    else
        QVERIFY2(left <= before, qPrintable(QString::number(left)));
    QTest::keyRelease(target, Qt::Key_B);
}

void tst_MainWorkspaceSession::cancelKeepsTheLockAndUnlockAsksAgain_data()
{
    QTest::addColumn<bool>("withTest");
    QTest::newRow("test open") << true;
    QTest::newRow("welcome page") << false;
}

void tst_MainWorkspaceSession::cancelKeepsTheLockAndUnlockAsksAgain()
{
    QFETCH(bool, withTest);
    auto window = newWindow(withTest ? m_results : QString());
    QVERIFY(window);
    QUndoStack* undo = nullptr;
    if (withTest) {
        QVERIFY(changeUnits(window->test()));
        undo = window->test()->undoStack();
    }

    {
        // The right password is typed but the dialog is closed instead of accepted. The check
        // below that the policy recorded no calls thus shows that closing does not attempt a
        // login.
        LoginAnswerer answerer({ [](QLoginDialog* dialog) {
            typePasswordAndPress(dialog, QStringLiteral("secret"), QDialogButtonBox::Close);
        } });
        QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(answerer.answered, 1);
    }
    QTest::keyClick(window.get(), Qt::Key_Shift);
    QCOMPARE(pageOnShow(*window), QStringLiteral("m_lockScreen"));
    // One action serves both ways: its text tells which, and triggering it while locked brings up
    // the login again.
    QCOMPARE(action(*window, "actionLock_Workspace")->text(), QStringLiteral("Unlock Workspace"));
    // The timer must rest while the window is locked, or it would run out and lock a second time
    // over the lock page.
    QVERIFY(!window->findChild<InactivityTimer*>()->isActive());
    QVERIFY(m_policy->calls.isEmpty());
    if (withTest) {
        // The open test cannot be changed behind the lock page.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(window.get(), Qt::Key_Shift);
        // The unit change left the index at 1. An undo that got through the lock would have
        // brought it to 0, as the same keys do after the unlock below.
        QCOMPARE(undo->index(), 1);
    }

    bool refusalShown = false;
    {
        // Two handlers serve one trigger of the action. The wrong password leads to a second
        // question instead of ending the attempt, and the refusal label is read before the second
        // password is typed.
        LoginAnswerer answerer({ [](QLoginDialog* dialog) {
                                    typePasswordAndPress(
                                        dialog, QStringLiteral("wrong"), QDialogButtonBox::Ok);
                                },
            [&](QLoginDialog* dialog) {
                refusalShown = dialog->findChild<QLabel*>(QStringLiteral("m_invalidLabel"))->isVisible();
                typePasswordAndPress(dialog, QStringLiteral("secret"), QDialogButtonBox::Ok);
            } });
        action(*window, "actionLock_Workspace")->trigger();
        QCOMPARE(answerer.answered, 2);
    }
    QVERIFY(refusalShown);
    QCOMPARE(m_policy->calls, QStringList({ "login analyst/wrong", "login analyst/secret" }));
    // Unlocked from the welcome page, the window shows the empty workspace and both tool bars.
    QCOMPARE(pageOnShow(*window), QStringLiteral("m_workspacePage"));
    QVERIFY(child<QToolBar>(*window, "m_analyteToolbar")->isVisible());
    QCOMPARE(action(*window, "actionLock_Workspace")->text(), QStringLiteral("Lock Workspace"));
    // Unlocking restores what fits the state of the window and does not simply enable everything:
    // Save comes back only if a test is open.
    QCOMPARE(action(*window, "actionSave")->isEnabled(), withTest);
    QVERIFY(window->findChild<InactivityTimer*>()->isActive());
    if (withTest) {
        // The same keys undo once the workspace is back.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(window.get(), Qt::Key_Shift);
        QCOMPARE(undo->index(), 0);
    }
}

// A lock that falls while a file is read: the read test waits behind the lock page with its
// actions off and appears with the login.
void tst_MainWorkspaceSession::loadFinishingWhileLockedStaysHidden()
{
    auto window = newWindow();
    QVERIFY(window);
    // The read waits for the pool's only thread until the lock has fallen.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QSemaphore lockFell;
    // Takes the pool's one thread and holds it until the semaphore is released. The limit of 30
    // seconds lets the read go on, and the test end, even if the lock never falls.
    QThreadPool::globalInstance()->start([&lockFell] { lockFell.tryAcquire(1, 30000); });
    // Runs at the next turn of the event loop. That comes inside openFile() below, which handles
    // events while it waits for the read, so the lock falls in the middle of the load.
    QTimer::singleShot(0, window.get(), [&] { action(*window, "actionLock_Workspace")->trigger(); });

    QStringList lockedDuringRead;
    {
        LoginAnswerer answerer({ [&](QLoginDialog* dialog) {
            lockedDuringRead = lockState(*window);
            // Frees the pool's thread so that the read can start. It must come after the state is
            // captured, which is then certain to show the lock with the file still unread.
            lockFell.release();
            typePasswordAndPress(dialog, QString(), QDialogButtonBox::Close);
        } });
        // The load must succeed despite the lock. The login was closed without a password, so the
        // window is still locked when openFile() returns.
        QVERIFY(window->openFile(QUrl::fromLocalFile(m_results)));
        QCOMPARE(answerer.answered, 1);
    }
    QCOMPARE(lockedDuringRead.value(0), QStringLiteral("page m_lockScreen"));

    QVERIFY(window->test());
    QCOMPARE(child<QTabWidget>(*window, "m_analysisWorkspace")->count(), 4);
    QCOMPARE(lockState(*window),
        QStringList({ "page m_lockScreen", "m_actionsToolbar hidden off", "m_analyteToolbar hidden off",
            "File on, Edit off, View on, Tools off, Help off", "Unlock Workspace, Logout, Exit" }));
    // The View menu stays enabled in the menu bar while locked but offers no entry, so the pages
    // of the loaded test cannot be reached from it.
    QCOMPARE(enabledEntries(child<QMenu>(*window, "menuView")), QStringList());

    {
        LoginAnswerer answerer({ [](QLoginDialog* dialog) {
            typePasswordAndPress(dialog, QStringLiteral("secret"), QDialogButtonBox::Ok);
        } });
        action(*window, "actionLock_Workspace")->trigger();
        QCOMPARE(answerer.answered, 1);
    }
    QCOMPARE(lockState(*window),
        QStringList({ "page m_workspacePage", "m_actionsToolbar shown on", "m_analyteToolbar shown on",
            "File on, Edit on, View on, Tools on, Help on",
            "Open..., Open Recent, Save, Save As..., Close Analysis File, Import, Export..., Lock Workspace, "
            "Logout, Exit" }));
    // The page change waited for the login: the first experiment's page fills Import and Export, and
    // its own View entries follow the four.
    const QStringList view = enabledEntries(child<QMenu>(*window, "menuView"));
    // The first four entries are the tabs of the test and the next two switch the results table.
    // The size check after this allows for more entries without fixing their number.
    QCOMPARE(view.mid(0, 6),
        QStringList(
            { "Results", "Raw Data", "Excluded Wells", "Test Info", "Single Analyte", "Multi-Analyte" }));
    QVERIFY(view.size() > 6);
    QVERIFY(action(*window, "actionAnalysis")->isChecked());
    QVERIFY(action(*window, "actionSwitch_to_Single_Analyte")->isChecked());
}

void tst_MainWorkspaceSession::logout_data()
{
    QTest::addColumn<bool>("loginRequired");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<bool>("loggedOut");

    // The expected prompts are written as window title, a bar, then the message. A locked window
    // words its question differently, as the person at the screen may not be the one who made the
    // changes.
    const QString save = QStringLiteral("Tovira|Want to save your changes to Untitled Test Results?");
    const QString discard = QStringLiteral(
        "Tovira|Logged on user has unsaved changes to Untitled Test Results. Discard changes and log off?");
    QTest::newRow("no changes") << true << false << false << QMessageBox::NoButton << QString() << true;
    QTest::newRow("changes discarded") << true << false << true << QMessageBox::Discard << save << true;
    QTest::newRow("prompt cancelled") << true << false << true << QMessageBox::Cancel << save << false;
    QTest::newRow("locked, discarded") << true << true << true << QMessageBox::Discard << discard << true;
    QTest::newRow("locked, cancelled") << true << true << true << QMessageBox::Cancel << discard << false;
    // Without a login the entry is hidden, yet triggering it still closes the window and calls the
    // policy's logout. What differs is that the window does not report itself as logged out.
    QTest::newRow("no login") << false << false << false << QMessageBox::NoButton << QString() << false;
}

// Logout closes the window and sends the entry point back to the login; a cancelled save prompt
// keeps the window, and a later close then ends the program instead of logging out.
void tst_MainWorkspaceSession::logout()
{
    QFETCH(bool, loginRequired);
    QFETCH(bool, locked);
    QFETCH(bool, modified);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, prompt);
    QFETCH(bool, loggedOut);
    m_policy->loginRequired = loginRequired;
    auto window = newWindow(m_results);
    QVERIFY(window);
    if (modified)
        QVERIFY(changeUnits(window->test()));
    // Calling lock() directly shows the lock page without bringing up the login dialog, so no
    // handler is needed for it here.
    if (locked)
        window->lock();
    QCOMPARE(pageOnShow(*window) == QLatin1String("m_lockScreen"), locked);

    ModalAnswerer answers;
    // NoButton stands for a row in which no prompt may appear. Nothing is prepared then, and the
    // list of prompts seen must stay empty.
    if (answer != QMessageBox::NoButton)
        answers.press(answer);
    action(*window, "actionLogout")->trigger();
    QCOMPARE(answers.seen, prompt.isEmpty() ? QStringList() : QStringList { prompt });
    // In these rows Cancel is the one answer that keeps the window. With Discard, or with no
    // prompt, it closes and the policy's logout is called.
    const bool closed = answer != QMessageBox::Cancel;
    QCOMPARE(window->isVisible(), !closed);
    QCOMPARE(window->isLoggedOut(), loggedOut);
    QCOMPARE(m_policy->calls.contains(QStringLiteral("logout")), closed);
    if (closed)
        return;

    // The cancelled rows still have unsaved changes, so closing asks again and needs its own
    // answer.
    answers.press(QMessageBox::Discard);
    QVERIFY(window->close());
    // The cancelled attempt must leave no trace. If the request to log out were remembered, this
    // ordinary close would send the entry point back to the login.
    QVERIFY(!window->isLoggedOut());
    QCOMPARE(m_policy->calls, QStringList { "logout" });
}

// Rules changed in the window's settings dialog and applied re-flag the raw-data table on show and
// a results tree of the open test at once.
void tst_MainWorkspaceSession::appliedRuleReflagsOpenTables()
{
    using namespace TestDocumentFixture;
    // saveAs() gets its file from the policy, so the answer must be in place before the save in
    // the block below. The block then drops the source test, and the window works from the file
    // alone.
    m_policy->saveAnswer = QUrl::fromLocalFile(path(QStringLiteral("flagged.tovira")));
    {
        const QSharedPointer<CTest> source = buildTwoPlate(m_policy);
        // A control well measured at 60 for its expected level: a recovery of about 0.6.
        source->plates()->setResponse(plate96, CWellLocation(1, 2), fourPL(il6, 60.0), il6);
        addRawSignals(source);
        source->setDataType(QStringLiteral("RovurIRI"));
        QVERIFY(source->saveAs());
    }
    CUserConfigurationFile stored;
    stored.loadSettings();
    // Stored before the window is built, so it starts from the built-in limits whatever rules an
    // earlier run or test has left.
    stored.setAutoFlagRules(CUserConfigurationFile::builtInAutoFlagRules());
    stored.writeSettings();

    auto window = newWindow(path(QStringLiteral("flagged.tovira")));
    QVERIFY(window);
    const QSharedPointer<CTest> test = window->test();
    QCOMPARE(test->dataType(), QStringLiteral("RovurIRI"));
    action(*window, "actionRaw_Data")->trigger();
    QAbstractItemModel* rawTable = window->findChild<RawDataWidget*>()->singleAnalyteView()->model();
    QVERIFY(rawTable->rowCount() > 0);
    // This model is built apart from the window but on the same test. That its flags change later
    // shows that the new rules arrive through the test and not through one of the window's own
    // views.
    SingleAnalyteExperimentResultsModel results(twoPlateExperiment, test);

    // The built-in rules: Recovery below 80% or above 120%, Noise below 5.
    auto raw = rawFlags(*rawTable, 5.0);
    // Checked before the comparison, because two empty lists would be equal and prove nothing
    // about flags.
    QVERIFY(!raw.second.isEmpty());
    QCOMPARE(raw.first, raw.second);
    auto recovery = recoveryFlags(results, 0.8, 1.2);
    QVERIFY(!recovery.second.isEmpty());
    QCOMPARE(recovery.first, recovery.second);

    action(*window, "actionUser")->trigger();
    auto* dialog = window->findChild<UserSettingsDialog*>();
    auto* pages = dialog->findChild<QListWidget*>(QStringLiteral("m_settingsList"));
    QListWidgetItem* autoFlag = pages->findItems(QStringLiteral("Auto-Flag"), Qt::MatchExactly).value(0);
    QVERIFY(autoFlag);
    // Item rectangles are given in viewport coordinates, so the click goes to the viewport and not
    // to the list widget itself.
    QTest::mouseClick(
        pages->viewport(), Qt::LeftButton, Qt::NoModifier, pages->visualItemRect(autoFlag).center());
    auto* dataTypes = dialog->flagRuleEditor()->findChild<QComboBox*>(QStringLiteral("ruleBox"));
    dataTypes->setCurrentIndex(dataTypes->findText(QStringLiteral("RovurIRI")));
    auto* rules = dialog->flagRuleEditor()
                      ->page(QStringLiteral("RovurIRI"))
                      ->findChild<QTableView*>(QStringLiteral("tableView"));
    QVERIFY(rules->isVisible());
    // What the Limit cells show.
    const auto shown = [rules](int row) {
        auto* delegate = qobject_cast<FlagRuleValueDelegate*>(rules->itemDelegateForColumn(3));
        // Without the expected delegate the text is empty, so the comparison fails with a message
        // instead of the test crashing.
        return delegate ? delegate->cellText(rules->model()->index(row, 3), QLocale()) : QString();
    };
    QCOMPARE(shown(0), QStringLiteral("80%"));
    QCOMPARE(shown(2), QStringLiteral("5"));
    // The cell is edited as it is shown, in percent: 50 typed here becomes the limit 0.5 used
    // below. Noise has no percent, so 6 stays 6.
    ViewInput::typeIntoCell(rules, rules->model()->index(0, 3), QStringLiteral("50"));
    ViewInput::typeIntoCell(rules, rules->model()->index(2, 3), QStringLiteral("6"));
    // Nothing changes before the rules are applied.
    QCOMPARE(rawFlags(*rawTable, 5.0).first, raw.first);

    QTest::mouseClick(
        dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Apply),
        Qt::LeftButton);
    raw = rawFlags(*rawTable, 6.0);
    QCOMPARE(raw.first, raw.second);
    // Raising the noise limit from 5 to 6 must add rows: a noise of 5.5 is flagged only now.
    // Comparing with the old count shows that the data has such rows and the change is real.
    QVERIFY(raw.first.size() > rawFlags(*rawTable, 5.0).second.size());
    const auto before = recovery;
    recovery = recoveryFlags(results, 0.5, 1.2);
    QCOMPARE(recovery.first, recovery.second);
    // Lowering the limit from 80% to 50% works the other way and must remove flags, among them
    // that of the well set to a recovery of about 0.6.
    QVERIFY(recovery.first.size() < before.first.size());
    // Apply leaves the dialog open, so it is closed here by hand.
    dialog->reject();
}

void tst_MainWorkspaceSession::signingTheOpenTest_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("saves");
    // An unchanged test is saved once, to store the signed entry. A changed one is saved twice:
    // first with its changes, so that the signed file holds them, and then with the entry.
    QTest::newRow("saved test") << false << 1;
    QTest::newRow("changed since saved") << true << 2;
}

// The audit trail's Sign button signs the window's test: a changed test is saved first, the policy
// gets the path of the saved file, the undo history closes and one signed entry is added and saved.
void tst_MainWorkspaceSession::signingTheOpenTest()
{
    QFETCH(bool, modified);
    QFETCH(int, saves);
    // The row's name is part of the file name, so the two rows do not write to the same file.
    const QString file = path(QStringLiteral("signed-%1.tovira").arg(QTest::currentDataTag()));
    m_policy->saveAnswer = QUrl::fromLocalFile(file);
    auto window = newWindow(m_results);
    QVERIFY(window);
    const QSharedPointer<CTest> test = window->test();
    QVERIFY(test->saveAs());
    if (modified)
        QVERIFY(changeUnits(test));
    QCOMPARE(window->isWindowModified(), modified);
    QAction* undo = child<QMenu>(*window, "menuEdit")->actions().value(0);
    QCOMPARE(undo->isEnabled(), modified);
    // Counted after the unit change, so that the signature alone must account for the one entry
    // added later.
    const int entries = test->auditTrail()->count();

    QAuditTrailWidget trail;
    trail.setTest(test);
    trail.show();
    QVERIFY(QTest::qWaitForWindowExposed(&trail));
    auto* view = trail.findChild<QTableView*>(QStringLiteral("m_auditTrailView"));
    QCOMPARE(view->model()->rowCount(), entries);

    // Created after the first saveAs(), which is therefore not counted among the expected saves.
    QSignalSpy saved(test.data(), &CTest::wasSaved);
    ModalAnswerer answers;
    // The answer must be ready before the Sign button is clicked, because the click does not
    // return until the signing dialog has been dealt with.
    answers.then([](QDialog* dialog) {
        auto* reason = dialog->findChild<QComboBox*>(QStringLiteral("m_reasonForSigningComboBox"));
        reason->setCurrentIndex(reason->findText(QStringLiteral("Approved")));
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("m_reEnterPasswordLineEdit")),
            QStringLiteral("secret"));
        QTest::mouseClick(
            dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok),
            Qt::LeftButton);
    });
    QTest::mouseClick(trail.findChild<QToolButton*>(QStringLiteral("m_signButton")), Qt::LeftButton);
    QVERIFY(answers.done());

    QCOMPARE(saved.count(), saves);
    QCOMPARE(m_policy->signatures.size(), 1);
    const LoginPolicy::Signature& signature = m_policy->signatures.first();
    QCOMPARE(signature.user, QStringLiteral("analyst"));
    QCOMPARE(signature.password, QStringLiteral("secret"));
    QCOMPARE(signature.reason, QStringLiteral("Approved"));
    QCOMPARE(QFileInfo(signature.filePath).absoluteFilePath(), file);

    // A signature covers the test as it stands, so the steps before it must no longer be undoable.
    // The history is emptied, which also disables the Undo entry.
    QCOMPARE(test->undoStack()->count(), 0);
    QVERIFY(!undo->isEnabled());
    const QList<AuditTrailEntry> trailEntries = test->auditTrail()->entries();
    QCOMPARE(trailEntries.size(), entries + 1);
    const AuditTrailEntry& signedEntry = trailEntries.last();
    QVERIFY(signedEntry.isSigned());
    QCOMPARE(signedEntry.user(), QStringLiteral("analyst"));
    QCOMPARE(signedEntry.computer(), QStringLiteral("bench-7"));
    QCOMPARE(signedEntry.description(), QStringLiteral("Approved by Ada M. Lovelace"));
    // A signature changes no value, so the entry has dashes for before and after and names no
    // entity.
    QCOMPARE(signedEntry.before().toString(), QStringLiteral("---"));
    QCOMPARE(signedEntry.after().toString(), QStringLiteral("---"));
    QVERIFY(signedEntry.entity().isEmpty());
    QCOMPARE(view->model()->rowCount(), entries + 1);
    // The new entry is the last row. Its index equals the earlier count, since rows start at 0.
    QCOMPARE(view->model()->index(entries, 0).data().toString(), QStringLiteral("SIGNED"));
    QVERIFY(!window->isWindowModified());
    QVERIFY(window->windowTitle().endsWith(QFileInfo(file).fileName()));
}

void tst_MainWorkspaceSession::renderLockedWindow()
{
    auto window = newWindow(m_results);
    QVERIFY(window);
    window->resize(1280, 800);
    window->lock();
    QApplication::processEvents();
    QImage image = window->grab().toImage();
    auto* page = child<QWidget>(*window, "m_lockScreen");
    // The image covers the whole window, so the centre of the page has to be converted to window
    // coordinates before its pixel is read.
    const QPoint middle = page->mapTo(window.get(), page->rect().center());
    // Read before the dialog is painted over this very spot; afterwards the pixel would belong to
    // the dialog.
    QCOMPARE(image.pixelColor(middle), QColor(211, 211, 211));

    // The unlock dialog as it comes up over the page.
    QLoginDialog dialog(m_policy->userName(), window.get());
    dialog.setSecurityPolicy(m_policy.data());
    dialog.show();
    QApplication::processEvents();
    const QPixmap login = dialog.grab();
    QPainter painter(&image);
    // Taking half the dialog's size from the middle centres it: a dialog 400 wide starts 200 to
    // the left.
    painter.drawPixmap(middle - QPoint(login.width() / 2, login.height() / 2), login);
    // Painting must be finished before the image is saved.
    painter.end();
    QVERIFY(image.save(screenshotPath(QStringLiteral("window-locked.png"))));
}

QTEST_MAIN(tst_MainWorkspaceSession)
#include "tst_mainworkspacesession.moc"
