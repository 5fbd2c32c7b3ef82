/*
 * Carries a group name through a drag as the UTF-8 bytes of one MIME type, so unpack() reads back
 * what pack() wrote.
 */
#include "DragDropGroup.h"

#include <QMimeData>

namespace DragDropGroup {

QString mimeType()
{
    return QStringLiteral("DragDropGroup");
}

QMimeData* pack(const QString& groupName)
{
    auto* data = new QMimeData;
    data->setData(mimeType(), groupName.toUtf8());
    return data;
}

bool canUnpack(const QMimeData* data)
{
    return data && data->hasFormat(mimeType());
}

QString unpack(const QMimeData* data)
{
    return canUnpack(data) ? QString::fromUtf8(data->data(mimeType())) : QString();
}

} // namespace DragDropGroup
