#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>

class InactivityTimer;
class QWidget;
class SecurityPolicy;

// Locks a main window after inactivity or on demand: every other top-level window is
// hidden and the signed-in user must log in again before they come back. The window
// follows `locked` and `unlocked` for its own pages, tool bars and menus, and keeps a test
// that finishes loading while locked behind the lock page (see isLocked).
class WorkspaceLock : public QObject
{
    Q_OBJECT

public:
    WorkspaceLock(QSharedPointer<SecurityPolicy> policy, QWidget* window);

    // The policy's time-out in milliseconds. Without a required login, or for a time-out of
    // zero or less, no timer runs.
    void startInactivityTimer(int msecs);
    InactivityTimer* inactivityTimer() const { return m_inactivityTimer; }

    bool isLocked() const { return m_locked; }
    // The windows hidden by the lock, in the order they come back.
    QList<QWidget*> hiddenWindows() const;

public slots:
    // Locks when not locked yet, then asks for the login that unlocks: the target of Lock
    // Workspace, Unlock Workspace and the inactivity timer.
    void lockAndAskForLogin();
    // Hides the other windows and stops the timer; no login dialog.
    void lock();
    // Asks the signed-in user to log in again; true and unlocked when the login succeeded.
    bool unlock();

signals:
    void locked();
    void unlocked();

private:
    void restoreWindows();

    QSharedPointer<SecurityPolicy> m_policy;
    QWidget* m_window;
    InactivityTimer* m_inactivityTimer;
    QList<QPointer<QWidget>> m_hiddenWindows;
    bool m_locked = false;
};
