#include "CTestData.h"

CTestData::CTestData()
    : m_createdBy(QStringLiteral("USERNAME"))
    , m_createdOn(nowWithOffset())
{
}

CTestData::~CTestData() = default;

std::unique_ptr<CTestData> CTestData::clone() const
{
    return std::make_unique<CTestData>(*this);
}

QDateTime CTestData::nowWithOffset()
{
    const QDateTime now = QDateTime::currentDateTime();
    return now.toOffsetFromUtc(now.offsetFromUtc());
}
