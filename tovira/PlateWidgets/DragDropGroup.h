#pragma once

#include <QString>

class QMimeData;

// The drag format of a sample group dragged from the plate tree: the MIME type "DragDropGroup"
// carrying the group's name as UTF-8 bytes and nothing else. Readers resolve the group by name
// within their own test.
namespace DragDropGroup {

QString mimeType();
// A new MIME data object (the caller owns it) carrying the group name.
QMimeData* pack(const QString& groupName);
bool canUnpack(const QMimeData* data);
// The group name, or an empty text when the data carries no group.
QString unpack(const QMimeData* data);

} // namespace DragDropGroup
