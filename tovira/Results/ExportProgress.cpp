#include "ExportProgress.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

int showDelay = 500;

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

ExportProgress::ExportProgress(const QString& fileName, QWidget* page)
    : m_dialog(page ? page->window() : nullptr)
{
    m_dialog.setLabelText(tr("Exporting ") + fileName + QStringLiteral("..."));
    m_dialog.setMinimum(0);
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setMinimumDuration(showDelay);
    // Shown until the writer is done, also once every step is reported.
    m_dialog.setAutoReset(false);
    m_dialog.setAutoClose(false);
    m_dialog.setValue(0);
    m_dialog.setMinimumSize(333, 100);
    m_dialog.setSizeGripEnabled(false);
    m_dialog.adjustSize();
    connect(&m_dialog, &QProgressDialog::canceled, this, &ExportProgress::cancel);
    qApp->installEventFilter(this);
}

ExportProgress::~ExportProgress()
{
    // Input that arrived during the last step is dropped here, not run after the report.
    if (m_shown)
        QCoreApplication::processEvents();
    qApp->removeEventFilter(this);
    m_dialog.reset();
}

void ExportProgress::setDelay(int milliseconds)
{
    showDelay = milliseconds;
}

int ExportProgress::delay()
{
    return showDelay;
}

ReportProgress::Observer ExportProgress::observer()
{
    return [this](int done, int total) { return step(done, total); };
}

bool ExportProgress::step(int done, int total)
{
    if (m_cancelled)
        return false;
    m_dialog.setMaximum(qMax(1, total));
    // Shows the dialog once the report has run longer than the delay.
    m_dialog.setValue(done);
    m_shown = m_shown || m_dialog.isVisible();
    // Paints, the delayed showing and a click on Cancel; the input of the page is dropped.
    if (m_shown)
        QCoreApplication::processEvents();
    return !m_cancelled;
}

void ExportProgress::cancel()
{
    m_cancelled = true;
    m_dialog.setLabelText(tr("Cancelling..."));
    m_dialog.setMaximum(1);
    m_dialog.setMinimum(1);
    m_dialog.setEnabled(false);
    m_dialog.show();
}

bool ExportProgress::isInDialog(QObject* object) const
{
    for (QObject* o = object; o; o = o->parent()) {
        if (o == &m_dialog || o == m_dialog.windowHandle())
            return true;
    }
    return false;
}

bool ExportProgress::eventFilter(QObject* watched, QEvent* event)
{
    if (!isInput(event->type()) || isInDialog(watched))
        return false;
    // A window sends input on to its widgets, where it is dropped; closing is refused at the widget.
    if (!watched->isWidgetType() && event->type() != QEvent::Shortcut)
        return false;
    if (event->type() == QEvent::Close && !event->spontaneous())
        return false;
    // Accepted, so that it goes to no parent widget and an override keeps the key from any
    // shortcut; an ignored close keeps the window open.
    if (event->type() == QEvent::Close)
        event->ignore();
    else
        event->accept();
    return true;
}
