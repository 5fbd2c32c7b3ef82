#pragma once

#include <QObject>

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
    void start(int msecs);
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
    bool m_watching = false;
};
