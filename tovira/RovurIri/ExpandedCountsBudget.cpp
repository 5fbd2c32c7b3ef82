/*
 * A byte count under a mutex: acquire blocks while other shares are held and the sum would pass
 * the limit, and release lowers the count and wakes the waiters to test again.
 */
#include "ExpandedCountsBudget.h"

#include <algorithm>
#include <chrono>

ExpandedCountsBudget::ExpandedCountsBudget(qint64 limitBytes)
    : m_limit(limitBytes)
{
}

bool ExpandedCountsBudget::acquire(qint64 bytes, const std::atomic_bool* cancelled)
{
    bytes = std::max<qint64>(bytes, 0);
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_held > 0 && m_held + bytes > m_limit) {
        if (cancelled && cancelled->load())
            return false;
        // A cancel sets no condition here: look again now and then.
        m_released.wait_for(lock, std::chrono::milliseconds(20));
    }
    m_held += bytes;
    m_peak = std::max(m_peak, m_held);
    return true;
}

void ExpandedCountsBudget::release(qint64 bytes)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_held -= std::max<qint64>(bytes, 0);
    }
    // Waiting shares differ in size, so every waiter is woken to see whether its own now fits.
    m_released.notify_all();
}

qint64 ExpandedCountsBudget::peakBytes() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_peak;
}
