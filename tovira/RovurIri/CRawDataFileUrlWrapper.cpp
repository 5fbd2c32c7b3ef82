/*
 * Gets a file device from the security policy, opens it read-only and hands it to the reader;
 * without a policy or a device, open returns false.
 */
#include "CRawDataFileUrlWrapper.h"

#include "CRawDataBinaryFile.h"
#include "SecurityPolicy.h"

#include <QFile>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcWrapper, "tovira.rovuriri")
}

CRawDataFileUrlWrapper::CRawDataFileUrlWrapper(const QUrl& url, QSharedPointer<SecurityPolicy> policy)
    : m_url(url)
    , m_policy(std::move(policy))
{
}

CRawDataFileUrlWrapper::~CRawDataFileUrlWrapper() = default;

bool CRawDataFileUrlWrapper::open(CRawDataBinaryFile& file)
{
    // Local files too go through the policy, like every other file the program reads.
    m_device = m_policy ? m_policy->openFile(m_url) : nullptr;
    QFile* device = m_device.get();
    if (!device || !device->open(QIODevice::ReadOnly))
        return false;
    // The device must be open by now, or openDevice refuses it. A bad header resets the reader, so
    // isOpen tells the outcome.
    file.openDevice(device);
    qCInfo(lcWrapper) << "Opening file in wrapper:" << file.isOpen() << file.lastError();
    return file.isOpen();
}
