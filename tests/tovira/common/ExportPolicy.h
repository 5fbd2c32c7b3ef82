#pragma once

// A policy for export tests: the save dialog answers with a chosen file (or is cancelled), every
// dialog and every write is recorded, and writes can be made to fail.
//
//     auto policy = QSharedPointer<ExportPolicy>::create();
//     policy->answerSaveDialog(QUrl::fromLocalFile(dir.filePath("out.csv")));
//     auto test = TestDocumentFixture::build(policy);

#include "CTest.h"
#include "CUserConfigurationFile.h"
#include "PermissionPolicy.h"

#include <QList>
#include <QUrl>

class ExportPolicy : public PermissionPolicy
{
public:
    struct Dialog
    {
        QString caption;
        QUrl directory;
        QString filter;
    };

    // The file the next save dialogs choose; an empty URL cancels them.
    void answerSaveDialog(const QUrl& url) { m_answer = url; }
    // Every write fails (the file is left alone) while set.
    void setWriteFails(bool fails) { m_writeFails = fails; }
    // A secure policy: reports carry the test's signatures.
    void setSecure(bool secure) { m_secure = secure; }

    const QList<Dialog>& dialogs() const { return m_dialogs; }
    const QList<QUrl>& writes() const { return m_writes; }

    QUrl getSaveFileUrl(
        QWidget*, const QString& caption, const QUrl& directory, const QString& filter) override
    {
        m_dialogs.append({ caption, directory, filter });
        return m_answer;
    }
    bool isSecure() override { return m_secure; }
    bool writeFile(const QUrl& url, const QByteArray& data) override
    {
        m_writes.append(url);
        return !m_writeFails && CNoSecurityPolicy::writeFile(url, data);
    }

private:
    QUrl m_answer;
    bool m_writeFails = false;
    bool m_secure = false;
    QList<Dialog> m_dialogs;
    QList<QUrl> m_writes;
};

// Reports follow the table as displayed and ask for nothing, unless a test says otherwise.
inline void askNothingForReports(const QSharedPointer<CTest>& test)
{
    const QSharedPointer<CUserConfigurationFile> user = test->userConfiguration();
    for (const QString& kind : { QStringLiteral("Text"), QStringLiteral("Excel"), QStringLiteral("PDF") }) {
        user->setReportColumnOption(kind, CUserConfigurationFile::AsDisplayed);
        user->setAskForAnalyteSettings(kind, false);
    }
}
