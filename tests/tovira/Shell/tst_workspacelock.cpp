/*
 * Drives the workspace lock with shown windows, a running inactivity timer and login dialogs.
 * Locking hides the other open windows, and a login accepted by the policy brings them back and
 * starts the timer again. The call that asks for the login returns after the dialog is answered,
 * so a LoginAnswerer must exist beforehand; its callbacks type and press while that call is still
 * running. LoginPolicy records the logins it receives, which lets the tests check what reached it.
 * The last test renders the lock page with its dialog to an image file.
 */
#include "../common/LoginPolicy.h"
#include "CNoSecurityPolicy.h"
#include "InactivityTimer.h"
#include "LockScreenWidget.h"
#include "LockTestSupport.h"
#include "QLoginDialog.h"
#include "WorkspaceLock.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using ShellTest::LoginAnswerer;
using ShellTest::ShowOrder;
using ShellTest::typePasswordAndPress;

class TestWorkspaceLock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void noTimerWithoutLoginOrTimeout_data();
    void noTimerWithoutLoginOrTimeout();
    void locksAfterNoInputAndRestoresWindowsInOrder();
    void cancelKeepsLockAndUnlockAsksAgain();
    void timerRestsWhileLocked();
    void rendersLockPage();
};

void TestWorkspaceLock::initTestCase()
{
    // Fusion is drawn by Qt itself, so the rendered page does not depend on the platform's own
    // style.
    QApplication::setStyle(QStringLiteral("Fusion"));
}

void TestWorkspaceLock::noTimerWithoutLoginOrTimeout_data()
{
    QTest::addColumn<bool>("loginRequired");
    QTest::addColumn<int>("msecs");
    // Five minutes would be a valid time-out, so here the policy alone keeps the timer off.
    QTest::newRow("built-in policy") << false << 300000;
    // Zero must mean no locking; a plain QTimer with a zero interval would fire at once.
    QTest::newRow("login, zero time-out") << true << 0;
    QTest::newRow("login, negative time-out") << true << -60000;
}

void TestWorkspaceLock::noTimerWithoutLoginOrTimeout()
{
    QFETCH(bool, loginRequired);
    QFETCH(int, msecs);
    QSharedPointer<SecurityPolicy> policy;
    if (loginRequired)
        policy = QSharedPointer<LoginPolicy>::create();
    else
        policy = QSharedPointer<CNoSecurityPolicy>::create();
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WorkspaceLock lock(policy, &window);
    QSignalSpy locked(&lock, &WorkspaceLock::locked);
    lock.startInactivityTimer(msecs);
    // Without mouse tracking a widget gets move events only while a button is held. It is on even
    // when no timer runs.
    QVERIFY(window.testAttribute(Qt::WA_MouseTracking));
    QVERIFY(!lock.inactivityTimer()->isActive());
    // Input restarts a running timer, but it must not start one that was never allowed to run.
    QTest::mouseMove(&window, QPoint(5, 5));
    QTest::keyClick(&window, Qt::Key_A);
    QVERIFY(!lock.inactivityTimer()->isActive());
    QCOMPARE(locked.count(), 0);
    QVERIFY(!lock.isLocked());
}

