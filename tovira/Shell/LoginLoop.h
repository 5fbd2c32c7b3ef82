#pragma once

#include <QSharedPointer>
#include <QString>

#include <functional>

class CInstrumentConfigurationFile;
class CUserConfigurationFile;
class SecurityPolicy;

// Logs a user in (when the policy asks for it), checks the account's permissions and runs one main
// window per login until the user closes it without logging out.
class LoginLoop
{
public:
    // Shows the login dialog preset with the url; true when it was accepted, with the url the
    // dialog ended with.
    using LoginPrompt = std::function<bool(const QSharedPointer<SecurityPolicy>& policy, QString& url)>;

    LoginLoop(QSharedPointer<SecurityPolicy> policy, QSharedPointer<CInstrumentConfigurationFile> instrument,
        QSharedPointer<CUserConfigurationFile> user, LoginPrompt loginPrompt);

    // The event loop's result of the last main window, 0 when none was shown, 1 when the window
    // found a configuration error.
    int run(const QString& commandLineFile);

    static QString instrumentRequiredMessage();
    static QString noRoleMessage();

private:
    // Shows the refusal; false when there is no login to go back to.
    bool refuse(const QString& text) const;

    QSharedPointer<SecurityPolicy> m_policy;
    QSharedPointer<CInstrumentConfigurationFile> m_instrument;
    QSharedPointer<CUserConfigurationFile> m_user;
    LoginPrompt m_loginPrompt;
};
