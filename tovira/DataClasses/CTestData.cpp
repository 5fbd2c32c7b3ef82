#include "CTestData.h"

CTestData::CTestData()
    : m_createdBy(QStringLiteral("USERNAME"))
    , m_createdOn(nowWithOffset())
{
}

CTestData::~CTestData() = default;

CTestData* CTestData::clone() const
{
    return new CTestData(*this);
}

QDateTime CTestData::nowWithOffset()
{
    const QDateTime now = QDateTime::currentDateTime();
    return now.toOffsetFromUtc(now.offsetFromUtc());
}
