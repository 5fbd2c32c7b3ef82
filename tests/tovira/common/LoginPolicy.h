#pragma once

// A security policy that requires a login: one account ("analyst" with the password "secret"),
// a screen time-out, a signer's name and a scripted e-signature that accepts the same password.
// Every call that a login, lock or signature makes is recorded in order in `calls`. Permissions
// are the shared PermissionPolicy's, and files go through the built-in policy, so tests can really
// save.
//
//     auto policy = QSharedPointer<LoginPolicy>::create();
//     policy->timeoutMinutes = 0;              // no inactivity lock
//     policy->calls == QStringList { "setServerUrl https://a", "login analyst/secret" }

#include "PermissionPolicy.h"

#include <QStringList>

class LoginPolicy : public PermissionPolicy
{
public:
    struct Signature
    {
        QString user;
        QString password;
        QString filePath;
        QString reason;
    };

    bool loginRequired = true;
    int timeoutMinutes = 5;
    QString user = QStringLiteral("analyst");
    QString password = QStringLiteral("secret");
    QString server = QStringLiteral("https://login.lab.example");
    QString first = QStringLiteral("Ada");
    QString middle = QStringLiteral("M.");
    QString last = QStringLiteral("Lovelace");
    QStringList calls;
    QList<Signature> signatures;
    // What the save dialog answers; empty cancels it.
    QUrl saveAnswer;

    bool isLoginRequired() override { return loginRequired; }
    void setServerUrl(const QString& url) override
    {
        calls.append(QStringLiteral("setServerUrl ") + url);
        server = url;
    }
    QString serverUrl() override { return server; }
    bool login(const QString& name, const QString& secret) override
    {
        calls.append(QStringLiteral("login ") + name + QLatin1Char('/') + secret);
        return name == user && secret == password;
    }
    bool logout() override
    {
        calls.append(QStringLiteral("logout"));
        return true;
    }
    QString userName() override { return user; }
    QString firstName() override { return first; }
    QString middleName() override { return middle; }
    QString lastName() override { return last; }
    int screenTimeoutMinutes() override { return timeoutMinutes; }
    QUrl getSaveFileUrl(QWidget*, const QString&, const QUrl&, const QString&) override
    {
        calls.append(QStringLiteral("getSaveFileUrl"));
        return saveAnswer;
    }
    bool signFile(
        const QString& name, const QString& secret, const QString& filePath, const QString& reason) override
    {
        calls.append(QStringLiteral("signFile ") + name + QLatin1Char('/') + secret);
        signatures.append({ name, secret, filePath, reason });
        return name == user && secret == password;
    }
};
