/*
 * Counts down a single-shot QTimer and signals timedOut() when it runs out without a restart.
 * start() sets the interval, and noteInput(), reached from the object's own event filter or called
 * by an owner, begins the count again at full length. suspend() and resume() frame a stretch in
 * which input must not count. An owner that passes events on itself calls
 * setWatchesApplication(false) before start(), so that no filter is installed.
 */
#include "InactivityTimer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <limits>

InactivityTimer::InactivityTimer(QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &InactivityTimer::timedOut);
}

// The product is formed in 64 bits and then clamped: 35791 minutes give 2147460000 ms, while 35792
// would pass the int limit and become 2147483647.
int InactivityTimer::timeoutFromMinutes(int minutes)
{
    constexpr qint64 msecsPerMinute = 60000;
    const qint64 msecs = qint64(minutes) * msecsPerMinute;
    return int(std::clamp<qint64>(msecs, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void InactivityTimer::start(int msecs)
{
    m_interval = msecs;
    if (msecs <= 0) {
        m_timer->stop();
        return;
    }
    if (m_watchesApplication && !m_watching) {
        QCoreApplication::instance()->installEventFilter(this);
        m_watching = true;
    }
    if (!m_suspended)
        m_timer->start(msecs);
}

void InactivityTimer::setWatchesApplication(bool watches)
{
    m_watchesApplication = watches;
    if (!watches && m_watching) {
        QCoreApplication::instance()->removeEventFilter(this);
        m_watching = false;
    }
}

void InactivityTimer::noteInput(const QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseMove || type == QEvent::KeyPress) && !m_suspended && m_interval > 0)
        m_timer->start(m_interval);
}

void InactivityTimer::suspend()
{
    m_suspended = true;
    m_timer->stop();
}

void InactivityTimer::resume()
{
    m_suspended = false;
    // The count begins again at the full interval, not at what was left when suspend() stopped it.
    if (m_interval > 0)
        m_timer->start(m_interval);
}

bool InactivityTimer::isActive() const
{
    return m_timer->isActive();
}

int InactivityTimer::remainingTime() const
{
    return m_timer->remainingTime();
}

bool InactivityTimer::eventFilter(QObject* watched, QEvent* event)
{
    noteInput(event);
    return QObject::eventFilter(watched, event);
}
