#pragma once

#include <QWidget>

// The page a locked main window shows in place of its workspace: plain light grey, so that
// nothing of the open test can be read while the window waits for the login.
class LockScreenWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LockScreenWidget(QWidget* parent = nullptr);

    static QColor background();
};
