/*
 * Drives CTest through save, save as and save as template, and checks what each outcome leaves
 * behind: the file, the test's URL and name, its modified state, its signals and the last used
 * folder. Most cases use a policy that keeps files in memory and records what the dialog was
 * asked; the write faults use real files in a temporary directory. Each case sets the dialog's
 * answer before it saves, as the save reads it through the policy. Saved files are read back with
 * BinaryResultsFactory under the same policy.
 */
#include "BinaryFileBuilder.h"
#include "BinaryResultsFactory.h"
#include "TestFileFixture.h"
#include "WriteFaults.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoCommand>
#include <QUndoStack>

#include <cerrno>
#include <cstring>

using namespace BinaryFileBuilder;
using namespace TestFileFixture;

namespace {

// The closing slash matters: resolving "run7.tovira" against this gives
// /results/march/run7.tovira, while without it the last segment would be replaced, giving
// /results/run7.tovira.
const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/results/march/"));

// Lists the chunk ids in the order chunksOf returns them, so a test can ask which chunks a file
// has without decoding their contents.
QList<qint32> chunkIds(const QByteArray& file)
{
    QList<qint32> ids;
    for (const Chunk& c : chunksOf(file))
        ids.append(c.id);
    return ids;
}

// An empty command moves the undo stack off its clean state, so the test counts as modified while
// its data stays the same. The stack owns the command.
void makeModified(CTest& test)
{
    test.undoStack()->push(new QUndoCommand(QStringLiteral("edit")));
    QVERIFY(test.isModified());
}

// The built-in policy on real files, with a save dialog that answers with the chosen file.
class DiskPolicy : public CNoSecurityPolicy
{
public:
    QUrl dialogAnswer;
    // Replaces the dialog alone; everything else, writing included, stays with the base class. The
    // answer is returned unchanged, and an empty URL would mean that the user cancelled.
    QUrl getSaveFileUrl(QWidget*, const QString&, const QUrl&, const QString&) override
    {
        return dialogAnswer;
    }
};

} // namespace

class TestTestSaving : public QObject
{
    Q_OBJECT

    QSharedPointer<MemoryPolicy> m_policy;

    // Makes a new policy for each call, so dialog counts and stored files start afresh. Call it
    // before setting anything on m_policy, or those settings go to the previous policy. The test
    // has a source name but no URL yet, so its first save has to ask for a file.
    QSharedPointer<CTest> freshTest(const QString& sourceFile, bool isTemplate = false)
    {
        m_policy = QSharedPointer<MemoryPolicy>::create();
        auto test = newTest(m_policy, isTemplate);
        test->setSourceFileName(sourceFile);
        test->userConfiguration()->setLastUsedSaveUrl(folder);
        test->analytes()->addDefault();
        test->plates()->addDefault();
        return test;
    }

private slots:

