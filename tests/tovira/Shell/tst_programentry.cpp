// The program's start-up and login loop, each run as a child process of this test: the child is
// this executable started with a scenario in its environment; it runs the program's own entry with
// a policy and login answers the scenario names, answers every message box, closes every main
// window it sees, and prints what happened.

#include "../RovurIri/InstrumentFileGenerator.h"
#include "CNoSecurityPolicy.h"
#include "MainWorkspace.h"
#include "ProgramEntry.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFontDatabase>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

using SettingValues = QMap<QString, QVariant>;

namespace {

// One executable plays two parts, and main picks the part by whether the scenario variable is set.
// As the test, runChild writes settings into a fresh home directory, starts this same executable
// with the variable set, and returns its exit code and printed lines. As the child, it runs
// ProgramEntry::run while the scripted login and a timer answer whatever appears and report it
// through say. The two processes share nothing but the command line, the environment, standard
// output and that home directory. The tests therefore compare printed lines in order, then read
// the settings or log the child left behind.
const char* scenarioVariable = "TOVIRA_ENTRY_SCENARIO";

// Flushes at once because standard output is a pipe here and would otherwise be held in a buffer,
// which is lost if the process ends abruptly. runChild splits the output at newlines, so a text
// with a line break inside arrives as two entries.
void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// The policy of a child run: login and permissions from its environment.
class ScenarioPolicy : public CNoSecurityPolicy
{
public:
    // Just the exact word "required" asks for a login; an unset variable or another word, such as
    // the tests' "none", means no login.
    bool isLoginRequired() override { return qgetenv("ENTRY_LOGIN") == "required"; }
    // Compares whole list entries, so code 10 is not found in "100,102". An empty variable splits
    // into one empty string, which equals no number, so every permission is refused.
    bool hasPermission(int code) override
    {
        return QString::fromLatin1(qgetenv("ENTRY_PERMISSIONS"))
            .split(QLatin1Char(','))
            .contains(QString::number(code));
    }
    // This name and the info below form the "analyst (Lab A)" that the expected window titles
    // contain when a login is required; change them together.
    QString userName() override { return QStringLiteral("analyst"); }
    QString userInfo() override { return QStringLiteral("Lab A"); }
};

// Answers of the login dialog, in order: "accept:<url>" or "cancel"; none left cancels.
bool scriptedLogin(const QSharedPointer<SecurityPolicy>&, QString& url)
{
    // Static, so the list is read at the first login and then used up across all logins of this
    // child process. Empty parts are skipped, which makes an empty variable an empty list and the
    // first login a cancel.
    static QStringList answers
        = QString::fromUtf8(qgetenv("ENTRY_LOGINS")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    say(QStringLiteral("login:") + url);
    const QString answer = answers.isEmpty() ? QStringLiteral("cancel") : answers.takeFirst();
    // A refusal returns before the assignment, leaving the caller's URL untouched.
    if (!answer.startsWith(QLatin1String("accept:")))
        return false;
    // "accept:" is seven characters long, so the rest of the answer is the URL, including its own
    // colon.
    url = answer.mid(7);
    return true;
}

// How the child's main windows end, in order: "logout", "exit" or "close" (the window's close
// button); none left closes.
void endWindow(MainWorkspace* window)
{
    // Shared by all windows of the child: with "logout,exit" the first window logs out and the
    // second one exits.
    static QStringList endings
        = QString::fromLatin1(qgetenv("ENTRY_ENDINGS")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString ending = endings.isEmpty() ? QStringLiteral("close") : endings.takeFirst();
    // The actions are found by object name and used without a null check, so both names must exist
    // in the window. Triggering them runs the same connected code as a user's click.
    if (ending == QLatin1String("logout"))
        window->findChild<QAction*>(QStringLiteral("actionLogout"))->trigger();
    else if (ending == QLatin1String("exit"))
        window->findChild<QAction*>(QStringLiteral("actionExit"))->trigger();
    else
        window->close();
}

// Watches the child's windows from the moment its application exists.
void watchChildWindows()
{
    // The start-up hook below runs in the parent test as well, where no timer may be installed.
    if (qEnvironmentVariableIsEmpty(scenarioVariable))
        return;
    // Owned by the application, so the timer goes away with it.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        // A message box runs its own nested event loop, in which this timer still fires. The box
        // is answered first and the windows wait for a later tick, so the output keeps the order
        // in which things appeared.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            say(QStringLiteral("box:") + box->windowTitle() + QLatin1Char('|') + box->text());
            // A box without an OK button is rejected instead, so that it cannot hold up the child
            // until the time limit.
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
            return;
        }
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<MainWorkspace*>(widget);
            // A window that has been closed may still exist as a hidden widget; the visibility
            // check keeps it from being reported and ended a second time.
            if (window && window->isVisible()) {
                // The maximized state follows a "|", where the tests cut it off to compare the
                // title by itself.
                say(QStringLiteral("window:") + window->windowTitle() + QStringLiteral("|maximized=")
                    + (window->isMaximized() ? QStringLiteral("yes") : QStringLiteral("no")));
                endWindow(window);
            }
        }
    });
    timer->start(20);
}
// Registers the function to run when the application object is constructed. The child's
// application is created inside the program's own entry, so there is no other point here at which
// to install the timer.
Q_COREAPP_STARTUP_FUNCTION(watchChildWindows)

