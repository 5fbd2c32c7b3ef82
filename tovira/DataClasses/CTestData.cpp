#include "CTestData.h"

#include <atomic>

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
    // A reader makes records by the thousand, and the system reads its time zone file for every
    // local time it is asked for: the offset is asked once a minute instead. The minute and the
    // offset are kept in one word, so that threads reading at once see a pair that belongs together.
    constexpr qint64 offsetBits = 20;
    constexpr qint64 offsetBias = qint64(1) << (offsetBits - 1);
    static std::atomic<qint64> minuteAndOffset { -1 };
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    const qint64 minute = utc.toSecsSinceEpoch() / 60;
    const qint64 known = minuteAndOffset.load(std::memory_order_relaxed);
    if (known >= 0 && (known >> offsetBits) == minute)
        return utc.toOffsetFromUtc(int((known & ((qint64(1) << offsetBits) - 1)) - offsetBias));
    const int offset = utc.toLocalTime().offsetFromUtc();
    minuteAndOffset.store((minute << offsetBits) | (qint64(offset) + offsetBias), std::memory_order_relaxed);
    return utc.toOffsetFromUtc(offset);
}