void TestWorkspaceLock::locksAfterNoInputAndRestoresWindowsInOrder()
{
    auto policy = QSharedPointer<LoginPolicy>::create();
    QWidget window;
    window.setWindowTitle(QStringLiteral("main"));
    window.show();
    QDialog about;
    about.setWindowTitle(QStringLiteral("About"));
    about.resize(300, 200);
    about.move(40, 50);
    about.show();
    QDialog settings;
    settings.setWindowTitle(QStringLiteral("User Settings"));
    settings.setModal(true);
    settings.show();
    // A window hidden before the lock must neither enter the list of hidden windows nor appear on
    // unlocking.
    QWidget hiddenBefore;
    hiddenBefore.hide();
    QVERIFY(QTest::qWaitForWindowExposed(&settings));

    // The filters are installed after the first show, so the shows they see come from unlocking.
    ShowOrder order;
    about.installEventFilter(&order);
    settings.installEventFilter(&order);
    hiddenBefore.installEventFilter(&order);

    WorkspaceLock lock(policy, &window);
    QSignalSpy locked(&lock, &WorkspaceLock::locked);
    QSignalSpy unlocked(&lock, &WorkspaceLock::unlocked);
    // These locals keep the state seen while locked, because hiddenWindows() is empty again after
    // unlocking. They are declared before the answerer and so outlive the callback that holds
    // references to them.
    QList<QWidget*> hiddenAtLock;
    bool othersHidden = false;
    bool windowVisible = false;
    QString userShown;
    LoginAnswerer answerer({ [&](QLoginDialog* dialog) {
        hiddenAtLock = lock.hiddenWindows();
        othersHidden = !about.isVisible() && !settings.isVisible();
        windowVisible = window.isVisible();
        userShown = dialog->findChild<QLineEdit*>(QStringLiteral("usernameLineEdit"))->text();
        // QVERIFY inside the lambda returns from the lambda only, not from the test; the failure
        // is still recorded.
        QVERIFY(dialog->isUnlock());
        QVERIFY(lock.isLocked());
        QCOMPARE(locked.count(), 1);
        typePasswordAndPress(dialog, QStringLiteral("secret"), QDialogButtonBox::Ok);
    } });
    lock.startInactivityTimer(150);
    QVERIFY(lock.inactivityTimer()->isActive());
    // The wait runs the event loop, in which the 150 ms timer fires, the dialog is answered and
    // the windows return.
    QTRY_COMPARE_WITH_TIMEOUT(unlocked.count(), 1, 10000);

    QCOMPARE(answerer.answered, 1);
    QVERIFY(othersHidden);
    QVERIFY(windowVisible);
    QCOMPARE(userShown, QStringLiteral("analyst"));
    QCOMPARE(hiddenAtLock.size(), 2);
    QVERIFY(hiddenAtLock.contains(&about) && hiddenAtLock.contains(&settings));
    // Windows come back in the order in which hiddenWindows() listed them, not just as the same
    // set.
    QCOMPARE(order.shown, hiddenAtLock);
    QVERIFY(about.isVisible() && settings.isVisible());
    QVERIFY(!hiddenBefore.isVisible());
    QCOMPARE(about.pos(), QPoint(40, 50));
    QVERIFY(settings.isModal());
    QVERIFY(!lock.isLocked());
    QVERIFY(lock.hiddenWindows().isEmpty());
    // Nothing below runs the event loop, so the restarted 150 ms timer cannot lock again before
    // the test ends.
    QVERIFY(lock.inactivityTimer()->isActive());
    QCOMPARE(policy->calls, QStringList { "login analyst/secret" });
}

void TestWorkspaceLock::cancelKeepsLockAndUnlockAsksAgain()
{
    auto policy = QSharedPointer<LoginPolicy>::create();
    QWidget window;
    window.show();
    QDialog about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    WorkspaceLock lock(policy, &window);
    // Ten minutes is far longer than the test, so the timer shows whether it is active without
    // ever firing.
    lock.startInactivityTimer(600000);
    QSignalSpy unlocked(&lock, &WorkspaceLock::unlocked);

    {
        // The inner scope ends this answerer before the next one is made, so two never compete for
        // a dialog.
        LoginAnswerer answerer({ [](QLoginDialog* dialog) {
            typePasswordAndPress(dialog, QString(), QDialogButtonBox::Close);
        } });
        lock.lockAndAskForLogin();
        QCOMPARE(answerer.answered, 1);
    }
    QVERIFY(lock.isLocked());
    QVERIFY(!about.isVisible());
    QCOMPARE(unlocked.count(), 0);
    QVERIFY(!lock.inactivityTimer()->isActive());

    // Unlock Workspace: the dialog again; a wrong password keeps it up with its message.
    bool messageShown = false;
    {
        // One callback per expected prompt, used in turn: the first types a wrong password, the
        // second finds the message and types the right one. Both prompts belong to a single
        // lockAndAskForLogin() call.
        LoginAnswerer answerer({ [](QLoginDialog* dialog) {
                                    typePasswordAndPress(
                                        dialog, QStringLiteral("wrong"), QDialogButtonBox::Ok);
                                },
            [&](QLoginDialog* dialog) {
                messageShown = dialog->findChild<QLabel*>(QStringLiteral("m_invalidLabel"))->isVisible();
                typePasswordAndPress(dialog, QStringLiteral("secret"), QDialogButtonBox::Ok);
            } });
        lock.lockAndAskForLogin();
        QCOMPARE(answerer.answered, 2);
    }
    QVERIFY(messageShown);
    QVERIFY(!lock.isLocked());
    QVERIFY(about.isVisible());
    QCOMPARE(unlocked.count(), 1);
    // The cancelled dialog leaves no entry: Close never reaches the policy's login.
    QCOMPARE(policy->calls, (QStringList { "login analyst/wrong", "login analyst/secret" }));
}