int runScenario(int argc, char** argv)
{
    ProgramEntry::Options options;
    // A factory, not an object: each call makes a new policy. The policy holds no state and reads
    // the environment on every question, so all instances answer alike.
    options.policy = [] { return QSharedPointer<SecurityPolicy>(new ScenarioPolicy); };
    options.loginPrompt = &scriptedLogin;
    return ProgramEntry::run(argc, argv, options);
}

} // namespace

// Qt Test runs initTestCase first, then the other slots in the order declared, calling each
// "_data" function before its test. The data functions put m_resultsFile into expected titles, so
// it must be set in initTestCase.
class tst_ProgramEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loginLoop_data();
    void loginLoop();
    void logoutReturnsToLogin_data();
    void logoutReturnsToLogin();
    void programLog_data();
    void programLog();
    void identityPaletteAndFonts();

private:
    struct Run
    {
        // Stays -1 if the child did not start or finish in time; -2 means it crashed.
        int exitCode = -1;
        QStringList lines;
        QString home;
    };
    Run runChild(const QStringList& arguments, const QMap<QString, QString>& environment,
        const QMap<QString, QVariant>& instrument, const QMap<QString, QVariant>& user);

    QTemporaryDir m_dir;
    QString m_resultsFile;
    // Numbers the home directories, so that no run sees the settings or logs of an earlier one.
    int m_runs = 0;
};

void tst_ProgramEntry::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_resultsFile = m_dir.filePath(QStringLiteral("run.ozr"));
    // The results file is the document's XML packed with qCompress, which puts a four-byte length
    // before the zlib data. It is written once and passed to children by path.
    QVERIFY(InstrumentFiles::writeFile(m_resultsFile,
        qCompress(InstrumentFiles::documentXml(
            { InstrumentFiles::standardPlate(QStringLiteral("P1"), 96, true) }, {}))));
}

