/*
 * Fills the login form from the constructor and the policy, and closes as accepted only when the
 * policy's login succeeds; setSecurityPolicy() has to come before accept(), and before any
 * setUrl(), because a policy overwrites the address field.
 */
#include "QLoginDialog.h"
#include "ui_QLoginDialog.h"

#include "SecurityPolicy.h"

QLoginDialog::QLoginDialog(const QString& userName, QWidget* parent)
    : QDialog(parent)
    , m_userName(userName)
    , m_ui(std::make_unique<Ui::QLoginDialog>())
{
    m_ui->setupUi(this);
    m_ui->m_invalidLabel->hide();
    if (isUnlock()) {
        m_ui->usernameLineEdit->setText(userName);
        m_ui->usernameLineEdit->setEnabled(false);
        // The session's server stays fixed; shown greyed like the user name.
        m_ui->urlLineEdit->setReadOnly(true);
        m_ui->urlLineEdit->setEnabled(false);
        m_ui->passwordLineEdit->setFocus();
    }
}

QLoginDialog::~QLoginDialog() = default;

void QLoginDialog::setSecurityPolicy(SecurityPolicy* policy)
{
    m_securityPolicy = policy;
    if (policy)
        m_ui->urlLineEdit->setText(policy->serverUrl());
}

void QLoginDialog::setUrl(const QString& url)
{
    m_ui->urlLineEdit->setText(url);
}

QString QLoginDialog::url() const
{
    return m_ui->urlLineEdit->text();
}

void QLoginDialog::accept()
{
    // Without a policy the dialog simply stays open.
    if (!m_securityPolicy)
        return;
    // Handed over before login(), so that the policy already has the typed address when it logs
    // in.
    if (!isUnlock())
        m_securityPolicy->setServerUrl(m_ui->urlLineEdit->text());
    m_loggedIn = m_securityPolicy->login(m_ui->usernameLineEdit->text(), m_ui->passwordLineEdit->text());
    if (m_loggedIn) {
        QDialog::accept();
        return;
    }
    // A refused login leaves the dialog open for another try.
    m_ui->m_invalidLabel->show();
}
