#pragma once

#include "CTestData.h"

#include <QColor>
#include <QIcon>
#include <QMetaType>

class QDataStream;

// A sample group: a named set of wells on one plate playing one role in the assay.
class CGroupData : public CTestData
{
public:
    enum GroupType { Standard = 0, Control = 1, Unknown = 2, Blank = 3 };

    explicit CGroupData(GroupType type = Blank);
    CGroupData(const CGroupData& other) = default;
    CGroupData& operator=(const CGroupData& other) = default;

    int type() const { return m_type; }
    void setType(const GroupType& type);
    QIcon icon() const { return m_icon; }

    static QIcon iconForType(int type);
    static QColor colorForType(int type);
    // "Standard Curve", "Control", "Unknown", "Blank"; any other number reads as "Blank".
    static QString typeText(int type);

    bool operator==(const CGroupData& other) const
    {
        return m_type == other.m_type && name() == other.name() && description() == other.description();
    }
    bool operator!=(const CGroupData& other) const { return !(*this == other); }
    bool operator<(const CGroupData& other) const { return name() < other.name(); }

private:
    friend QDataStream& operator>>(QDataStream& stream, CGroupData& group);

    QIcon m_icon;
    int m_type;
};

QDataStream& operator<<(QDataStream& stream, const CGroupData& group);
QDataStream& operator>>(QDataStream& stream, CGroupData& group);

Q_DECLARE_METATYPE(CGroupData)
