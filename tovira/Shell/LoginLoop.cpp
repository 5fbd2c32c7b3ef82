/*
 * Repeats login, permission check and main window until a window closes without a logout, the
 * prompt is not accepted, a window reports a configuration error, or an account is refused with no
 * login to go back to. run() holds the loop; refuse() shows the reason and tells it whether to go
 * round again. Prompt, checks and window share one policy object, so each pass judges the account
 * that has just logged in.
 */
#include "LoginLoop.h"

#include "CInstrumentConfigurationFile.h"
#include "CUserConfigurationFile.h"
#include "MainWorkspace.h"
#include "SecurityPolicy.h"

#include <QApplication>
#include <QMessageBox>

LoginLoop::LoginLoop(QSharedPointer<SecurityPolicy> policy,
    QSharedPointer<CInstrumentConfigurationFile> instrument, QSharedPointer<CUserConfigurationFile> user,
    LoginPrompt loginPrompt)
    : m_policy(std::move(policy))
    , m_instrument(std::move(instrument))
    , m_user(std::move(user))
    , m_loginPrompt(std::move(loginPrompt))
{
}

QString LoginLoop::instrumentRequiredMessage()
{
    return QApplication::translate("LoginLoop",
        "This account requires an instrument to be present. Please log in with a different account, or "
        "contact your system administrator.");
}

QString LoginLoop::noRoleMessage()
{
    return QApplication::translate("LoginLoop",
        "This account is not configured to run tests or analyze data. Please log in with a different "
        "account, or contact your system administrator.");
}

bool LoginLoop::refuse(const QString& text) const
{
    QMessageBox::critical(
        nullptr, QApplication::translate("LoginLoop", "Invalid Role"), text, QMessageBox::Ok);
    // Without a login there is no other account to try; asking again would never end.
    return m_policy->isLoginRequired();
}

int LoginLoop::run(const QString& commandLineFile)
{
    int result = 0;
    bool firstPass = true;
    for (;;) {
        if (m_policy->isLoginRequired()) {
            QString url = m_user->connectionString();
            if (!m_loginPrompt || !m_loginPrompt(m_policy, url))
                break;
            // Only an accepted login changes the stored URL.
            m_user->setConnectionString(url);
            m_user->writeSettings();
        }
        // The command line file belongs to the first pass. A pass that ends in a refusal uses it
        // up as well, so the next account starts without it.
        const QString file = firstPass ? commandLineFile : QString();
        firstPass = false;

        if (!m_policy->hasPermission(SecurityPolicy::AnalyzeData)) {
            if (!m_policy->hasPermission(SecurityPolicy::RunTests)) {
                if (refuse(noRoleMessage()))
                    continue;
                break;
            }
            // An account that may run tests but not analyze data needs an instrument and must not
            // come with a file to open.
            if (m_instrument->instrumentExists() != QLatin1String("true") || !file.isEmpty()) {
                if (refuse(instrumentRequiredMessage()))
                    continue;
                break;
            }
        }

        MainWorkspace window(m_policy, file);
        if (!window.isConfigured())
            return 1;
        // The window sees the application's events just while its event loop runs; its
        // eventFilter() needs them to restart the inactivity count.
        qApp->installEventFilter(&window);
        window.showMaximized();
        result = QApplication::exec();
        qApp->removeEventFilter(&window);
        if (!window.isLoggedOut())
            break;
    }
    return result;
}
