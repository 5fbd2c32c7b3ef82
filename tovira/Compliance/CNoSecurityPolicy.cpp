/*
 * Answers the identity and permission questions with constants and does the file work itself on
 * local paths. Both file choosers go through runDialog, which calls whatever function
 * setFileDialog stored for the whole process. Saving goes through QSaveFile, so the target is
 * replaced only at the final commit, and a failure leaves its reason in m_lastWriteError until the
 * next writeFile. The one identity value really looked up is the user name, taken from the
 * operating system.
 */
#include "CNoSecurityPolicy.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <lmcons.h>
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#include <vector>
#endif

namespace {

CNoSecurityPolicy::FileDialog& fileDialog()
{
    // A local static is built on first use. The widget library installs its dialog from a static
    // initialiser, which could run before a namespace-level variable in this file was constructed.
    static CNoSecurityPolicy::FileDialog dialog;
    return dialog;
}

// Audited values can be sample data; the program log keeps only their size.
QString summarised(const QString& value)
{
    // A value of "12.5" is logged as <4 characters>.
    return QStringLiteral("<%1 characters>").arg(value.size());
}

QUrl runDialog(
    QWidget* parent, const QString& caption, const QUrl& directory, const QString& filter, bool save)
{
    // An empty std::function tests false, and calling it would throw; the caller gets the same
    // empty URL as for a cancelled dialog.
    if (!fileDialog()) {
        qWarning() << "No file dialog is available in this process";
        return QUrl();
    }
    const QUrl chosen = fileDialog()(parent, caption, directory, filter, save);
    return chosen.isEmpty() ? QUrl() : QUrl(chosen.toString());
}

} // namespace

void CNoSecurityPolicy::setFileDialog(FileDialog dialog)
{
    fileDialog() = std::move(dialog);
}

CNoSecurityPolicy::CNoSecurityPolicy(QObject* parent)
    : QObject(parent)
{
}

bool CNoSecurityPolicy::isLoginRequired()
{
    return false;
}
bool CNoSecurityPolicy::isSecure()
{
    return false;
}
void CNoSecurityPolicy::setServerUrl(const QString&) { }
QString CNoSecurityPolicy::serverUrl()
{
    return QString();
}
bool CNoSecurityPolicy::login(const QString&, const QString&)
{
    return false;
}
bool CNoSecurityPolicy::logout()
{
    return false;
}
QString CNoSecurityPolicy::userInfo()
{
    return QString();
}
QString CNoSecurityPolicy::userName()
{
    return operatingSystemUserName();
}
// The code is ignored, so isCommandPermitted lets through every command that is not null.
bool CNoSecurityPolicy::hasPermission(int)
{
    return true;
}
QString CNoSecurityPolicy::firstName()
{
    return QString();
}
QString CNoSecurityPolicy::lastName()
{
    return QString();
}
QString CNoSecurityPolicy::middleName()
{
    return QString();
}
QString CNoSecurityPolicy::computerName()
{
    return QString();
}
int CNoSecurityPolicy::screenTimeoutMinutes()
{
    return 0;
}

bool CNoSecurityPolicy::fileExists(const QUrl& url)
{
    // A URL that is not a local file gives an empty path, which does not exist.
    return QFileInfo::exists(url.toLocalFile());
}

bool CNoSecurityPolicy::postAuditMessage(
    const QString& message, const QString& source, const QString& before, const QString& after)
{
    qInfo().noquote() << message + QStringLiteral(" (source: ") + source + QStringLiteral(" before: ")
            + summarised(before) + QStringLiteral(" after: ") + summarised(after) + QStringLiteral(")");
    return true;
}

QUrl CNoSecurityPolicy::getSaveFileUrl(
    QWidget* parent, const QString& caption, const QUrl& directory, const QString& filter)
{
    return runDialog(parent, caption, directory, filter, true);
}