// Runs the program once in a home of its own. The first map becomes environment variables, the
// second the system-wide settings and the third the user's settings. If the child fails to start
// or times out, the result has the home path but no lines.
tst_ProgramEntry::Run tst_ProgramEntry::runChild(const QStringList& arguments,
    const QMap<QString, QString>& environment, const QMap<QString, QVariant>& instrument,
    const QMap<QString, QVariant>& user)
{
    Run run;
    run.home = m_dir.filePath(QStringLiteral("home%1").arg(++m_runs));
    const QString xdg = run.home + QStringLiteral("/xdg");
    const QString config = run.home + QStringLiteral("/config");
    QDir().mkpath(run.home + QStringLiteral("/run"));
    // Qt expects the runtime directory to be accessible to its owner alone and complains about
    // wider permissions.
    QFile::setPermissions(run.home + QStringLiteral("/run"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        // The enclosing block matters: QSettings writes its file at the latest when destroyed, so
        // both files are on disk before the child starts. Their paths follow the organization and
        // application names checked in identityPaletteAndFonts, under the directories given below
        // as XDG_CONFIG_DIRS and XDG_CONFIG_HOME.
        QSettings system(xdg + QStringLiteral("/Tavik/Tovira.ini"), QSettings::IniFormat);
        for (auto it = instrument.cbegin(); it != instrument.cend(); ++it)
            system.setValue(it.key(), it.value());
        QSettings personal(config + QStringLiteral("/Tavik/Tovira.ini"), QSettings::IniFormat);
        for (auto it = user.cbegin(); it != user.cend(); ++it)
            personal.setValue(it.key(), it.value());
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(scenarioVariable), QStringLiteral("1"));
    // Moving the home and all XDG directories keeps the developer's own settings out of the child
    // and the child's changes out of them. It also fixes where the tests look for results:
    // settings under "config", logs under "data".
    env.insert(QStringLiteral("HOME"), run.home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), xdg);
    env.insert(QStringLiteral("XDG_DATA_HOME"), run.home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), run.home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run.home + QStringLiteral("/run"));
    // Lets the child open windows without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Inserted last, so a test's entry wins over any set above.
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());

    QProcess child;
    child.setProcessEnvironment(env);
    // Log messages on standard error must not mix with the lines the tests compare.
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // Two minutes at most. After a kill the second wait lets the process end before QProcess is
    // destroyed.
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return run;
    }
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -2;
    run.lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

// Each row gives the policy's answers, the login script and the settings, then the full sequence
// of lines they must produce. Rows that open a window give no ending, so endWindow closes it.
void tst_ProgramEntry::loginLoop_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("permissions");
    QTest::addColumn<QString>("logins");
    QTest::addColumn<bool>("instrument");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QStringList>("expected"); // the child's lines, "window" lines cut at "|"
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("storedUrl");

    // Must equal the ConnectionString that loginLoop writes into the user's settings, since the
    // first login line shows it.
    const QString stored = QStringLiteral("https://stored.example/login");
    const QString window = QStringLiteral("window:analyst (Lab A)");
    const QString instrumentBox
        = QStringLiteral("box:Invalid Role|") + LoginLoop::instrumentRequiredMessage();
    const QString roleBox = QStringLiteral("box:Invalid Role|") + LoginLoop::noRoleMessage();
    const QString login = QStringLiteral("login:") + stored;

    QTest::newRow("login cancelled") << "required"
                                     << "100,102,104,105"
                                     << "cancel" << false << false << QStringList { login } << 0 << stored;
    QTest::newRow("analysis granted") << "required"
                                      << "105"
                                      << "accept:https://new.example" << false << false
                                      << QStringList { login, window } << 0 << "https://new.example";
    // The login accepts a.example, but permission 100 without an instrument brings the refusal
    // box. The loop returns to the login, now offering a.example, and "cancel" ends the program
    // with 0. The accepted URL is stored although the role was refused.
    QTest::newRow("run tests only, no instrument")
        << "required"
        << "100"
        << "accept:https://a.example;cancel" << false << false
        << QStringList { login, instrumentBox, "login:https://a.example" } << 0 << "https://a.example";
    QTest::newRow("run tests only, instrument") << "required"
                                                << "100"
                                                << "accept:https://a.example" << true << false
                                                << QStringList { login, window } << 0 << "https://a.example";
    // The same permission and instrument as the row above, but a file on the command line turns
    // the window into a refusal. The script has one answer, so the second login is cancelled by
    // default.
    QTest::newRow("run tests only, instrument and a file")
        << "required"
        << "100"
        << "accept:https://a.example" << true << true
        << QStringList { login, instrumentBox, "login:https://a.example" } << 0 << "https://a.example";
    QTest::newRow("neither permission")
        << "required"
        << ""
        << "accept:https://a.example" << true << false
        << QStringList { login, roleBox, "login:https://a.example" } << 0 << "https://a.example";
    // Without a login there is no other account: the refusal ends the program.
    QTest::newRow("neither permission, no login")
        << "none"
        << ""
        << "" << true << false << QStringList { roleBox } << 0 << stored;
    // Without a login the stored URL is left as it was.
    QTest::newRow("no login, every permission")
        << "none"
        << "100,102,104,105"
        << "" << false << false << QStringList { "window:" } << 0 << stored;
}

