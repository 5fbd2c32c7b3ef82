/*
 * Gives code under test a security policy that needs no server, login or file system. Its answers
 * depend on two values set at construction, the user name and the refused permission codes; the
 * other methods ignore their arguments and return a constant.
 */
#pragma once

#include "SecurityPolicy.h"

#include <QByteArray>
#include <QSet>

// A policy with a fixed user name and a chosen set of refused permissions.
class FakeSecurityPolicy : public SecurityPolicy
{
public:
    // With the default empty set every permission is granted.
    explicit FakeSecurityPolicy(const QString& user, QSet<int> refused = {})
        : m_user(user)
        , m_refused(std::move(refused))
    {
    }

    bool isLoginRequired() override { return false; }
    bool isSecure() override { return false; }
    void setServerUrl(const QString&) override { }
    QString serverUrl() override { return {}; }
    bool login(const QString&, const QString&) override { return false; }
    bool logout() override { return false; }
    QString userInfo() override { return {}; }
    QString userName() override { return m_user; }
    // Codes are granted unless listed: with {3} refused, 3 gives false and 4 gives true.
    bool hasPermission(int code) override { return !m_refused.contains(code); }
    QString firstName() override { return {}; }
    QString lastName() override { return {}; }
    QString middleName() override { return {}; }
    QString computerName() override { return {}; }
    int screenTimeoutMinutes() override { return 0; }
    bool fileExists(const QUrl&) override { return false; }
    // Reports success but records nothing, so callers go on as if the audit entry had been
    // accepted.
    bool postAuditMessage(const QString&, const QString&, const QString&, const QString&) override
    {
        return true;
    }
    QUrl getSaveFileUrl(QWidget*, const QString&, const QUrl&, const QString&) override { return {}; }
    QUrl getOpenFileUrl(QWidget*, const QString&, const QUrl&, const QString&) override { return {}; }
    QUrl defaultSaveLocation() override { return {}; }
    bool writeFile(const QUrl&, const QByteArray&) override { return false; }
    bool copyFile(const QUrl&, QFile&) override { return false; }
    QByteArray readFile(const QUrl&) override { return {}; }
    // No file is ever opened; a caller has to handle the null pointer.
    std::unique_ptr<QFile> openFile(const QUrl&) override { return nullptr; }
    bool signFile(const QString&, const QString&, const QString&, const QString&) override { return false; }

private:
    QString m_user;
    QSet<int> m_refused;
};
