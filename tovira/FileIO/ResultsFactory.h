#pragma once

#include <QFuture>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QUrl>

#include <atomic>

class CInstrumentConfigurationFile;
class CTest;
class CUserConfigurationFile;
class SecurityPolicy;

// Base of the readers that build a test from a file. A reader is used for one extraction, which
// runs on a pool thread while cancel() may arrive from the GUI thread.
class ResultsFactory : public QObject
{
    Q_OBJECT

public:
    explicit ResultsFactory(QObject* parent = nullptr);
    ~ResultsFactory() override;

    void setInstrumentConfiguration(QSharedPointer<CInstrumentConfigurationFile> configuration);
    void setUserConfiguration(QSharedPointer<CUserConfigurationFile> configuration);
    void setSecurityPolicy(QSharedPointer<SecurityPolicy> policy);

    // Reads the file and leaves the result test (null on failure), the message and the warning
    // set. The test lives on the thread that ran the extraction.
    virtual void extractResults(const QUrl& url) = 0;
    // Runs extractResults as one task on Qt's global thread pool. When the future has finished, the
    // result test and every object it owns live on the thread that called this.
    QFuture<void> extractOnPool(const QUrl& url);

    QSharedPointer<CTest> test() const { return m_test; }
    QString message() const { return m_message; }
    // What the user must know of a test that was read, for example that the file appears cut
    // short; empty when there is nothing to say. The test is loaded all the same.
    QString warning() const { return m_warning; }
    bool isCancelled() const { return m_cancelled.load(); }

public slots:
    virtual void cancel() = 0;

signals:
    void progress(int current, int maximum);
    void done();

protected:
    QSharedPointer<CTest> m_test;
    QSharedPointer<SecurityPolicy> m_securityPolicy;
    QSharedPointer<CUserConfigurationFile> m_userConfiguration;
    QSharedPointer<CInstrumentConfigurationFile> m_instrumentConfiguration;
    QString m_message;
    QString m_warning;
    std::atomic_bool m_cancelled { false };
};
