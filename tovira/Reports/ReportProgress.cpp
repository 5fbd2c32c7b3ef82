/*
 * Counts finished steps, capped at the total, and reports them to the observer; a false answer
 * stops the report for good, since start leaves m_stopped set.
 */
#include "ReportProgress.h"

#include <QtGlobal>

void ReportProgress::start(int total)
{
    m_total = qMax(0, total);
    m_done = 0;
    report();
}

bool ReportProgress::advance()
{
    if (m_stopped)
        return false;
    m_done = qMin(m_done + 1, m_total);
    return report();
}

bool ReportProgress::report()
{
    if (!m_stopped && m_observer && !m_observer(m_done, m_total))
        m_stopped = true;
    return !m_stopped;
}
