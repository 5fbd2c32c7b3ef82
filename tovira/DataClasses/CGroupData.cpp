#include "CGroupData.h"

#include "StreamVersionGuard.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>

namespace {

// Stands in for a group icon whose image is not among the compiled resources; pixmaps are only
// made when the icon is painted, so groups can be built on a reader's worker thread.
class SolidColorIconEngine : public QIconEngine
{
public:
    explicit SolidColorIconEngine(const QColor& color)
        : m_color(color)
    {
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->fillRect(rect, m_color);
    }
    QIconEngine* clone() const override { return new SolidColorIconEngine(m_color); }

private:
    QColor m_color;
};

QIcon loadTypeIcon(const QString& resource, int type)
{
    if (QFile::exists(resource))
        return QIcon(resource);
    return QIcon(new SolidColorIconEngine(CGroupData::colorForType(type)));
}

} // namespace

CGroupData::CGroupData(GroupType type)
    : m_icon(iconForType(type))
    , m_type(type)
{
}

void CGroupData::setType(const GroupType& type)
{
    m_type = type;
    m_icon = iconForType(type);
}

QIcon CGroupData::iconForType(int type)
{
    // Every well carries a group, so the few icons are made once and shared.
    static const QIcon icons[3] = {
        loadTypeIcon(QStringLiteral(":/resources/standard_curve.png"), Standard),
        loadTypeIcon(QStringLiteral(":/resources/control.png"), Control),
        loadTypeIcon(QStringLiteral(":/resources/unknown.png"), Unknown),
    };
    if (type >= Standard && type <= Unknown)
        return icons[type];
    return QIcon();
}

QColor CGroupData::colorForType(int type)
{
    switch (type) {
    case Standard:
        return QColor(205, 255, 205);
    case Control:
        return QColor(205, 205, 255);
    case Unknown:
        return QColor(255, 205, 205);
    default:
        return QColor(Qt::white);
    }
}

QString CGroupData::typeText(int type)
{
    switch (type) {
    case Standard:
        return QStringLiteral("Standard Curve");
    case Control:
        return QStringLiteral("Control");
    case Unknown:
        return QStringLiteral("Unknown");
    default:
        return QStringLiteral("Blank");
    }
}

QDataStream& operator<<(QDataStream& stream, const CGroupData& group)
{
    StreamVersionGuard guard(stream);
    stream << group.name() << qint32(group.type());
    return stream;
}

QDataStream& operator>>(QDataStream& stream, CGroupData& group)
{
    StreamVersionGuard guard(stream);
    QString name;
    qint32 type = CGroupData::Blank;
    stream >> name >> type;
    if (stream.status() != QDataStream::Ok)
        return stream; // a truncated record leaves the group as it was
    group.setName(name);
    group.m_type = type;
    group.m_icon = CGroupData::iconForType(type);
    return stream;
}