void tst_ProgramEntry::loginLoop()
{
    QFETCH(QString, login);
    QFETCH(QString, permissions);
    QFETCH(QString, logins);
    QFETCH(bool, instrument);
    QFETCH(bool, withFile);
    QFETCH(QStringList, expected);
    QFETCH(int, exitCode);
    QFETCH(QString, storedUrl);

    QMap<QString, QVariant> instrumentKeys;
    instrumentKeys.insert(QStringLiteral("InstrumentExists"), instrument ? "true" : "false");
    const Run run = runChild(withFile ? QStringList { m_resultsFile } : QStringList(),
        { { "ENTRY_LOGIN", login }, { "ENTRY_PERMISSIONS", permissions }, { "ENTRY_LOGINS", logins } },
        instrumentKeys,
        { { QStringLiteral("ConnectionString"), QStringLiteral("https://stored.example/login") } });
    QStringList lines;
    // Cuts "window:analyst (Lab A)|maximized=yes" to "window:analyst (Lab A)". Box lines stay
    // whole, because their "|" separates title from text and both are compared.
    for (const QString& line : run.lines)
        lines << (line.startsWith(QLatin1String("window:")) ? line.section(QLatin1Char('|'), 0, 0) : line);
    QCOMPARE(lines, expected);
    QCOMPARE(run.exitCode, exitCode);
    for (const QString& line : run.lines) {
        if (line.startsWith(QLatin1String("window:")))
            QVERIFY2(line.endsWith(QLatin1String("|maximized=yes")), qPrintable(line));
    }
    // Read after the child has ended, so the file holds what the program saved on its way out.
    const QSettings personal(run.home + QStringLiteral("/config/Tavik/Tovira.ini"), QSettings::IniFormat);
    QCOMPARE(personal.value(QStringLiteral("ConnectionString")).toString(), storedUrl);
}

void tst_ProgramEntry::logoutReturnsToLogin_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("logins");
    QTest::addColumn<QString>("endings");
    QTest::addColumn<QStringList>("expected"); // the child's lines, "window" lines cut at "|"

    const QString stored = QStringLiteral("login:https://stored.example/login");
    // windowTitle() returns the raw title, so Qt's "[*]" placeholder for the modified mark is
    // still in it.
    const QString withFile = QStringLiteral("window:analyst (Lab A), Untitled Test Results (") + m_resultsFile
        + QStringLiteral(")[*]");
    const QString withoutFile = QStringLiteral("window:analyst (Lab A)");
    const QString again = QStringLiteral("login:https://a.example");
    QTest::newRow("logout, then exit")
        << "required"
        << "accept:https://a.example;accept:https://b.example"
        << "logout,exit" << QStringList { stored, withFile, again, withoutFile };
    QTest::newRow("logout, then the close button")
        << "required"
        << "accept:https://a.example;accept:https://b.example"
        << "logout,close" << QStringList { stored, withFile, again, withoutFile };
    // Three logins and three windows. The third login is offered b.example, accepted in the
    // second; c.example is accepted too but appears in no line, because Exit follows and no
    // further login is shown.
    QTest::newRow("logout, then two more")
        << "required"
        << "accept:https://a.example;accept:https://b.example;accept:https://c.example"
        << "logout,logout,exit"
        << QStringList { stored, withFile, again, withoutFile, "login:https://b.example", withoutFile };
    // The script is used up after the first login, so the one after the logout is cancelled and no
    // second window opens.
    QTest::newRow("logout, login cancelled") << "required"
                                             << "accept:https://a.example"
                                             << "logout" << QStringList { stored, withFile, again };
    QTest::newRow("exit") << "required"
                          << "accept:https://a.example"
                          << "exit" << QStringList { stored, withFile };
    // Without a login there is nobody to log out: the program ends.
    QTest::newRow("logout without a login")
        << "none"
        << ""
        << "logout" << QStringList { "window:Untitled Test Results (" + m_resultsFile + ")[*]" };
}

