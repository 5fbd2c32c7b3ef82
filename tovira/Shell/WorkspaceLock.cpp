/*
 * Hides the application's other windows and brings them back after a new login. The inactivity
 * timer and outside callers meet in lockAndAskForLogin, which runs lock and then unlock. m_locked
 * and m_hiddenWindows carry the state between the two, and a refused login leaves both as they
 * are, so unlock can be tried again.
 */
#include "WorkspaceLock.h"

#include "InactivityTimer.h"
#include "QLoginDialog.h"
#include "SecurityPolicy.h"

#include <QApplication>
#include <QDebug>
#include <QWidget>

WorkspaceLock::WorkspaceLock(QSharedPointer<SecurityPolicy> policy, QWidget* window)
    : QObject(window)
    , m_policy(std::move(policy))
    , m_window(window)
    , m_inactivityTimer(new InactivityTimer(this))
{
    connect(m_inactivityTimer, &InactivityTimer::timedOut, this, &WorkspaceLock::lockAndAskForLogin);
}

void WorkspaceLock::startInactivityTimer(int msecs)
{
    // With mouse tracking the window gets move events even while no button is pressed.
    m_window->setAttribute(Qt::WA_MouseTracking);
    qDebug().noquote() << QStringLiteral("Screen timeout (ms) = ") + QString::number(msecs);
    // Returns before touching the timer, so a timer started earlier is not changed by this call.
    if (!m_policy || !m_policy->isLoginRequired())
        return;
    if (msecs <= 0) {
        qDebug() << "No inactivity timer for a time-out of zero or less";
        m_inactivityTimer->start(msecs);
        return;
    }
    qDebug() << "Starting inactivity timer";
    m_inactivityTimer->start(msecs);
}

QList<QWidget*> WorkspaceLock::hiddenWindows() const
{
    QList<QWidget*> windows;
    // A window may be destroyed while it is hidden; its QPointer is then null and is skipped.
    for (const QPointer<QWidget>& window : m_hiddenWindows) {
        if (window)
            windows.append(window);
    }
    return windows;
}

// On a workspace that is already locked this only asks for the login again, without collecting
// windows a second time.
void WorkspaceLock::lockAndAskForLogin()
{
    if (!m_locked)
        lock();
    unlock();
}

void WorkspaceLock::lock()
{
    if (m_locked)
        return;
    qDebug() << "Hiding dialogs";
    // Set before the first hide, so code that runs in response to a hide already sees isLocked as
    // true.
    m_locked = true;
    const QWidgetList topLevel = QApplication::topLevelWidgets();
    for (QWidget* widget : topLevel) {
        // Windows that were not visible are left out; otherwise unlocking would show dialogs the
        // user had not opened.
        if (widget == m_window || !widget->isVisible())
            continue;
        widget->hide();
        // A popup or tool tip is not brought back at a stale place.
        const Qt::WindowType type = widget->windowType();
        if (type != Qt::Popup && type != Qt::ToolTip)
            m_hiddenWindows.append(widget);
    }
    m_inactivityTimer->suspend();
    emit locked();
}

// True means the workspace is unlocked on return, also when it was not locked at all. Without a
// policy there is no user to ask for, so it stays locked.
bool WorkspaceLock::unlock()
{
    if (!m_locked)
        return true;
    if (!m_policy)
        return false;
    // exec runs its own event loop, in which the parent window may be destroyed and the dialog
    // with it. The QPointer then turns null and deleteLater is skipped.
    QPointer<QLoginDialog> dialog = new QLoginDialog(m_policy->userName(), m_window);
    dialog->setSecurityPolicy(m_policy.data());
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (dialog)
        dialog->deleteLater();
    if (!accepted)
        return false;
    restoreWindows();
    m_locked = false;
    m_inactivityTimer->resume();
    emit unlocked();
    return true;
}

void WorkspaceLock::restoreWindows()
{
    // The member list is emptied before any window is shown, so the next lock starts with an empty
    // list.
    const QList<QPointer<QWidget>> windows = std::exchange(m_hiddenWindows, {});
    for (const QPointer<QWidget>& window : windows) {
        if (window)
            window->show();
    }
}
