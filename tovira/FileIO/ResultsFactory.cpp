/*
 * Keeps what one read needs and leaves behind, and moves that read off the calling thread. The
 * setters replace shared pointers without a lock, so call them before extractOnPool starts the
 * task. The task runs the subclass's extractResults and then hands any resulting test to the
 * caller's thread.
 */
#include "ResultsFactory.h"

#include "CInstrumentConfigurationFile.h"
#include "CNoSecurityPolicy.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

ResultsFactory::ResultsFactory(QObject* parent)
    : QObject(parent)
    , m_securityPolicy(QSharedPointer<CNoSecurityPolicy>::create())
{
}

ResultsFactory::~ResultsFactory() = default;

QFuture<void> ResultsFactory::extractOnPool(const QUrl& url)
{
    QThread* caller = QThread::currentThread();
    // The lambda holds a bare this, so the factory must outlive the returned future.
    return QtConcurrent::run(QThreadPool::globalInstance(), [this, url, caller] {
        extractResults(url);
        // Objects left with the pool thread's affinity would never get a queued signal.
        if (m_test)
            m_test->moveToThreadWithParts(caller);
    });
}

void ResultsFactory::setInstrumentConfiguration(QSharedPointer<CInstrumentConfigurationFile> configuration)
{
    m_instrumentConfiguration = std::move(configuration);
}

void ResultsFactory::setUserConfiguration(QSharedPointer<CUserConfigurationFile> configuration)
{
    m_userConfiguration = std::move(configuration);
}

void ResultsFactory::setSecurityPolicy(QSharedPointer<SecurityPolicy> policy)
{
    m_securityPolicy = std::move(policy);
}
