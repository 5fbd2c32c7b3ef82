#pragma once

#include <QSharedPointer>
#include <QUrl>

class CRawDataBinaryFile;
class SecurityPolicy;

// Opens the raw data file named by a URL through the security policy's file device.
class CRawDataFileUrlWrapper
{
public:
    CRawDataFileUrlWrapper(const QUrl& url, QSharedPointer<SecurityPolicy> policy);

    bool open(CRawDataBinaryFile& file);

private:
    QUrl m_url;
    QSharedPointer<SecurityPolicy> m_policy;
};
