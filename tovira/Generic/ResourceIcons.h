#pragma once

#include <QIcon>
#include <QString>

// The program's icons, each read once and then shared. A QIcon made from a file reads and decodes
// the picture at once, and every test opened makes the same pages with the same few icons.
namespace ResourceIcons {

// The icon of a file, usually a resource (":/resources/..."), as QIcon(path) makes it.
QIcon icon(const QString& path);

} // namespace ResourceIcons