QUrl CNoSecurityPolicy::getOpenFileUrl(
    QWidget* parent, const QString& caption, const QUrl& directory, const QString& filter)
{
    return runDialog(parent, caption, directory, filter, false);
}

QUrl CNoSecurityPolicy::defaultSaveLocation()
{
    return QUrl::fromUserInput(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

bool CNoSecurityPolicy::writeFile(const QUrl& url, const QByteArray& data)
{
    // Cleared first, so that after a success lastWriteError does not still report an earlier
    // failure.
    m_lastWriteError.clear();
    // Unbuffered, so that a full disk shows in the write that met it: QSaveFile commits a file
    // cut short when nothing reported the shortfall.
    QSaveFile file(url.toLocalFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_lastWriteError = file.errorString();
        return false;
    }
    // The reason is copied before cancelWriting, while the file still holds the error of the
    // failed step. After cancelWriting, commit discards the temporary file instead of renaming it.
    const auto fail = [this, &file] {
        m_lastWriteError = file.errorString();
        // The temporary file goes; the file at the target is never touched.
        file.cancelWriting();
        file.commit();
        return false;
    };
    const char* next = data.constData();
    qint64 left = data.size();
    // Ten bytes of which the first write takes six leave next six bytes further on and left at 4
    // for a second round. Empty data skips the loop and commits an empty file.
    while (left > 0) {
        // A short write reports no error; the next one names the reason.
        const qint64 written = file.write(next, left);
        // Zero counts as a failure too; otherwise a device that takes nothing would keep the loop
        // running for ever.
        if (written <= 0)
            return fail();
        next += written;
        left -= written;
    }
    if (!file.flush())
        return fail();
    // Only here does the temporary file take the target's place, so this result must be checked
    // like that of any write.
    if (!file.commit()) {
        m_lastWriteError = file.errorString();
        return false;
    }
    return true;
}

QString CNoSecurityPolicy::lastWriteError()
{
    return m_lastWriteError;
}

bool CNoSecurityPolicy::copyFile(const QUrl& destination, QFile& source)
{
    // QFile::copy does not overwrite: it returns false when the destination already exists.
    return source.copy(destination.toLocalFile());
}

QByteArray CNoSecurityPolicy::readFile(const QUrl& url)
{
    // QFile knows resources by a colon path, so qrc:/icons/a.png is opened as :/icons/a.png.
    const QString path
        = url.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + url.path() : url.toLocalFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

std::unique_ptr<QFile> CNoSecurityPolicy::openFile(const QUrl& url)
{
    // No Qt parent: a reader on a worker thread could not have the policy as one, and one owner on
    // every thread keeps the file's end plain.
    return std::make_unique<QFile>(url.toLocalFile());
}

// Always refuses, so under this policy ElectronicSignature::sign ends with Refused once the test
// is saved.
bool CNoSecurityPolicy::signFile(const QString&, const QString&, const QString&, const QString&)
{
    return false;
}

QString CNoSecurityPolicy::operatingSystemUserName()
{
#ifdef Q_OS_WIN
    // UNLEN leaves out the terminating null, hence the extra place. On success size counts that
    // null as well: "anna" comes back as 5, and 4 characters are converted.
    wchar_t name[UNLEN + 1];
    DWORD size = UNLEN + 1;
    if (!GetUserNameW(name, &size) || size == 0)
        return QString();
    return QString::fromWCharArray(name, int(size) - 1);
#else
    // sysconf gives -1 when the system sets no limit; the fixed size then stands in.
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (bufferSize <= 0)
        bufferSize = 16384;
    // The strings of the entry live in this buffer, so it must last until pw_name has been
    // converted.
    std::vector<char> buffer(static_cast<size_t>(bufferSize));
    passwd entry {};
    passwd* found = nullptr;
    // getpwuid_r returns 0 even when the user has no entry; only found tells the two apart.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return QString();
    return QString::fromLocal8Bit(found->pw_name);
#endif
}
