/*
 * Follows a report on its way to the disk: asking where to save it, writing its bytes and, at the
 * end, opening the file or warning the user. An ExportPolicy given to the test document supplies
 * the save dialog's answer and records the dialogs and writes it was asked for, so its answers are
 * set before the route is called. A handler for file URLs collects what would have been opened on
 * the desktop. The tests share one temporary folder and one collector, so they clear what an
 * earlier step may have left before they check it.
 */
#include "../common/ExportPolicy.h"
#include "../common/TestDocumentFixture.h"
#include "CUserConfigurationFile.h"
#include "ReportFileExport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace TestDocumentFixture;

// Stands in for the desktop's default application.
class OpenedFiles : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // QDesktopServices finds this slot by the name "open" given as a string, so renaming it or
    // changing its argument still compiles, but URLs no longer arrive.
    void open(const QUrl& url) { urls.append(url); }
};

class tst_ReportFileExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void askSaveUrl_data();
    void askSaveUrl();
    void cancelLeavesTheFolder();
    void writes_data();
    void writes();
    void finish();

private:
    // The text of the warning shown while the call runs, answered with OK.
    QString warningDuring(const std::function<void()>& call);

    // Registered as URL handler by address, so it has to outlive the registration.
    OpenedFiles m_opened;
    QTemporaryDir m_dir;
};

void tst_ReportFileExport::initTestCase()
{
    startUp();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opened, "open");
}

void tst_ReportFileExport::cleanupTestCase()
{
    // The registration holds for the whole process, so it is taken back while m_opened still
    // exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// Returns "title|text", or an empty string if no message box came up. A modal box runs its own
// event loop inside the call, so nothing after the call could answer it; the timer fires from that
// inner loop instead. It stops at the first box, so the call may show one box at most, and that
// box needs an OK button.
QString tst_ReportFileExport::warningDuring(const std::function<void()>& call)
{
    // The timer lives only while the call runs, so a call that shows nothing leaves no answer
    // behind for the next one.
    QString seen;
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, this, [&seen, &answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No box yet, or another kind of modal widget: the timer keeps running and looks again 10
        // ms later.
        if (!box)
            return;
        // The text is read before the click, because the click ends the box's loop and its owner
        // may then destroy it.
        answer.stop();
        seen = box->windowTitle() + QLatin1Char('|') + box->text();
        box->button(QMessageBox::Ok)->click();
    });
    answer.start();
    call();
    answer.stop();
    return seen;
}

void tst_ReportFileExport::askSaveUrl_data()
{
    QTest::addColumn<QString>("defaultName");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("suggested");
    QTest::newRow("extension appended") << "Experiment 1.csv"
                                        << "out"
                                        << ".csv"
                                        << "out.csv"
                                        << "Experiment 1.csv";
    QTest::newRow("extension kept") << "Experiment 1.csv"
                                    << "out.csv"
                                    << ".csv"
                                    << "out.csv"
                                    << "Experiment 1.csv";
    // The extension is compared with case: "out.CSV" does not end in ".csv", so the result is
    // "out.CSV.csv".
    QTest::newRow("upper-case extension is another name") << "E.csv"
                                                          << "out.CSV"
                                                          << ".csv"
                                                          << "out.CSV.csv"
                                                          << "E.csv";
    // A default name cannot lead out of the start folder: in "../a/b.xlsx" the leading "../"
    // becomes two underscores and the next slash one, giving "__a_b.xlsx".
    QTest::newRow("name from a file kept in the folder") << "../a/b.xlsx"
                                                         << "b.xlsx"
                                                         << ".xlsx"
                                                         << "b.xlsx"
                                                         << "__a_b.xlsx";
}

void tst_ReportFileExport::askSaveUrl()
{
    QFETCH(QString, defaultName);
    QFETCH(QString, chosen);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    QFETCH(QString, suggested);
    auto policy = QSharedPointer<ExportPolicy>::create();
    const auto test = build(policy);
    const QString start = m_dir.filePath(QStringLiteral("start"));
    QDir().mkpath(start);
    // A file is remembered but its folder is what counts: the dialog must open at start/ with the
    // suggested name, not at old.csv.
    test->userConfiguration()->setLastUsedSaveUrl(QUrl::fromLocalFile(start + "/old.csv"));
    const QString target = m_dir.filePath(QStringLiteral("target"));
    policy->answerSaveDialog(QUrl::fromLocalFile(QDir(target).filePath(chosen)));

    ReportFileExport route(test, nullptr);
    const QUrl url
        = route.askSaveUrl(defaultName, QStringLiteral("CSV (Comma delimited) (*.csv)"), extension);
    QCOMPARE(url, QUrl::fromLocalFile(QDir(target).filePath(expected)));
    // One dialog even where the extension is appended, so the changed name raises no second
    // question.
    QCOMPARE(policy->dialogs().size(), 1);
    QCOMPARE(policy->dialogs().first().caption, QStringLiteral("Save As"));
    QCOMPARE(policy->dialogs().first().directory, QUrl::fromLocalFile(QDir(start).filePath(suggested)));
    QCOMPARE(policy->dialogs().first().filter, QStringLiteral("CSV (Comma delimited) (*.csv)"));
    // The chosen folder is the next start folder.
    QCOMPARE(test->userConfiguration()->lastUsedSaveDirectory().toLocalFile(), target + "/");
}

