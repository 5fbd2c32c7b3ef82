#pragma once

// What the window tests share: a policy with scripted file dialogs, login and permissions; an
// answerer for modal dialogs that records what they said; private settings and data folders; and
// the program's identity.

#include "CNoSecurityPolicy.h"
#include "ProgramEntry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QQueue>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace ShellTest {

// The program's start-up, with the data folders in Qt's test locations inside the test's home.
inline void isolateAndStartUp()
{
    QStandardPaths::setTestModeEnabled(true);
    ProgramEntry::registerMetaTypes();
    ProgramEntry::setApplicationIdentity();
}

// The built-in policy with answers chosen by the test.
class ScriptedPolicy : public CNoSecurityPolicy
{
public:
    QSet<int> refused;
    bool loginRequired = false;
    bool secure = false;
    QList<QUrl> openAnswers; // taken one by one; empty: the dialog was cancelled
    QList<QUrl> saveAnswers;
    int openDialogs = 0;
    int saveDialogs = 0;

    bool isLoginRequired() override { return loginRequired; }
    bool isSecure() override { return secure; }
    bool hasPermission(int code) override { return !refused.contains(code); }
    QString userName() override { return QStringLiteral("analyst"); }
    QString userInfo() override { return QStringLiteral("Lab A"); }
    QUrl getOpenFileUrl(QWidget*, const QString&, const QUrl&, const QString&) override
    {
        ++openDialogs;
        return openAnswers.isEmpty() ? QUrl() : openAnswers.takeFirst();
    }
    QUrl getSaveFileUrl(QWidget*, const QString&, const QUrl&, const QString&) override
    {
        ++saveDialogs;
        return saveAnswers.isEmpty() ? QUrl() : saveAnswers.takeFirst();
    }
};

// Answers modal dialogs as they come, in order, and records each message box as
// "title|text". A step that finds no modal dialog waits for the next tick.
class ModalAnswerer : public QObject
{
public:
    using Step = std::function<void(QDialog*)>;

    ModalAnswerer()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }

    // The next message box is answered with this button.
    void press(QMessageBox::StandardButton button)
    {
        m_steps.enqueue([this, button](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (!box)
                return;
            seen << box->windowTitle() + QLatin1Char('|') + box->text();
            if (QAbstractButton* b = box->button(button))
                b->click();
            else
                box->reject();
        });
    }
    void then(Step step) { m_steps.enqueue(std::move(step)); }
    bool done() const { return m_steps.isEmpty(); }
    int pending() const { return int(m_steps.size()); }

    QStringList seen;

private:
    void tick()
    {
        if (m_steps.isEmpty() || m_busy)
            return;
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        m_busy = true;
        Step step = m_steps.dequeue();
        step(dialog);
        m_busy = false;
    }

    QTimer m_timer;
    QQueue<Step> m_steps;
    bool m_busy = false;
};

#ifdef TOVIRA_BIN_DIR
// Pictures of pages go under the build folder.
inline QString screenshotPath(const QString& name)
{
    const QString folder = QStringLiteral(TOVIRA_BIN_DIR "/../screenshots");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}
#endif

} // namespace ShellTest
