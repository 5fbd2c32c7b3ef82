#pragma once

#include <QDialog>

#include <memory>

class SecurityPolicy;

namespace Ui {
class QLoginDialog;
}

// Hands a user name, password and server address to the security policy's login and acts
// on its answer. A dialog built with a user name (even an empty one) re-authenticates that
// user, as when a locked workspace is unlocked: the name is fixed, and the server address is
// shown read-only and not handed on, so the session cannot be moved to another server.
class QLoginDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QLoginDialog(const QString& userName = QString(), QWidget* parent = nullptr);
    ~QLoginDialog() override;

    void setSecurityPolicy(SecurityPolicy* policy);
    void setUrl(const QString& url);
    QString url() const;

    bool isLoggedIn() const { return m_loggedIn; }
    bool isUnlock() const { return !m_userName.isNull(); }

public slots:
    void accept() override;

private:
    QString m_userName;
    bool m_loggedIn = false;
    std::unique_ptr<Ui::QLoginDialog> m_ui;
    SecurityPolicy* m_securityPolicy = nullptr;
};
