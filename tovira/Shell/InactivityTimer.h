#pragma once

#include <QObject>

class QEvent;
class QTimer;

// Fires once after a stretch without mouse movement or key presses anywhere in the
// application. Clicks, wheel turns and key releases do not count as activity. Runs no
// timer at all for a time-out of zero or less, which would otherwise fire on every input.
class InactivityTimer : public QObject
{
    Q_OBJECT

public:
    explicit InactivityTimer(QObject* parent = nullptr);

    // Minutes to milliseconds, kept within what a timer can hold.
    static int timeoutFromMinutes(int minutes);

    // Watches the application's input and starts the count; msecs <= 0 stops it for good.
    // While suspended only the interval is kept, for the resume.
    void start(int msecs);
    // By default the timer filters the application's events itself. An owner that sees them
    // already (a window installed as the application's event filter) hands them on through
    // noteInput instead.
    void setWatchesApplication(bool watches);
    // A mouse move or key press restarts the count; any other event is no activity.
    void noteInput(const QEvent* event);
    // While suspended (the workspace is locked) input does not restart the count.
    void suspend();
    void resume();

    bool isActive() const;
    bool isSuspended() const { return m_suspended; }
    int interval() const { return m_interval; }
    int remainingTime() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void timedOut();

private:
    QTimer* m_timer;
    int m_interval = 0;
    bool m_suspended = false;
    bool m_watchesApplication = true;
    bool m_watching = false;
};
