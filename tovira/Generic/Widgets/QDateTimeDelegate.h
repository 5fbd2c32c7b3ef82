#pragma once

#include <QStyledItemDelegate>

// Date and time values, or seconds since the epoch, in the chosen time spec.
class QDateTimeDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit QDateTimeDelegate(QObject* parent = nullptr);

    void setTimeSpec(Qt::TimeSpec spec);
    QString displayText(const QVariant& value, const QLocale& locale) const override;

private:
    Qt::DateFormat m_dateFormat = Qt::TextDate;
    Qt::TimeSpec m_timeSpec = Qt::UTC;
};
