#pragma once

#include "SecurityPolicy.h"

#include <QObject>

#include <functional>

// The built-in policy: no login, every permission granted, local files through Qt's file
// classes, audit messages only logged, no e-signatures.
class CNoSecurityPolicy : public QObject, public SecurityPolicy
{
    Q_OBJECT
    Q_INTERFACES(SecurityPolicy)

public:
    // The model library has no widgets; the widget library installs the real file dialogs.
    using FileDialog = std::function<QUrl(
        QWidget* parent, const QString& caption, const QUrl& directory, const QString& filter, bool save)>;
    static void setFileDialog(FileDialog dialog);

    explicit CNoSecurityPolicy(QObject* parent = nullptr);

    bool isLoginRequired() override;
    bool isSecure() override;
    void setServerUrl(const QString& url) override;
    QString serverUrl() override;
    bool login(const QString& user, const QString& password) override;
    bool logout() override;
    QString userInfo() override;
    QString userName() override;
    bool hasPermission(int code) override;
    QString firstName() override;
    QString lastName() override;
    QString middleName() override;
    QString computerName() override;
    int screenTimeoutMinutes() override;
    bool fileExists(const QUrl& url) override;
    bool postAuditMessage(
        const QString& message, const QString& source, const QString& before, const QString& after) override;
    QUrl getSaveFileUrl(
        QWidget* parent, const QString& caption, const QUrl& directory, const QString& filter) override;
    QUrl getOpenFileUrl(
        QWidget* parent, const QString& caption, const QUrl& directory, const QString& filter) override;
    QUrl defaultSaveLocation() override;
    bool writeFile(const QUrl& url, const QByteArray& data) override;
    QString lastWriteError() override;
    bool copyFile(const QUrl& destination, QFile& source) override;
    QByteArray readFile(const QUrl& url) override;
    std::unique_ptr<QFile> openFile(const QUrl& url) override;
    bool signFile(const QString& user, const QString& password, const QString& filePath,
        const QString& reason) override;

    // The account name of the running process, as the operating system knows it.
    static QString operatingSystemUserName();

private:
    QString m_lastWriteError;
};