// Logout and Exit through the real event loop: a logout brings the login back and the next window
// opens without the command line's file; Exit and the close button end the program.
void tst_ProgramEntry::logoutReturnsToLogin()
{
    QFETCH(QString, login);
    QFETCH(QString, logins);
    QFETCH(QString, endings);
    QFETCH(QStringList, expected);

    // All four permissions are granted, so no refusal box can come between a login and its window.
    const Run run = runChild({ m_resultsFile },
        { { "ENTRY_LOGIN", login }, { "ENTRY_PERMISSIONS", "100,102,104,105" }, { "ENTRY_LOGINS", logins },
            { "ENTRY_ENDINGS", endings } },
        {}, { { QStringLiteral("ConnectionString"), QStringLiteral("https://stored.example/login") } });
    QStringList lines;
    for (const QString& line : run.lines)
        lines << (line.startsWith(QLatin1String("window:")) ? line.section(QLatin1Char('|'), 0, 0) : line);
    QCOMPARE(lines, expected);
    QCOMPARE(run.exitCode, 0);
}

void tst_ProgramEntry::programLog_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<SettingValues>("instrument");
    QTest::addColumn<QString>("expected"); // the child's first line
    QTest::addColumn<int>("exitCode");

    // A path that does not exist makes start-up fail, which must give the error box and exit code
    // 1 in place of a window.
    SettingValues missingConfiguration;
    missingConfiguration.insert(
        QStringLiteral("AlgorithmConfigFileLocation"), QStringLiteral("/nonexistent/alg_config.json"));
    QTest::newRow("log off") << false << QStringList() << SettingValues() << "window:" << 0;
    QTest::newRow("log on") << true << QStringList() << SettingValues() << "window:" << 0;
    QTest::newRow("a file on the command line")
        << false << QStringList { m_resultsFile } << SettingValues()
        << "window:Untitled Test Results (" + m_resultsFile + ")[*]" << 0;
    // The log is on in this row so that programLog can also look for the critical message.
    QTest::newRow("configuration error")
        << true << QStringList() << missingConfiguration
        << "box:Configuration Error|Tovira has detected a configuration error and will now close. You may "
           "need to reinstall the application."
        << 1;
}

