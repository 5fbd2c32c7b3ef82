#pragma once

#include "ReportProgress.h"

#include <QObject>
#include <QProgressDialog>

class QWidget;

// The progress of a report written on the GUI thread, shown as opening a file shows it: once the
// report has taken longer than a moment, a window-modal dialog over the page names the file,
// follows the writer's steps and offers Cancel. While the report is written no input reaches the
// page's window or its shortcuts (only the dialog's own), so that nothing clicked meanwhile runs
// later.
class ExportProgress : public QObject
{
    Q_OBJECT

public:
    ExportProgress(const QString& fileName, QWidget* page);
    ~ExportProgress() override;

    // What the writer reports its steps to; false once the user has cancelled.
    ReportProgress::Observer observer();
    bool wasCancelled() const { return m_cancelled; }

    // How long a report runs before the dialog shows, in milliseconds (default 500).
    static void setDelay(int milliseconds);
    static int delay();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool step(int done, int total);
    void cancel();
    bool isInDialog(QObject* object) const;

    QProgressDialog m_dialog;
    bool m_cancelled = false;
    bool m_shown = false;
};