void tst_ReportFileExport::cancelLeavesTheFolder()
{
    auto policy = QSharedPointer<ExportPolicy>::create();
    const auto test = build(policy);
    test->userConfiguration()->setLastUsedSaveUrl(QUrl::fromLocalFile(m_dir.path() + "/kept/x.svg"));
    // An empty URL is how a cancelled dialog answers; it must come back as empty and leave the
    // remembered folder alone.
    policy->answerSaveDialog(QUrl());
    ReportFileExport route(test, nullptr);
    QVERIFY(
        route.askSaveUrl(QStringLiteral("Plot.svg"), QStringLiteral("SVG files (*.svg)"), ".svg").isEmpty());
    QCOMPARE(test->userConfiguration()->lastUsedSaveDirectory().toLocalFile(), m_dir.path() + "/kept/");
}

void tst_ReportFileExport::writes_data()
{
    QTest::addColumn<bool>("throughFile");
    QTest::addColumn<bool>("writerSucceeds");
    QTest::addColumn<bool>("policyWrites");
    QTest::addColumn<bool>("written");
    // Both ways of writing go through the same three outcomes, and a file is expected only where
    // the writer and the policy both succeed.
    for (bool throughFile : { false, true }) {
        const char* kind = throughFile ? "file" : "memory";
        QTest::addRow("%s", kind) << throughFile << true << true << true;
        QTest::addRow("%s, writer fails", kind) << throughFile << false << true << false;
        QTest::addRow("%s, policy refuses", kind) << throughFile << true << false << false;
    }
}

void tst_ReportFileExport::writes()
{
    QFETCH(bool, throughFile);
    QFETCH(bool, writerSucceeds);
    QFETCH(bool, policyWrites);
    QFETCH(bool, written);
    auto policy = QSharedPointer<ExportPolicy>::create();
    policy->setWriteFails(!policyWrites);
    const auto test = build(policy);
    ReportFileExport route(test, nullptr);
    const QUrl target = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("written.bin")));
    // The rows share this name. Without the removal, the file left by "memory" would still be
    // there when "memory, writer fails" expects none.
    QFile::remove(target.toLocalFile());
    const QByteArray content("Plate,Result\r\nP1,1.25\r\n");

    QString temporaryPath;
    bool ok = false;
    if (throughFile) {
        ok = route.writeThroughFile(target, QStringLiteral("report.xlsx"), [&](const QString& path) {
            temporaryPath = path;
            QFile file(path);
            // The path is noted before this failure, so the clean-up checks below also cover a
            // writer that gives up. On success the file is closed as the lambda returns, before
            // the route goes on with it.
            if (!writerSucceeds || !file.open(QIODevice::WriteOnly))
                return false;
            return file.write(content) == content.size();
        });
        // A private folder of its own, removed afterwards.
        QVERIFY(!temporaryPath.isEmpty());
        QCOMPARE(QFileInfo(temporaryPath).fileName(), QStringLiteral("report.xlsx"));
        QVERIFY(!QFileInfo::exists(temporaryPath));
        QVERIFY(!QFileInfo::exists(QFileInfo(temporaryPath).path()));
    } else {
        ok = route.writeDevice(target,
            [&](QIODevice* device) { return writerSucceeds && device->write(content) == content.size(); });
    }
    QCOMPARE(ok, written);
    // The policy is asked only for finished bytes, never for a half-written report.
    QCOMPARE(policy->writes().size(), writerSucceeds ? 1 : 0);
    QFile file(target.toLocalFile());
    // A refused write still counts as one request to the policy, yet leaves no file at the target;
    // a failed writer leaves neither.
    QCOMPARE(file.exists(), written);
    if (written) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
}

void tst_ReportFileExport::finish()
{
    const auto test = build();
    ReportFileExport route(test, nullptr);
    // No file is created here, since the handler just records the URL it is given.
    const QUrl target = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("done.csv")));
    m_opened.urls.clear();
    QCOMPARE(warningDuring([&] { route.finish(target, true); }), QString());
    QCOMPARE(m_opened.urls, QList<QUrl> { target });

    // Emptied again, or the URL from the successful call would look like a file opened after the
    // failure.
    m_opened.urls.clear();
    const QString shown = warningDuring([&] { route.finish(target, false); });
    QCOMPARE(shown,
        QStringLiteral(
            "Problem Saving File|There was a problem saving the file. Please select a new file name, "
            "or close the open file and try again."));
    QVERIFY(m_opened.urls.isEmpty());
}

QTEST_MAIN(tst_ReportFileExport)
#include "tst_reportfileexport.moc"