    // The source's extension is replaced whatever its case: "plate.CSV" suggests "plate.tovira".
    void suggestedName_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("suggested");
        QTest::newRow("workbook") << QStringLiteral("run7.xlsx") << QStringLiteral("run7.tovira");
        QTest::newRow("upper-case csv") << QStringLiteral("plate.CSV") << QStringLiteral("plate.tovira");
        QTest::newRow("legacy workbook") << QStringLiteral("old.Xls") << QStringLiteral("old.tovira");
        QTest::newRow("raw data") << QStringLiteral("scan.ozd") << QStringLiteral("scan.tovira");
    }

    void suggestedName()
    {
        QFETCH(QString, source);
        QFETCH(QString, suggested);
        auto test = freshTest(source);
        // No answer was set, so the dialog counts as cancelled and the save returns false. The
        // policy has still recorded the caption, start and filter it was given.
        QVERIFY(!test->save());
        QCOMPARE(m_policy->dialogCalls, 1);
        QCOMPARE(m_policy->dialogCaption, QStringLiteral("Save Test Results"));
        QCOMPARE(m_policy->dialogStart, folder.resolved(QUrl(suggested)));
        // Compares only the end of the filter, leaving the words before it open.
        QVERIFY(m_policy->dialogFilter.endsWith(QStringLiteral(" Results files (*.tovira)")));
    }

    void firstSaveAsksAndAdoptsTheFile()
    {
        auto test = freshTest(QStringLiteral("run7.xlsx"));
        makeModified(*test);
        // The spies start after makeModified, so they count the signals of the save and not those
        // of the edit.
        QSignalSpy saved(test.data(), &CTest::wasSaved);
        QSignalSpy changed(test.data(), &CTest::wasChanged);
        // The answer has no extension; the save appends one, making "day 2" into "day 2.tovira".
        m_policy->dialogAnswer = QUrl::fromLocalFile(QStringLiteral("/elsewhere/day 2"));
        QVERIFY(test->save());

        const QUrl target = QUrl::fromLocalFile(QStringLiteral("/elsewhere/day 2.tovira"));
        QVERIFY(m_policy->files.contains(target));
        QCOMPARE(test->url(), target);
        QCOMPARE(test->fileName(), QStringLiteral("day 2.tovira"));
        QVERIFY(!test->isModified());
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.at(0).at(0).toString(), QStringLiteral("day 2.tovira"));
        QCOMPARE(changed.size(), 1);
        // The folder of the chosen file replaces the one set by freshTest, ready for the next
        // dialog.
        QCOMPARE(test->userConfiguration()->lastUsedSaveDirectory(),
            QUrl::fromLocalFile(QStringLiteral("/elsewhere/")));
        // Chunk 9 must be in a results file; the template case below expects it to be absent.
        QVERIFY(chunkIds(m_policy->files.value(target)).contains(9));

        // The next save goes to the same file without a dialog.
        makeModified(*test);
        QVERIFY(test->save());
        // Still 1, the call made by the first save.
        QCOMPARE(m_policy->dialogCalls, 1);
        QVERIFY(!test->isModified());

        // What was saved opens again.
        BinaryResultsFactory reader;
        // The reader needs the same policy, because the saved file exists only in that policy's
        // memory.
        reader.setSecurityPolicy(m_policy);
        reader.extractResults(target);
        QVERIFY(reader.test());
        QCOMPARE(reader.test()->fileName(), QStringLiteral("day 2.tovira"));
    }

    // "OLD.TOVIRA" does not count as having the extension, so ".tovira" is appended to the whole
    // name.
    void extensionCheckIsCaseSensitive()
    {
        auto test = freshTest(QString());
        m_policy->dialogAnswer = QUrl::fromLocalFile(QStringLiteral("/r/OLD.TOVIRA"));
        QVERIFY(test->saveAs());
        QCOMPARE(test->url(), QUrl::fromLocalFile(QStringLiteral("/r/OLD.TOVIRA.tovira")));
    }

    void saveAsTemplateWritesACopy()
    {
        auto test = freshTest(QStringLiteral("run7.xlsx"));
        const QUrl results = QUrl::fromLocalFile(QStringLiteral("/r/run7.tovira"));
        // Binds the test to a results file first, so that wrongly taking over the template's URL
        // or name would show.
        test->setUrl(results);
        test->setFileName(QStringLiteral("run7.tovira"));
        makeModified(*test);
        m_policy->dialogAnswer = QUrl::fromLocalFile(QStringLiteral("/t/layout"));
        QVERIFY(test->saveAsTemplate());

        QCOMPARE(m_policy->dialogCaption, QStringLiteral("Save Template"));
        QVERIFY(m_policy->dialogFilter.endsWith(QStringLiteral(" Template files (*.template)")));
        const QByteArray file
            = m_policy->files.value(QUrl::fromLocalFile(QStringLiteral("/t/layout.template")));
        QVERIFY(!file.isEmpty());
        QVERIFY(!chunkIds(file).contains(9));
        QVERIFY(chunkIds(file).contains(12));
        QCOMPARE(test->url(), results);
        QCOMPARE(test->fileName(), QStringLiteral("run7.tovira"));
        // The edits are in the template copy but not in the results file, so the test stays
        // modified.
        QVERIFY(test->isModified());
    }

    // For a test created as a template, plain save picks the .template extension and, unlike
    // saveAsTemplate, takes over the new URL.
    void templateTestSavesAsTemplate()
    {
        auto test = freshTest(QString(), true);
        m_policy->dialogAnswer = QUrl::fromLocalFile(QStringLiteral("/t/blank"));
        QVERIFY(test->save());
        QCOMPARE(test->url(), QUrl::fromLocalFile(QStringLiteral("/t/blank.template")));
    }

    void refusedOrCancelledChangesNothing_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("dialog cancelled") << true;
        QTest::newRow("write refused") << false;
    }

    void refusedOrCancelledChangesNothing()
    {
        QFETCH(bool, cancel);
        auto test = freshTest(QStringLiteral("run7.xlsx"));
        makeModified(*test);
        QSignalSpy saved(test.data(), &CTest::wasSaved);
        m_policy->dialogAnswer = cancel ? QUrl() : QUrl::fromLocalFile(QStringLiteral("/elsewhere/x"));
        // Exactly one obstacle is active in each row: an empty answer, or a good answer whose
        // write is refused.
        m_policy->refuseWrites = !cancel;
        QVERIFY(!test->save());
        // The test was never saved, so unchanged means that its URL and name are still empty.
        QVERIFY(test->url().isEmpty());
        QVERIFY(test->fileName().isEmpty());
        QVERIFY(test->isModified());
        QCOMPARE(saved.size(), 0);
        QCOMPARE(test->userConfiguration()->lastUsedSaveDirectory(), folder);
        // A cancelled dialog is no failure; a refused write names its file.
        QCOMPARE(test->saveError().isEmpty(), cancel);
        // The failed target is the name after the extension was added: the answer "x" is reported
        // as "x.tovira".
        QCOMPARE(test->failedSaveTarget(),
            cancel ? QUrl() : QUrl::fromLocalFile(QStringLiteral("/elsewhere/x.tovira")));
    }

    // On a disk that fills up part way, on a full disk and in a read-only folder the last good
    // file stays byte for byte, the test stays bound to it and modified, and the save says why.
    void failedWriteKeepsTheLastGoodFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<qint64>("room");
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<int>("reason");
        // The last column is the errno whose text the save error must contain. EFBIG is the error
        // for growing past a file size limit, so the rows short of space expect it instead of
        // ENOSPC.
        QTest::newRow("save, 4 KiB left") << "4 KiB left" << qint64(4096) << false << EFBIG;
        QTest::newRow("save, disk full") << "disk full" << qint64(0) << false << EFBIG;
        QTest::newRow("save, read-only folder") << "read-only folder" << qint64(0) << false << EACCES;
        QTest::newRow("save as, 4 KiB left") << "4 KiB left" << qint64(4096) << true << EFBIG;
        QTest::newRow("save as, read-only folder") << "read-only folder" << qint64(0) << true << EACCES;
    }

    void failedWriteKeepsTheLastGoodFile()
    {
        QFETCH(QString, fault);
        QFETCH(qint64, room);
        QFETCH(bool, saveAs);
        QFETCH(int, reason);
        QTemporaryDir dir;
        auto policy = QSharedPointer<DiskPolicy>::create();
        const auto test = sampleTest(policy);
        const QString path = dir.filePath(QStringLiteral("day 2.tovira"));
        policy->dialogAnswer = QUrl::fromLocalFile(path);
        // A save without a fault creates the last good file and binds the test to it.
        QVERIFY(test->save());
        const QByteArray lastGood = WriteFaults::contentOf(path);
        // The file must be larger than the room left, or the faulty write could fit. With 4096
        // bytes of room, a file of 4096 bytes or less would prove nothing.
        QVERIFY(lastGood.size() > room);

        makeModified(*test);
        QSignalSpy saved(test.data(), &CTest::wasSaved);
        const QString copy = dir.filePath(QStringLiteral("copy.tovira"));
        // Only save as asks for this name; plain save already has a URL and goes back to the first
        // file.
        policy->dialogAnswer = QUrl::fromLocalFile(copy);
        const QUrl folderBefore = test->userConfiguration()->lastUsedSaveDirectory();
        // Starts as true, so the check below also fails if the save was never run.
        bool ok = true;
        QVERIFY(WriteFaults::during(
            fault, room, dir.path(), [&] { ok = saveAs ? test->saveAs() : test->save(); }));
        QVERIFY(!ok);
        QCOMPARE(WriteFaults::contentOf(path), lastGood);
        QVERIFY(!QFileInfo::exists(copy));
        // Hidden entries are listed too, so a temporary file left by the failed write would be
        // found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("day 2.tovira") });
        QCOMPARE(test->url(), QUrl::fromLocalFile(path));
        QCOMPARE(test->fileName(), QStringLiteral("day 2.tovira"));
        QVERIFY(test->isModified());
        QCOMPARE(saved.size(), 0);
        QCOMPARE(test->userConfiguration()->lastUsedSaveDirectory(), folderBefore);
        QCOMPARE(test->failedSaveTarget(), QUrl::fromLocalFile(saveAs ? copy : path));
        QVERIFY2(test->saveError().contains(QString::fromLocal8Bit(std::strerror(reason))),
            qPrintable(test->saveError()));

        // With room again the same save goes through, and what it wrote reads back as the test.
        QVERIFY(saveAs ? test->saveAs() : test->save());
        // A successful save clears the error and target kept from the failed one.
        QVERIFY(test->saveError().isEmpty());
        QVERIFY(test->failedSaveTarget().isEmpty());
        QVERIFY(!test->isModified());
        BinaryResultsFactory reader;
        reader.setSecurityPolicy(policy);
        // After save as this is the copy, otherwise the first file.
        reader.extractResults(test->url());
        QVERIFY(reader.test());
        compareTests(*reader.test(), *test);
    }
};

QTEST_MAIN(TestTestSaving)
#include "tst_testsaving.moc"
