#pragma once

#include <functional>

// How far a report has been written, for a caller that shows it: the writer names the steps it
// will take (one per analyte where it writes analyte by analyte) and reports each one done. The
// caller may stop the report between steps; the writer then writes nothing more and fails.
class ReportProgress
{
public:
    // Told the steps done and the steps in all; false stops the report.
    using Observer = std::function<bool(int done, int total)>;

    void setObserver(Observer observer) { m_observer = std::move(observer); }

    // The steps to come; none done yet.
    void start(int total);
    // One step done; false once the report is stopped.
    bool advance();
    bool isStopped() const { return m_stopped; }

private:
    bool report();

    Observer m_observer;
    int m_total = 0;
    int m_done = 0;
    bool m_stopped = false;
};
