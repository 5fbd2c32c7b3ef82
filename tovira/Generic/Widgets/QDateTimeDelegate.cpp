/*
 * Shows a value as date text by trying it as a QDateTime first and as unsigned epoch seconds
 * second. Other values keep the base class text.
 */
#include "QDateTimeDelegate.h"

#include <QDateTime>

QDateTimeDelegate::QDateTimeDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void QDateTimeDelegate::setTimeSpec(Qt::TimeSpec spec)
{
    m_timeSpec = spec;
}

QString QDateTimeDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    QDateTime dateTime;
    if (value.canConvert<QDateTime>())
        dateTime = value.toDateTime();
    if (!dateTime.isValid()) {
        bool ok = false;
        const uint seconds = value.toUInt(&ok);
        if (ok)
            dateTime = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
    }
    if (!dateTime.isValid())
        return QStyledItemDelegate::displayText(value, locale);
    // Conversion changes the clock shown, not the instant, so building the seconds in local time
    // above does not shift them.
    if (m_timeSpec == Qt::LocalTime)
        dateTime = dateTime.toLocalTime();
    else if (m_timeSpec == Qt::UTC)
        dateTime = dateTime.toUTC();
    return dateTime.toString(m_dateFormat);
}
