#include "ResultsFactory.h"

#include "CInstrumentConfigurationFile.h"
#include "CNoSecurityPolicy.h"
#include "CTest.h"
#include "CUserConfigurationFile.h"

ResultsFactory::ResultsFactory(QObject* parent)
    : QObject(parent)
    , m_securityPolicy(QSharedPointer<CNoSecurityPolicy>::create())
{
}

ResultsFactory::~ResultsFactory() = default;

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
