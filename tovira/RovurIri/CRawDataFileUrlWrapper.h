#pragma once

#include <QSharedPointer>
#include <QUrl>

#include <memory>

class QFile;

class CRawDataBinaryFile;
class SecurityPolicy;

// Opens the raw data file named by a URL through the security policy's file device.
class CRawDataFileUrlWrapper
{
public:
    CRawDataFileUrlWrapper(const QUrl& url, QSharedPointer<SecurityPolicy> policy);

    ~CRawDataFileUrlWrapper();

    bool open(CRawDataBinaryFile& file);

private:
    QUrl m_url;
    QSharedPointer<SecurityPolicy> m_policy;
    // The file object lives as long as the wrapper; the reader using it must not outlive it.
    std::unique_ptr<QFile> m_device;
};