void TestWorkspaceLock::timerRestsWhileLocked()
{
    auto policy = QSharedPointer<LoginPolicy>::create();
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WorkspaceLock lock(policy, &window);
    lock.startInactivityTimer(600000);
    QSignalSpy locked(&lock, &WorkspaceLock::locked);
    lock.lock();
    // A second lock() on a locked workspace changes nothing and emits no second signal.
    lock.lock();
    QCOMPARE(locked.count(), 1);
    QVERIFY(!lock.inactivityTimer()->isActive());
    QTest::mouseMove(&window, QPoint(30, 30));
    QTest::keyClick(&window, Qt::Key_X);
    QVERIFY(!lock.inactivityTimer()->isActive());

    // The answerer can come this late because lock() returns without waiting for a login; unlock()
    // is the call that asks.
    LoginAnswerer answerer({ [](QLoginDialog* dialog) {
        typePasswordAndPress(dialog, QStringLiteral("secret"), QDialogButtonBox::Ok);
    } });
    QVERIFY(lock.unlock());
    QVERIFY(lock.inactivityTimer()->isActive());
    // Unlocking an unlocked workspace asks nothing.
    QVERIFY(lock.unlock());
    QCOMPARE(answerer.answered, 1);
}

void TestWorkspaceLock::rendersLockPage()
{
    auto policy = QSharedPointer<LoginPolicy>::create();
    LockScreenWidget page;
    QCOMPARE(page.objectName(), QStringLiteral("m_lockScreen"));
    page.resize(900, 560);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QLoginDialog dialog(policy->userName(), &page);
    // The dialog gets a bare pointer. The policy is declared first and therefore outlives it.
    dialog.setSecurityPolicy(policy.data());
    dialog.show();
    QApplication::processEvents();

    QImage image = page.grab().toImage();
    // The page's grey is checked before the dialog is painted over the image.
    QCOMPARE(image.pixelColor(5, 5), QColor(211, 211, 211));
    QPainter painter(&image);
    const QPixmap login = dialog.grab();
    // The dialog is a window of its own, so grabbing the page leaves it out; it is painted in by
    // hand, centred. A 300 pixel wide dialog on a 900 pixel image starts at x = 300.
    painter.drawPixmap((image.width() - login.width()) / 2, (image.height() - login.height()) / 2, login);
    // The painter must let go of the image before it is saved.
    painter.end();
    // TOVIRA_BIN_DIR must be defined by the build as a string literal; the screenshots folder lies
    // beside that directory.
    const QString folder
        = QDir(QStringLiteral(TOVIRA_BIN_DIR)).absoluteFilePath(QStringLiteral("../screenshots"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).absoluteFilePath(QStringLiteral("lock_page.png"));
    QVERIFY(image.save(path));
    qInfo().noquote() << "wrote" << path;
}

QTEST_MAIN(TestWorkspaceLock)
#include "tst_workspacelock.moc"
