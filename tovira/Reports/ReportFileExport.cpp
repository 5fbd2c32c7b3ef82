/*
 * Takes a report from a writer callback to its target: askSaveUrl picks the target, a write method
 * collects the bytes and passes them to the security policy, and finish acts on the result.
 * writeDevice and writeThroughFile both end in writeBytes, so a missing test, a missing policy or
 * an empty target makes them fail there, after the writer has already run.
 */
#include "ReportFileExport.h"

#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "SafeFileName.h"
#include "SecurityPolicy.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

namespace {

// Files larger than this are not read back into memory for the policy.
constexpr qint64 maxReportBytes = qint64(1) << 30;

} // namespace

ReportFileExport::ReportFileExport(QSharedPointer<CTest> test, QWidget* parent)
    : m_test(std::move(test))
    , m_parent(parent)
{
}

QString ReportFileExport::problemTitle()
{
    return QCoreApplication::translate("ReportFileExport", "Problem Saving File");
}

QString ReportFileExport::problemText()
{
    return QCoreApplication::translate("ReportFileExport",
        "There was a problem saving the file. Please select a new file name, or close the open file and try "
        "again.");
}

QUrl ReportFileExport::askSaveUrl(const QString& defaultName, const QString& filter, const QString& extension)
{
    if (!m_test || !m_test->securityPolicy())
        return QUrl();
    const QSharedPointer<CUserConfigurationFile> user = m_test->userConfiguration();
    const QString folder = user ? user->lastUsedSaveDirectory().toLocalFile() : QString();
    const QString start = QDir(folder).filePath(SafeFileName::part(defaultName));
    QUrl chosen = m_test->securityPolicy()->getSaveFileUrl(m_parent,
        QCoreApplication::translate("ReportFileExport", "Save As"), QUrl::fromLocalFile(start), filter);
    // Without this return a cancelled dialog would gain the extension below and look like a chosen
    // file.
    if (chosen.isEmpty())
        return QUrl();
    // With the extension ".csv", "run" becomes "run.csv", and "run.CSV" becomes "run.CSV.csv".
    if (!extension.isEmpty() && !chosen.path().endsWith(extension))
        chosen.setPath(chosen.path() + extension);
    // RemoveFilename keeps the path up to its last slash, so /data/run.csv is remembered as
    // /data/.
    if (user)
        user->setLastUsedSaveUrl(chosen.adjusted(QUrl::RemoveFilename));
    return chosen;
}

bool ReportFileExport::writeBytes(const QUrl& target, const QByteArray& bytes)
{
    if (!m_test || !m_test->securityPolicy() || target.isEmpty())
        return false;
    return m_test->securityPolicy()->writeFile(target, bytes);
}

bool ReportFileExport::writeDevice(const QUrl& target, const std::function<bool(QIODevice*)>& writer)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // A writer may fail with part of the report already in the buffer; returning here keeps those
    // bytes from reaching the target.
    if (!buffer.open(QIODevice::WriteOnly) || !writer(&buffer))
        return false;
    buffer.close();
    return writeBytes(target, bytes);
}

bool ReportFileExport::writeThroughFile(
    const QUrl& target, const QString& fileName, const std::function<bool(const QString& path)>& writer)
{
    // QTemporaryDir makes its folder readable by the user only, and removes it with its content.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        qWarning().noquote() << QStringLiteral("No temporary folder for the report: ") + folder.errorString();
        return false;
    }
    const QString path = folder.filePath(SafeFileName::part(fileName));
    if (!writer(path))
        return false;
    // Declared after the folder, so the file is closed before the folder is removed; Windows does
    // not delete files that are still open.
    QFile file(path);
    // The writer's own success is not enough: the file must open and hold something. The size is
    // checked before readAll takes the content into memory, and a file of exactly 1 << 30 bytes
    // still passes.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxReportBytes || file.size() == 0)
        return false;
    return writeBytes(target, file.readAll());
}

void ReportFileExport::finish(const QUrl& target, bool written)
{
    if (written)
        QDesktopServices::openUrl(target);
    else
        showProblem(m_parent);
}

// Static, so the same warning can be shown without an export object.
void ReportFileExport::showProblem(QWidget* parent)
{
    QMessageBox::warning(parent, problemTitle(), problemText(), QMessageBox::Ok);
}