// The built-in policy's run: the program log when the user configuration enables it, a file named
// on the command line, and the configuration error.
void tst_ProgramEntry::programLog()
{
    QFETCH(bool, enabled);
    QFETCH(QStringList, arguments);
    QFETCH(SettingValues, instrument);
    QFETCH(QString, expected);
    QFETCH(int, exitCode);

    const Run run
        = runChild(arguments, { { "ENTRY_LOGIN", "none" }, { "ENTRY_PERMISSIONS", "100,102,104,105" } },
            instrument, { { QStringLiteral("EnableNimbroLogFile"), enabled } });
    // Guards the call to first() below, which needs a non-empty list.
    QVERIFY(!run.lines.isEmpty());
    // Cuts at "|maximized=" and not at the first "|", because the configuration error's box line
    // contains a "|" that belongs to the expected text.
    QCOMPARE(run.lines.first().section(QStringLiteral("|maximized="), 0, 0), expected);
    QCOMPARE(run.exitCode, exitCode);

    const QString logs = run.home + QStringLiteral("/data/Tavik/Tovira/Logs");
    // With the log off, not even the directory may be created.
    QCOMPARE(QDir(logs).exists(), enabled);
    if (!enabled)
        return;
    // The file name carries the current day, so the child and this check must fall on the same
    // date.
    QFile log(logs + QLatin1Char('/') + QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd"))
        + QStringLiteral("--tovira.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so the carriage returns survive and the log's line
    // ends can be checked by splitting on them.
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"));
    // Two complete lines are enough: the split adds an empty part after the last line end.
    QVERIFY(lines.size() >= 3);
    // The first twelve characters of a line are skipped as not fixed by the test. The first line
    // carries an empty message, and the banner follows in the second.
    QCOMPARE(lines.at(0).mid(12), QStringLiteral(" | Info | "));
    QCOMPARE(lines.at(1).mid(12), QStringLiteral(" | Info | ") + ProgramEntry::startingBanner());
    QCOMPARE(ProgramEntry::startingBanner(),
        QString(37, QLatin1Char('*')) + QStringLiteral(" STARTING ") + QString(37, QLatin1Char('*')));
    // The default filter rules keep debug lines out.
    for (const QString& line : lines)
        QVERIFY2(!line.contains(QLatin1String(" | Debug | ")), qPrintable(line));
    if (exitCode == 1)
        QVERIFY(lines.join(QLatin1Char('\n'))
                    .contains(QLatin1String(" | Critical | Nimbro was not initialized!")));
}

// Runs inside the test process, with the application made in main, and needs no child. The fonts
// must be added before the font database is asked about them.
void tst_ProgramEntry::identityPaletteAndFonts()
{
    ProgramEntry::setApplicationIdentity();
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Tavik"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tovira"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Tovira"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.2.2"));

    const QPalette dark = ProgramEntry::darkPalette();
    // The colors are sampled across the active, inactive and disabled groups; text is white when
    // active but gray when disabled.
    QCOMPARE(dark.color(QPalette::Active, QPalette::Window), QColor(53, 53, 53));
    QCOMPARE(dark.color(QPalette::Inactive, QPalette::Base), QColor(25, 25, 25));
    QCOMPARE(dark.color(QPalette::Disabled, QPalette::Text), QColor(Qt::gray));
    QCOMPARE(dark.color(QPalette::Active, QPalette::Text), QColor(Qt::white));
    QCOMPARE(dark.color(QPalette::Active, QPalette::Highlight), QColor(42, 130, 218));
    QCOMPARE(dark.color(QPalette::Active, QPalette::HighlightedText), QColor(Qt::black));
    QCOMPARE(dark.color(QPalette::Active, QPalette::Link).alpha(), 255);

    ProgramEntry::addApplicationFonts();
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Lato")));
    QVERIFY(QFontDatabase::styles(QStringLiteral("Lato")).contains(QStringLiteral("Hairline")));
    // The report style sheet's family resolves to the font in the maker's slot.
    QCOMPARE(QFont::substitute(QStringLiteral("Tavik")).toLower(), QStringLiteral("lato"));
    // QFontInfo reports the font really chosen, so this proves that the substitution works and not
    // just that it is registered.
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Tavik"))).family(), QStringLiteral("Lato"));
    QVERIFY(QFontDatabase::styles(QStringLiteral("Lato")).contains(QStringLiteral("Heavy")));
}

int main(int argc, char* argv[])
{
    // Must come before the QApplication below: a process can have one application object, and in a
    // child the program's own entry creates it.
    if (!qEnvironmentVariableIsEmpty(scenarioVariable))
        return runScenario(argc, argv);
    QApplication application(argc, argv);
    tst_ProgramEntry test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programentry.moc"
