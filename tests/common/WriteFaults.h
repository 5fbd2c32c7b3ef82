#pragma once

// Writes that fail as they do on a full disk or in a folder the user may not write to, made
// without a special disk. Each guard holds while it lives and puts everything back when it goes.
//
//     QVERIFY(WriteFaults::during(QStringLiteral("4 KiB left"), 4096, folder, [&] {
//         written = policy.writeFile(url, bytes);
//     }));

#include <QFile>
#include <QString>
#include <QtGlobal>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace WriteFaults {

// No file of this process grows beyond the limit: the write that meets it is cut there and the
// next one fails with "File too large", as on a disk with that much room left. SIGXFSZ is ignored
// meanwhile, so that the process carries on and sees the failed write.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        m_active = getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        if (m_active) {
            rlimit lowered = m_saved;
            lowered.rlim_cur = rlim_t(bytes);
            m_active = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
        }
    }
    ~FileSizeLimit()
    {
        if (m_active)
            setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isActive() const { return m_active; }

private:
    rlimit m_saved {};
    void (*m_handler)(int) = SIG_DFL;
    bool m_active = false;
};

// The folder's files can be read but nothing in it can be created or replaced. The superuser may
// write anywhere, so for it the process runs as the user nobody while the guard lives.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& path)
        : m_path(path)
        , m_permissions(QFile::permissions(path))
    {
        const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser
            | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        m_active = QFile::setPermissions(path, readOnly);
        if (m_active && geteuid() == 0) {
            m_droppedRoot = seteuid(nobody) == 0;
            m_active = m_droppedRoot;
        }
    }
    ~ReadOnlyFolder()
    {
        if (m_droppedRoot)
            (void)seteuid(0);
        QFile::setPermissions(m_path, m_permissions);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool isActive() const { return m_active; }

private:
    static constexpr uid_t nobody = 65534;

    QString m_path;
    QFile::Permissions m_permissions;
    bool m_droppedRoot = false;
    bool m_active = false;
};

// Runs the call while the fault holds: for "read-only folder" the folder is read-only, for any
// other fault the disk has room bytes left. False, without the call, when the fault cannot be made.
inline bool during(
    const QString& fault, qint64 room, const QString& folder, const std::function<void()>& call)
{
    if (fault == QLatin1String("read-only folder")) {
        const ReadOnlyFolder readOnly(folder);
        if (!readOnly.isActive())
            return false;
        call();
        return true;
    }
    const FileSizeLimit limit(room);
    if (!limit.isActive())
        return false;
    call();
    return true;
}

// The bytes of a file, or an empty array when it cannot be read.
inline QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace WriteFaults
