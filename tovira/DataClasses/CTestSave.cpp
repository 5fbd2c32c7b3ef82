/*
 * Saves a test in one routine that three entry points steer with flags: whether to ask for a name,
 * whether to write results or a template, and whether the file is only a copy. It settles the
 * target, builds the whole file in memory, and then lets the security policy write the bytes. The
 * test's own name, location and modified state change only after that write has succeeded.
 */
#include "CTest.h"

#include "BinaryFileWriter.h"
#include "CUserConfigurationFile.h"
#include "SecurityPolicy.h"
#include "TestFileConstants.h"

#include <QBuffer>
#include <QDebug>
#include <QGuiApplication>

namespace {

// The source file's name with its data-file suffix turned into the test-file suffix; ".xlsx" goes
// before ".xls" so that a workbook name does not end in the new suffix followed by an x.
QString suggestedFileName(QString name)
{
    // Case is ignored, so "Plate.CSV" is matched as well; a name with none of these suffixes is
    // returned as it came.
    for (const char* suffix : { ".xlsx", ".ozd", ".csv", ".ozr", ".xls" })
        name.replace(QLatin1String(suffix), kDottedTestFileExtension, Qt::CaseInsensitive);
    return name;
}

} // namespace

bool CTest::save()
{
    // A test that is a template is saved as a template again.
    return writeToFile(false, !m_isTemplate, false);
}

bool CTest::saveAs()
{
    return writeToFile(true, !m_isTemplate, false);
}

bool CTest::saveAsTemplate()
{
    qInfo() << "Save As Template";
    // As a copy, the open test keeps its own file name, location and modified state.
    return writeToFile(true, false, true);
}

bool CTest::writeToFile(bool askForName, bool asResults, bool asCopy)
{
    qInfo() << "Saving test";
    // Cleared first, so a cancelled dialog returns false with both empty, while a failed save
    // leaves a target and a message.
    m_failedSaveTarget.clear();
    m_saveError.clear();
    const QString displayName = QGuiApplication::applicationDisplayName();
    const QString caption = asResults ? QStringLiteral("Save Test Results") : QStringLiteral("Save Template");
    const QString filter = asResults
        ? displayName + QStringLiteral(" Results files (*.") + kTestFileExtension + QLatin1Char(')')
        : displayName + QStringLiteral(" Template files (*.") + kTemplateExtension + QLatin1Char(')');

    QUrl target = m_url;
    if (askForName || m_url.isEmpty()) {
        QUrl start = m_userConfiguration->lastUsedSaveDirectory();
        if (m_url.isEmpty() && asResults) {
            QUrl name;
            name.setPath(suggestedFileName(m_sourceFileName));
            start = start.isEmpty() ? QUrl::fromLocalFile(name.path()) : start.resolved(name);
        }
        target = m_securityPolicy->getSaveFileUrl(nullptr, caption, start, filter);
    }
    if (target.isEmpty())
        return false;

    const QString& extension = asResults ? kDottedTestFileExtension : kDottedTemplateExtension;
    if (!target.fileName().endsWith(extension))
        target.setPath(target.path() + extension);

    // A writer that failed must not replace the user's file with nothing.
    QByteArray bytes;
    {
        // The inner scope ends the writer, then the buffer, before the bytes are handed on.
        QBuffer buffer(&bytes);
        BinaryFileWriter writer(&buffer);
        if (!writer.write(this, asResults) || bytes.isEmpty()) {
            qWarning() << "Problem Saving File";
            m_failedSaveTarget = target;
            m_saveError = QStringLiteral("The test could not be put into the file format.");
            return false;
        }
    }
    if (!m_securityPolicy->writeFile(target, bytes)) {
        m_failedSaveTarget = target;
        m_saveError = m_securityPolicy->lastWriteError();
        // Guarantees a message for each failed write, even when the policy gives none.
        if (m_saveError.isEmpty())
            m_saveError = QStringLiteral("The file was not written.");
        qWarning().noquote() << QStringLiteral("Problem Saving File ") + target.toDisplayString()
                + QStringLiteral(": ") + m_saveError;
        return false;
    }

    // The directory is remembered for template copies too.
    m_userConfiguration->setLastUsedSaveUrl(target.adjusted(QUrl::RemoveFilename));
    if (!asCopy) {
        // Decoded for display: "My%20Run" in the location becomes "My Run".
        m_fileName = target.fileName(QUrl::FullyDecoded);
        m_url = target;
        setModified(false);
        emit wasSaved(m_fileName);
    }
    return true;
}
