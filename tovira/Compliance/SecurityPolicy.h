#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <memory>

class QFile;
class QWidget;

// Who the user is, what the user may do, and every file dialog and file access of the
// program. An installation may replace the built-in policy without touching callers.
class SecurityPolicy
{
public:
    enum Permission {
        RunTests = 100,
        ExcludeData = 102,
        EditLayout = 104,
        AnalyzeData = 105,
    };

    virtual ~SecurityPolicy() = default;

    virtual bool isLoginRequired() = 0;
    virtual bool isSecure() = 0;
    virtual void setServerUrl(const QString& url) = 0;
    virtual QString serverUrl() = 0;
    virtual bool login(const QString& user, const QString& password) = 0;
    virtual bool logout() = 0;
    virtual QString userInfo() = 0;
    virtual QString userName() = 0;
    virtual bool hasPermission(int code) = 0;
    virtual QString firstName() = 0;
    virtual QString lastName() = 0;
    virtual QString middleName() = 0;
    virtual QString computerName() = 0;
    virtual int screenTimeoutMinutes() = 0;
    virtual bool fileExists(const QUrl& url) = 0;
    virtual bool postAuditMessage(
        const QString& message, const QString& source, const QString& before, const QString& after)
        = 0;
    virtual QUrl getSaveFileUrl(
        QWidget* parent, const QString& caption, const QUrl& directory, const QString& filter)
        = 0;
    virtual QUrl getOpenFileUrl(
        QWidget* parent, const QString& caption, const QUrl& directory, const QString& filter)
        = 0;
    virtual QUrl defaultSaveLocation() = 0;
    // Replaces the file only when every byte was written; otherwise the file stays as it was.
    virtual bool writeFile(const QUrl& url, const QByteArray& data) = 0;
    // Why the last writeFile failed, in the system's words ("No space left on device"); empty
    // when it succeeded or the policy cannot tell.
    virtual QString lastWriteError() { return QString(); }
    virtual bool copyFile(const QUrl& destination, QFile& source) = 0;
    virtual QByteArray readFile(const QUrl& url) = 0;
    // An unopened file object for streaming, owned by the caller alone on any thread.
    virtual std::unique_ptr<QFile> openFile(const QUrl& url) = 0;
    virtual bool signFile(
        const QString& user, const QString& password, const QString& filePath, const QString& reason)
        = 0;
};

#define SecurityPolicy_iid "com.tavik.interfaces.SecurityPolicy"
Q_DECLARE_INTERFACE(SecurityPolicy, SecurityPolicy_iid)
