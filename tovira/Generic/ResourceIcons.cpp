/*
 * Keeps one QIcon per path in a cache guarded by a mutex; the first call of icon() creates the
 * cache and registers the routine that deletes it with the application object.
 */
#include "ResourceIcons.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex g_lock;
QHash<QString, QIcon>* g_icons = nullptr;

// The pictures go with the application object, not after it.
void dropIcons()
{
    QMutexLocker locked(&g_lock);
    delete g_icons;
    g_icons = nullptr;
}

} // namespace

QIcon ResourceIcons::icon(const QString& path)
{
    QMutexLocker locked(&g_lock);
    if (!g_icons) {
        g_icons = new QHash<QString, QIcon>;
        qAddPostRoutine(dropIcons);
    }
    auto found = g_icons->constFind(path);
    if (found == g_icons->constEnd())
        found = g_icons->insert(path, QIcon(path));
    // Copied while the lock is still held, because a later insert may move the entries.
    return *found;
}
