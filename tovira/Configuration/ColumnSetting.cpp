/*
 * Writes and reads one column's state as four fields in a fixed order and width, with the stream
 * version pinned while it does so.
 */
#include "ColumnSetting.h"

#include "StreamVersionGuard.h"

QDataStream& operator<<(QDataStream& stream, const ColumnSetting& setting)
{
    StreamVersionGuard guard(stream);
    // The widths belong to the stored format, so operator>> has to read the same types in the same
    // order.
    stream << qint32(setting.m_visualIndex) << setting.m_hidden << setting.m_sortSection
           << qint8(setting.m_sortOrder);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, ColumnSetting& setting)
{
    StreamVersionGuard guard(stream);
    qint32 visualIndex = 0;
    bool hidden = false;
    bool sortSection = false;
    qint8 sortOrder = 0;
    stream >> visualIndex >> hidden >> sortSection >> sortOrder;
    setting.m_visualIndex = visualIndex;
    setting.m_hidden = hidden;
    setting.m_sortSection = sortSection;
    setting.m_sortOrder = sortOrder;
    return stream;
}
