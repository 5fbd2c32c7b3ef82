#pragma once

// What the lock tests share: an answerer for the login dialogs a lock brings up, and a record of
// the order in which windows are hidden and shown.

#include "QLoginDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace ShellTest {

// Answers each login dialog that comes up with the next step; a step sees the dialog first.
// Other modal dialogs (a progress dialog) are passed over.
class LoginAnswerer : public QObject
{
public:
    using Step = std::function<void(QLoginDialog*)>;

    explicit LoginAnswerer(QList<Step> steps)
        : m_steps(std::move(steps))
    {
        connect(&m_poll, &QTimer::timeout, this, [this]() {
            auto* dialog = qobject_cast<QLoginDialog*>(QApplication::activeModalWidget());
            if (!dialog || m_steps.isEmpty() || dialog == m_last)
                return;
            m_last = dialog;
            ++answered;
            m_steps.takeFirst()(dialog);
            // A dialog left open (a refused password) is answered again by the next step.
            if (dialog->isVisible())
                m_last = nullptr;
        });
        m_poll.start(10);
    }
    int answered = 0;

private:
    QList<Step> m_steps;
    QTimer m_poll;
    QPointer<QLoginDialog> m_last;
};

inline void typePasswordAndPress(
    QLoginDialog* dialog, const QString& password, QDialogButtonBox::StandardButton which)
{
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("passwordLineEdit"));
    edit->selectAll();
    QTest::keyClicks(edit, password);
    QTest::mouseClick(
        dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(which), Qt::LeftButton);
}

// Records the order in which watched windows are shown and hidden.
class ShowOrder : public QObject
{
public:
    QList<QWidget*> shown;
    QList<QWidget*> hidden;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            shown.append(qobject_cast<QWidget*>(watched));
        else if (event->type() == QEvent::Hide)
            hidden.append(qobject_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace ShellTest
