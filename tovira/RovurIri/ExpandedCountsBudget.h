#pragma once

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <mutex>

// The expanded count arrays that the pool threads of a raw-data analysis may hold at once, in
// bytes. A well takes its share before it expands its counts and gives it back when its
// extraction is done; it waits while the others hold too much, but a well always runs when it is
// alone, so a record of any size is analysed. Ordinary wells, a few hundred kilobytes each, never
// wait; a few long scans run one after another instead of side by side.
class ExpandedCountsBudget
{
public:
    explicit ExpandedCountsBudget(qint64 limitBytes);

    // Takes bytes once they fit beside what is held, or at once when nothing is held; false, with
    // nothing taken, when cancelled turns true while waiting.
    bool acquire(qint64 bytes, const std::atomic_bool* cancelled = nullptr);
    void release(qint64 bytes);

    // The most held at once so far.
    qint64 peakBytes() const;

private:
    const qint64 m_limit;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    qint64 m_held = 0;
    qint64 m_peak = 0;
};
